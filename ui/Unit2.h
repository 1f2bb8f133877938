// Unit2: the table window TForm2, one per open table inside the main window.
//
// The window's caption is the table's base path and its only link to the table:
// every operation creates a TDBF_Data for BasePath(), works through it and frees it
// before returning. The grids hold a copy of the table: SG one row per record (column
// 0 the record number, column 1 the deletion mark "*", column i + 2 field i; row 0
// the headers) and SG2 one row per field ("№", "Имя", "Тип", "Размер", "Dec").
// The dialogs (sort, replace, search, row view) read both grids and the caption.
//
// Every handler runs its body through GuardedCall: engine errors (a conversion
// error of an edit, an I/O error of a pack) are shown in the general error box and
// the window goes on.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TableCodePage.h"

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QRect;
class QTabWidget;
class TForm1;
class TStringGrid;

class TForm2 : public QWidget {
  Q_OBJECT
public:
  // mainForm holds the dialogs the window's commands open; when null, those commands
  // do nothing.
  explicit TForm2(TForm1* mainForm, QWidget* parent = nullptr);
  ~TForm2() override;

  // Refills the three pages from the table at BasePath(), opened read-only with the
  // retry kind. When the open fails nothing changes and nothing is shown. Keeps the
  // current cell and the scroll position unless the grid became smaller.
  void LoadTable(uint8_t retryKind);
  // The table's base path: the window's caption.
  QString BasePath() const;
  // BasePath() as the engine takes it: the file name bytes of the system.
  std::string EngineBasePath() const;
  // "Правка БД" and "Навигация", for the main window to merge into its menu bar.
  // Owned by this window.
  QList<QMenu*> Menus() const;

  // Edits one cell and writes it through. text: empty (start from the cell's
  // value), a typed character, or ClearMarker() (store an empty value without
  // asking). Column 1 turns the deletion mark over. Does nothing while the table
  // has no records. A failed open shows "БД не доступна для редактирования".
  void EditCell(int col, int row, const QString& text);
  // Fills the status line M from the cell and keeps a visible row view in step.
  void ShowCellInfo(int col, int row);

  // True when the last load found a table whose header gives 0 records.
  bool NoRecords() const { return noRecords_; }

  // The code page of the table's text, which every table object of this window and of
  // the dialogs working on it uses (TDBF_Data::CodePage) and SG shows: found at each
  // load (header byte 29, else a ".cpg" file, else 866) until the user chooses one
  // with N23 or N24; the choice then lasts for this window.
  TTableCodePage TextCodePage() const { return codePage_.CodePage; }

  TStringGrid* SG = nullptr;
  TStringGrid* SG2 = nullptr;

  // Menu commands. Engine errors (EInOutError of a failed pack, EConvertError)
  // reach the caller; the window's menu actions and keys run them through GuardedCall.
  //
  // N2, N4, N13, N22: the dialog gets this window as TableWindow and is shown,
  // modeless. N14: the search dialog searches on, only while the window it was
  // last opened for still exists. N11/N12/N21 append a record (default values,
  // blanks, a byte copy of the current row's record with its mark) and reload; their
  // open retries within the engine's WaitLimit and, failing, says "БД не доступна
  // для редактирования". N21 appends nothing in a table without records. N6/N7/N8
  // pack, reload, then report the records removed and the memo bytes freed.
  void N2Click();   // sort dialog
  void N4Click();   // replace dialog
  void N13Click();  // search dialog
  void N14Click();  // search next
  void N6Click();   // pack records, then memo
  void N7Click();   // pack records
  void N8Click();   // pack memo
  void N11Click();  // append a record of default values
  void N12Click();  // append a record of blanks
  void N21Click();  // duplicate the current record
  void N17Click();  // first row
  void N18Click();  // last row
  void N22Click();  // row view
  void N23Click();  // code page 866, reload
  void N24Click();  // code page 1251, reload

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void SGClick(int col, int row);
  void SGDblClick(int col, int row);
  void SGKeyDown(QKeyEvent* event, bool& handled);
  void SGKeyPress(QKeyEvent* event, bool& handled);
  void SGKeyUp(QKeyEvent* event);
  void SGMouseEnter();
  void CB1Click(bool checked);

private:
  void FormShow();
  void SGDrawCell(QPainter& painter, const QRect& rect, int col, int row, const QString& text,
                  bool selected);

  // Layout and menus (Unit2.cpp).
  void BuildDataPage(QWidget* page);
  void BuildInfoPage(QWidget* page);
  void BuildFieldsPage(QWidget* page);
  void BuildMenus();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut, void (TForm2::*handler)());
  void RunGuarded(void (TForm2::*handler)());

  // Loading (Unit2Load.cpp).
  void FillInfoPage(const uint8_t* header, unsigned fieldCount);
  // Takes the code page for a load (detected unless chosen) and shows it: the info
  // page, the menu's check marks and SG's text.
  void TakeCodePage(const uint8_t* header);
  void ChooseCodePage(TTableCodePage codePage);
  // Decimals of column col when its field is of type N (from SG2), else -1.
  int NumericDecimals(int col) const;
  // NumericDecimals as taken at the last load (for drawing and edits).
  int CachedDecimals(int col) const;
  TForm1* MainForm() const;

  // Editing (Unit2Edit.cpp).
  void ToggleDeletionMark(int row);
  void EditFieldCell(int col, int row, const QString& text);
  // The record number in column 0 of row, 0 when it is not a number.
  uint32_t RecordOfRow(int row) const;
  void AppendRecord(bool blanks);

  TForm1* mainForm_;
  bool noRecords_ = false;
  std::vector<int> numericDecimals_;
  QTabWidget* PageControl1 = nullptr;
  QPlainTextEdit* M = nullptr;
  QCheckBox* CB1 = nullptr;
  TDetectedCodePage codePage_;
  bool codePageChosen_ = false;
  QLabel* L_[9] = {};
  QAction* N23 = nullptr;
  QAction* N24 = nullptr;
  QMenu* N1 = nullptr;
  QMenu* N16 = nullptr;
};
