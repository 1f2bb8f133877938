// The table window TTableWindow, one per open table inside the main window.
//
// The window shows one table's model (TTableSession): its base path, code page,
// fields, loaded rows and the record behind each shown row. Every operation asks the
// session, which opens a TDBF_Data for the table, works through it and frees it
// before returning; the caption only shows the path. The grids are views of the
// session: the data grid one row per record (column 0 the record number, column 1 the
// deletion mark "*", column i + 2 field i; row 0 the headers), the fields grid one row
// per field ("№", "Имя", "Тип", "Размер", "Dec"). The dialogs (sort, replace, search,
// row view) ask the window's session too; the window reaches them through
// TTableDialogs, which the main window gives it.
//
// Every handler runs its body through GuardedCall: engine errors (a conversion
// error of an edit, an I/O error of a pack) are shown in the general error box and
// the window goes on.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/TableCodePage.h"
#include "engine/TableFamily.h"
#include "engine/TableIndexes.h"
#include "model/TableSession.h"
#include "model/ViewOrder.h"
#include "ui/PrintTable.h"
#include "ui/UndoStack.h"
#include "ui/dialogs/FilterDialog.h"

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QRect;
class QTabWidget;
class TStringGrid;
class TTableDialogs;
class Variant;

class TTableWindow : public QWidget {
  Q_OBJECT
public:
  // basePath: the table's base path (no extension), also the caption. dialogs: opens
  // the dialogs the window's commands ask for; when null, those commands do nothing.
  // Nothing is read before LoadTable.
  TTableWindow(const QString& basePath, TTableDialogs* dialogs, QWidget* parent = nullptr);
  ~TTableWindow() override;

  // Refills the three pages from the table at BasePath(), opened read-only with the
  // retry kind. When the open fails nothing changes and nothing is shown (the
  // session's RefusalReason says why). Keeps the current cell and the scroll position
  // unless the grid became smaller. A damaged table (read-only) and a missing memo
  // file are said above the pages (objectName "DamageNotice").
  void LoadTable(uint8_t retryKind);
  // The table's base path as the window was given it.
  QString BasePath() const;
  // The message of a write that the table refused to open for: that it is damaged
  // and read-only, the engine's reason, or "БД не доступна для редактирования" when
  // another program holds it.
  QString NotWritableText() const;
  // BasePath() as the engine takes it: the file name bytes of the system.
  const std::string& EngineBasePath() const { return session_.BasePath(); }
  // The model of the table the window shows.
  const TTableSession& Session() const { return session_; }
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
  bool NoRecords() const { return session_.NoRecords(); }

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
  TTableCodePage TextCodePage() const { return session_.CodePage(); }
  // The text of shown cell (col, row) as the session gives it, in the table's code page.
  QString CellText(int col, int row) const;

  // The data grid: one row per record. The fields grid: one row per field.
  TStringGrid* DataGrid() const { return dataGrid_; }
  TStringGrid* FieldsGrid() const { return fieldsGrid_; }

  // Menu commands. Engine errors (EInOutError of a failed pack, EConvertError)
  // reach the caller; the window's menu actions and keys run them through GuardedCall.
  //
  // The Show...Dialog commands and ShowRowView: the dialog gets this window as
  // TableWindow and is shown, modeless. FindNext: the search dialog searches on while
  // the window it was last opened for still exists and a search text was entered;
  // otherwise the search dialog is shown on this window. AppendDefaultRecord,
  // AppendBlankRecord and DuplicateRecord append a record (default values, blanks, a
  // byte copy of the current row's record with its mark) and reload; their open
  // retries within the engine's WaitLimit and, failing, says "БД не доступна для
  // редактирования". DuplicateRecord appends nothing in a table without records. The
  // pack commands pack, reload, then report the records removed and the memo bytes
  // freed.
  void ShowSortDialog();     // "Сортировка"
  void ShowReplaceDialog();  // "Замена"
  void ShowSearchDialog();   // "Поиск"
  void ShowExportDialog();   // "Экспорт…"
  void FindNext();           // "Искать далее"
  void PackAll();            // "Все пункты": records, then memo
  void PackRecords();        // "Удалить помеченные поля"
  void PackMemo();           // "Удалить мусор в мемо-полях"
  void AppendDefaultRecord();  // "Добавить строку (с нулевыми значениями)"
  void AppendBlankRecord();  // "Добавить строку"
  void DuplicateRecord();    // "Дублировать строку"
  void ToggleMarkOfCurrentRow();  // "Пометка на удаление" (Ctrl+Delete on the grid)
  void GoToFirstRow();       // "В начало"
  void GoToLastRow();        // "В конец"
  void ShowRowView();        // "Построчный просмотр"
  void UseCodePage866();     // "866 (DOS)", reload
  void UseCodePage1251();    // "1251 (Windows)", reload
  void UseTableCodePage();   // the other code page the table names, reload

