// Code page 1251 <-> Unicode conversion, for 1251 text and for 866 text carried in
// 1251 bytes.
#include "ui/TextCodec.h"

#include <QTest>

#include "foundation/unitUtils.h"

namespace {

std::string Bytes(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace

// Covers three kinds of conversion: plain 1251, table text in either code page, and 866 file bytes
// that pass through the program's 1251 bytes on their way to the screen and back.
class TTextCodecTest : public QObject {
  Q_OBJECT
private slots:
  void RoundTripsEveryByte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromCp1251(all);
    // One character for each byte, the zero byte included: nothing is dropped, merged or cut off
    // at the start.
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCp1251(text), all);
  }

  void DecodesCyrillicAndPunctuation_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("Cyrillic A") << 0xC0 << 0x0410;
    QTest::newRow("ya") << 0xFF << 0x044F;
    QTest::newRow("Yo") << 0xA8 << 0x0401;
    QTest::newRow("yo") << 0xB8 << 0x0451;
    QTest::newRow("numero") << 0xB9 << 0x2116;
    QTest::newRow("euro") << 0x88 << 0x20AC;
    QTest::newRow("dash") << 0x96 << 0x2013;
    // 1251 assigns no character to 0x98, so it maps to the code point of the same number, which
    // keeps the round trip of all bytes whole.
    QTest::newRow("unmapped 0x98") << 0x98 << 0x0098;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
  }
  void DecodesCyrillicAndPunctuation() {
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const std::string bytes(1, static_cast<char>(byte));
    QCOMPARE(FromCp1251(bytes), QString(QChar(unicode)));
    QCOMPARE(ToCp1251(QString(QChar(unicode))), bytes);
  }

  void RoundTripsEveryByteInBothTableCodePages_data() {
    QTest::addColumn<int>("codePage");
    QTest::newRow("866") << int(TableCodePage866);
    QTest::newRow("1251") << int(TableCodePage1251);
  }
  void RoundTripsEveryByteInBothTableCodePages() {
    QFETCH(int, codePage);
    const auto cp = static_cast<TTableCodePage>(codePage);
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromTableText(all, cp);
    QCOMPARE(text.size(), 256);
    // Compares all pairs, since two bytes shown as one character could not be told apart when
    // written back. The message gives the two byte values.
    for (int i = 0; i < 256; ++i)
      for (int j = i + 1; j < 256; ++j) QVERIFY2(text[i] != text[j], qPrintable(QString("%1 %2").arg(i).arg(j)));
    QCOMPARE(ToTableText(text, cp), all);
  }

  // What the bytes of an 866 table show: the 866 character of each, also for the
  // signs that the program's 1251 bytes would give another meaning.
  void Shows866CharactersOf866Tables_data() {
    QTest::addColumn<QByteArray>("dos");  // bytes in the file
    QTest::addColumn<QString>("shown");
    QTest::newRow("numero") << QByteArray("\xFC") << QString::fromUtf8("№");
    // 0xB9 is the numero sign in 1251 but a box drawing sign in 866; the table's own code page
    // decides what is shown.
    QTest::newRow("0xB9 written for a typed numero before") << QByteArray("\xB9") << QString::fromUtf8("╣");
    QTest::newRow("box drawing") << QByteArray("\xC9\xCD\xBB\xC4\xB3\xDA\xC5\xD9") << QString::fromUtf8("╔═╗─│┌┼┘");
    QTest::newRow("shades and blocks") << QByteArray("\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE") << QString::fromUtf8("░▒▓█▄▌▐▀■");
    QTest::newRow("signs") << QByteArray("\xF8\xF9\xFA\xFB\xFD\xFF") << QString::fromUtf8("°∙·√¤\u00A0");
    QTest::newRow("letters") << QByteArray("\x84\xAF\xEF\xF0\xF1\xF2\xF5\xF6") << QString::fromUtf8("ДпяЁёЄїЎ");
  }
  void Shows866CharactersOf866Tables() {
    QFETCH(QByteArray, dos);
    QFETCH(QString, shown);
    // The route of a real read: file bytes become the program's 1251 bytes, and these are decoded
    // as text of an 866 table. The last comparison runs the same route backwards to the file
    // bytes.
    const std::string program = Dos866ToWin1251(Bytes(dos));
    QCOMPARE(FromTableText(program, TableCodePage866), shown);
    QCOMPARE(Win1251ToDos866(ToTableText(shown, TableCodePage866)), Bytes(dos));
  }

  // Characters the table's code page lacks become "?", never another character.
  void SubstitutesCharactersTheCodePageLacks_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("program");  // 1251 bytes the engine gets
    // None of the four signs between a and b exists in 866, so each becomes its own "?" and the
    // length stays six.
    QTest::newRow("866: dash, euro, quotes") << int(TableCodePage866) << QString::fromUtf8("a—€«»b") << QByteArray("a????b");
    // The expected byte is the program's, not the file's: the sign is 0xC4 in an 866 file and is
    // carried as 0x94 in between.
    QTest::newRow("866: box drawing kept") << int(TableCodePage866) << QString::fromUtf8("─") << QByteArray("\x94");
    QTest::newRow("1251: dash kept") << int(TableCodePage1251) << QString::fromUtf8("—") << QByteArray("\x97");
    QTest::newRow("1251: box drawing") << int(TableCodePage1251) << QString::fromUtf8("─") << QByteArray("?");
  }
  void SubstitutesCharactersTheCodePageLacks() {
    QFETCH(int, codePage);
    QFETCH(QString, typed);
    QFETCH(QByteArray, program);
    const auto cp = static_cast<TTableCodePage>(codePage);
    QCOMPARE(ToTableText(typed, cp), Bytes(program));
    // Tests one character of the row: the second of a longer text, because the leading "a" exists
    // in both code pages, or else the only one. It must be present exactly when no "?" is
    // expected.
    QCOMPARE(TableCodePageHas(typed.at(typed.size() > 1 ? 1 : 0), cp), !program.contains('?'));
  }

  void ReplacesCharactersOutside1251WithQuestionMark() {
    // The euro sign has a place in 1251, 0x88, while the next two characters have none and give
    // one "?" each.
    QCOMPARE(ToCp1251(QStringLiteral("a€ü中b")), std::string("a\x88??b"));
    // A character beyond 16 bits (a surrogate pair) is one "?".
    QCOMPARE(ToCp1251(QString::fromUcs4(U"x\U0001F600y")), std::string("x?y"));
    // Unlike U+0098, this control character gets no byte of its own number, because 0x81 already
    // stands for a Cyrillic letter in 1251.
    QCOMPARE(ToCp1251(QString(QChar(0x0081))), std::string("?"));
  }
};

// Only strings are converted and no widget is made, so the test runs without a display.
QTEST_GUILESS_MAIN(TTextCodecTest)
#include "tst_textcodec.moc"
