// The table window TTableWindow, one per open table inside the main window.
//
// The window's caption is the table's base path and its only link to the table:
// every operation creates a TDBF_Data for BasePath(), works through it and frees it
// before returning. The grids hold a copy of the table: dataGrid_ one row per record (column
// 0 the record number, column 1 the deletion mark "*", column i + 2 field i; row 0
// the headers) and fieldsGrid_ one row per field ("№", "Имя", "Тип", "Размер", "Dec").
// The dialogs (sort, replace, search, row view) read both grids and the caption.
//
// Every handler runs its body through GuardedCall: engine errors (a conversion
// error of an edit, an I/O error of a pack) are shown in the general error box and
// the window goes on.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TableCodePage.h"
#include "engine/TableFamily.h"
#include "engine/TableIndexes.h"

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QRect;
class QTabWidget;
class TMainWindow;
class TStringGrid;
class TTableRows;

class TTableWindow : public QWidget {
  Q_OBJECT
public:
  // mainWindow holds the dialogs the window's commands open; when null, those commands
  // do nothing.
  explicit TTableWindow(TMainWindow* mainWindow, QWidget* parent = nullptr);
  ~TTableWindow() override;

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
  // Fills the status line from the cell and keeps a visible row view in step.
  void ShowCellInfo(int col, int row);
  // The status line for the cell: its text without trailing blanks, or for column 1
  // "Строка помечена на удаление" when the record is marked.
  void ShowStatus(int col, int row);

  // True when the last load found a table whose header gives 0 records.
  bool NoRecords() const { return noRecords_; }

  // The index files of the table found at the last load (engine/TableIndexes.h),
  // which this program does not update. MayChangeIndexedTable asks, when there are
  // any, whether to go on although they will be out of date (naming them): once per
  // window before its first change, and every time with always (packs, sorts). True
  // to go on: no indexes, asked before, or Yes.
  const std::vector<TTableIndex>& TableIndexes() const { return indexes_; }
  bool MayChangeIndexedTable(bool always);

  // The code page of the table's text, which every table object of this window and of
  // the dialogs working on it uses (TDBF_Data::CodePage) and dataGrid_ shows: found at each
  // load (header byte 29, else a ".cpg" file, else 866) until the user chooses one
  // with UseCodePage866, UseCodePage1251 or, for a table of another code page (437,
  // 1252, KOI8-R, UTF-8, ...), UseTableCodePage; the choice then lasts for this window.
  TTableCodePage TextCodePage() const { return codePage_.CodePage; }

  // The data grid: one row per record. The fields grid: one row per field.
  TStringGrid* DataGrid() const { return dataGrid_; }
  TStringGrid* FieldsGrid() const { return fieldsGrid_; }

  // Menu commands. Engine errors (EInOutError of a failed pack, EConvertError)
  // reach the caller; the window's menu actions and keys run them through GuardedCall.
  //
  // The Show...Dialog commands and ShowRowView: the dialog gets this window as
  // TableWindow and is shown, modeless. FindNext: the search dialog searches on, only
  // while the window it was last opened for still exists. AppendDefaultRecord,
  // AppendBlankRecord and DuplicateRecord append a record (default values, blanks, a
  // byte copy of the current row's record with its mark) and reload; their open
  // retries within the engine's WaitLimit and, failing, says "БД не доступна для
  // редактирования". DuplicateRecord appends nothing in a table without records. The
  // pack commands pack, reload, then report the records removed and the memo bytes
  // freed.
  void ShowSortDialog();     // "Сортировка"
  void ShowReplaceDialog();  // "Замена"
  void ShowSearchDialog();   // "Поиск"
  void FindNext();           // "Искасть дальше"
  void PackAll();            // "Все пункты": records, then memo
  void PackRecords();        // "Удалить помеченые поля"
  void PackMemo();           // "Удалить мусор в мемо-полях"
  void AppendDefaultRecord();  // "Добавить строку (с нулевыми значениями)"
  void AppendBlankRecord();  // "Добавить строку"
  void DuplicateRecord();    // "Дублировать строку"
  void GoToFirstRow();       // "В начало"
  void GoToLastRow();        // "В конец"
  void ShowRowView();        // "Построчный просмотр"
  void UseCodePage866();     // "866 (DOS)", reload
  void UseCodePage1251();    // "1251 (Windows)", reload
  void UseTableCodePage();   // the other code page the table names, reload

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void ShowClickedCell(int col, int row);
  void ShowCurrentCell(int col, int row);
  void EditDoubleClickedCell(int col, int row);
  void AskOnEdgeKey(QKeyEvent* event, bool& handled);
  void EditOnTypedKey(QKeyEvent* event, bool& handled);
  void EditOnReleasedKey(QKeyEvent* event);
  void FocusGridUnderMouse();
  void ShowFullText(bool checked);

private:
  void FormShow();
  void DrawDataCell(QPainter& painter, const QRect& rect, int col, int row, const QString& text,
                    bool selected);

  // Layout and menus (TableWindow.cpp).
  void BuildDataPage(QWidget* page);
  void BuildInfoPage(QWidget* page);
  void BuildFieldsPage(QWidget* page);
  void BuildMenus();

  // Loading (TableWindowLoad.cpp).
  void FillInfoPage(const uint8_t* header, unsigned fieldCount);
  // Takes the code page for a load (detected unless chosen) and shows it: the info
  // page, the menu's check marks and dataGrid_'s text.
  void TakeCodePage(const uint8_t* header);
  void ChooseCodePage(TTableCodePage codePage);
  // Decimals of column col when its field is of type N (from fieldsGrid_), else -1.
  int NumericDecimals(int col) const;
  // NumericDecimals as taken at the last load (for drawing and edits).
  int CachedDecimals(int col) const;
  TMainWindow* MainWindow() const;

  // Editing (TableWindowEdit.cpp).
  void ToggleDeletionMark(int row);
  void EditFieldCell(int col, int row, const QString& text);
  // The record number in column 0 of row, 0 when it is not a number.
  uint32_t RecordOfRow(int row) const;
  // Applies change to the record of row and writes it, unless the record no longer
  // holds what the window loaded for it: then nothing is written and the window is
  // reloaded and says so. Reports a failed open or a missing record. True when written.
  template <typename TChange>
  bool WriteRow(int row, TChange&& change);
  void AppendRecord(bool blanks);

  TMainWindow* mainWindow_;
  bool noRecords_ = false;
  // Whether Ctrl was held as Delete went down; empty while Delete is not down.
  std::optional<bool> deleteWithCtrl_;
  std::vector<int> numericDecimals_;
  std::shared_ptr<TTableRows> rows_;  // the records as last loaded; null without records
  QTabWidget* pages_ = nullptr;
  TStringGrid* dataGrid_ = nullptr;
  TStringGrid* fieldsGrid_ = nullptr;
  QPlainTextEdit* statusLine_ = nullptr;
  QCheckBox* fullTextBox_ = nullptr;
  TDetectedCodePage codePage_;
  bool codePageChosen_ = false;
  QLabel* infoValues_[10] = {};
  std::vector<TTableIndex> indexes_;
  TTableFamily family_ = TTableFamily::DBase;  // of the table at the last load
  bool indexQuestionAnswered_ = false;
  QAction* codePage866Item_ = nullptr;
  QAction* codePage1251Item_ = nullptr;
  // Shown for a table whose header or .cpg names another code page: that one.
  QAction* tableCodePageItem_ = nullptr;
  TTableCodePage tableCodePage_ = TableCodePage866;
  QMenu* editMenu_ = nullptr;
  QMenu* navigationMenu_ = nullptr;
};
