// Every window of the program opens inside the available area of its screen, at a
// scale that makes the screen smaller than the windows' own sizes: a screen 1000
// pixels high at QT_SCALE_FACTOR=2, 640 x 500 of the windows' pixels, on which the
// main window opened 1324 x 1168 pixels large.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/MainWindow.h"
#include "ui/ScreenFit.h"
#include "ui/TableWindow.h"
#include "ui/dialogs/CreateTableDialog.h"
#include "ui/dialogs/MacroManager.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/RowView.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}};

QString Where(const QWidget* w) {
  const QRect f = w->frameGeometry();
  return QString("%1: %2,%3 %4x%5").arg(w->objectName()).arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

}  // namespace

class TScreenFitTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;
  QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void TheScreenIsSmallerThanTheWindows() {
    QCOMPARE(Available().size(), QSize(640, 500));
  }

  void MainWindowAndEveryDialogOpenInsideTheScreen() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", TableImage(0x83, Fields, {RecordImage(Fields, false, {"Иванов"})}));
    TTableWindow* w = f_.OpenInMain(base);
    TMainWindow* m = f_.Main.get();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    QVERIFY2(Available().contains(m->frameGeometry()), qPrintable(Where(m)));
    for (const char* command : {"N2", "N4", "N13", "N22"}) w->findChild<QAction*>(command)->trigger();
    m->CreateTable();
    m->ShowMacros();
    const QList<QWidget*> dialogs = {m->SortDialog(),  m->ReplaceDialog(), m->SearchDialog(),
                                     m->RowView(),     m->CreateTableDialog(), m->MacroManager()};
    for (QWidget* dialog : dialogs) {
      QVERIFY2(dialog->isVisible(), qPrintable(Where(dialog)));
      QVERIFY2(Available().contains(dialog->frameGeometry()), qPrintable(Where(dialog)));
      dialog->hide();
    }
  }

  // A window placed past the screen's edges, or larger than it, is brought inside.
  void FitIntoScreenMovesAndShrinksAWindow_data() {
    QTest::addColumn<QRect>("placed");
    QTest::newRow("past the right and bottom") << QRect(550, 450, 200, 100);
    QTest::newRow("past the left and top") << QRect(-120, -80, 200, 100);
    QTest::newRow("larger than the screen") << QRect(10, 10, 1324, 1168);
    QTest::newRow("inside already") << QRect(20, 30, 100, 80);
  }

  void FitIntoScreenMovesAndShrinksAWindow() {
    QFETCH(QRect, placed);
    QWidget window;
    window.setGeometry(placed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    FitIntoScreen(&window);
    QVERIFY2(Available().contains(window.frameGeometry()), qPrintable(Where(&window)));
    if (Available().contains(frame)) {
      QCOMPARE(window.frameGeometry(), frame);  // nothing to do
    } else if (frame.width() <= Available().width() && frame.height() <= Available().height()) {
      QCOMPARE(window.size(), placed.size());  // moved only
    } else {
      // As large as the screen allows: the frame fills it in the dimension cut.
      QCOMPARE(window.frameGeometry().width(), Available().width());
      QCOMPARE(window.frameGeometry().height(), Available().height());
    }
  }
};

int main(int argc, char** argv) {
  // The offscreen platform with one screen of 1280 x 1000 pixels, at the scale 2.
  const TTempDir dir;
  const std::string config = dir.Path("screens.json");
  WriteFileBytes(config, R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
      "width": 1280, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  TScreenFitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
