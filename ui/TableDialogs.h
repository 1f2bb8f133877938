// What a table window's commands ask of the window that holds the dialogs (the main
// window): a table window knows only this interface, never the main window or the
// dialogs themselves, so neither includes the other.
#pragma once

class TTableWindow;

class TTableDialogs {
public:
  // Each Show... points its dialog at window (its TableWindow) and shows it, modeless.
  virtual void ShowSortDialog(TTableWindow* window) = 0;
  virtual void ShowReplaceDialog(TTableWindow* window) = 0;
  virtual void ShowSearchDialog(TTableWindow* window) = 0;
  virtual void ShowRowView(TTableWindow* window) = 0;
  virtual void ShowExportDialog(TTableWindow* window) = 0;
  // Searches on in the window the search dialog was last opened for; before any search
  // text was entered, or when that window has been closed since, shows the search
  // dialog on window instead.
  virtual void FindNext(TTableWindow* window) = 0;
  // The user chose a cell in column col of window: a visible row view shows the
  // window's current record, at the line of that column's field.
  virtual void CellShown(TTableWindow* window, int col) = 0;

protected:
  ~TTableDialogs() = default;
};
