// FoxPro and Visual FoxPro tables in the table window: typed values, nulls as empty
// cells, binary data by its size and not edited as text, edits stored in the format.
#include <QTest>

#include <filesystem>

#include "engine/BinaryDataText.h"
#include "engine/DBF_File.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

namespace {

// Opens a copy of a Visual FoxPro sample table in the table window, compares the texts its grid
// shows, then checks what typed edits leave in the table. Both tests copy the table into the
// fixture's folder and open it there, so the sample stays as it was. The fixture is set up before
// each test, and cleanup fails the test if the fixture reports anything.
const std::string Data = std::string(DBF_CORPUS_DIR) + "/foxpro/";

// Copies the table together with its memo file and returns the path without an extension, the form
// both Open and TDBF_Data are given. copy_file throws when the target exists, so a folder takes
// the same table once.
std::string CopyTable(const std::string& name, const std::string& folder) {
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(Data + name + extension, folder + "/" + name + extension);
  return folder + "/" + name;
}

}  // namespace

class TFoxProTablesTest : public QObject {
  Q_OBJECT

private:
  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void ShowsTypedValuesNullsAndBinaryData() {
    const std::string base = CopyTable("vfp_types", f_.Path(""));
    TTableWindow* w = f_.Open(base);
    TStringGrid* grid = w->DataGrid();
    QCOMPARE(grid->RowCount(), 6);
    // NAME QTY PRICE WHEN RATIO BORN OK SUM NOTE PIC from column 2.
    QCOMPARE(grid->Cell(2, 1).trimmed(), QString::fromUtf8("Иванов Иван"));
    QCOMPARE(grid->Cell(3, 1), QStringLiteral("12"));
    QCOMPARE(grid->Cell(4, 1), QStringLiteral("12,3455"));
    QCOMPARE(grid->Cell(5, 1), QStringLiteral("05.03.2024 10:22:05"));
    QCOMPARE(grid->Cell(6, 1), QStringLiteral("1,5"));
    QCOMPARE(grid->Cell(10, 1), QString::fromUtf8("Заметка ёЁ №"));
    QCOMPARE(grid->Cell(11, 1), FromCp1251(BinaryDataText(3)));
    for (int col = 2; col <= 11; ++col) QCOMPARE(grid->Cell(col, 2), QString());  // nulls
    QCOMPARE(grid->Cell(3, 4), QStringLiteral("-2147483647"));
  }

  void EditsAreStoredInTheFormatAndBinaryDataIsRefused() {
    const std::string base = CopyTable("vfp_types", f_.Path(""));
    TTableWindow* w = f_.Open(base);
    // The answer is queued before EditCell, because it has to be waiting when the edit asks for
    // it.
    f_.Modal->Expect(f_.Modal->Type(QStringLiteral("-42")));
    w->EditCell(3, 1, QString());
    f_.Modal->Expect(f_.Modal->Type(QStringLiteral("7,5")));
    w->EditCell(4, 1, QString());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->EditCell(11, 1, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.last(), QStringLiteral("Двоичные данные не редактируются как текст"));
    QCOMPARE(w->DataGrid()->Cell(3, 1), QStringLiteral("-42"));
    QCOMPARE(w->DataGrid()->Cell(4, 1), QStringLiteral("7,5"));
    // A second table object reads the record again, so the checks below see stored values and not
    // the texts the grid holds.
    TDBF_Data table(base, "r", 0, true, true);
    QCOMPARE(int(table.Family()), int(TTableFamily::VisualFoxPro));
    table.GoToRecord(1);
    Variant qty, picture;
    table.GetFieldByName("QTY", qty);
    table.GetFieldByName("PIC", picture);
    QCOMPARE(qty.IntegerValue(), int64_t(-42));
    QCOMPARE(picture.StringValue(), BinaryDataText(3));
  }
};

QTEST_MAIN(TFoxProTablesTest)
#include "tst_foxprotables.moc"
