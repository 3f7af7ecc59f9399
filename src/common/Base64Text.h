#pragma once
#include <QByteArray>
#include <QString>

// Base64 of texts in the office's code page (GBK: a Chinese character is two
// bytes). The decoder is lenient in the old way: it stops at the first "=",
// and any character outside the alphabet counts as 63 and keeps its place.

// The alphabet character of a value's low 6 bits.
char SixBitsToBase64Char(quint8 value);
// The value of one byte of Base64 text; anything outside "A"-"Z", "a"-"z",
// "0"-"9" and "+" counts as 63.
quint8 Base64CharToSixBits(char c);

// Where the first byte that is no character of Base64 text (the alphabet
// and "=") stands in bytes, or -1 when every byte is one.
qsizetype FirstNonBase64(QByteArrayView bytes);

// The same two conversions on bytes.
QByteArray EncodeBase64Bytes(const QByteArray& bytes);
QByteArray DecodeBase64Bytes(const QByteArray& base64);

// A text's GBK bytes as Base64 text, and back.
QString EncodeBase64Text(const QString& text);
QString DecodeBase64Text(const QString& base64);

// Texts and GBK bytes.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
