// Unit6: the macro manager TForm6.
//
// Keeps macro text files "<name>.script" in the program's own folder: lists them,
// shows the selected one in the editor M, creates empty ones, saves the edited text
// and deletes files. Nothing runs a macro ("Выполнить" has no action). A macro file
// is text in code page 1251, every line (the last one too) followed by CR LF; an
// empty text is an empty file; reading splits lines at CR LF, CR or LF.
// Created once with the main window as parent and shown modeless. File errors while
// creating or deleting are passed over; an error while loading or saving reaches the
// general error box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TForm6 : public QDialog {
  Q_OBJECT
public:
  explicit TForm6(QWidget* parent = nullptr);

  // The folder whose macros the dialog manages from its next showing on; the
  // program's own folder by default.
  void SetScriptFolder(const QString& folder);
  // The managed folder with a trailing "/", as set at the last showing.
  QString ScriptFolder() const { return scriptFolder_; }

  QListWidget* LB = nullptr;
  QPlainTextEdit* M = nullptr;
  QLabel* L = nullptr;             // "*": the editor holds unsaved edits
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
