// The open and save dialogs of table files. Where Qt shows its own file dialog (the
// desktop offers none), its file list speaks Russian as the rest of the program does:
// Qt's translation leaves "Folder", "KiB" and English dates there, which the list's
// model below replaces. A dialog of the desktop speaks the desktop's language.
#pragma once

#include <QIdentityProxyModel>
#include <QString>

class QWidget;

// A file size as the list shows it: "512 байт", "1 байт", "3 байта" below 1 KiB, else
// in КиБ, МиБ, ГиБ or ТиБ with two decimals and the decimal comma ("15,87 КиБ").
QString RussianFileSize(qint64 bytes);

// The file dialog's list (over its QFileSystemModel) with Russian texts: the type of a
// folder "Папка", sizes by RussianFileSize, modification times dd.mm.yyyy hh:mm.
// Everything else, and sorting, as the file system model gives it.
class TRussianFileListModel : public QIdentityProxyModel {
  Q_OBJECT
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

// Asks for an existing table file to open ("DBF (*.dbf)"); empty when cancelled.
QString AskTableToOpen(QWidget* parent);
// Asks for the file of a table to create, in folder, with filter; no overwrite
// question (the caller asks). Empty when cancelled.
QString AskTableToSave(QWidget* parent, const QString& folder, const QString& filter);
