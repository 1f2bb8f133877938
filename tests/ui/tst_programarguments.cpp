// The window program's command line: --help and --version print and end the program
// before any window (no display needed), a name starting with "-" is a table in the
// current folder, and every other argument is a table path.
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "ui/ProgramArguments.h"

class TProgramArgumentsTest : public QObject {
  Q_OBJECT

private slots:
  void ActionOfTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    // The actions travel as int, so the enum needs no registration with the test library's data
    // columns.
    const int open = int(TProgramAction::OpenTables), usage = int(TProgramAction::PrintUsage),
              version = int(TProgramAction::PrintVersion);
    QTest::newRow("nothing") << QStringList() << open;
    QTest::newRow("tables") << QStringList{"a.dbf", "/data/b"} << open;
    QTest::newRow("help") << QStringList{"--help"} << usage;
    QTest::newRow("version") << QStringList{"--version"} << version;
    // Help is chosen even when --version stands before it.
    QTest::newRow("help wins") << QStringList{"--version", "a.dbf", "--help"} << usage;
    QTest::newRow("help among tables") << QStringList{"a.dbf", "--help"} << usage;
    // Only the whole word --help counts. A longer word, a single dash or a short form names a
    // table.
    QTest::newRow("a table named like an option") << QStringList{"-help", "--helpful", "-h"} << open;
    QTest::newRow("./--help is a table") << QStringList{"./--help"} << open;
  }

  void ActionOfTheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    // The program's name takes place 0, so the row "nothing" is passed with a count of 1. The
    // strings are all in place before a pointer is taken, since a growing vector moves its strings
    // and would leave the pointers dangling.
    std::vector<std::string> texts{"dbf-derbalon"};
    for (const QString& a : arguments) texts.push_back(a.toStdString());
    std::vector<const char*> argv;
    for (const std::string& t : texts) argv.push_back(t.c_str());
    QCOMPARE(int(ProgramActionOf(static_cast<int>(argv.size()), argv.data())), action);
  }

  void TablePathOfAnArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "a.dbf" << "a.dbf";
    QTest::newRow("absolute") << "/data/a.dbf" << "/data/a.dbf";
    // The "./" keeps the path in the current folder while it no longer begins with a dash. An
    // empty argument stays empty.
    QTest::newRow("dash") << "-name.dbf" << "./-name.dbf";
    QTest::newRow("two dashes") << "--x" << "./--x";
    QTest::newRow("dash inside") << "a-b.dbf" << "a-b.dbf";
    QTest::newRow("empty") << "" << "";
  }

  void TablePathOfAnArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(TablePathOf(argument.toStdString())), path);
  }

  // The program itself, without a display and without the offscreen platform: the
  // options must answer before the toolkit would need one.
  void OptionsPrintAndEndTheProgramWithoutAWindow_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("first");
    QTest::newRow("--help") << "--help" << "Использование: dbf-derbalon [таблица ...]";
    // The two literals are joined at compile time, so DBF_VERSION has to be a string literal.
    QTest::newRow("--version") << "--version" << "dbf-derbalon " DBF_VERSION;
  }

  void OptionsPrintAndEndTheProgramWithoutAWindow() {
    QFETCH(QString, option);
    QFETCH(QString, first);
    // The values are read before they are unset, so they can be put back once the program has
    // ended.
    const QByteArray display = qgetenv("DISPLAY"), platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    // A table path goes along with the option, which must still win and end the program.
    const TProgramResult result = RunProgram({DBF_WINDOW_PROGRAM, option.toStdString(), "/data/a.dbf"});
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", platform);
    // The checks wait until the environment is put back, because a failed one returns from the
    // function at once.
    QVERIFY(result.Started);
    QCOMPARE(result.ExitCode, 0);
    QCOMPARE(QString::fromStdString(result.Output).split(u'\n').first(), first);
    QVERIFY(QString::fromStdString(result.Output).endsWith(u'\n'));
    QCOMPARE(QString::fromStdString(result.Errors), QString());
  }
};

// This main makes a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TProgramArgumentsTest)
#include "tst_programarguments.moc"
