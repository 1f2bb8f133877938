// The table window's "Импорт…": the import dialog reads the chosen CSV file as it
// is chosen (separator and decimal sign found, columns and fields without partner,
// rows and losses), the list of the values that would be cut before anything is
// written (stop leaves the files byte for byte), and the records appended and shown.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <string>

#include "foundation/Cp1251Text.h"
#include "tests/support/CyrillicText.h"
#include "tests/ui/StructureTables.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/dialogs/ImportDialog.h"
#include "ui/dialogs/LossListDialog.h"

namespace {

// NAME C(6), QTY N(6,2), NOTES M, in 866, one record.
void MakeTarget(const std::string& base) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 6, 0, false);
  AddField(list, "QTY", 'N', 6, 2, false);
  AddField(list, "NOTES", 'M', 10, 0, false);
  MakeRawTable(base, list, {{Utf8To866("Был"), "1.00", ""}});
}

void WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

class TImportDialogTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // The Russian form in 1251: the dialog finds ";" and ",", lists CITY as a column
  // without field and NOTES as a field without column, and the rows it would add.
  void ShowsWhatTheFileHolds() {
    const std::string base = f_.Path("t");
    MakeTarget(base);
    WriteText(f_.Path("in.csv"), Utf8ToCp1251("NAME;QTY;CITY\nЁж;12,5;Тверь\nЩука;-3;Москва\n"));
    TImportDialog dialog(base);
    QVERIFY(!dialog.ImportButton()->isEnabled());
    dialog.RussianBox()->setChecked(true);  // also chooses 1251
    QCOMPARE(dialog.EncodingList()->currentIndex(), 1);
    dialog.FileEdit()->setText(QString::fromStdString(f_.Path("in.csv")));
    dialog.ReadSource();
    QVERIFY(dialog.ImportButton()->isEnabled());
    QCOMPARE(dialog.SurveyLabel()->text(),
             QStringLiteral("Разделитель: «;», десятичный знак: «,».\nСтолбцы без поля в таблице: CITY.\n"
                            "Поля без столбца (останутся пустыми): NOTES.\nБудет добавлено записей: 2."));
  }

  // A file that cannot be read shows its error, and the import cannot start.
  void AnUnreadableFileShowsItsError() {
    const std::string base = f_.Path("t");
    MakeTarget(base);
    WriteText(f_.Path("bad.csv"), "NAME,QTY\n\"open,1\n");
    TImportDialog dialog(base);
    dialog.FileEdit()->setText(QString::fromStdString(f_.Path("bad.csv")));
    dialog.ReadSource();
    QVERIFY(!dialog.ImportButton()->isEnabled());
    QVERIFY2(dialog.SurveyLabel()->text().contains(QStringLiteral("не закрыта")), qPrintable(dialog.SurveyLabel()->text()));
  }

  // Through the window: the cut name is listed first; stop writes nothing, going on
  // appends both records behind the old one and the window shows them.
  void CutValuesAreListedBeforeTheImport_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("stop") << false;
    QTest::newRow("go on") << true;
  }
  void CutValuesAreListedBeforeTheImport() {
    QFETCH(bool, goOn);
    const std::string base = f_.Path("t");
    MakeTarget(base);
    WriteText(f_.Path("in.csv"), "NAME,QTY,NOTES\nAlexander,2.5,\"two\nlines\"\nIvan,3,\n");
    const std::string dataBefore = FileBytes(base + ".dbf"), memoBefore = FileBytes(base + ".dbt");
    TTableWindow* w = f_.Open(base);
    const std::string csv = f_.Path("in.csv");
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TImportDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      d->FileEdit()->setText(QString::fromStdString(csv));
      d->ReadSource();
      d->ImportButton()->click();
    });
    QList<QStringList> listed;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TLossListDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      listed = ListedRows(d);
      (goOn ? d->GoOnButton() : d->StopButton())->click();
    });
    RunCommand(w, "ImportCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(listed, QList<QStringList>({{"1", "NAME", "Alexander", "Alexan"}}));
    if (!goOn) {
      QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
      QCOMPARE(FileBytes(base + ".dbt"), memoBefore);
      return;
    }
    QCOMPARE(StoredValue(base, 1, "NAME"), Utf8To866("Был"));
    QCOMPARE(StoredValue(base, 2, "NAME"), std::string("Alexan"));
    QCOMPARE(StoredValue(base, 2, "QTY"), std::string("2.50"));
    QCOMPARE(StoredValue(base, 2, "NOTES"), std::string("two\nlines"));
    QCOMPARE(StoredValue(base, 3, "NAME"), std::string("Ivan"));
    QCOMPARE(w->CellText(2, 3).trimmed(), QStringLiteral("Ivan"));
  }
};

QTEST_MAIN(TImportDialogTest)
#include "tst_importdialog.moc"