  // The table's structure and code page (TableWindowStructure.cpp), through the
  // structure change's and the code page's cores (operations/AlterTable.h,
  // operations/CodePageChange.h). Each asks as a pack does (a damaged table refused,
  // the index question), shows what would be lost first (stop the default answer),
  // writes through the crash-safe switch and reloads; a failure is the engine's
  // message and leaves the table as it was.
  // "Структура…": the structure dialog on the table's fields, then the preview of
  // the values cut or lost, then the change; the columns are shown as stored.
  void ChangeStructure();
  // "Отметить…": a code page chosen from ShownCodePages() is written as the table's
  // mark, no data byte touched.
  void MarkCodePage();
  // "Перекодировать…": every text and memo converted to a chosen code page, after the
  // list of characters it lacks (which become "?" when the user goes on).
  void ConvertCodePage();
  // The window shows the table in the code page its files name from now on: the
  // choice of the menu and the one remembered for the table are forgotten.
  void ForgetCodePageChoice();

  // The view (TableWindowView.cpp). The grid shows the records the view's filter
  // holds for, in its order; column 0 keeps their record numbers, and every command
  // acts on the shown rows' records. A change of the view keeps the current record
  // (or the shown one nearest to it); "Показано N из M" below the grid while filtered.
  // A reload shows the view again.
  void ShowFilterDialog();  // "Фильтр…"
  void ClearFilter();       // "Снять фильтр"
  void ShowFileOrder();     // "Исходный порядок"
  // Filters the view by expression (empty: every record); a wrong one changes nothing
  // and is returned with its message and position.
  std::optional<TFilterProblem> SetFilter(const QString& expression);
  // The quick filters of a cell's context menu, on the cell's value, added to the
  // view's filter with .AND.: its field equal to it, containing it (text and memo
  // fields), not equal to it.
  enum class TQuickFilter { Equal, Contains, NotEqual };
  void QuickFilter(int col, int row, TQuickFilter kind);
  // A header click: orders the view by col's field, the reverse on a second click;
  // addKey (Ctrl held) adds it as a further key, or reverses it when it is one.
  void SortByColumn(int col, bool addKey);
  const TViewChoice& ViewChoice() const { return viewChoice_; }
  // The records a filter shows, ascending, for the commands that act on them alone
  // (replace); none without a filter.
  std::optional<std::vector<uint32_t>> FilteredRecords() const;
  // Undo and redo (TableWindowUndo.cpp) of this window's cell edits, memo edits,
  // deletion marks and replaces, each written back through the checked write of an
  // edit: refused whole with "Запись изменена…" (and a reload) when a record no longer
  // holds what the step left in it, the step then kept. Appends, packs and in-file
  // sorts are not undone; a pack or a sort forgets every step.
  void Undo();  // "Отменить: изменение NAME в записи 17", Ctrl+Z
  void Redo();  // "Повторить: ...", Ctrl+Y
  // A step of many records that a command other than an edit wrote.
  void RememberStep(TUndoStep step);
  // The replace of field (code page 1251) that changed records records, after the
  // window was reloaded: the step of the records whose bytes differ from before,
  // when they are as many (else another program changed some too: no step).
  void RememberReplace(const std::shared_ptr<const TTableRows>& before, const std::string& fieldName,
                       uint32_t records);
  // Forgets every step: the records were renumbered.
  void ForgetSteps();
  // The loaded bytes of row's record (empty for none).
  std::vector<uint8_t> LoadedBytesOfRow(int row) const;

