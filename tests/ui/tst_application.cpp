// The application object: every command-line argument stays a table path, also the
// ones Qt would take as its own options (then a table in the current folder), and
// Qt's own texts are Russian.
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
char ProgramArg[] = "dbf-derbalon";
char ReverseArg[] = "-reverse";
char StyleOptionArg[] = "-style";
char StyleArg[] = "windows";
char SessionOptionArg[] = "-session";
char SessionArg[] = "s1";
char TitleOptionArg[] = "-qwindowtitle";
char TitleArg[] = "T";
char TableArg[] = "/data/a.dbf";
char* Arguments[] = {ProgramArg, ReverseArg, StyleOptionArg, StyleArg, SessionOptionArg,
                     SessionArg, TitleOptionArg, TitleArg, TableArg, nullptr};
constexpr int ArgumentCount = 9;

// "ОК" in Cyrillic letters.
const QString CyrillicOkText = QStringLiteral("\u041E\u041A");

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
    // A name starting with "-" is a table in the current folder.
    QCOMPARE(app->TablePaths(), (QStringList{"./-reverse", "./-style", "windows", "./-session", "s1",
                                             "./-qwindowtitle", "T", "/data/a.dbf"}));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY(QApplication::style()->name() != QLatin1String("windows"));
    QVERIFY(!app->isSessionRestored());
  }

  void MessageBoxButtonsAreRussian_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Да";
    QTest::newRow("No") << int(QMessageBox::No) << "&Нет";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Отмена";
    QTest::newRow("OK") << int(QMessageBox::Ok) << CyrillicOkText;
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
    texts.sort();
    QCOMPARE(texts, (QStringList{CyrillicOkText, "Отмена"}));
  }

  // Only Qt's Latin "OK" changes; the other texts stay as Qt's translation has them.
  void OnlyTheLatinOkIsRetranslated_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("button box") << "QPlatformTheme" << "OK" << CyrillicOkText;
    QTest::newRow("GNOME theme") << "QGnomeTheme" << "&OK" << QString(u'&' + CyrillicOkText);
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
  TApplication app(ArgumentCount, Arguments);
  TApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
