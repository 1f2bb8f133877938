// Tables of code pages beyond 866 and 1251 in the table window: the header byte or
// the .cpg names the code page, the window shows the text in it, an edit stores what
// is typed in it, the menu offers it, and the search dialog compares its letter case.
#include <QAction>
#include <QLabel>
#include <QTest>

#include "engine/CodePageIconv.h"
#include "engine/DBF_File.h"
#include "tests/support/TableImage.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"

namespace {

const std::vector<TFieldSpec> NameField = {{"NAME", 'C', 12, 0}};

// A table of NAME C(12) whose record holds text in the code page; header byte 29 as
// given, and a .cpg file when cpg is not empty.
void MakeTable(const std::string& base, uint8_t languageDriver, const std::string& cpg, const char* utf8,
               TTableCodePage codePage) {
  const std::string bytes = Utf8ToCodePage(utf8, codePage);
  std::string image = TableImage(0x03, NameField, {" " + bytes + std::string(12 - bytes.size(), ' ')});
  image[29] = static_cast<char>(languageDriver);
  WriteFileBytes(base + ".dbf", image);
  if (!cpg.empty()) WriteFileBytes(base + ".cpg", cpg);
}

}  // namespace

class TOtherCodePagesTest : public QObject {
  Q_OBJECT

private:
  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void ShowsAndEditsTheTablesCodePage_data() {
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<QString>("cpg");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("info");
    QTest::newRow("1252 by byte 29") << 0x03 << "" << int(TableCodePage1252) << "Müller Äß"
                                     << "Größe €5" << "1252 (Windows), по заголовку таблицы";
    QTest::newRow("437 by byte 29") << 0x01 << "" << int(TableCodePage437) << "Straße ü"
                                    << "Ärger" << "437 (DOS), по заголовку таблицы";
    QTest::newRow("1253 by byte 29") << 0xCB << "" << int(TableCodePage1253) << "Αθήνα"
                                     << "Ωμέγα" << "1253 (Windows), по заголовку таблицы";
    QTest::newRow("KOI8-R by .cpg") << 0x00 << "KOI8-R" << int(TableCodePageKoi8R) << "Ёжик"
                                    << "Щука" << "KOI8-R, по файлу .cpg";
    QTest::newRow("UTF-8 by .cpg") << 0x00 << "UTF-8\n" << int(TableCodePageUtf8) << "Αθ Ёж"
                                   << "Ωж ü" << "UTF-8, по файлу .cpg";
    QTest::newRow("1250 by .cpg") << 0x00 << "1250" << int(TableCodePage1250) << "Łódź"
                                  << "Žluť" << "1250 (Windows), по файлу .cpg";
  }

  void ShowsAndEditsTheTablesCodePage() {
    QFETCH(int, languageDriver);
    QFETCH(QString, cpg);
    QFETCH(int, codePage);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, info);
    const std::string base = f_.Path("other");
    const TTableCodePage page = TTableCodePage(codePage);
    MakeTable(base, uint8_t(languageDriver), cpg.toStdString(), shown.toUtf8().constData(), page);
    TTableWindow* w = f_.Open(base);
    QCOMPARE(int(w->TextCodePage()), codePage);
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), shown);
    QCOMPARE(w->findChild<QLabel*>("L9")->text(), info);
    QAction* own = w->findChild<QAction*>("N25");
    QVERIFY(own->isVisible() && own->isChecked());

    f_.Modal->Expect(f_.Modal->Type(typed));
    w->EditCell(2, 1, QString());
    QVERIFY(f_.Modal->AllAnswered());
    const std::string stored = RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(1, 12);
    const std::string wanted = Utf8ToCodePage(typed.toUtf8().constData(), page);
    QCOMPARE(stored.substr(0, wanted.size()), wanted);
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), typed);
  }

  // A character the code page lacks is stored as "?".
  void CharacterTheCodePageLacksBecomesASubstitute() {
    const std::string base = f_.Path("lacks");
    MakeTable(base, 0x03, "", "abc", TableCodePage1252);
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Type(QString::fromUtf8("Жук €")));
    w->EditCell(2, 1, QString());
    QCOMPARE(RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(1, 5), std::string("??? \x80"));
  }

  // The menu switches to 866 and back to the table's own code page.
  void MenuOffersTheTablesOwnCodePage() {
    const std::string base = f_.Path("menu");
    MakeTable(base, 0x03, "", "Müller", TableCodePage1252);
    TTableWindow* w = f_.Open(base);
    QAction* own = w->findChild<QAction*>("N25");
    QCOMPARE(own->text(), QStringLiteral("1252 (Windows)"));
    w->findChild<QAction*>("N23")->trigger();
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage866));
    QVERIFY(!own->isChecked());
    own->trigger();
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage1252));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Müller"));
    QCOMPARE(w->findChild<QLabel*>("L9")->text(), QString::fromUtf8("1252 (Windows), выбрана вручную"));
  }

  // An 866 table keeps its menu of two.
  void TablesOf866ShowNoOtherCodePage() {
    const std::string base = f_.Path("dos");
    MakeTable(base, 0x65, "", "abc", TableCodePage866);
    TTableWindow* w = f_.Open(base);
    QVERIFY(!w->findChild<QAction*>("N25")->isVisible());
  }
};

QTEST_MAIN(TOtherCodePagesTest)
#include "tst_othercodepages.moc"
