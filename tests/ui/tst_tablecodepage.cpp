// The table window and its table's code page: every byte of a text survives an edit
// of another part of it, typed characters are stored as the table's code page has
// them, and other programs read them so.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

#include "engine/DBF_File.h"
#include "tests/support/PeerScript.h"
#include "tests/support/TableCreation.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/RowView.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"

namespace {

// Follows texts from the file's bytes to the grid and the dialogs and back, in code pages 866 and
// 1251. Tables are built through TDBF_Data with CodePage 0, as raw images or by other programs;
// the tests then edit, search, replace or sort through the window's dialogs. File bytes are
// compared as well as cells, since a wrong conversion undone on reading would look right on the
// screen. The page comes from a .cpg file, header byte 29 or the menu, and is 866 when none of
// them names one.
constexpr std::size_t TextAt = 1, TextLength = 255;

// The C field: bytes 0x01 to 0xFF (0x00 would end the field's text).
std::string EveryTextByte() {
  std::string bytes;
  // The counter is an int because a byte would wrap before reaching 256. The 255 bytes fill TEXT
  // exactly, and the last is 0xFF, not a space, so trimming of padding cannot shorten the text.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// The memo: bytes 0x00 to 0xFF but 0x1A, which ends a memo text; 0x0D and 0x0A stand
// together as the memo's line break, the only one the multi-line box knows.
std::string EveryMemoByte() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    // 0x0A is skipped in its own place and added after 0x0D instead, so each kept value still
    // occurs once and the memo is 255 bytes long.
    if (c == 0x0A || c == 0x1A) continue;
    bytes += static_cast<char>(c);
    if (c == 0x0D) bytes += '\x0A';
  }
  return bytes;
}

// Record 1's TEXT and NOTES as the files hold them.
std::pair<std::string, std::string> StoredBytes(const std::string& base) {
  TDBF_Data db(base, "r", 0, true, true);
  // With CodePage 0 the fields come back as stored. It is set before the first field is read, or
  // the comparison would be with converted text.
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
  // Set before the fields, so that the bytes given go to the file unconverted; a conversion here
  // would spoil the known starting point of the tests.
  db.CodePage = 0;
  db.Append(true);
  db.SetFieldByIndex(0, Variant(text));
  db.SetFieldByIndex(1, Variant(memo));
  db.WriteCurrent(true, false);
  db.Close();
}

// The input dialog's text with one character changed: the first "A" becomes "B".
TModalAnswerer::TAnswer ChangeFirstA() {
  // Serves both input dialogs: a single-line box for TEXT and a multi-line box for NOTES. The text
  // must contain a Latin "A", as the index is used unchecked.
  return [](QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (auto* line = w->findChild<QLineEdit*>()) {
      QString text = line->text();
      text[text.indexOf(u'A')] = u'B';
      line->setText(text);
    } else if (auto* memo = w->findChild<QPlainTextEdit*>()) {
      // toPlainText() would turn no-break spaces into plain ones, and both code pages have such a
      // byte: 0xFF in 866 and 0xA0 in 1251. The raw text keeps them but separates paragraphs with
      // U+2029, which the next step turns back into line feeds.
      QString text = memo->document()->toRawText();
      text.replace(QChar::ParagraphSeparator, u'\n');
      text[text.indexOf(u'A')] = u'B';
      memo->setPlainText(text);
    }
    if (dialog) dialog->accept();
  };
}

// The byte-level twin of ChangeFirstA(). "A" is 0x41 in both code pages, so one expected value
// serves both; the bytes must contain it.
std::string WithFirstAChanged(std::string bytes) {
  bytes[bytes.find('A')] = 'B';
  return bytes;
}

const std::vector<TFieldSpec> NameField = {{"NAME", 'C', 12, 0}};

