// Helpers of the table window tests: table files built from bytes, and an answerer
// for the modal boxes the window shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"
#include "tests/support/TempDir.h"
#include "tests/ui/WindowLeakCheck.h"
#include "ui/TextCodec.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

struct TFieldSpec {
  std::string Name;
  char Type;
  uint8_t Length;
  uint8_t Decimals;
};

// A text-format table: header (version byte, date yy/mm/dd, count, sizes), field
// descriptors, 0x0D, the records (deletion byte + field bytes) and 0x1A.
inline std::string TableImage(uint8_t version, const std::vector<TFieldSpec>& fields,
                              const std::vector<std::string>& records, uint8_t yy = 124,
                              uint8_t mm = 1, uint8_t dd = 1) {
  uint16_t recordSize = 1;
  for (const TFieldSpec& f : fields) recordSize += f.Length;
  const uint16_t headerSize = static_cast<uint16_t>(32 + 32 * fields.size() + 1);
  std::string image(32, '\0');
  image[0] = static_cast<char>(version);
  image[1] = static_cast<char>(yy);
  image[2] = static_cast<char>(mm);
  image[3] = static_cast<char>(dd);
  const uint32_t count = static_cast<uint32_t>(records.size());
  for (int i = 0; i < 4; ++i) image[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  image[8] = static_cast<char>(headerSize & 0xFF);
  image[9] = static_cast<char>(headerSize >> 8);
  image[10] = static_cast<char>(recordSize & 0xFF);
  image[11] = static_cast<char>(recordSize >> 8);
  for (const TFieldSpec& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.Name.size(), f.Name);
    d[11] = f.Type;
    d[16] = static_cast<char>(f.Length);
    d[17] = static_cast<char>(f.Decimals);
    image += d;
  }
  image += '\x0D';
  for (const std::string& r : records) image += r;
  image += '\x1A';
  return image;
}

// One record: the deletion byte, then each value padded to its field (N right-aligned,
// the rest left-aligned). Values are 1251 text; the file gets 866.
inline std::string RecordImage(const std::vector<TFieldSpec>& fields, bool deleted,
                               const std::vector<QString>& values) {
  std::string r(1, deleted ? '*' : ' ');
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string v = Win1251ToDos866(ToCp1251(i < values.size() ? values[i] : QString()));
    v.resize(std::min<std::size_t>(v.size(), fields[i].Length));
    const std::string pad(fields[i].Length - v.size(), ' ');
    r += fields[i].Type == 'N' ? pad + v : v + pad;
  }
  return r;
}

inline uint16_t Word16At(const std::string& bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

inline uint32_t RecordCountOf(const std::string& image) {
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(image[4 + i]);
  return n;
}

// Record n (from 1) of a data file image, deletion byte included.
inline std::string RecordBytes(const std::string& image, uint32_t n) {
  const std::size_t headerSize = Word16At(image, 8), recordSize = Word16At(image, 10);
  return image.substr(headerSize + (n - 1) * recordSize, recordSize);
}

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
  QStringList InitialTexts;  // initial texts of the input dialogs
  QList<bool> MultiLine;     // whether each input dialog had the multi-line box
  QStringList Unexpected;

  // A message box: click the button.
  TAnswer Press(QMessageBox::StandardButton button) {
    return [this, button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return Reject(w);
      Messages << box->text();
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
void ShowDialogFor(TDialog& dialog, TForm2* w) {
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
  TForm2* Open(const std::string& basePath) {
    Window = std::make_unique<TForm2>(nullptr);
    Window->setWindowTitle(QString::fromStdString(basePath));
    Window->resize(900, 600);
    Window->show();
    Window->LoadTable(0);
    return Window.get();
  }
  // A shown main window given the command line paths (replacing one made before).
  TForm1* OpenMain(const QStringList& paths) {
    Main = std::make_unique<TForm1>(paths);
    Main->show();
    return Main.get();
  }
  // A table window on the base path opened by the main window (made at first use).
  TForm2* OpenInMain(const std::string& basePath) {
    if (!Main) OpenMain({});
    Main->OpenTableWindow(QString::fromStdString(basePath));
    return Main->TableWindows().last();
  }
  std::string Path(const std::string& name) const { return Dir->Path(name); }

  std::unique_ptr<TForm1> Main;
  std::unique_ptr<TTempDir> Dir;
  std::unique_ptr<TModalAnswerer> Modal;
  std::unique_ptr<TForm2> Window;

private:
  std::unique_ptr<TWindowLeakCheck> leaks_;
};
