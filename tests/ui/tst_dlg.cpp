// The text input dialog: MulDiv, the layout numbers, and the answers OK and cancel.
#include "ui/InputTextDialog.h"

#include "tests/ui/WindowLeakCheck.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// findChild matches the object name and the type T together, so "Input" is found as a QLineEdit in
// single-line mode and as a QPlainTextEdit in multi-line mode. A control of another type counts as
// missing: the name is logged and null comes back.
template <class T>
T* Child(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(QString::fromLatin1(name));
  if (w == nullptr) qWarning("missing child %s", name);
  return w;
}

}  // namespace

// The dialog runs modally inside InputText or InputTextQuery, so a test first hands AnswerModal a
// lambda and then makes the call. The lambda plays the user while the dialog is open and has to
// end it, or the call would not return.
class TDlgTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TWindowLeakCheck> leaks_;

private slots:
  // Qt Test calls init and cleanup around each data row as well, so every row gets a new check,
  // and a window left over is reported for the row that left it.
  void init() { leaks_ = std::make_unique<TWindowLeakCheck>(); }
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  // The first four rows are products that the layout rows below also need: 180*6/4 = 270 is the
  // client width at 6x13, and 50*7/4 = 87.5 becomes 88, the button width at 7x16.
  void MulDivRoundsHalfAwayFromZero_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 180 << 6 << 4 << 270;
    QTest::newRow("half up") << 50 << 7 << 4 << 88;
    QTest::newRow("below half") << 14 << 13 << 8 << 23;
    QTest::newRow("quarter down") << 8 << 7 << 4 << 14;
    // -7*1/2 is -3.5 and has to give -4. Adding half and truncating, without regard to the sign,
    // would give -3.
    QTest::newRow("negative half") << -7 << 1 << 2 << -4;
    QTest::newRow("negative divisor") << 7 << 1 << -2 << -4;
    QTest::newRow("both negative") << -7 << 1 << -2 << 4;
    // The product 6000000000 does not fit a 32-bit int although the result does, so the
    // multiplication has to be done in 64 bits.
    QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
    // A zero divisor is answered with -1 instead of a division.
    QTest::newRow("zero divisor") << 5 << 5 << 0 << -1;
  }
  void MulDivRoundsHalfAwayFromZero() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
  }

  // Horizontal numbers scale with x/4 and vertical ones with y/8. At 7x16 okLeft is 38*7/4 = 66.5,
  // rounded to 67, and the button height is 14*16/8 = 28.
  void LayoutFollowsAverageCharSize_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("prompt");
    QTest::addColumn<QSize>("button");
    QTest::addColumn<int>("okLeft");
    QTest::addColumn<int>("cancelLeft");
    QTest::newRow("6x13") << 6 << 13 << 270 << QRect(12, 13, 246, 15) << QSize(75, 23) << 57 << 138;
    QTest::newRow("7x16") << 7 << 16 << 315 << QRect(14, 16, 287, 15) << QSize(88, 28) << 67 << 161;
  }
  void LayoutFollowsAverageCharSize() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, width);
    QFETCH(QRect, prompt);
    QFETCH(QSize, button);
    QFETCH(int, okLeft);
    QFETCH(int, cancelLeft);
    // 15 and 21 stand for the measured heights of the prompt and the edit. They go into the layout
    // unscaled, which is why the prompt is 15 high in both rows.
    const TInputLayout l = InputDialogLayout(x, y, 15, 21);
    QCOMPARE(l.ClientWidth, width);
    QCOMPARE(l.Prompt, prompt);
    QCOMPARE(l.Input, QRect(prompt.left(), prompt.top() + 15 + 5, prompt.width(), 21));
    // Positions stack downwards from the prompt. At 6x13 the input starts at 13+15+5 = 33, the
    // buttons at 33+21+15 = 69, and the client height is 69+23+13 = 105.
    const int buttonTop = l.Input.top() + 21 + 15;
    QCOMPARE(l.OkButton, QRect(QPoint(okLeft, buttonTop), button));
    QCOMPARE(l.CancelButton, QRect(QPoint(cancelLeft, buttonTop), button));
    QCOMPARE(l.ClientHeight, buttonTop + button.height() + 13);
  }

  void DialogIsBuiltFromItsFontAndLayout() {
    QRect okGeometry, inputGeometry;
    QSize client, avg;
    int labelHeight = 0;
    QString selected;
    // The lambda copies sizes and text into the locals, and the comparison with the layout follows
    // once InputText has returned.
    AnswerModal([&](QWidget* d) {
      avg = AverageCharSize(QFontMetrics(d->font()));
      client = d->size();
      okGeometry = Child<QPushButton>(d, "OkButton")->geometry();
      labelHeight = Child<QLabel>(d, "Prompt")->height();
      auto* input = Child<QLineEdit>(d, "Input");
      inputGeometry = input->geometry();
      selected = input->selectedText();
      QCOMPARE(Child<QPushButton>(d, "CancelButton")->text(), QStringLiteral("Отмена"));
      // Cyrillic О and К.
      QCOMPARE(Child<QPushButton>(d, "OkButton")->text(), QStringLiteral("\u041E\u041A"));
      // The default button is what Enter in the line edit presses; the "enter" row of the next
      // test depends on it.
      QVERIFY(Child<QPushButton>(d, "OkButton")->isDefault());
      QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
      QCOMPARE(d->windowTitle(), QStringLiteral("Изменение данных"));
      qobject_cast<QDialog*>(d)->reject();
    });
    InputText(QStringLiteral("Изменение данных"), QStringLiteral("Введите текст"), QStringLiteral("abc"), false);
    // The initial text comes up fully selected, so typing replaces it.
    QCOMPARE(selected, QStringLiteral("abc"));
    // The expected layout is computed from the font size and control heights measured in the live
    // dialog, so the test does not depend on the fonts of the machine.
    const TInputLayout l = InputDialogLayout(avg.width(), avg.height(), labelHeight, inputGeometry.height());
    QCOMPARE(client, QSize(l.ClientWidth, l.ClientHeight));
    QCOMPARE(inputGeometry, l.Input);
    QCOMPARE(okGeometry, l.OkButton);
  }

  void InputTextReturnsEditOnlyAfterOk_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ok") << "ok" << "abd" << true;
    QTest::newRow("cancel button") << "cancel" << "abc" << false;
    QTest::newRow("escape") << "escape" << "abc" << false;
    QTest::newRow("enter") << "enter" << "abd" << true;
    QTest::newRow("window closed") << "close" << "abc" << false;
  }
  // Each row checks both entry points: InputText, which returns the edited or the original text,
  // and InputTextQuery, which returns whether OK was given and changes value only then.
  void InputTextReturnsEditOnlyAfterOk() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);
    AnswerModal([answer](QWidget* d) {
      auto* input = Child<QLineEdit>(d, "Input");
      input->setText(QStringLiteral("abd"));
      if (answer == "ok") Child<QPushButton>(d, "OkButton")->click();
      if (answer == "cancel") Child<QPushButton>(d, "CancelButton")->click();
      // The keys go to the edit, where the focus of a real user would be, so they must pass
      // through it to reach the dialog.
      if (answer == "escape") QTest::keyClick(input, Qt::Key_Escape);
      if (answer == "enter") QTest::keyClick(input, Qt::Key_Return);
      if (answer == "close") d->close();
    });
    QCOMPARE(InputText("c", "p", QStringLiteral("abc"), false), expected);
    AnswerModal([answer](QWidget* d) {
      Child<QLineEdit>(d, "Input")->setText(QStringLiteral("abd"));
      // The second round only needs the two outcomes, so "enter" is answered with OK, and "escape"
      // and "close" with Cancel.
      if (answer == "ok" || answer == "enter") Child<QPushButton>(d, "OkButton")->click();
      else Child<QPushButton>(d, "CancelButton")->click();
    });
    QString value = QStringLiteral("abc");
    QCOMPARE(InputTextQuery("c", "p", value, false), accepted);
    QCOMPARE(value, expected);
  }

  void MultiLineKeepsLinesAndEnterStartsNewLine() {
    QStringList shown;
    int height = 0;
    bool stillOpen = false;
    AnswerModal([&](QWidget* d) {
      auto* memo = Child<QPlainTextEdit>(d, "Input");
      height = memo->height();
      shown = memo->toPlainText().split(u'\n');
      // Only the lengths are compared, because selectedText separates lines with U+2029 where
      // toPlainText has '\n'. Equal lengths mean that everything is selected.
      QCOMPARE(memo->textCursor().selectedText().size(), memo->toPlainText().size());
      QTextCursor end = memo->textCursor();
      end.movePosition(QTextCursor::End);
      // textCursor returns a copy, so the moved cursor has to be set back. Without this step the
      // whole text would still be selected and Return would replace it.
      memo->setTextCursor(end);
      QTest::keyClick(memo, Qt::Key_Return);
      QTest::keyClicks(memo, QStringLiteral("four"));
      // Read before OK is clicked: it shows that Return went into the text and did not press a
      // button.
      stillOpen = d->isVisible();
      Child<QPushButton>(d, "OkButton")->click();
    });
    QString value = QStringLiteral("один\r\nдва\r\nтри");
    QVERIFY(InputTextQuery("c", "p", value, true));
    QCOMPARE(shown, (QStringList{"один", "два", "три"}));
    QCOMPARE(height, 200);
    QVERIFY(stillOpen);
    // The break typed with Return also comes back as \r\n, like those of the original text.
    QCOMPARE(value, QStringLiteral("один\r\nдва\r\nтри\r\nfour"));
  }

  // The editor hands its text back with '\n' alone, so the kind of line break in the original has
  // to be respected: "a\r\nb" and "a\nb" must each return as they came.
  void MultiLineUnchangedTextComesBackEqual() {
    for (const QString& text : {QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QStringLiteral("ab")}) {
      AnswerModal([](QWidget* d) { Child<QPushButton>(d, "OkButton")->click(); });
      QCOMPARE(InputText("c", "p", text, true), text);
    }
  }

  void LongPromptWrapsAndMovesControlsDown() {
    QList<int> labelHeights, inputTops, buttonTops;
    for (const QString& prompt : {QStringLiteral("Введите текст"), QStringLiteral("Введите текст ").repeated(12)}) {
      AnswerModal([&](QWidget* d) {
        auto* label = Child<QLabel>(d, "Prompt");
        QVERIFY(label->wordWrap());
        labelHeights << label->height();
        inputTops << Child<QWidget>(d, "Input")->y();
        buttonTops << Child<QPushButton>(d, "OkButton")->y();
        // The input follows the real height of the wrapped label, with the same gap of 5 as in the
        // layout test.
        QCOMPARE(inputTops.last(), label->y() + label->height() + 5);
        Child<QPushButton>(d, "CancelButton")->click();
      });
      InputText("c", prompt, QString(), false);
    }
    // This has to hold first: if the long prompt did not wrap to more lines, the two differences
    // below would compare 0 with 0 and prove nothing.
    QVERIFY(labelHeights[1] > labelHeights[0]);
    QCOMPARE(inputTops[1] - inputTops[0], labelHeights[1] - labelHeights[0]);
    QCOMPARE(buttonTops[1] - buttonTops[0], labelHeights[1] - labelHeights[0]);
  }
};

// QTEST_MAIN supplies main with the QApplication that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TDlgTest)
#include "tst_dlg.moc"
