// The application object: every command-line argument stays a table path, also the
// ones Qt would take as its own options, and Qt's own texts are Russian.
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "tests/ui/WindowLeakCheck.h"
#include "ui/Application.h"

namespace {

// What the program is started with in this test: options Qt knows, then a table.
char kProgram[] = "dbf-derbalon";
// Writable arrays rather than literals, because argv is a char** and Qt removes the arguments it
// takes as its own. Taken by Qt, these would lay windows out right to left, choose a style,
// restore a session and set a window title.
char kReverse[] = "-reverse";
char kStyleOption[] = "-style";
char kStyle[] = "windows";
char kSessionOption[] = "-session";
char kSession[] = "s1";
char kTitleOption[] = "-qwindowtitle";
char kTitle[] = "T";
char kTable[] = "/data/a.dbf";
char* kArguments[] = {kProgram, kReverse, kStyleOption, kStyle, kSessionOption, kSession,
                      kTitleOption, kTitle, kTable, nullptr};
// The strings of kArguments; the closing nullptr is not counted, as with argc.
constexpr int kArgumentCount = 9;

// "ОК" in Cyrillic letters.
const QString kCyrillicOk = QStringLiteral("\u041E\u041A");

}  // namespace

class TApplicationTest : public QObject {
  Q_OBJECT

private slots:
  // A new check before each test function or data row, so windows of earlier ones do not count as
  // leaks.
  void init() { leaks_ = std::make_unique<TWindowLeakCheck>(); }
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  void QtOptionsStayTablePathsAndTakeNoEffect() {
    auto* app = static_cast<TApplication*>(QCoreApplication::instance());
    // The eight arguments after the program name, option values such as "windows" and "s1"
    // included.
    QCOMPARE(app->TablePaths(), (QStringList{"-reverse", "-style", "windows", "-session", "s1",
                                             "-qwindowtitle", "T", "/data/a.dbf"}));
    // One check for each of three options: -reverse would turn the direction, -style the style's
    // name, -session the restored flag.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY(QApplication::style()->name() != QLatin1String("windows"));
    QVERIFY(!app->isSessionRestored());
  }

  void MessageBoxButtonsAreRussian_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    // The & marks the mnemonic letter and is part of text(), so the expected texts carry it.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Да";
    QTest::newRow("No") << int(QMessageBox::No) << "&Нет";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Отмена";
    QTest::newRow("OK") << int(QMessageBox::Ok) << kCyrillicOk;
  }

  void MessageBoxButtonsAreRussian() {
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::StandardButton(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
  }

  // The macro name box and every other button box of Qt.
  void InputDialogButtonsAreRussian() {
    QInputDialog dialog;
    dialog.show();
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    // Button order differs between platforms, so the texts are sorted; after the same first
    // letter, К (U+041A) comes before т (U+0442).
    texts.sort();
    QCOMPARE(texts, (QStringList{kCyrillicOk, "Отмена"}));
  }

  // Only Qt's Latin "OK" changes; the other texts stay as Qt's translation has them.
  void OnlyTheLatinOkIsRetranslated_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("button box") << "QPlatformTheme" << "OK" << kCyrillicOk;
    // The & of the source stays in front of the Cyrillic letters.
    QTest::newRow("GNOME theme") << "QGnomeTheme" << "&OK" << QString(u'&' + kCyrillicOk);
    // Here the translation of "&OK" is a different word, which must come through untouched.
    QTest::newRow("translated otherwise") << "QErrorMessage" << "&OK" << "&Закрыть";
    QTest::newRow("other text") << "QPlatformTheme" << "Cancel" << "Отмена";
  }
  void OnlyTheLatinOkIsRetranslated() {
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), expected);
  }

  void FileDialogIsRussian() {
    QFileDialog dialog(nullptr, QString(), QString(), "DBF (*.dbf)");
    // Qt's own dialog has its labels as child widgets; a native one is drawn by the platform, out
    // of reach of findChildren.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    QVERIFY2(labels.contains("&Имя файла:"), qPrintable(labels.join('|')));
    QVERIFY2(labels.contains("Типы файлов:"), qPrintable(labels.join('|')));
  }

private:
  std::unique_ptr<TWindowLeakCheck> leaks_;
};

int main(int argc, char** argv) {
  // The application gets the fixed arguments and the test runner the real ones, so a test can
  // still be chosen on the command line. The application must exist before a widget is made.
  TApplication app(kArgumentCount, kArguments);
  TApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
