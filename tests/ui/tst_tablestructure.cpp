// The table window's "Структура…": the structure dialog over the table's fields, the
// preview of values the change would cut, refused edits, and the table's files after
// the change (or, when stopped or failed, exactly as they were).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FieldDesign.h"
#include "tests/support/CyrillicText.h"
#include "tests/ui/StructureTables.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/dialogs/AlterTableDialog.h"
#include "ui/dialogs/LossListDialog.h"

namespace {

enum TTypeIndex { Char, Number, Logical, Date, Memo, Float };

// NAME C(10), QTY N(5), NOTES M, in 866, one record for each row.
void MakePeopleTable(const std::string& base, const std::vector<std::vector<std::string>>& rows) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, false);
  AddField(list, "QTY", 'N', 5, 0, false);
  AddField(list, "NOTES", 'M', 10, 0, false);
  MakeRawTable(base, list, rows);
}

void Click(QWidget* dialog, const char* button) { ControlOf<QPushButton>(dialog, button)->click(); }

// Grid row row current, then its inputs set and "Изменить" or "Добавить" pressed.
void EditRow(TAlterTableDialog* d, int row, const QString& name, int type, int size, int decimals, const char* button) {
  if (row > 0) d->FieldsGrid()->SetRow(row);
  d->NameEdit()->setText(name);
  d->TypeList()->setCurrentIndex(type);
  d->SizeEdit()->setValue(size);
  d->DecimalsEdit()->setValue(decimals);
  Click(d, button);
}

// The answer run once the answerer's poll has returned: a message box the answer
// opens (a refused edit) is then answered by the next poll.
TModalAnswerer::TAnswer Deferred(TModalAnswerer::TAnswer answer) {
  return [answer](QWidget* w) { QTimer::singleShot(0, w, [answer, w] { answer(w); }); };
}

// The grid's names from row 1 on.
QStringList GridNames(const TStringGrid* grid) {
  QStringList names;
  for (int row = 1; row < grid->RowCount(); ++row) names << grid->Cell(1, row);
  return names;
}

}  // namespace

class TTableStructureTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // Rename and widen NAME, add CITY and move it before NOTES: the files hold the new
  // fields with every value carried over, and the window shows them.
  void RenameWidenAddAndMoveThroughTheDialog() {
    const std::string base = f_.Path("people");
    MakePeopleTable(base, {{Utf8To866("Иван"), "12", Utf8To866("Первая запись")},
                           {Utf8To866("Мария-Анна"), "7", Utf8To866("Вторая")}});
    TTableWindow* w = f_.Open(base);
    QStringList shownAtStart;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TAlterTableDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      shownAtStart = GridNames(d->FieldsGrid());
      EditRow(d, 1, QStringLiteral("fullname"), Char, 20, 0, "ChangeButton");
      EditRow(d, 0, QStringLiteral("CITY"), Char, 12, 0, "AddButton");
      // CITY is current after Add: one place up, before NOTES.
      Click(d, "UpButton");
      d->accept();
    });
    QCOMPARE(ControlOf<QPushButton>(w, "StructureButton")->text(), QStringLiteral("Структура…"));
    QCOMPARE(ControlOf<QAction>(w, "StructureCommand")->text(), QStringLiteral("Структура…"));
    ControlOf<QPushButton>(w, "StructureButton")->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(shownAtStart, QStringList({"NAME", "QTY", "NOTES"}));
    QCOMPARE(StoredFields(base),
             std::vector<std::string>({"FULLNAME C 20 0", "QTY N 5 0", "CITY C 12 0", "NOTES M 10 0"}));
    QCOMPARE(StoredValue(base, 1, "FULLNAME"), Utf8To866("Иван"));
    QCOMPARE(StoredValue(base, 2, "FULLNAME"), Utf8To866("Мария-Анна"));
    QCOMPARE(StoredValue(base, 1, "QTY"), std::string("12"));
    QCOMPARE(StoredValue(base, 2, "QTY"), std::string("7"));
    QCOMPARE(StoredValue(base, 1, "CITY"), std::string());
    QCOMPARE(StoredValue(base, 1, "NOTES"), Utf8To866("Первая запись"));
    QCOMPARE(StoredValue(base, 2, "NOTES"), Utf8To866("Вторая"));
    // The header keeps the table's code page.
    QCOMPARE(uint8_t(FileBytes(base + ".dbf")[29]), uint8_t(0x65));
    QCOMPARE(GridNames(w->FieldsGrid()), QStringList({"FULLNAME", "QTY", "CITY", "NOTES"}));
    QCOMPARE(w->FieldsGrid()->Cell(3, 1), QStringLiteral("20"));
    QCOMPARE(w->CellText(2, 2).trimmed(), QStringLiteral("Мария-Анна"));
    QCOMPARE(w->DataGrid()->Cell(5, 0), QStringLiteral("NOTES(MEMO)"));
  }

  // OK with the fields as they were, and Cancel after edits: nothing is written.
  void UnchangedOrCancelledWritesNothing_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("OK unchanged") << false;
    QTest::newRow("Cancel after edits") << true;
  }
  void UnchangedOrCancelledWritesNothing() {
    QFETCH(bool, edited);
    const std::string base = f_.Path("same");
    MakePeopleTable(base, {{"A", "1", "memo"}});
    // A date of the last change long ago, which any rewrite would make today's.
    std::string data = FileBytes(base + ".dbf");
    data.replace(1, 3, "\x63\x01\x02");
    std::ofstream(base + ".dbf", std::ios::binary | std::ios::trunc) << data;
    const std::string dataBefore = FileBytes(base + ".dbf"), memoBefore = FileBytes(base + ".dbt");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TAlterTableDialog*>(widget);
      if (d && edited) {
        EditRow(d, 1, QStringLiteral("OTHER"), Char, 30, 0, "ChangeButton");
        d->reject();
      } else {
        qobject_cast<QDialog*>(widget)->accept();
      }
    });
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
    QCOMPARE(FileBytes(base + ".dbt"), memoBefore);
  }

  // A table of the binary format is offered its own types as well, and keeps its
  // format: an I field added, a C field made P.
  void BinaryTableOffersItsOwnTypes() {
    const std::string base = f_.Path("binary");
    TDBF_Fields list;
    AddField(list, "NAME", 'C', 10, 0, true);
    CreateTableFileWithoutLog(base, list, true);
    {
      TDBF_Data db(base, "rw", 0, true, true);
      db.Append(true);
      db.SetFieldByIndex(0, Variant(std::string("Anna")));
      db.WriteCurrent(true, false);
    }
    TTableWindow* w = f_.Open(base);
    QStringList types;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TAlterTableDialog*>(widget);
      if (d) {
        for (int i = 0; i < d->TypeList()->count(); ++i) types << d->TypeList()->itemText(i);
        EditRow(d, 0, QStringLiteral("CNT"), d->TypeList()->findText(QStringLiteral("(I) Integer")), 4, 0, "AddButton");
        EditRow(d, 1, QStringLiteral("NAME"), d->TypeList()->findText(QStringLiteral("(P) Short string")), 12, 0,
                "ChangeButton");
      }
      qobject_cast<QDialog*>(widget)->accept();
    });
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(types, QStringList({"(C) Char", "(N) Number", "(L) Logical", "(D) Data", "(M) Memo", "(F) Float",
                                 "(B) Binary memo", "(I) Integer", "(T) Time", "(P) Short string",
                                 "(d) Date and time"}));
    QCOMPARE(uint8_t(FileBytes(base + ".dbf").at(0)) & 0x7F, 0x7F);
    const std::vector<std::string> fields = StoredFields(base);
    QCOMPARE(fields.size(), std::size_t(2));
    QCOMPARE(fields[0].substr(0, 7), std::string("NAME P "));
    QCOMPARE(fields[1].substr(0, 6), std::string("CNT I "));
    QCOMPARE(w->CellText(2, 1).trimmed(), QStringLiteral("Anna"));
  }

  // Narrowing NAME to 4 cuts 150 values: the list gives the count and the first 100
  // with record, field, old and new text; stop (the default) leaves both files byte
  // for byte, going on stores the cut texts.
  void CutValuesAreListedBeforeTheChange_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("stop") << false;
    QTest::newRow("go on") << true;
  }
  void CutValuesAreListedBeforeTheChange() {
    QFETCH(bool, goOn);
    const std::string base = f_.Path("cut");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 150; ++i) rows.push_back({Utf8To866(i % 2 ? "Александр" : "Ян"), std::to_string(i), ""});
    // Every other record is short: 75 cut.
    MakePeopleTable(base, rows);
    const std::string dataBefore = FileBytes(base + ".dbf"), memoBefore = FileBytes(base + ".dbt");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TAlterTableDialog*>(widget);
      if (d) EditRow(d, 1, QStringLiteral("NAME"), Char, 4, 0, "ChangeButton");
      qobject_cast<QDialog*>(widget)->accept();
    });
    QString summary;
    QList<QStringList> listed;
    bool stopIsDefault = false;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TLossListDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      summary = d->Summary()->text();
      stopIsDefault = d->StopButton()->isDefault() && !d->GoOnButton()->isDefault();
      listed = ListedRows(d);
      (goOn ? d->GoOnButton() : d->StopButton())->click();
    });
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY2(summary.startsWith(QStringLiteral("Значений, которые будут обрезаны или потеряны: 75.")), qPrintable(summary));
    QVERIFY(!summary.contains(QStringLiteral("Показаны первые")));
    QVERIFY(stopIsDefault);
    QCOMPARE(listed.size(), 75);
    QCOMPARE(listed.first(), QStringList({"2", "NAME", "Александр", "Алек"}));
    QCOMPARE(listed.last(), QStringList({"150", "NAME", "Александр", "Алек"}));
    if (!goOn) {
      QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
      QCOMPARE(FileBytes(base + ".dbt"), memoBefore);
      QCOMPARE(w->FieldsGrid()->Cell(3, 1), QStringLiteral("10"));
      return;
    }
    QCOMPARE(StoredFields(base)[0], std::string("NAME C 4 0"));
    QCOMPARE(StoredValue(base, 150, "NAME"), Utf8To866("Алек"));
    QCOMPARE(StoredValue(base, 149, "NAME"), Utf8To866("Ян"));
    QCOMPARE(StoredValue(base, 150, "QTY"), std::string("149"));
    QCOMPARE(w->FieldsGrid()->Cell(3, 1), QStringLiteral("4"));
    QCOMPARE(w->CellText(2, 150).trimmed(), QStringLiteral("Алек"));
  }

  // More values lost than the list holds: the count of all of them, the first 100.
  void OnlyTheFirstHundredLossesAreListed() {
    const std::string base = f_.Path("many");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 250; ++i) rows.push_back({"ABCDEFGH", "1", ""});
    MakePeopleTable(base, rows);
    const std::string dataBefore = FileBytes(base + ".dbf");
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect([&](QWidget* widget) {
      // Text to number: "ABCDEFGH" does not read as one, so every value is lost.
      if (auto* d = qobject_cast<TAlterTableDialog*>(widget)) EditRow(d, 1, QStringLiteral("NAME"), Number, 8, 0, "ChangeButton");
      qobject_cast<QDialog*>(widget)->accept();
    });
    QString summary;
    QList<QStringList> listed;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TLossListDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      summary = d->Summary()->text();
      listed = ListedRows(d);
      d->reject();  // Escape and closing stop as well
    });
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY2(summary.startsWith(QStringLiteral("Значений, которые будут обрезаны или потеряны: 250. Показаны первые 100.")),
             qPrintable(summary));
    QCOMPARE(listed.size(), 100);
    QCOMPARE(listed.first(), QStringList({"1", "NAME", "ABCDEFGH", "пусто (не преобразуется)"}));
    QCOMPARE(listed.last().first(), QStringLiteral("100"));
    QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
  }

  // An edit the plan refuses shows the reason, and the fields stay as they were; the
  // table is not touched when the dialog is then cancelled.
  void RefusedEditShowsItsReason_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("name twice") << "rename" << FromCp1251(FieldNameProblem("NAME", {"NAME"}));
    QTest::newRow("not a field name") << "badname"
                                      << FromCp1251(FieldNameProblem(ToCp1251(QStringLiteral("ИМЯ")), {}));
    QTest::newRow("character field too long") << "widen" << QStringLiteral("Длина символьного поля от 1 до 254, а не 300.");
    QTest::newRow("too many decimals")
        << "decimals" << QStringLiteral("Знаков после запятой 4: их должно быть не больше 15 и на два меньше длины поля.");
    QTest::newRow("every field deleted") << "deleteall" << QStringLiteral("Нельзя удалить последнее поле таблицы NOTES");
  }
  void RefusedEditShowsItsReason() {
    QFETCH(QString, edit);
    QFETCH(QString, reason);
    QVERIFY(!reason.isEmpty());
    const std::string base = f_.Path("refused");
    MakePeopleTable(base, {{"A", "1", "memo"}});
    const std::string dataBefore = FileBytes(base + ".dbf");
    TTableWindow* w = f_.Open(base);
    QStringList namesAfter, sizesAfter;
    f_.Modal->Expect(Deferred([&](QWidget* widget) {
      auto* d = qobject_cast<TAlterTableDialog*>(widget);
      if (d && edit == "rename") EditRow(d, 2, QStringLiteral("name"), Number, 5, 0, "ChangeButton");
      if (d && edit == "badname") EditRow(d, 0, QStringLiteral("ИМЯ"), Char, 5, 0, "AddButton");
      if (d && edit == "widen") EditRow(d, 1, QStringLiteral("NAME"), Char, 300, 0, "ChangeButton");
      if (d && edit == "decimals") EditRow(d, 2, QStringLiteral("QTY"), Number, 5, 4, "ChangeButton");
      if (d && edit == "deleteall") {
        d->FieldsGrid()->SetSelection({1, 1, 4, 3});
        Click(d, "DeleteButton");
      }
      if (d) {
        namesAfter = GridNames(d->FieldsGrid());
        for (int row = 1; row < d->FieldsGrid()->RowCount(); ++row) sizesAfter << d->FieldsGrid()->Cell(3, row);
      }
      qobject_cast<QDialog*>(widget)->reject();
    }));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList({reason}));
    QCOMPARE(namesAfter, QStringList({"NAME", "QTY", "NOTES"}));
    QCOMPARE(sizesAfter, QStringList({"10", "5", "10"}));
    QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
  }

  // A change the engine cannot make (the memo file has gone since the load) is said
  // with the engine's message, and the table stays as it was.
  void EngineFailureIsSaidAndLeavesTheTable() {
    const std::string base = f_.Path("nomemo");
    MakePeopleTable(base, {{"A", "1", "memo text"}});
    TTableWindow* w = f_.Open(base);
    QVERIFY(std::remove((base + ".dbt").c_str()) == 0);
    const std::string dataBefore = FileBytes(base + ".dbf");
    f_.Modal->Expect([&](QWidget* widget) {
      if (auto* d = qobject_cast<TAlterTableDialog*>(widget)) EditRow(d, 1, QStringLiteral("NAME"), Char, 12, 0, "ChangeButton");
      qobject_cast<QDialog*>(widget)->accept();
    });
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    RunCommand(w, "StructureCommand");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QCOMPARE(f_.Modal->Icons, QList<QMessageBox::Icon>({QMessageBox::Critical}));
    QCOMPARE(f_.Modal->Messages.first(), QStringLiteral("Нет файла memo nomemo.dbt: тексты полей memo недоступны"));
    QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
    QVERIFY(FileBytes(base + ".dbt").empty());
    QCOMPARE(w->FieldsGrid()->Cell(3, 1), QStringLiteral("10"));
  }
};

QTEST_MAIN(TTableStructureTest)
#include "tst_tablestructure.moc"
