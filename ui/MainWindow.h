// The main window TMainWindow, the multiple-document window that hosts one table
// window (TTableWindow) per open table.
//
// It owns the MDI area and, created once and hidden, the dialogs: sort (TSortDialog),
// replace (TReplaceDialog), search (TSearchDialog), macro manager (TMacroManager),
// create table (TCreateTableDialog) and row view (TRowView). The menus of the active table window
// are merged into its menu bar after N9 and taken away when no table window is active. At its first
// showing it opens the tables given on the command line, each with its extension removed. A .dbf
// file dropped on it opens in its own table window.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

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

// The local files among urls whose name ends in ".dbf" in any letter case, in order.
QStringList DroppedTables(const QList<QUrl>& urls);

// fileName without its extension: from the last "." that follows the last "/", "\"
// and ":", the "." included. A name without such a "." is returned unchanged.
QString RemoveExtension(const QString& fileName);

class TMainWindow : public QMainWindow {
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
  QMdiArea* MdiArea() const { return mdiArea_; }
  // The open table windows, in the order they were opened.
  QList<TTableWindow*> TableWindows() const;

  // Menu commands.
  void CreateTable();     // "Создать": the create-table dialog, modeless
  void OpenTable();       // "Открыть": a table chosen in the open dialog
  void Quit();            // "Выход"
  void CascadeWindows();  // "каскад"
  void ShowMacros();      // "Макросы" (F8, not shown in the menu)

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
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
};
