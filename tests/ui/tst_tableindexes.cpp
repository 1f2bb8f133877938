// The table window and the index files of its table: the information page names
// them, one question before the first change in a window says they will be out of
// date, packs and sorts ask each time, and a No changes nothing.
#include <QLabel>
#include <QTest>

#include "engine/DBF_File.h"
#include "tests/support/TableImage.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/dialogs/SortDialog.h"

namespace {

const std::vector<TFieldSpec> NameField = {{"NAME", 'C', 8, 0}};

// A table of three records, the second marked deleted; header byte 28 as given.
void MakeTable(const std::string& base, uint8_t byte28) {
  std::string image = TableImage(0x03, NameField, {" first   ", "*second  ", " third   "});
  image[28] = char(byte28);
  WriteFileBytes(base + ".dbf", image);
}

}  // namespace

class TTableIndexesTest : public QObject {
  Q_OBJECT

private:
  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void InformationPageNamesTheIndexFiles() {
    const std::string base = f_.Path("t");
    MakeTable(base, 0x01);
    WriteFileBytes(f_.Path("T.MDX"), "mdx");
    WriteFileBytes(f_.Path("t.ndx"), "ndx");
    TTableWindow* w = f_.Open(base);
    QCOMPARE(w->findChild<QLabel*>("L10")->text(), QString::fromUtf8("T.MDX (производственный), t.ndx"));
    QCOMPARE(w->TableIndexes().size(), std::size_t(2));
    MakeTable(f_.Path("none"), 0x01);  // flagged, no index file beside it
    TTableWindow* none = f_.Open(f_.Path("none"));
    QCOMPARE(none->findChild<QLabel*>("L10")->text(), QString::fromUtf8("нет"));
  }

  // Once per window before its first change: Yes, then the edits go on unasked.
  void OneQuestionBeforeTheFirstChange() {
    const std::string base = f_.Path("t");
    MakeTable(base, 0);
    WriteFileBytes(f_.Path("t.ntx"), "ntx");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Type(QStringLiteral("changed")));
    w->EditCell(2, 1, QString());
    f_.Modal->Expect(f_.Modal->Type(QStringLiteral("again")));
    w->EditCell(2, 3, QString());
    w->EditCell(1, 1, QString());  // the deletion mark
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages[0].contains(QStringLiteral("t.ntx")));
    QVERIFY(f_.Modal->Messages[0].contains(QStringLiteral("перестроить в программе, которая их создала")));
    QCOMPARE(RecordBytes(ReadFileBytes(base + ".dbf"), 1), std::string("*changed "));
    QCOMPARE(RecordBytes(ReadFileBytes(base + ".dbf"), 3), std::string(" again   "));
    QCOMPARE(ReadFileBytes(f_.Path("t.ntx")), std::string("ntx"));
  }

  // No changes nothing, and the next change asks again.
  void NoLeavesTheTableAsItWas() {
    const std::string base = f_.Path("t");
    MakeTable(base, 0);
    WriteFileBytes(f_.Path("t.idx"), "idx");
    const std::string before = ReadFileBytes(base + ".dbf");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    w->EditCell(1, 1, QString());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    w->AppendBlankRecord();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(ReadFileBytes(base + ".dbf"), before);
  }

  // Packs ask each time, also after the first change was allowed.
  void PacksAskEachTime() {
    const std::string base = f_.Path("t");
    MakeTable(base, 0);
    WriteFileBytes(f_.Path("T.CDX"), "cdx");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    w->EditCell(1, 3, QString());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    w->PackRecords();
    QCOMPARE(LoadLittleEndian(reinterpret_cast<const uint8_t*>(ReadFileBytes(base + ".dbf").data()) + 4, 4),
             uint64_t(3));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));  // "Было удалено: 2 записей"
    w->PackRecords();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(LoadLittleEndian(reinterpret_cast<const uint8_t*>(ReadFileBytes(base + ".dbf").data()) + 4, 4),
             uint64_t(1));
    QCOMPARE(ReadFileBytes(f_.Path("T.CDX")), std::string("cdx"));
  }

  // A table without index files asks nothing.
  void NoIndexesNoQuestion() {
    const std::string base = f_.Path("t");
    MakeTable(base, 0x01);  // flagged, but no .mdx beside it
    TTableWindow* w = f_.Open(base);
    w->EditCell(1, 1, QString());
    QCOMPARE(f_.Modal->Messages.size(), 0);
    QCOMPARE(RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(0, 1), std::string("*"));
  }
};

QTEST_MAIN(TTableIndexesTest)
#include "tst_tableindexes.moc"
