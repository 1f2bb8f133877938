// The open and save dialogs of table files, with a Russian file list.
#include "ui/TableFileDialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

#include "foundation/RussianPlural.h"

namespace {

// The columns of QFileSystemModel.
constexpr int SizeColumn = 1, TypeColumn = 2, DateColumn = 3;

// Runs the dialog modally and returns the first selected path, or an empty string on cancel, which
// callers must check for.
QString Ask(QWidget* parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
            const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, QString(), folder, filter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(fileMode);
  // An existing file's path comes back without a question, so asking before an overwrite is left
  // to the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Taken only by Qt's own dialog; the dialog owns the model.
  dialog.setProxyModel(new TRussianFileListModel(&dialog));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

// Below 1024 the exact byte count is shown; from there on, two decimals in the Russian locale:
// 1536 bytes become 1.5 and read "1,50 КиБ".
QString RussianFileSize(qint64 bytes) {
  if (bytes < 1024)
    return QString::number(bytes) + u' ' +
           RussianPlural<QString>(bytes, QStringLiteral("байт"), QStringLiteral("байта"),
                                  QStringLiteral("байт"));
  const char* const units[] = {"КиБ", "МиБ", "ГиБ", "ТиБ"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // Stopping at unit 3 keeps the index inside units, so sizes of 1024 ТиБ and more stay in ТиБ.
  for (; value >= 1024 && unit < 3; ++unit) value /= 1024;
  return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', 2) + u' ' +
         QString::fromUtf8(units[unit]);
}

// Replaces only display texts; other roles, and a source that is no QFileSystemModel, pass through
// unchanged.
QVariant TRussianFileListModel::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!files || role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
  // The file system model understands only its own indexes, not the proxy's.
  const QModelIndex source = mapToSource(index);
  switch (index.column()) {
    case SizeColumn:
      // Folders fall through to the model's own text.
      if (!files->isDir(source)) return RussianFileSize(files->size(source));
      break;
    case TypeColumn:
      if (files->isDir(source)) return QStringLiteral("Папка");
      break;
    case DateColumn:
      return files->lastModified(source).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    default: break;
  }
  return QIdentityProxyModel::data(index, role);
}

QString AskTableToOpen(QWidget* parent) {
  return Ask(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, QString(),
             QStringLiteral("DBF (*.dbf)"));
}

// AnyFile lets the user name a file that does not exist yet.
QString AskTableToSave(QWidget* parent, const QString& folder, const QString& filter) {
  return Ask(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, folder, filter);
}
