// The macro manager TMacroManager.
//
// Keeps macro text files "<name>.script" in the macro folder (MacroFolderFor): lists them,
// shows the selected one in the editor, creates empty ones (named "Новый макрос"
// unless the user names them), saves the edited text and deletes files after asking.
// Nothing runs a macro: "Выполнить" is disabled and its tooltip says so. A macro file
// is text in code page 1251, every line (the last one too) followed by CR LF; an
// empty text is an empty file; reading splits lines at CR LF, CR or LF.
// A label names the folder. Created once with the main window as parent and shown
// modeless. File errors while creating or deleting are passed over; an error while loading or
// saving reaches the general error box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Whether folder (followed through its links) is a folder of the system: /usr, /opt,
// /bin, /sbin, /lib or one inside them.
bool IsSystemFolder(const QString& folder);

// The folder of the macros of a program in programFolder: that folder while it can be
// written and is no system folder (a program built or unpacked by the user), else the
// user's data folder $XDG_DATA_HOME/dbf-derbalon, or ~/.local/share/dbf-derbalon
// without XDG_DATA_HOME (a program installed under /usr or /opt, whoever runs it).
QString MacroFolderFor(const QString& programFolder);

class TMacroManager : public QDialog {
  Q_OBJECT
public:
  explicit TMacroManager(QWidget* parent = nullptr);

  // The folder whose macros the dialog manages from its next showing on, which that
  // showing creates when it is missing; MacroFolderFor the program's folder by default.
  void SetScriptFolder(const QString& folder);
  // The managed folder with a trailing "/", as set at the last showing.
  QString ScriptFolder() const { return scriptFolder_; }

  QListWidget* MacroList() const { return macroList_; }
  QPlainTextEdit* Editor() const { return editor_; }
  QLabel* ModifiedMark() const { return modifiedMark_; }  // "*": the editor holds unsaved edits
  QLabel* FolderLabel() const { return folderLabel_; }  // "Папка макросов: " and the folder
  QPushButton* NewButton() const { return newButton_; }        // "Новый"
  QPushButton* DeleteButton() const { return deleteButton_; }  // "Удалить выделенный"
  QPushButton* SaveButton() const { return saveButton_; }      // "Сохранить"
  QPushButton* RunButton() const { return runButton_; }        // "Выполнить"

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void NewMacro();
  void DeleteMacro();
  void SaveMacro();
  void LoadSelectedMacro();
  void ShowModifiedMark();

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

  QListWidget* macroList_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  QLabel* modifiedMark_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QString folder_;        // without the trailing "/"
  QString scriptFolder_;  // folder_ + "/", taken at each showing
};
