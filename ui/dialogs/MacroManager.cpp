// The macro manager TMacroManager: the macro list, the editor and the file commands.
#include "ui/dialogs/MacroManager.h"

#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QInputDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextDocument>

#include <stdexcept>

namespace {

const QString MacroExtension = QStringLiteral(".script");

[[noreturn]] void ThrowFileError(const QString& what, const QString& path, const QString& reason) {
  throw std::runtime_error(
      ToCp1251(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + reason));
}

// The editor's text as a macro file: every line of the editor followed by CR LF.
QByteArray ScriptBytes(const QString& text) {
  if (text.isEmpty()) return {};
  std::string bytes;
  for (const QString& line : text.split(u'\n')) bytes += ToCp1251(line) + "\r\n";
  return QByteArray::fromStdString(bytes);
}

// A macro file as the editor shows it: its lines, split at CR LF, CR or LF, joined
// with line feeds; the break behind the last line ends it and starts no new one.
QString ScriptText(const QByteArray& bytes) {
  QString text =
      FromCp1251(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  if (text.endsWith(u'\n')) text.chop(1);
  return text;
}

// A name that keeps the macro file inside the folder: no path separator (a "/"
// would reach other folders, "../" outside the program's one) and no NUL.
bool IsPlainName(const QString& name) {
  return !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

}  // namespace

bool IsSystemFolder(const QString& folder) {
  // Through its links: /bin is /usr/bin on most systems.
  const QFileInfo info(folder);
  const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
  for (const char* system : {"/usr", "/opt", "/bin", "/sbin", "/lib"}) {
    const QString top = QString::fromLatin1(system);
    if (path == top || path.startsWith(top + u'/')) return true;
  }
  return false;
}

QString MacroFolderFor(const QString& programFolder) {
  // A program installed with the system keeps no macros beside itself, also when the
  // superuser runs it, who may write there.
  if (!IsSystemFolder(programFolder) && QFileInfo(programFolder).isWritable()) return programFolder;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/dbf-derbalon");
}

TMacroManager::TMacroManager(QWidget* parent)
    : QDialog(parent), folder_(MacroFolderFor(QCoreApplication::applicationDirPath())) {
  setObjectName(QStringLiteral("Form6"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("Макросы"));
  BuildControls();
  connect(newButton_, &QPushButton::clicked, this, &TMacroManager::NewMacro);
  connect(deleteButton_, &QPushButton::clicked, this, &TMacroManager::DeleteMacro);
  connect(saveButton_, &QPushButton::clicked, this, &TMacroManager::SaveMacro);
  connect(macroList_, &QListWidget::itemSelectionChanged, this, &TMacroManager::LoadSelectedMacro);
  connect(editor_, &QPlainTextEdit::textChanged, this, &TMacroManager::ShowModifiedMark);
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          &TMacroManager::ShowModifiedMark);
}

void TMacroManager::BuildControls() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Все макросы:"), this), 0, 0);
  auto* editorHeader = new QHBoxLayout;
  editorHeader->addWidget(new QLabel(QStringLiteral("Текст выделенного макроса"), this));
  editorHeader->addStretch(1);
  modifiedMark_ = new QLabel(QStringLiteral("*"), this);
  modifiedMark_->setObjectName(QStringLiteral("L"));
  modifiedMark_->hide();
  editorHeader->addWidget(modifiedMark_);
  layout->addLayout(editorHeader, 0, 1);

  macroList_ = new QListWidget(this);
  macroList_->setObjectName(QStringLiteral("LB"));
  macroList_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(macroList_, 1, 0);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("M"));
  layout->addWidget(editor_, 1, 1);
  layout->setColumnStretch(1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(1, 1);

  TButtonRow buttons(this);
  newButton_ = buttons.Add("Button1", QStringLiteral("Новый"));
  deleteButton_ = buttons.Add("Button2", QStringLiteral("Удалить выделенный"));
  saveButton_ = buttons.Add("Button3", QStringLiteral("Сохранить"));
  buttons.AddStretch();
  runButton_ = buttons.Add("Button4", QStringLiteral("Выполнить"));
  // Macros are text that nothing runs: the button says so instead of doing nothing.
  runButton_->setEnabled(false);
  runButton_->setToolTip(QStringLiteral("Макросы хранятся как текст и не выполняются"));
  layout->addLayout(buttons.Layout(), 2, 0, 1, 2);
  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName(QStringLiteral("LPath"));
  folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(folderLabel_, 3, 0, 1, 2);
  resize(560, 380);
}

void TMacroManager::SetScriptFolder(const QString& folder) { folder_ = folder; }

void TMacroManager::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TMacroManager::FormShow() {
  scriptFolder_ = folder_.endsWith(u'/') ? folder_ : folder_ + u'/';
  // The user's data folder does not exist before the first macro.
  QDir().mkpath(scriptFolder_);
  folderLabel_->setText(QStringLiteral("Папка макросов: ") + QDir::toNativeSeparators(folder_));
  macroList_->clear();
  // Files and folders alike, in the order the file system lists them.
  const QDir dir(scriptFolder_, QStringLiteral("*") + MacroExtension, QDir::Unsorted,
                 QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  macroList_->addItems(dir.entryList());
}

int TMacroManager::SelectedRow() const {
  const QListWidgetItem* item = macroList_->currentItem();
  return item && item->isSelected() ? macroList_->row(item) : -1;
}

QString TMacroManager::EntryPath(int row) const {
  return scriptFolder_ + macroList_->item(row)->text();
}

void TMacroManager::ShowText(const QString& text) {
  editor_->setPlainText(text);
  editor_->document()->setModified(false);
  modifiedMark_->hide();
}

void TMacroManager::LoadScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    ThrowFileError(QStringLiteral("Не удаётся открыть файл"), path, file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    ThrowFileError(QStringLiteral("Не удаётся прочитать файл"), path, file.errorString());
  ShowText(ScriptText(bytes));
}

void TMacroManager::NewMacro() {
  GuardedCall(this, [this] {
    bool ok = false;
    const TFocusReturn focusReturn;
    const QString name = QInputDialog::getText(this, QStringLiteral("Создание нового скрипта"),
                                               QStringLiteral("Введите имя скрипта"),
                                               QLineEdit::Normal, QStringLiteral("Новый макрос"), &ok);
    if (!ok) return;
    if (!IsPlainName(name)) {
      ShowMessage(this, QStringLiteral("Недопустимое имя скрипта: \"%1\".").arg(name));
      return;
    }
    // An existing macro of that name is emptied; a failure to create is passed over
    // and the name is listed all the same.
    QFile file(scriptFolder_ + name + MacroExtension);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    macroList_->addItem(name + MacroExtension);
  });
}

void TMacroManager::DeleteMacro() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row < 0) return;
    if (!AskYesNo(this, QStringLiteral("Удалить макрос «%1»?").arg(macroList_->item(row)->text()),
                  TDefaultAnswer::No))
      return;
    QFile::remove(EntryPath(row));  // a failure is passed over; the entry goes anyway
    {
      // The list moves the selection on by itself; that entry is loaded below.
      const QSignalBlocker blocker(macroList_);
      delete macroList_->takeItem(row);
    }
    const int next = SelectedRow();
    if (next >= 0)
      LoadScript(EntryPath(next));
    else
      ShowText(QString());
  });
}

void TMacroManager::SaveMacro() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row < 0) return;
    const QString path = EntryPath(row);
    // Written beside and put in place whole, so a failed write keeps the old text.
    QSaveFile file(path);
    const QByteArray bytes = ScriptBytes(editor_->toPlainText());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      ThrowFileError(QStringLiteral("Не удаётся записать файл"), path, file.errorString());
    editor_->document()->setModified(false);
    modifiedMark_->hide();
  });
}

void TMacroManager::LoadSelectedMacro() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row >= 0) LoadScript(EntryPath(row));
  });
}

void TMacroManager::ShowModifiedMark() {
  modifiedMark_->setVisible(editor_->document()->isModified());
}
