/*
 * Hand-written Base64 over GBK bytes: the encoder and the decoder share kAlphabet, and the text
 * functions wrap them with GBK conversion. Base64CharToSixBits maps every unknown byte to 63,
 * which both FirstNonBase64 and the decoder rely on.
 */
#include "common/Base64Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

char SixBitsToBase64Char(quint8 value) { return kAlphabet[value & 0x3F]; }

quint8 Base64CharToSixBits(char c) {
    if (c >= 'A' && c <= 'Z') return quint8(c - 'A');
    if (c >= 'a' && c <= 'z') return quint8(c - 'a' + 26);
    if (c >= '0' && c <= '9') return quint8(c - '0' + 52);
    if (c == '+') return 62;
    return 63;
}

qsizetype FirstNonBase64(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // '/' really is 63, so it must be let through before the 63 test that flags every other
        // unknown byte.
        if (c != '=' && c != '/' && Base64CharToSixBits(c) == 63) return i;
    }
    return -1;
}

QByteArray EncodeBase64Bytes(const QByteArray& bytes) {
    const qsizetype whole = bytes.size() / 3;
    const qsizetype rest = bytes.size() % 3;
    // Every started group of three bytes gives four characters: 4 bytes make 8 characters, the
    // last two of them '='.
    QByteArray out((whole + (rest ? 1 : 0)) * 4, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const quint8*>(bytes.constData());
    char* to = out.data();
    for (qsizetype n = 0; n < whole; ++n, in += 3, to += 4) {
        const quint32 group = quint32(in[0]) << 16 | quint32(in[1]) << 8 | in[2];
        to[0] = kAlphabet[group >> 18];
        to[1] = kAlphabet[(group >> 12) & 0x3F];
        to[2] = kAlphabet[(group >> 6) & 0x3F];
        to[3] = kAlphabet[group & 0x3F];
    }
    if (rest) {
        // With one byte left, rest is 1 and only 12 bits count: two characters and two '='.
        const quint32 group = quint32(in[0]) << 16 | (rest == 2 ? quint32(in[1]) << 8 : 0);
        to[0] = kAlphabet[group >> 18];
        to[1] = kAlphabet[(group >> 12) & 0x3F];
        to[2] = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        to[3] = '=';
    }
    return out;
}

QByteArray DecodeBase64Bytes(const QByteArray& base64) {
    QByteArray out;
    out.reserve(base64.size() / 4 * 3 + 2);
    quint8 carry = 0;
    // i counts from 1, so i % 4 gives the place in a group of four: 1 holds six bits, 2 and 3
    // finish a byte and carry the rest, and 0 finishes the third byte. For values 19 then 22, the
    // first byte is 19 << 2 | 22 >> 4 = 77.
    for (qsizetype i = 1; i <= base64.size(); ++i) {
        const char c = base64[i - 1];
        if (c == '=') break;
        const quint8 v = Base64CharToSixBits(c);
        switch (i % 4) {
        case 1: carry = quint8(v << 2); break;
        case 2: out += char(carry | (v >> 4)); carry = quint8((v & 0x0F) << 4); break;
        case 3: out += char(carry | (v >> 2)); carry = quint8((v & 0x03) << 6); break;
        default: out += char(carry | v); break;
        }
    }
    return out;
}

QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QString EncodeBase64Text(const QString& text) { return QString::fromLatin1(EncodeBase64Bytes(ToGbk(text))); }

QString DecodeBase64Text(const QString& base64) { return FromGbk(DecodeBase64Bytes(ToGbk(base64))); }
