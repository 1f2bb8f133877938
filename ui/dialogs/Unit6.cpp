// Unit6: the macro manager TForm6.
#include "ui/dialogs/Unit6.h"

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

const QString kExtension = QStringLiteral(".script");

[[noreturn]] void ThrowFileError(const QString& what, const QString& path, const QString& reason) {
  throw std::runtime_error(ToCp1251(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + reason));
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
  QString text = FromCp1251(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  if (text.endsWith(u'\n')) text.chop(1);
  return text;
}

// A name that keeps the macro file inside the folder: no path separator (a "/"
// would reach other folders, "../" outside the program's one) and no NUL.
bool IsPlainName(const QString& name) { return !name.contains(u'/') && !name.contains(QChar(u'\0')); }

}  // namespace

QString MacroFolderFor(const QString& programFolder) {
  if (QFileInfo(programFolder).isWritable()) return programFolder;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/dbf-derbalon");
}

TForm6::TForm6(QWidget* parent)
    : QDialog(parent), folder_(MacroFolderFor(QCoreApplication::applicationDirPath())) {
  setObjectName(QStringLiteral("Form6"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("Макросы"));
  BuildControls();
  connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm6::Button3Click);
  connect(LB, &QListWidget::itemSelectionChanged, this, &TForm6::LBClick);
  connect(M, &QPlainTextEdit::textChanged, this, &TForm6::MChange);
  connect(M->document(), &QTextDocument::modificationChanged, this, &TForm6::MChange);
}

void TForm6::BuildControls() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Все макросы:"), this), 0, 0);
  auto* editorHeader = new QHBoxLayout;
  editorHeader->addWidget(new QLabel(QStringLiteral("Текст выделенного макроса"), this));
  editorHeader->addStretch(1);
  L = new QLabel(QStringLiteral("*"), this);
  L->setObjectName(QStringLiteral("L"));
  L->hide();
  editorHeader->addWidget(L);
  layout->addLayout(editorHeader, 0, 1);

  LB = new QListWidget(this);
  LB->setObjectName(QStringLiteral("LB"));
  LB->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(LB, 1, 0);
  M = new QPlainTextEdit(this);
  M->setObjectName(QStringLiteral("M"));
  layout->addWidget(M, 1, 1);
  layout->setColumnStretch(1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(1, 1);

  TButtonRow buttons(this);
  Button1 = buttons.Add("Button1", QStringLiteral("Новый"));
  Button2 = buttons.Add("Button2", QStringLiteral("Удалить выделенный"));
  Button3 = buttons.Add("Button3", QStringLiteral("Сохранить"));
  buttons.AddStretch();
  Button4 = buttons.Add("Button4", QStringLiteral("Выполнить"));
  layout->addLayout(buttons.Layout(), 2, 0, 1, 2);
  LPath = new QLabel(this);
  LPath->setObjectName(QStringLiteral("LPath"));
  LPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(LPath, 3, 0, 1, 2);
  resize(560, 380);
}

void TForm6::SetScriptFolder(const QString& folder) { folder_ = folder; }

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TForm6::FormShow() {
  scriptFolder_ = folder_.endsWith(u'/') ? folder_ : folder_ + u'/';
  // The user's data folder does not exist before the first macro.
  QDir().mkpath(scriptFolder_);
  LPath->setText(QStringLiteral("Папка макросов: ") + QDir::toNativeSeparators(folder_));
  LB->clear();
  // Files and folders alike, in the order the file system lists them.
  const QDir dir(scriptFolder_, QStringLiteral("*") + kExtension, QDir::Unsorted,
                 QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  LB->addItems(dir.entryList());
}

int TForm6::SelectedRow() const {
  const QListWidgetItem* item = LB->currentItem();
  return item && item->isSelected() ? LB->row(item) : -1;
}

QString TForm6::EntryPath(int row) const { return scriptFolder_ + LB->item(row)->text(); }

void TForm6::ShowText(const QString& text) {
  M->setPlainText(text);
  M->document()->setModified(false);
  L->hide();
}

void TForm6::LoadScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    ThrowFileError(QStringLiteral("Не удаётся открыть файл"), path, file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    ThrowFileError(QStringLiteral("Не удаётся прочитать файл"), path, file.errorString());
  ShowText(ScriptText(bytes));
}

void TForm6::Button1Click() {
  GuardedCall(this, [this] {
    bool ok = false;
    const TFocusReturn focusReturn;
    const QString name = QInputDialog::getText(this, QStringLiteral("Создание нового скрипта"),
                                               QStringLiteral("Введите имя скрипта"), QLineEdit::Normal,
                                               QStringLiteral("NoName"), &ok);
    if (!ok) return;
    if (!IsPlainName(name)) {
      ShowMessage(this, QStringLiteral("Недопустимое имя скрипта: \"%1\".").arg(name));
      return;
    }
    // An existing macro of that name is emptied; a failure to create is passed over
    // and the name is listed all the same.
    QFile file(scriptFolder_ + name + kExtension);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    LB->addItem(name + kExtension);
  });
}

void TForm6::Button2Click() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row < 0) return;
    QFile::remove(EntryPath(row));  // a failure is passed over; the entry goes anyway
    {
      // The list moves the selection on by itself; that entry is loaded below.
      const QSignalBlocker blocker(LB);
      delete LB->takeItem(row);
    }
    const int next = SelectedRow();
    if (next >= 0)
      LoadScript(EntryPath(next));
    else
      ShowText(QString());
  });
}

void TForm6::Button3Click() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row < 0) return;
    const QString path = EntryPath(row);
    // Written beside and put in place whole, so a failed write keeps the old text.
    QSaveFile file(path);
    const QByteArray bytes = ScriptBytes(M->toPlainText());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      ThrowFileError(QStringLiteral("Не удаётся записать файл"), path, file.errorString());
    M->document()->setModified(false);
    L->hide();
  });
}

void TForm6::LBClick() {
  GuardedCall(this, [this] {
    const int row = SelectedRow();
    if (row >= 0) LoadScript(EntryPath(row));
  });
}

void TForm6::MChange() { L->setVisible(M->document()->isModified()); }
