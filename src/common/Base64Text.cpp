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

QByteArray EncodeBase64Bytes(const QByteArray& bytes) {
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    quint8 carry = 0;
    for (qsizetype i = 1; i <= bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i - 1]);
        switch (i % 3) {
        case 1:
            out += SixBitsToBase64Char(b >> 2);
            carry = quint8((b & 0x03) << 4);
            break;
        case 2:
            out += SixBitsToBase64Char(carry | (b >> 4));
            carry = quint8((b & 0x0F) << 2);
            break;
        default:
            out += SixBitsToBase64Char(carry | (b >> 6));
            out += SixBitsToBase64Char(b);
            break;
        }
    }
    switch (bytes.size() % 3) {
    case 1: out += SixBitsToBase64Char(carry); out += "=="; break;
    case 2: out += SixBitsToBase64Char(carry); out += '='; break;
    default: break;
    }
    return out;
}

QByteArray DecodeBase64Bytes(const QByteArray& base64) {
    QByteArray out;
    out.reserve(base64.size() / 4 * 3 + 2);
    quint8 carry = 0;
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
