// The main window TMainWindow, the multiple-document window that hosts one table
// window (TTableWindow) per open table.
//
// It owns the MDI area and, created once and hidden, the dialogs: sort (TSortDialog),
// replace (TReplaceDialog), search (TSearchDialog), macro manager (TMacroManager),
// create table (TCreateTableDialog), row view (TRowView) and export (TExportDialog). The menus
// of the active table window are merged into its menu bar after its own and taken away when no
// table window is active. At its first showing it opens the tables given on the command line, each with its extension removed, and
// keeps inside its screen. A .dbf file dropped on it, taken as a copy, opens in its own table
// window. A table it opens comes to the front with the keyboard focus in its grid. Its windows
// carry the program's icon.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "ui/TableDialogs.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TTableWindow;
class TSortDialog;
class TReplaceDialog;
class TSearchDialog;
class TMacroManager;
class TCreateTableDialog;
class TRowView;
class TExportDialog;

// The local files among urls whose name ends in ".dbf" in any letter case, in order.
QStringList DroppedTables(const QList<QUrl>& urls);

// fileName without its extension: from the last "." that follows the last "/", "\"
// and ":", the "." included. A name without such a "." is returned unchanged.
QString RemoveExtension(const QString& fileName);

// The paths among tablePaths whose table has no data file (extension removed, ".dbf"
// added, found letter case aside as the engine finds it), in order.
QStringList MissingTables(const QStringList& tablePaths);
// The message naming them, one line each: "Таблица не найдена: <path>".
QString MissingTablesText(const QStringList& missing);

// It gives each table window the dialogs through TTableDialogs.
class TMainWindow : public QMainWindow, private TTableDialogs {
  Q_OBJECT
public:
  // tablePaths: the command-line parameters (table file names), opened at the first
  // showing.
  explicit TMainWindow(const QStringList& tablePaths, QWidget* parent = nullptr);
  ~TMainWindow() override;

  // Opens one table window for basePath (no check for one already open): captioned
  // basePath, shown maximized in the MDI area, deleted when closed, then loaded with
  // LoadTable(0). Errors of the load reach the caller.
  void OpenTableWindow(const QString& basePath);

  TSortDialog* SortDialog() const { return sortDialog_; }
  TReplaceDialog* ReplaceDialog() const { return replaceDialog_; }
  TSearchDialog* SearchDialog() const { return searchDialog_; }
  TMacroManager* MacroManager() const { return macroManager_; }
  TCreateTableDialog* CreateTableDialog() const { return createTableDialog_; }
  TRowView* RowView() const { return rowView_; }
  TExportDialog* ExportDialog() const { return exportDialog_; }
  QMdiArea* MdiArea() const { return mdiArea_; }
  // The open table windows, in the order they were opened.
  QList<TTableWindow*> TableWindows() const;

  // The size and place the main window had when SaveGeometry was last called (in an
  // earlier run), kept inside the screen; the default size the first time.
  void RestoreGeometry();
  // Keeps the size and place for the next run, in the program's settings file.
  void SaveGeometry() const;

  // Menu commands.
  void CreateTable();       // "Создать" (Ctrl+N): the create-table dialog, modeless
  void OpenTable();         // "Открыть" (Ctrl+O): a table chosen in the open dialog
  void Quit();              // "Выход" (Ctrl+Q)
  void CascadeWindows();    // "каскад"
  void CloseTableWindow();  // "Закрыть окно", listed with the frame's Ctrl+F4
  void ShowMacros();        // "Макросы" (F8, not shown in the menu)
  void EnterMenuBar();      // F10: the first menu of the menu bar

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // TTableDialogs: the dialogs, for the table windows' commands.
  void ShowSortDialog(TTableWindow* window) override;
  void ShowReplaceDialog(TTableWindow* window) override;
  void ShowSearchDialog(TTableWindow* window) override;
  void ShowRowView(TTableWindow* window) override;
  void ShowExportDialog(TTableWindow* window) override;
  void FindNext(TTableWindow* window) override;
  void CellShown(TTableWindow* window, int col) override;

  void FormShow();
  void BuildMenus();
  void RebuildWindowList();
  void MergeMenus(QMdiSubWindow* activated);

  QStringList tablePaths_;
  bool firstShow_ = true;
  QMdiArea* mdiArea_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QAction* windowListSeparator_ = nullptr;
  QList<QAction*> windowItems_;    // the window list at the end of windowMenu_
  QList<QPointer<QMenu>> merged_;  // the active table window's menus in the bar
  TSortDialog* sortDialog_ = nullptr;
  TReplaceDialog* replaceDialog_ = nullptr;
  TSearchDialog* searchDialog_ = nullptr;
  TMacroManager* macroManager_ = nullptr;
  TCreateTableDialog* createTableDialog_ = nullptr;
  TRowView* rowView_ = nullptr;
  TExportDialog* exportDialog_ = nullptr;
};