  // "Перейти к записи…" (Ctrl+G, TableWindowGoTo.cpp): asks for a record number and
  // goes to it.
  void AskRecordToGoTo();
  // Goes to the row of record, else to the shown record nearest to it, and then says
  // so: the text (empty when the record itself is shown).
  QString GoToRecordNumber(uint32_t record);

  // The selected cells (TableWindowCells.cpp): their texts by rows, without trailing
  // blanks; "Копировать" (Ctrl+C) puts them on the clipboard as tab-separated text and
  // as an HTML table; with several number cells selected, their totals
  // (SelectionTotalsText) show below the grid.
  QList<QStringList> SelectedCells() const;
  void CopyCells();
  QString SelectionTotals() const;
  // "Вставить" (Ctrl+V, TableWindowPaste.cpp): PasteText of the clipboard's text.
  void PasteCells();
  // Pastes tab-separated text into the cells from the selection's first one on: every
  // value checked as a typed one (CheckFieldValue), then the question "Вставить
  // значений: K в записях: R?", then every record written at once, as one undo step.
  // The text of what stopped it (a value the field does not take, a block that does
  // not fit): nothing is then written. Empty when done or declined.
  QString PasteText(const QString& text);
  // What shows below the grid: "Показано N из M" while filtered, the totals.
  QString ViewStatusLine() const;

  // "Печать…" (Ctrl+P, TableWindowPrint.cpp): the print preview of PrintContent.
  void PrintView();
  // What a print shows: the record numbers and the shown columns in the header's
  // order, every shown record, the table's name and today's date as the title.
  TPrintTable PrintContent() const;

  // Columns (TableWindowColumns.cpp): the header's menu hides and shows them, fits a
  // width ("Подогнать ширину") and forgets the remembered view ("Сбросить вид"); the
  // header's sections move by dragging. Widths, order, hidden columns, the window's
  // size and the code page chosen are remembered per table (QSettings, keyed by the
  // table's absolute path) and taken again at every load.
  void ShowColumn(int col, bool shown);
  // Freezes the first count columns shown (by position; 0 frees them), remembered.
  void FreezeColumns(int count);
  void ResetView();

  // "Показано N из M": shown rows and loaded records.
  QString ViewStatusText() const;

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
  void ShowCellMenu(int col, int row, const QPoint& at);  // at: global
  void SortByClickedHeader(int section);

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
  void FillInfoPage();
  // Shows the code page the load took: the info page, the menu's check marks and the
  // data grid's text.
  void ShowCodePage();
  void ChooseCodePage(TTableCodePage codePage);
  // The session's numeric rule of column col (-1: not an N field).
  int ColumnDecimals(int col) const;
  // The grids' fills once the table is open, before its records are read.
  void FillFieldRows();

  // Editing (TableWindowEdit.cpp).
  void ToggleDeletionMark(int row);
  void EditFieldCell(int col, int row, const QString& text);
  // The value to store for text (the table's bytes) typed into field, checked
  // against it (CheckFieldValue): a refused value is said and gives nothing; a text
  // too long for its field is stored cut only when the user says so.
  std::optional<Variant> CheckedEditValue(int field, const std::string& text);
  // Applies change to the record of row and writes it, unless the record no longer
  // holds what the window loaded for it: then nothing is written and the window is
  // reloaded and says so. Reports a failed open or a missing record. True when written.
  bool WriteRow(int row, const std::function<void(TDBF_Data&)>& change);
  // True for Written; else reports the failure as WriteRow does (Changed: reload).
  bool ReportWrite(TWriteResult result);
  // Writes changes through the session's checked write of several records
  // (TableWindowRecords.cpp), reporting a refusal as ReportWrite does. A storage error
  // reloads the table, whose open completes records left half written, and is shown
  // with what the records then hold: every new value, none, or neither (no undo step
  // can then match them). True when every record holds its new bytes.
  bool WriteRecords(const std::vector<TRecordChange>& changes);
  // Undo (TableWindowUndo.cpp).
  void BuildUndoCommands(QMenu* menu);
  void ShowUndoItems();
  // Remembers the edit of field (-1: the mark) in row's record, whose bytes were before.
  void RememberRowEdit(int row, int field, std::vector<uint8_t> before);
  // Writes step back (undo) or again; false, with the failure reported, when not written.
  bool WriteStep(const TUndoStep& step, bool undo);
  // Shows the cells of the edits' records that they changed: shown[i][j] for field j
  // of edit i where the text is not made from the loaded bytes (memo texts).
  void ShowEditedCells(const std::vector<TUndoEdit>& edits, const std::vector<std::vector<std::string>>& shown);
  void AppendRecord(bool blanks);
  void ReportFailure(TWriteResult result);
  // Shows or hides the notice of a damaged table or a missing memo file.
  void ShowTableNotice();
  // True, having said that the table is damaged and read-only, when the last load
  // found it so: for the commands that would otherwise find nothing to write.
  bool RefusedAsReadOnly();

