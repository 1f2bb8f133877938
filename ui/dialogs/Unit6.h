// Unit6: the macro manager TForm6.
//
// Keeps macro text files "<name>.script" in the macro folder (MacroFolderFor): lists them,
// shows the selected one in the editor M, creates empty ones, saves the edited text
// and deletes files. Nothing runs a macro ("Выполнить" has no action). A macro file
// is text in code page 1251, every line (the last one too) followed by CR LF; an
// empty text is an empty file; reading splits lines at CR LF, CR or LF.
// The label LPath names the folder. Created once with the main window as parent and
// shown modeless. File errors while
// creating or deleting are passed over; an error while loading or saving reaches the
// general error box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The folder of the macros of a program in programFolder: that folder while it can be
// written (a program built or unpacked by the user), else the user's data folder
// $XDG_DATA_HOME/dbf-derbalon, or ~/.local/share/dbf-derbalon without XDG_DATA_HOME
// (a program installed under /usr).
QString MacroFolderFor(const QString& programFolder);

class TForm6 : public QDialog {
  Q_OBJECT
public:
  explicit TForm6(QWidget* parent = nullptr);

  // The folder whose macros the dialog manages from its next showing on, which that
  // showing creates when it is missing; MacroFolderFor the program's folder by default.
  void SetScriptFolder(const QString& folder);
  // The managed folder with a trailing "/", as set at the last showing.
  QString ScriptFolder() const { return scriptFolder_; }

  QListWidget* LB = nullptr;
  QPlainTextEdit* M = nullptr;
  QLabel* L = nullptr;             // "*": the editor holds unsaved edits
  QLabel* LPath = nullptr;         // "Папка макросов: " and the folder
  QPushButton* Button1 = nullptr;  // "Новый"
  QPushButton* Button2 = nullptr;  // "Удалить выделенный"
  QPushButton* Button3 = nullptr;  // "Сохранить"
  QPushButton* Button4 = nullptr;  // "Выполнить"

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void LBClick();
  void MChange();

private:
  void BuildControls();
  void FormShow();
  // The selected entry's row, -1 when none is selected.
  int SelectedRow() const;
  QString EntryPath(int row) const;
  // Replaces the editor's text by the file's lines; hides the marker. Throws when the
  // file cannot be read.
  void LoadScript(const QString& path);
  void ShowText(const QString& text);

  QString folder_;        // without the trailing "/"
  QString scriptFolder_;  // folder_ + "/", taken at each showing
};