// A table of NAME C(12) whose records hold the bytes given, unconverted; header byte 29
// is the language driver.
std::string RawTable(uint8_t languageDriver, const std::vector<std::string>& names) {
  std::vector<std::string> records;
  // The leading space is the deletion flag of a live record. A name may have at most 12 bytes,
  // since the padding length is an unsigned difference.
  for (const std::string& name : names) records.push_back(" " + name + std::string(12 - name.size(), ' '));
  std::string image = TableImage(0x03, NameField, records);
  image[29] = static_cast<char>(languageDriver);
  return image;
}

// Win() and Dos() give the bytes a file holds for a text: "Ж" is 0xC6 from Win() and 0x86 from
// Dos().
std::string Win(const char* utf8) { return ToCp1251(QString::fromUtf8(utf8)); }
std::string Dos(const char* utf8) {
  // Two steps: ToTableText() gives the program's own bytes for a table in 866, and those are then
  // converted to the bytes of the file.
  return Win1251ToDos866(ToTableText(QString::fromUtf8(utf8), TableCodePage866));
}

// Runs a program to its end; its exit code, or -1 when it could not be started.
int Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // A run of over 60 seconds also gives -1, and so does a crash below, so neither can pass for a
  // real exit code. On a timeout the process is killed when the QProcess goes out of scope.
  if (!process.waitForFinished(60000)) return -1;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Creates the table named by the first argument, with one record. The codepage argument makes the
// library mark the header as 1251, which is the mark the window has to recognise.
const QString PythonDbfScript = QString::fromStdString(PeerScript(
    "dbf",
    "t = dbf.Table(sys.argv[1], 'NAME C(20)', codepage='cp1251')\n"
    "t.open(dbf.READ_WRITE)\n"
    "t.append(('Иванов',))\n"
    "t.close()\n"));

