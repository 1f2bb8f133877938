// The export dialog TExportDialog: writes the table of a table window to a file
// through the same exporters as dbf-derbalon-cli (operations/export): the file
// ("OutputEdit", or "BrowseButton" for a save dialog), the format ("FormatList",
// taken from the file's extension when one is chosen), the encoding
// ("EncodingList", for csv, tsv and sql), the Russian spreadsheet form
// ("RussianBox", csv, tsv and html), the fields ("FieldList", each checked one in
// the list's order: the table's, or with "ShownColumnsBox" the window's shown columns
// in the header's order, its hidden ones unchecked behind them) and the deleted
// records ("DeletedList"). The records are those the window's view shows, in its
// order (filtered, sorted by header clicks). "ExportButton" exports
// with the pie gauge ("Gauge") showing the records read, then tells the number of
// records written (and any warning) and hides; a failure is shown by the general
// error box and leaves the file as it was.
//
// Created once, hidden, with the main window as parent. The window's menu command
// "Экспорт…" sets TableWindow and shows the dialog; each showing offers that
// window's fields, all checked. It hides when its table window goes away.
#pragma once

#include <QDialog>
#include <QPointer>

#include "operations/export/ExportFormat.h"
#include "ui/TableWindowWatch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TPieGauge;
class TTableWindow;

class TExportDialog : public QDialog {
  Q_OBJECT
public:
  explicit TExportDialog(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TTableWindow> TableWindow;

  // The choices the controls make (the fields as UTF-8 names).
  TExportOptions Options() const;

  // The message after an export of records with unreadable values written as
  // stored and texts cut to a cell.
  static QString DoneText(uint64_t records, uint64_t unreadable, uint64_t cut);

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void ChooseFile();
  void FormatChosen();
  void ExportTable();

private:
  void FormShow();
  // The field list: the table's fields, or the window's columns as shown.
  void FillFieldList();

  TTableWindowWatch watch_;
  QLineEdit* outputEdit_ = nullptr;
  QComboBox* formatList_ = nullptr;
  QComboBox* encodingList_ = nullptr;
  QCheckBox* russianBox_ = nullptr;
  QListWidget* fieldList_ = nullptr;
  QCheckBox* shownColumnsBox_ = nullptr;
  QComboBox* deletedList_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  TPieGauge* gauge_ = nullptr;
};
