// Helpers of the table window tests: an answerer for the modal boxes the window shows,
// the dialogs' controls and a fixture with the windows of one test. Their tables are
// built by the shared table builder (tests/support/TableImage.h) and, record by record,
// from window texts (tests/ui/RecordImage.h).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QKeyEvent>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "tests/ui/RecordImage.h"
#include "tests/ui/WindowLeakCheck.h"
#include "ui/MainWindow.h"
#include "ui/StringGrid.h"
#include "ui/TableWindow.h"

// Answers the modal boxes and dialogs as they appear (polled by a timer), in the order
// given; a box nobody expected is recorded as unexpected and closed with No/Cancel, so
// a test never hangs. Records the text of every message box.
class TModalAnswerer : public QObject {
public:
  using TAnswer = std::function<void(QWidget*)>;

  TModalAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }

  void Expect(TAnswer answer) { answers_.push_back(std::move(answer)); }
  bool AllAnswered() const { return answers_.empty(); }

  QStringList Messages;      // texts of the message boxes, in order
  QList<QMessageBox::Icon> Icons;  // and their icons
  // the button Enter presses in each message box (NoButton: none), in order
  QList<QMessageBox::StandardButton> DefaultButtons;
  QStringList InitialTexts;  // initial texts of the input dialogs
  QList<bool> MultiLine;     // whether each input dialog had the multi-line box
  QStringList Unexpected;

  // A message box: click the button.
  TAnswer Press(QMessageBox::StandardButton button) {
    return [this, button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return Reject(w);
      Messages << box->text();
      Icons << box->icon();
      DefaultButtons << box->standardButton(box->defaultButton());
      if (QAbstractButton* b = box->button(button)) b->click();
    };
  }

  // The text input dialog: replace its text and confirm, or cancel.
  TAnswer Type(const QString& text, bool confirm = true) {
    return [this, text, confirm](QWidget* w) {
      auto* line = w->findChild<QLineEdit*>();
      auto* memo = w->findChild<QPlainTextEdit*>();
      MultiLine << (memo != nullptr);
      if (line) {
        InitialTexts << line->text();
        line->setText(text);
      } else if (memo) {
        InitialTexts << memo->toPlainText();
        memo->setPlainText(text);
      }
      if (auto* dialog = qobject_cast<QDialog*>(w)) confirm ? dialog->accept() : dialog->reject();
    };
  }

  // The text input dialog: keys typed where its caret stands, then confirm; records
  // the text it opened with.
  TAnswer KeyIn(const QString& keys) {
    return [this, keys](QWidget* w) {
      auto* line = w->findChild<QLineEdit*>();
      if (line) {
        InitialTexts << line->text();
        for (const QChar c : keys) {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
          QApplication::sendEvent(line, &press);
        }
      }
      if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->accept();
    };
  }

  // The text input dialog: confirm what it shows.
  TAnswer Confirm() {
    return [this](QWidget* w) {
      if (auto* line = w->findChild<QLineEdit*>()) InitialTexts << line->text();
      if (auto* memo = w->findChild<QPlainTextEdit*>()) InitialTexts << memo->toPlainText();
      if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->accept();
    };
  }

private:
  void Poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == handled_.data()) return;
    handled_ = w;
    if (answers_.empty()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      Unexpected << (box ? box->text() : w->windowTitle());
      Reject(w);
      return;
    }
    TAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(w);
  }

  static void Reject(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (QAbstractButton* no = box->button(QMessageBox::No)) return no->click();
    }
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  }

  QTimer timer_;
  std::deque<TAnswer> answers_;
  QPointer<QWidget> handled_;
};

// Column 0 of every row of w's data grid: the record numbers, in the grid's order.
inline QStringList ShownRecordNumbers(const TTableWindow* w) {
  QStringList numbers;
  for (int row = 1; row < w->DataGrid()->RowCount(); ++row) numbers << w->DataGrid()->Cell(0, row);
  return numbers;
}

// One test's table window, temporary folder, modal answerer and leak check.
// A named child control of a dialog; stops the test program when it is missing.
template <class T>
T* ControlOf(const QWidget* owner, const char* name) {
  T* control = owner->findChild<T*>(QString::fromLatin1(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// Points a dialog of the table windows (its TableWindow) at w and shows it.
template <class TDialog>
void ShowDialogFor(TDialog& dialog, TTableWindow* w) {
  dialog.TableWindow = w;
  dialog.show();
}

class TTableWindowFixture {
public:
  void Init() {
    leaks_ = std::make_unique<TWindowLeakCheck>();
    Dir = std::make_unique<TTempDir>();
    Modal = std::make_unique<TModalAnswerer>();
  }
  // The leaked windows and the boxes nobody expected; both must be empty. A main
  // window is closed first, as the program ends: its table windows go before it.
  QStringList Cleanup() {
    if (Main) Main->close();
    Main.reset();
    Window.reset();
    QStringList problems = leaks_->Leaked();
    for (const QString& text : Modal->Unexpected) problems << "unexpected box: " + text;
    Modal.reset();
    Dir.reset();
    return problems;
  }
  // A table window on the base path, shown and loaded as the main window does it.
  TTableWindow* Open(const std::string& basePath) {
    Window = std::make_unique<TTableWindow>(QString::fromStdString(basePath), nullptr);
    Window->resize(900, 600);
    Window->show();
    Window->LoadTable(0);
    return Window.get();
  }
  // A shown main window given the command line paths (replacing one made before).
  TMainWindow* OpenMain(const QStringList& paths) {
    Main = std::make_unique<TMainWindow>(paths);
    Main->show();
    return Main.get();
  }
  // A table window on the base path opened by the main window (made at first use).
  TTableWindow* OpenInMain(const std::string& basePath) {
    if (!Main) OpenMain({});
    Main->OpenTableWindow(QString::fromStdString(basePath));
    return Main->TableWindows().last();
  }
  std::string Path(const std::string& name) const { return Dir->Path(name); }
  // Edits cell (col, row) of w by typing text into the input dialog; true when the
  // dialog came and was answered.
  bool TypeIntoCell(TTableWindow* w, int col, int row, const QString& text) {
    Modal->Expect(Modal->Type(text));
    w->EditCell(col, row, QString());
    return Modal->AllAnswered();
  }

  std::unique_ptr<TMainWindow> Main;
  std::unique_ptr<TTempDir> Dir;
  std::unique_ptr<TModalAnswerer> Modal;
  std::unique_ptr<TTableWindow> Window;

private:
  std::unique_ptr<TWindowLeakCheck> leaks_;
};
