// The Base64 text codec: standard output, the old lenient decoder, GBK texts.
#include <QRandomGenerator>
#include <QTest>

#include "common/Base64Text.h"
#include "support/TestSupport.h"

// Checks the Base64 helpers two ways: against QByteArray::toBase64 for well-formed input, and row
// by row for the lenient decoder on malformed input.
class CodecTest : public QObject {
    Q_OBJECT
private slots:
    // Texts pass through GBK before Base64, so each Chinese character is two bytes: "口令" is 4
    // bytes, one full group plus one byte, hence "v9rB7g==" with two pads. "Pw中专1" is 7 bytes and
    // also ends in "==".
    void encodesTextsThroughGbk_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base64");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one byte") << "a" << "YQ==";
        QTest::newRow("two bytes") << "ab" << "YWI=";
        QTest::newRow("three bytes") << "abc" << "YWJj";
        QTest::newRow("chinese, two bytes each") << "口令" << "v9rB7g==";
        QTest::newRow("mixed") << "Pw中专1" << "UHfW0NeoMQ==";
    }
    void encodesTextsThroughGbk() {
        QFETCH(QString, text);
        QFETCH(QString, base64);
        QCOMPARE(EncodeBase64Text(text), base64);
        QCOMPARE(DecodeBase64Text(base64), text);
    }

    // Covers all 256 byte values once, then random lengths 0 to 39, so every length remainder
    // modulo 3, and so every padding case, is met.
    void bytesMatchTheStandardEncoding() {
        QByteArray all;
        for (int i = 0; i < 256; ++i) all += char(i);
        QCOMPARE(EncodeBase64Bytes(all), all.toBase64());
        QCOMPARE(DecodeBase64Bytes(all.toBase64()), all);
        for (int n = 0; n < 40; ++n) {
            QByteArray bytes(n, '\0');
            for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
            QCOMPARE(EncodeBase64Bytes(bytes), bytes.toBase64());
            QCOMPARE(DecodeBase64Bytes(bytes.toBase64()), bytes);
            // without its pad characters the text decodes the same
            QCOMPARE(DecodeBase64Bytes(bytes.toBase64(QByteArray::OmitTrailingEquals)), bytes);
        }
    }

    // Each expected value follows the lenient rules. For "YW\nJj", Y, W, the line break and J give
    // 24, 22, 63 and 9, which pack into the bytes 0x61, 0x6F and 0xC9; the lone "j" left over adds
    // nothing.
    void decoderIsLenientTheOldWay_data() {
        QTest::addColumn<QByteArray>("base64");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stops at the first '='") << QByteArray("YQ==YWJj") << QByteArray("a");
        QTest::newRow("'=' inside a group") << QByteArray("YW=Jj") << QByteArray("a");
        QTest::newRow("line break counts 63 and shifts the rest") << QByteArray("YW\nJj") << QByteArray("ao\xC9");
        QTest::newRow("blank counts 63") << QByteArray("YW Jj") << QByteArray("ao\xC9");
        // '*' counts 63 and 'w' 48, so the first eight bits are all ones: 0xFF.
        QTest::newRow("unknown character is 63 like '/'") << QByteArray("*w==") << QByteArray("\xFF");
        QTest::newRow("bytes of 128 and above are 63") << QByteArray("\xBF\xDA") << QByteArray("\xFF");
        QTest::newRow("last group of one character adds nothing") << QByteArray("YWJjY") << QByteArray("abc");
        QTest::newRow("two characters give one byte") << QByteArray("YQ") << QByteArray("a");
        QTest::newRow("three characters give two bytes") << QByteArray("YWI") << QByteArray("ab");
    }
    void decoderIsLenientTheOldWay() {
        QFETCH(QByteArray, base64);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DecodeBase64Bytes(base64), bytes);
    }

    // Base64CharToSixBits maps '=' to 63, like a character outside the alphabet, so stopping at
    // '=' is the decoder's own rule.
    void sixBitValues() {
        QCOMPARE(SixBitsToBase64Char(0), 'A');
        QCOMPARE(SixBitsToBase64Char(62), '+');
        QCOMPARE(SixBitsToBase64Char(0xFF), '/');  // only the low 6 bits count
        QCOMPARE(Base64CharToSixBits('z'), quint8(51));
        QCOMPARE(Base64CharToSixBits('9'), quint8(61));
        QCOMPARE(Base64CharToSixBits('/'), quint8(63));
        QCOMPARE(Base64CharToSixBits('='), quint8(63));
    }
};

VELDOR_TEST_MAIN(CodecTest)
#include "codec_test.moc"
