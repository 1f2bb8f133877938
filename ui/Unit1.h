// Unit1: the main window TForm1, the multiple-document window that hosts one table
// window (TForm2) per open table.
//
// It owns the MDI area and, created once and hidden, the dialogs: sort (TForm3),
// replace (TForm4), search (TForm5), macro manager (TForm6), create table (TForm8) and
// row view (TForm9). The menus of the active table window are merged into its menu
// bar after N9 and taken away when no table window is active. At its first showing it
// opens the tables given on the command line, each with its extension removed. A .dbf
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
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm8;
class TForm9;

// The local files among urls whose name ends in ".dbf" in any letter case, in order.
QStringList DroppedTables(const QList<QUrl>& urls);

// fileName without its extension: from the last "." that follows the last "/", "\"
// and ":", the "." included. A name without such a "." is returned unchanged.
QString RemoveExtension(const QString& fileName);

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  // tablePaths: the command-line parameters (table file names), opened at the first
  // showing.
  explicit TForm1(const QStringList& tablePaths, QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens one table window for basePath (no check for one already open): captioned
  // basePath, shown maximized in the MDI area, deleted when closed, then loaded with
  // LoadTable(0). Errors of the load reach the caller.
  void OpenTableWindow(const QString& basePath);

  TForm3* SortDialog() const { return form3_; }
  TForm4* ReplaceDialog() const { return form4_; }
  TForm5* SearchDialog() const { return form5_; }
  TForm6* MacroDialog() const { return form6_; }
  TForm8* CreateDialog() const { return form8_; }
  TForm9* RowView() const { return form9_; }
  QMdiArea* MdiArea() const { return mdiArea_; }
  // The open table windows, in the order they were opened.
  QList<TForm2*> TableWindows() const;

  // Menu commands.
  void N2Click();       // "Создать": the create-table dialog, modeless
  void N3Click();       // "Открыть": a table chosen in the open dialog
  void N6Click();       // "Выход"
  void N7Click();       // "каскад"
  void Script1Click();  // "Макросы" (F8, not shown in the menu)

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
  QMenu* win_ = nullptr;
  QAction* N8_ = nullptr;
  QList<QAction*> windowItems_;       // the window list at the end of win_
  QList<QPointer<QMenu>> merged_;     // the active table window's menus in the bar
  TForm3* form3_ = nullptr;
  TForm4* form4_ = nullptr;
  TForm5* form5_ = nullptr;
  TForm6* form6_ = nullptr;
  TForm8* form8_ = nullptr;
  TForm9* form9_ = nullptr;
};
