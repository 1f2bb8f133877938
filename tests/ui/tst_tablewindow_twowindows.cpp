// Several table windows on one table: a cell edit or a deletion toggle writes only
// when the record still holds what its window loaded for it, so that a pack or a
// sort in another window cannot make an edit land on another record.
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}};

std::string FourRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"a"}), RecordImage(Fields, true, {"b"}),
                     RecordImage(Fields, false, {"c"}), RecordImage(Fields, false, {"d"})});
}

QString ChangedText() {
  return QString::fromUtf8("Запись изменена другим окном или программой; таблица перечитана");
}

}  // namespace

class TTwoWindowsTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;
  std::string base_;

  std::string FileNow() const { return ReadFileBytes(base_ + ".dbf"); }

  // The first window on a fresh table of a, *b, c, d, and a second one beside it.
  std::unique_ptr<TTableWindow> OpenTwo(TTableWindow*& first) {
    base_ = f_.Path("shared");
    WriteFileBytes(base_ + ".dbf", FourRecords());
    first = f_.Open(base_);
    auto second = std::make_unique<TTableWindow>(QString::fromStdString(base_), nullptr);
    second->show();
    second->LoadTable(0);
    return second;
  }

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void WriteToARecordMovedByAnotherWindowWritesNothingAndReloads_data() {
    QTest::addColumn<int>("col");
    QTest::newRow("cell edit") << 2;
    QTest::newRow("deletion toggle") << 1;
  }
  void WriteToARecordMovedByAnotherWindowWritesNothingAndReloads() {
    QFETCH(int, col);
    TTableWindow* first = nullptr;
    const auto second = OpenTwo(first);
    // The pack in the second window moves d to record 3, where the first shows c.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    second->PackRecords();
    const std::string packed = FileNow();
    QCOMPARE(RecordCountOf(packed), 3u);

    if (col == 2) f_.Modal->Expect(f_.Modal->Type("X"));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    first->EditCell(col, 3, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.last(), ChangedText());
    QCOMPARE(FileNow(), packed);
    // Reloaded: the first window now shows the packed table.
    QCOMPARE(first->DataGrid()->RowCount(), 4);
    QCOMPARE(first->DataGrid()->Cell(2, 3).trimmed(), QString("d"));
    QCOMPARE(first->DataGrid()->Cell(1, 3), QString());
  }

  void OwnEditsAndChangesToOtherRecordsLetAWriteThrough() {
    TTableWindow* first = nullptr;
    const auto second = OpenTwo(first);
    // The second window changes record 4 only.
    f_.Modal->Expect(f_.Modal->Type("Z"));
    second->EditCell(2, 4, QString());
    // Two edits of one record in the first window: the second compares against the
    // bytes the first wrote, not against those it loaded.
    for (const char* text : {"X", "Y"}) {
      f_.Modal->Expect(f_.Modal->Type(text));
      first->EditCell(2, 1, QString());
    }
    first->EditCell(1, 3, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList());
    const std::string file = FileNow();
    QCOMPARE(RecordBytes(file, 1), RecordImage(Fields, false, {"Y"}));
    QCOMPARE(RecordBytes(file, 2), RecordBytes(FourRecords(), 2));
    QCOMPARE(RecordBytes(file, 3), RecordImage(Fields, true, {"c"}));
    QCOMPARE(RecordBytes(file, 4), RecordImage(Fields, false, {"Z"}));
    QCOMPARE(first->DataGrid()->Cell(1, 3), QString("*"));
  }
};

QTEST_MAIN(TTwoWindowsTest)
#include "tst_tablewindow_twowindows.moc"
