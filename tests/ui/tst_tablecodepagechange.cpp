// The table window's "Кодовая страница" commands "Отметить…" and "Перекодировать…":
// the code page chosen among those the window shows, the mark written without a data
// byte changed, the texts and memos converted (and back), the characters the target
// lacks listed first, and the window showing the table in its new code page although
// another one was chosen and remembered for it.
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CyrillicText.h"
#include "tests/ui/StructureTables.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/dialogs/LossListDialog.h"

namespace {

const char* const Text = "Съешь же ещё этих мягких булок";
const char* const Memo = "Длинный текст мемо,\r\nвторая строка: Ёлка №5";

// NAME C(40) and NOTES M, one record, marked codePage, holding bytes.
void MakeTextTable(const std::string& base, TTableCodePage codePage, const std::string& name, const std::string& memo) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 40, 0, false);
  AddField(list, "NOTES", 'M', 10, 0, false);
  MakeRawTable(base, list, {{name, memo}}, codePage);
}

// The code page dialog: records its label, chooses title and confirms.
TModalAnswerer::TAnswer Choose(const QString& title, QString& label) {
  return [title, &label](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    if (!dialog) return static_cast<void>(qobject_cast<QDialog*>(w)->reject());
    label = dialog->labelText();
    dialog->setTextValue(title);
    dialog->accept();
  };
}

// The header's language driver byte.
uint8_t LanguageByte(const std::string& base) { return uint8_t(FileBytes(base + ".dbf").at(29)); }

// The data file with its language driver byte blanked: what a mark
// must leave as it was.
std::string WithoutMark(std::string bytes) {
  bytes.at(29) = 0;
  return bytes;
}

}  // namespace

class TTableCodePageChangeTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // 866 to 1251 and back: the text and the memo in the other code page's bytes and
  // then the first bytes again, the header naming each; the window shows the text
  // right each time, also with 866 chosen and remembered for the table before.
  void ConvertsTo1251AndBack() {
    const std::string base = f_.Path("round");
    MakeTextTable(base, TableCodePage866, Utf8To866(Text), Utf8To866(Memo));
    TTableWindow* w = f_.Open(base);
    QCOMPARE(ControlOf<QAction>(w, "ConvertCodePage")->text(), QStringLiteral("Перекодировать…"));
    QCOMPARE(ControlOf<QAction>(w, "MarkCodePage")->text(), QStringLiteral("Отметить…"));
    RunCommand(w, "N23");  // "866 (DOS)" chosen, and remembered
    QVERIFY(w->Session().CodePageChosen());
    QString label;
    f_.Modal->Expect(Choose(QStringLiteral("1251 (Windows)"), label));
    RunCommand(w, "ConvertCodePage");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(label, QStringLiteral("Перекодировать тексты и мемо таблицы из 866 (DOS) в:"));
    QCOMPARE(LanguageByte(base), uint8_t(0xC9));
    QCOMPARE(StoredValue(base, 1, "NAME"), Utf8To1251(Text));
    QCOMPARE(StoredValue(base, 1, "NOTES"), Utf8To1251(Memo));
    QCOMPARE(w->TextCodePage(), TableCodePage1251);
    QVERIFY(!w->Session().CodePageChosen());
    QCOMPARE(w->CellText(2, 1).trimmed(), QString::fromUtf8(Text));
    QCOMPARE(ControlOf<QLabel>(w, "L9")->text(), QStringLiteral("1251 (Windows), по заголовку таблицы"));
    {
      // A window opened on it later reads it in 1251 too: the remembered 866 is gone.
      TTableWindow later(QString::fromStdString(base), nullptr);
      later.LoadTable(0);
      QCOMPARE(later.TextCodePage(), TableCodePage1251);
    }

    f_.Modal->Expect(Choose(QStringLiteral("866 (DOS)"), label));
    RunCommand(w, "ConvertCodePage");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(label, QStringLiteral("Перекодировать тексты и мемо таблицы из 1251 (Windows) в:"));
    QCOMPARE(LanguageByte(base), uint8_t(0x65));
    QCOMPARE(StoredValue(base, 1, "NAME"), Utf8To866(Text));
    QCOMPARE(StoredValue(base, 1, "NOTES"), Utf8To866(Memo));
    QCOMPARE(w->TextCodePage(), TableCodePage866);
    QCOMPARE(w->CellText(2, 1).trimmed(), QString::fromUtf8(Text));
  }

  // A table of 1251 text marked 866, read in 1251 by the user's choice: marked 1251
  // (the header byte) or KOI8-R (a .cpg, the byte cleared), no other byte changes and
  // the window reads it as the mark says, no longer as chosen.
  void MarkChangesOnlyTheMark_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("languageByte");
    QTest::addColumn<bool>("cpg");
    QTest::newRow("1251 in the header") << "1251 (Windows)" << int(TableCodePage1251) << 0xC9 << false;
    QTest::newRow("KOI8-R in a .cpg") << "KOI8-R" << int(TableCodePageKoi8R) << 0 << true;
  }
  void MarkChangesOnlyTheMark() {
    QFETCH(QString, title);
    QFETCH(int, codePage);
    QFETCH(int, languageByte);
    QFETCH(bool, cpg);
    const std::string base = f_.Path("marked");
    MakeTextTable(base, TableCodePage866, Utf8To1251(Text), Utf8To1251(Memo));
    const std::string dataBefore = FileBytes(base + ".dbf"), memoBefore = FileBytes(base + ".dbt");
    TTableWindow* w = f_.Open(base);
    RunCommand(w, "N24");  // "1251 (Windows)" chosen, and remembered
    QCOMPARE(w->CellText(2, 1).trimmed(), QString::fromUtf8(Text));
    QString label;
    f_.Modal->Expect(Choose(title, label));
    RunCommand(w, "MarkCodePage");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(label, QStringLiteral("Отметить таблицу кодовой страницей (данные не меняются):"));
    QCOMPARE(int(LanguageByte(base)), languageByte);
    QCOMPARE(WithoutMark(FileBytes(base + ".dbf")), WithoutMark(dataBefore));
    QCOMPARE(FileBytes(base + ".dbt"), memoBefore);
    QCOMPARE(std::filesystem::exists(base + ".cpg"), cpg);
    QCOMPARE(int(w->TextCodePage()), codePage);
    QVERIFY(!w->Session().CodePageChosen());
  }

  // A character 1251 lacks (box drawing in 866): listed with its record and field
  // before anything is written; stop leaves both files byte for byte, replacing
  // stores "?" for each.
  void MissingCharactersAreListedFirst_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("stop") << false;
    QTest::newRow("replace") << true;
  }
  void MissingCharactersAreListedFirst() {
    QFETCH(bool, replace);
    const std::string base = f_.Path("boxes");
    MakeTextTable(base, TableCodePage866, Utf8To866("Рамка ") + "\xC9\xCD\xBB", Utf8To866("мемо"));
    const std::string dataBefore = FileBytes(base + ".dbf"), memoBefore = FileBytes(base + ".dbt");
    TTableWindow* w = f_.Open(base);
    QString label, summary, goOnCaption;
    QList<QStringList> listed;
    bool stopIsDefault = false;
    f_.Modal->Expect(Choose(QStringLiteral("1251 (Windows)"), label));
    f_.Modal->Expect([&](QWidget* widget) {
      auto* d = qobject_cast<TLossListDialog*>(widget);
      if (!d) return static_cast<void>(qobject_cast<QDialog*>(widget)->reject());
      summary = d->Summary()->text();
      goOnCaption = d->GoOnButton()->text();
      stopIsDefault = d->StopButton()->isDefault();
      listed = ListedRows(d);
      (replace ? d->GoOnButton() : d->StopButton())->click();
    });
    RunCommand(w, "ConvertCodePage");
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY2(summary.startsWith(QStringLiteral("Символов, которых нет в кодовой странице 1251 (Windows): 3.")),
             qPrintable(summary));
    QCOMPARE(goOnCaption, QStringLiteral("Заменить на «?»"));
    QVERIFY(stopIsDefault);
    QCOMPARE(listed, QList<QStringList>({{"1", "NAME", "╔"}, {"1", "NAME", "═"}, {"1", "NAME", "╗"}}));
    if (!replace) {
      QCOMPARE(FileBytes(base + ".dbf"), dataBefore);
      QCOMPARE(FileBytes(base + ".dbt"), memoBefore);
      QCOMPARE(w->TextCodePage(), TableCodePage866);
      return;
    }
    QCOMPARE(StoredValue(base, 1, "NAME"), Utf8To1251("Рамка ???"));
    QCOMPARE(StoredValue(base, 1, "NOTES"), Utf8To1251("мемо"));
    QCOMPARE(w->TextCodePage(), TableCodePage1251);
  }
};

QTEST_MAIN(TTableCodePageChangeTest)
#include "tst_tablecodepagechange.moc"