// Prints the field named by the second argument from each record. It writes UTF-8 to the byte
// stream, so the locale of the test run cannot change the output.
const QString DbfreadScript = QString::fromStdString(PeerScript(
    "dbfread",
    "for r in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict'):\n"
    "    sys.stdout.buffer.write(r[sys.argv[2]].encode('utf-8'))\n"));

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
    if (!cpg.isEmpty()) {
      // As other programs write it: no language driver byte, the .cpg names the page.
      std::string table = ReadFileBytes(base + ".dbf");
      table[LanguageDriverAt] = '\0';
      WriteFileBytes(base + ".dbf", table);
      WriteFileBytes(base + ".cpg", cpg.toStdString());
    }
    QCOMPARE(StoredBytes(base), std::make_pair(EveryTextByte(), EveryMemoByte()));

    TTableWindow* w = f_.Open(base);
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
    TTableWindow* w = f_.Open(base);
    f_.Modal->Expect(f_.Modal->Type(QString::fromUtf8("Счёт № 17 — ╣")));
    w->EditCell(2, 1, QString());
    const std::string stored = RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(TextAt, 13);
    // "—" is not in 866: it is stored as the visible substitute "?".
    QCOMPARE(stored, std::string("\x91\xE7\xF1\xE2 \xFC 17 ? \xB9"));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Счёт № 17 ? ╣"));

    if (!QFileInfo::exists("/usr/bin/python3")) QSKIP("python3 is not installed");
    QProcess python;
    python.start("/usr/bin/python3", {"-c", DbfreadScript, QString::fromStdString(base + ".dbf"), "TEXT"});
    QVERIFY(python.waitForFinished(30000));
    if (python.exitCode() == PeerMissingExitCode) QSKIP("python3-dbfread is not installed");
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QString::fromUtf8("Счёт № 17 ? ╣"));
  }

  // GDAL names the code page in a .cpg file, python-dbf in header byte 29.
  void ShowsAndEdits1251TablesOfOtherPrograms_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("source");
    QTest::newRow("GDAL, .cpg file") << "ogr2ogr" << "1251 (Windows), по файлу .cpg";
    QTest::newRow("python-dbf, byte 29") << "python-dbf" << "1251 (Windows), по заголовку таблицы";
  }

  void ShowsAndEdits1251TablesOfOtherPrograms() {
    QFETCH(QString, writer);
    QFETCH(QString, source);
    const std::string base = f_.Path("peer");
    const QString data = QString::fromStdString(base + ".dbf");
    if (writer == "ogr2ogr") {
      if (!QFileInfo::exists("/usr/bin/ogr2ogr")) QSKIP("gdal-bin is not installed");
      WriteFileBytes(f_.Path("in.csv"), "NAME,CITY\nИванов,Тверь\n");
      QCOMPARE(Run("/usr/bin/ogr2ogr", {"-f", "ESRI Shapefile", data,
                                        QString::fromStdString(f_.Path("in.csv")), "-lco", "ENCODING=CP1251"}),
               0);
    } else {
      if (!QFileInfo::exists("/usr/bin/python3")) QSKIP("python3 is not installed");
      const int exit = Run("/usr/bin/python3", {"-c", PythonDbfScript, data});
      if (exit == PeerMissingExitCode) QSKIP("python3-dbf is not installed");
      QCOMPARE(exit, 0);
    }
    TTableWindow* w = f_.Open(base);
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage1251));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Иванов"));
    QCOMPARE(w->findChild<QLabel*>("L9")->text(), source);

    f_.Modal->Expect(f_.Modal->Type(QString::fromUtf8("Петров №1")));
    w->EditCell(2, 1, QString());
    QCOMPARE(RecordBytes(ReadFileBytes(base + ".dbf"), 1).substr(1, 9), Win("Петров №1"));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Петров №1"));
  }

  // The choice lasts for that window, through reloads, and is remembered for the
  // table: a window opened on it later reads it in the chosen code page; choosing
  // in one window does not change another that is open.
  void MenuChoosesTheWindowsCodePageAndReloads() {
    const std::string base = f_.Path("chosen");
    WriteFileBytes(base + ".dbf", RawTable(0x00, {Dos("Иванов")}));
    TTableWindow* w = f_.Open(base);
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Иванов"));
    QCOMPARE(w->findChild<QLabel*>("L9")->text(), QString::fromUtf8("866 (DOS), по умолчанию"));
    QAction* to1251 = w->findChild<QAction*>("N24");
    QAction* to866 = w->findChild<QAction*>("N23");
    QVERIFY(to866->isChecked());

    to1251->trigger();
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage1251));
    QVERIFY(to1251->isChecked() && !to866->isChecked());
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), FromCp1251(Dos("Иванов")));
    QCOMPARE(w->findChild<QLabel*>("L9")->text(), QString::fromUtf8("1251 (Windows), выбрана вручную"));
    w->LoadTable(1);
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage1251));

    TTableWindow* other = f_.OpenInMain(base);
    QCOMPARE(int(other->TextCodePage()), int(TableCodePage1251));

    to866->trigger();
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("Иванов"));
    QCOMPARE(int(other->TextCodePage()), int(TableCodePage1251));
    other->ResetView();
  }

  void SearchAndReplaceUseTheWindowsCodePage() {
    const std::string base = f_.Path("win");
    WriteFileBytes(base + ".dbf", RawTable(0xC9, {Win("Смит"), Win("Иванов")}));
    TTableWindow* w = f_.Open(base);
    QCOMPARE(int(w->TextCodePage()), int(TableCodePage1251));

    TSearchDialog search;
    ShowDialogFor(search, w);
    search.findChild<QListWidget*>("CLB")->item(0)->setCheckState(Qt::Checked);
    ControlOf<QLineEdit>(&search, "E")->setText(QString::fromUtf8("ИВАНОВ"));
    ControlOf<QPushButton>(&search, "Button1")->click();
    QCOMPARE(w->DataGrid()->Row(), 2);
    search.hide();

    TReplaceDialog replace;
    ShowDialogFor(replace, w);
    ControlOf<QComboBox>(&replace, "CB")->setCurrentIndex(0);
    ControlOf<QLineEdit>(&replace, "E1")->setText(QString::fromUtf8("иванов"));
    ControlOf<QLineEdit>(&replace, "E2")->setText(QString::fromUtf8("Сидоров"));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    ControlOf<QPushButton>(&replace, "Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    const std::string image = ReadFileBytes(base + ".dbf");
    QCOMPARE(RecordBytes(image, 1).substr(1, 4), Win("Смит"));
    QCOMPARE(RecordBytes(image, 2).substr(1, 7), Win("Сидоров"));
  }

  void RowViewShowsTheWindowsCodePage_data() {
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<QString>("text");
    // Each text has signs that the other page lacks: "─" and "╣" are only in 866, and "—", "«" and
    // "»" only in 1251. "№" is in both, at different bytes.
    QTest::newRow("866") << 0x00 << QString::fromUtf8("№ ─╣");
    QTest::newRow("1251") << 0xC9 << QString::fromUtf8("№ —«»");
  }

  void RowViewShowsTheWindowsCodePage() {
    QFETCH(int, languageDriver);
    QFETCH(QString, text);
    const std::string base = f_.Path("view");
    const auto codePage = languageDriver ? TableCodePage1251 : TableCodePage866;
    std::string bytes = ToTableText(text, codePage);
    if (codePage == TableCodePage866) bytes = Win1251ToDos866(bytes);
    WriteFileBytes(base + ".dbf", RawTable(static_cast<uint8_t>(languageDriver), {bytes}));
    TTableWindow* w = f_.OpenInMain(base);
    w->ShowRowView();
    TStringGrid* lines = f_.Main->RowView()->findChild<TStringGrid*>("SG");
    QCOMPARE(lines->Cell(1, 1).trimmed(), text);
  }

  // Read as 866, the 1251 letters р..я would be signs and sort before а.
  void SortOrdersThe1251TablesLetters() {
    const std::string base = f_.Path("sorted");
    WriteFileBytes(base + ".dbf", RawTable(0xC9, {Win("яблоко"), Win("рис"), Win("абрикос")}));
    TTableWindow* w = f_.Open(base);
    TSortDialog sort;
    ShowDialogFor(sort, w);
    ControlOf<QComboBox>(&sort, "CB1")->setCurrentText("NAME");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    ControlOf<QPushButton>(&sort, "Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    const std::string image = ReadFileBytes(base + ".dbf");
    QCOMPARE(RecordBytes(image, 1).substr(1, 7), Win("абрикос"));
    QCOMPARE(RecordBytes(image, 2).substr(1, 3), Win("рис"));
    QCOMPARE(RecordBytes(image, 3).substr(1, 6), Win("яблоко"));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString::fromUtf8("абрикос"));
  }

  // "└" and "░" are the 1251 letters "ђ" and "Ђ" in the program's bytes: letter case
  // must not make them equal.
  void CaseInsensitiveSearchKeepsBoxDrawingApart() {
    const std::string base = f_.Path("box");
    WriteFileBytes(base + ".dbf", RawTable(0x00, {Dos("└"), Dos("░"), Dos("Ж")}));
    TTableWindow* w = f_.Open(base);

    TSearchDialog search;
    ShowDialogFor(search, w);
    search.findChild<QListWidget*>("CLB")->item(0)->setCheckState(Qt::Checked);
    for (const char* pattern : {"░", "ж"}) {
      ControlOf<QLineEdit>(&search, "E")->setText(QString::fromUtf8(pattern));
      ControlOf<QPushButton>(&search, "Button1")->click();
      QCOMPARE(w->DataGrid()->Row(), pattern == std::string("░") ? 2 : 3);
    }
    search.hide();

    TReplaceDialog replace;
    ShowDialogFor(replace, w);
    ControlOf<QComboBox>(&replace, "CB")->setCurrentIndex(0);
    ControlOf<QLineEdit>(&replace, "E1")->setText(QString::fromUtf8("░"));
    ControlOf<QLineEdit>(&replace, "E2")->setText("x");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    ControlOf<QPushButton>(&replace, "Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    const std::string image = ReadFileBytes(base + ".dbf");
    QCOMPARE(RecordBytes(image, 1).substr(1, 1), Dos("└"));
    QCOMPARE(RecordBytes(image, 2).substr(1, 1), std::string("x"));
  }
};

QTEST_MAIN(TTableCodePageTest)
#include "tst_tablecodepage.moc"
