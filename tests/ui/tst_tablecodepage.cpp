// The table window and its table's code page: every byte of a text survives an edit
// of another part of it, typed characters are stored as the table's code page has
// them, and other programs read them so.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextDocument>

#include "engine/DBF_File.h"
#include "tests/support/TableCreation.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"

namespace {

constexpr std::size_t TextAt = 1, TextLength = 255;

// The C field: bytes 0x01 to 0xFF (0x00 would end the field's text).
std::string EveryTextByte() {
  std::string bytes;
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// The memo: bytes 0x00 to 0xFF but 0x1A, which ends a memo text; 0x0D and 0x0A stand
// together as the memo's line break, the only one the multi-line box knows.
std::string EveryMemoByte() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    if (c == 0x0A || c == 0x1A) continue;
    bytes += static_cast<char>(c);
    if (c == 0x0D) bytes += '\x0A';
  }
  return bytes;
}

// Record 1's TEXT and NOTES as the files hold them.
std::pair<std::string, std::string> StoredBytes(const std::string& base) {
  TDBF_Data db(base, "r", 0, true, true);
  db.CodePage = 0;
  Variant text, memo;
  db.GetFieldByIndex(0, text);
  db.GetFieldByIndex(1, memo);
  return {text.StringValue(), memo.StringValue()};
}

// A table of TEXT C(255) and NOTES M holding the given bytes unchanged in record 1.
void MakeTable(const std::string& base, const std::string& text, const std::string& memo) {
  TDBF_Fields list;
  AddField(list, "TEXT", 'C', TextLength, 0, false);
  AddField(list, "NOTES", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false);
  TDBF_Data db(base, "rw", 0, true, true);
  db.CodePage = 0;
  db.Append(true);
  db.SetFieldByIndex(0, Variant(text));
  db.SetFieldByIndex(1, Variant(memo));
  db.WriteCurrent(true, false);
  db.Close();
}

// The input dialog's text with one character changed: the first "A" becomes "B".
TModalAnswerer::TAnswer ChangeFirstA() {
  return [](QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (auto* line = w->findChild<QLineEdit*>()) {
      QString text = line->text();
      text[text.indexOf(u'A')] = u'B';
      line->setText(text);
    } else if (auto* memo = w->findChild<QPlainTextEdit*>()) {
      QString text = memo->document()->toRawText();
      text.replace(QChar::ParagraphSeparator, u'\n');
      text[text.indexOf(u'A')] = u'B';
      memo->setPlainText(text);
    }
    if (dialog) dialog->accept();
  };
}

std::string WithFirstAChanged(std::string bytes) {
  bytes[bytes.find('A')] = 'B';
  return bytes;
}

const char* const DbfreadScript =
    "import sys\n"
    "try:\n"
    "    import dbfread\n"
    "except ImportError:\n"
    "    sys.exit(3)\n"
    "for r in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict'):\n"
    "    sys.stdout.buffer.write(r['TEXT'].encode('utf-8'))\n";

}  // namespace

class TTableCodePageTest : public QObject {
  Q_OBJECT

private:
  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void EveryByteSurvivesAnEditOfAnotherPart_data() {
    QTest::addColumn<QString>("cpg");  // text of a .cpg file beside the table, none if empty
    QTest::addColumn<int>("codePage");
    QTest::newRow("866, the default") << QString() << int(TableCodePage866);
    QTest::newRow("1251 by a .cpg file") << "1251" << int(TableCodePage1251);
  }

  void EveryByteSurvivesAnEditOfAnotherPart() {
    QFETCH(QString, cpg);
    QFETCH(int, codePage);
    const std::string base = f_.Path("bytes");
    MakeTable(base, EveryTextByte(), EveryMemoByte());
    if (!cpg.isEmpty()) WriteFileBytes(base + ".cpg", cpg.toStdString());
    QCOMPARE(StoredBytes(base), std::make_pair(EveryTextByte(), EveryMemoByte()));

    TForm2* w = f_.Open(base);
    QCOMPARE(int(w->TextCodePage()), codePage);
    f_.Modal->Expect(ChangeFirstA());
    w->EditCell(2, 1, QString());
    f_.Modal->Expect(ChangeFirstA());
    w->EditCell(3, 1, QString());
    QVERIFY(f_.Modal->AllAnswered());

    const auto [text, memo] = StoredBytes(base);
    QCOMPARE(text, WithFirstAChanged(EveryTextByte()));
    QCOMPARE(memo, WithFirstAChanged(EveryMemoByte()));
    const std::string record = RecordBytes(ReadFileBytes(base + ".dbf"), 1);
    QCOMPARE(record.substr(TextAt, TextLength), WithFirstAChanged(EveryTextByte()));
  }

  // "№" is 0xFC in code page 866; 1251's 0xB9 there is "╣".
  void TypedNumeroIsStoredAsTheByteOf866AndPeersReadIt() {
    const std::string base = f_.Path("numero");
    MakeTable(base, std::string(), std::string());
    TForm2* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Type(QString::fromUtf8("Счёт № 17 — ╣")));
    w->EditCell(2, 1, QString());
    const std::string stored = RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(TextAt, 13);
    // "—" is not in 866: it is stored as the visible substitute "?".
    QCOMPARE(stored, std::string("\x91\xE7\xF1\xE2 \xFC 17 ? \xB9"));
    QCOMPARE(w->SG->Cell(2, 1).trimmed(), QString::fromUtf8("Счёт № 17 ? ╣"));

    if (!QFileInfo::exists("/usr/bin/python3")) QSKIP("python3 is not installed");
    QProcess python;
    python.start("/usr/bin/python3", {"-c", DbfreadScript, QString::fromStdString(base + ".dbf")});
    QVERIFY(python.waitForFinished(30000));
    if (python.exitCode() == 3) QSKIP("python3-dbfread is not installed");
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QString::fromUtf8("Счёт № 17 ? ╣"));
  }
};

QTEST_MAIN(TTableCodePageTest)
#include "tst_tablecodepage.moc"
