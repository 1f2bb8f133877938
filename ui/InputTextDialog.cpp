// The text input dialog.
#include "ui/InputTextDialog.h"

#include "ui/CyrillicOk.h"
#include "ui/FocusReturn.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cstdint>
#include <memory>

namespace {

constexpr int MultiLineHeight = 200;

QString AlphabetText() {
  return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

// The box gives "\n" line breaks; they come back as "\r\n" (the line break of memo
// texts) unless the initial text used bare "\n", so an unchanged text stays equal.
QString MemoText(QString edited, const QString& initial) {
  const bool bareLineFeeds = initial.contains(u'\n') && !initial.contains(QStringLiteral("\r\n"));
  return bareLineFeeds ? edited : edited.replace(u'\n', QStringLiteral("\r\n"));
}

// The box's text with every character as typed (toPlainText would turn no-break
// spaces into blanks); its paragraph and line separators are line breaks.
QString BoxText(const QPlainTextEdit* memo) {
  QString text = memo->document()->toRawText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t divisor = c;
  std::int64_t quotient = product / divisor;
  const std::int64_t remainder = product % divisor;
  // Round half away from zero: compare twice the remainder's size with the divisor's.
  if (remainder != 0 &&
      2 * (remainder < 0 ? -remainder : remainder) >= (divisor < 0 ? -divisor : divisor))
    quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
  return static_cast<int>(quotient);
}

QSize AverageCharSize(const QFontMetrics& metrics) {
  return QSize(metrics.horizontalAdvance(AlphabetText()) / 52, metrics.height());
}

TInputLayout InputDialogLayout(int x, int y, int promptHeight, int inputHeight) {
  TInputLayout l;
  l.ClientWidth = MulDiv(180, x, 4);
  l.Prompt = QRect(MulDiv(8, x, 4), MulDiv(8, y, 8), MulDiv(164, x, 4), promptHeight);
  l.Input =
      QRect(l.Prompt.left(), l.Prompt.top() + promptHeight + 5, MulDiv(164, x, 4), inputHeight);
  const int buttonTop = l.Input.top() + inputHeight + 15;
  const QSize button(MulDiv(50, x, 4), MulDiv(14, y, 8));
  l.OkButton = QRect(QPoint(MulDiv(38, x, 4), buttonTop), button);
  l.CancelButton = QRect(QPoint(MulDiv(92, x, 4), buttonTop), button);
  l.ClientHeight = l.CancelButton.top() + l.CancelButton.height() + 13;
  return l;
}

bool InputTextQuery(const QString& caption, const QString& prompt, QString& value, bool multiLine,
                    bool caretAtEnd) {
  // Declared first, so that it acts once the window below has gone.
  const TFocusReturn focusReturn;
  // Owned here, so the window goes away however the call ends.
  auto window =
      std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                             Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowTitle(caption);
  const QSize avg = AverageCharSize(QFontMetrics(window->font()));

  auto* label = new QLabel(prompt, window.get());
  label->setObjectName(QStringLiteral("Prompt"));
  label->setWordWrap(true);
  const int promptWidth = MulDiv(164, avg.width(), 4);
  label->setFixedWidth(promptWidth);
  const int promptHeight = label->heightForWidth(promptWidth);

  QWidget* input = nullptr;
  QLineEdit* line = nullptr;
  QPlainTextEdit* memo = nullptr;
  int inputHeight = MultiLineHeight;
  if (multiLine) {
    memo = new QPlainTextEdit(window.get());
    memo->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    memo->selectAll();
    input = memo;
  } else {
    line = new QLineEdit(value, window.get());
    line->selectAll();
    inputHeight = line->sizeHint().height();
    input = line;
  }
  input->setObjectName(QStringLiteral("Input"));

  const TInputLayout l = InputDialogLayout(avg.width(), avg.height(), promptHeight, inputHeight);
  label->setGeometry(l.Prompt);
  input->setGeometry(l.Input);

  auto* ok = new QPushButton(OkButtonText(), window.get());
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setGeometry(l.OkButton);
  ok->setDefault(true);
  ok->setAutoDefault(false);
  QObject::connect(ok, &QPushButton::clicked, window.get(), &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), window.get());
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setGeometry(l.CancelButton);
  cancel->setAutoDefault(false);
  // QDialog's Escape rejects, which is what "Отмена" does.
  QObject::connect(cancel, &QPushButton::clicked, window.get(), &QDialog::reject);

  window->setFixedSize(l.ClientWidth, l.ClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
  input->setFocus();
  if (caretAtEnd) {
    // Once shown: the window's first focus selects a line edit's whole text.
    QMetaObject::invokeMethod(
        window.get(),
        [line, memo] {
          if (line) line->end(false);
          if (memo) memo->moveCursor(QTextCursor::End);
        },
        Qt::QueuedConnection);
  }

  if (window->exec() != QDialog::Accepted) return false;
  value = multiLine ? MemoText(BoxText(memo), value) : line->text();
  return true;
}

QString InputText(const QString& caption, const QString& prompt, const QString& defaultText,
                  bool multiLine) {
  QString result = defaultText;
  InputTextQuery(caption, prompt, result, multiLine);
  return result;
}
