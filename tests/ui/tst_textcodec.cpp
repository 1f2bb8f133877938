// Code page 1251 <-> Unicode conversion.
#include "ui/TextCodec.h"

#include <QTest>

class TTextCodecTest : public QObject {
  Q_OBJECT
private slots:
  void RoundTripsEveryByte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromCp1251(all);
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

  void ReplacesCharactersOutside1251WithQuestionMark() {
    QCOMPARE(ToCp1251(QStringLiteral("a€ü中b")), std::string("a\x88??b"));
    // A character beyond 16 bits (a surrogate pair) is one "?".
    QCOMPARE(ToCp1251(QString::fromUcs4(U"x\U0001F600y")), std::string("x?y"));
    QCOMPARE(ToCp1251(QString(QChar(0x0081))), std::string("?"));
  }
};

QTEST_GUILESS_MAIN(TTextCodecTest)
#include "tst_textcodec.moc"