  // The view (TableWindowView.cpp).
  void BuildViewCommands(QMenu* menu);
  // The expression of a quick filter; none where it does not apply.
  std::optional<std::string> QuickFilterText(int col, int row, TQuickFilter kind) const;
  // Shows choice at the current record; a wrong filter (TFilterError) changes nothing.
  void ChooseView(const TViewChoice& choice);
  // Shows viewChoice_ over the loaded rows and refills the grid; false when the
  // table does not open.
  bool ShowChosenView();
  void ShowViewStatus();
  void BuildCellCommands(QMenu* menu);
  void BuildColumnCommands();
  void ShowHeaderMenu(int col, const QPoint& at);  // col 0: no column under it
  void SaveView() const;
  // The columns in the table's order, all shown, none frozen.
  void ShowColumnsAsStored();
  // Forgets the remembered columns (the size and code page stay) and shows them as
  // stored: after a structure change they are other columns.
  void ForgetColumnView();
  // Takes the remembered columns (and at the first load the size and the code page);
  // false when the table must be read again in the remembered code page.
  bool ApplySavedView();
  // After a load: viewChoice_ shown again over the new rows.
  void ShowViewAgain();
  // Refills the grid from the session's view.
  void FillGridFromView();
  // Makes the row of record, else of the shown record nearest to it, current (none: 0).
  void GoToShownRecord(uint32_t record);
  // An appended record in a filtered or sorted view: shown at the view's end (also
  // where the filter does not hold for it) until the view is chosen again, so that
  // the user finds it where the grid moves on to after an append.
  void ShowRecordAtTheEnd(uint32_t record);

  TTableSession session_;
  TTableDialogs* dialogs_;
  // Whether Ctrl was held as Delete went down; empty while Delete is not down.
  std::optional<bool> deleteWithCtrl_;
  QTabWidget* pages_ = nullptr;
  QLabel* notice_ = nullptr;
  TStringGrid* dataGrid_ = nullptr;
  TStringGrid* fieldsGrid_ = nullptr;
  QPlainTextEdit* statusLine_ = nullptr;
  QCheckBox* fullTextBox_ = nullptr;
  QLabel* infoValues_[10] = {};
  std::vector<TTableIndex> indexes_;
  bool indexQuestionAnswered_ = false;
  QAction* codePage866Item_ = nullptr;
  QAction* codePage1251Item_ = nullptr;
  // Shown for a table whose header or .cpg names another code page: that one.
  QAction* tableCodePageItem_ = nullptr;
  TTableCodePage tableCodePage_ = TableCodePage866;
  QMenu* editMenu_ = nullptr;
  QMenu* navigationMenu_ = nullptr;
  TViewChoice viewChoice_;
  QLabel* viewStatus_ = nullptr;
  TUndoStack undoSteps_;
  QAction* undoItem_ = nullptr;
  QAction* redoItem_ = nullptr;
  bool viewRestored_ = false;  // the size and code page were taken
  bool applyingView_ = false;  // the header changes are the remembered view's
};
