#include "platform/db/Money.h"

#include <charconv>
#include <cmath>

#include "platform/db/DbError.h"

namespace db {
namespace {

// Largest amount kept: 16 digits of fen, beyond any NUMERIC(14,2).
constexpr std::int64_t kMaxFen = 9'999'999'999'999'999LL;

// Digits of a decimal number with its sign and the power of ten of its last
// digit; the common ground of the operator's texts and the database's.
struct Decimal {
    bool negative = false;
    QString digits;  // without leading zeros, may be empty (zero)
    int exponent = 0;  // value = digits * 10^exponent
};

std::optional<Decimal> ParseDecimal(QStringView s, bool allowExponent, int maxDecimals) {
    Decimal d;
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
    int intDigits = 0, fracDigits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        d.digits += s[i++];
        ++intDigits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            d.digits += s[i++];
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    d.exponent = -fracDigits;
    if (allowExponent && i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        int e = 0, count = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128 && count < 4) {
            e = e * 10 + s[i++].digitValue();
            ++count;
        }
        if (count == 0) return std::nullopt;
        d.exponent += neg ? -e : e;
    }
    if (i != n) return std::nullopt;
    if (maxDecimals >= 0 && fracDigits > maxDecimals) return std::nullopt;
    int lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.remove(0, lead);
    return d;
}

// The decimal rounded to the fen, half away from zero.
std::optional<Money> ToMoney(const Decimal& d) {
    // shift so that the last kept digit is the fen
    const int shift = d.exponent + 2;
    QString whole = d.digits;
    bool roundUp = false;
    if (shift >= 0) {
        if (!whole.isEmpty()) whole += QString(shift, '0');
    } else {
        const int drop = -shift;
        if (drop > whole.size()) {
            whole.clear();
        } else {
            roundUp = whole[whole.size() - drop] >= '5';
            whole.chop(drop);
        }
    }
    if (whole.size() > 16) return std::nullopt;
    std::int64_t fen = 0;
    for (QChar c : whole) fen = fen * 10 + c.digitValue();
    if (roundUp) ++fen;
    if (fen > kMaxFen) return std::nullopt;
    return Money::FromFen(d.negative ? -fen : fen);
}

// A Money in a data set's cell reads as text; it never turns into a number
// that a caller might compute with.
[[maybe_unused]] const bool g_converters = [] {
    QMetaType::registerConverter<Money, QString>(&Money::ToGeneral);
    return true;
}();

[[noreturn]] void OutOfRange() { throw DbError(QStringLiteral("金额超出范围。")); }

// The magnitude of a 64-bit number, also of the smallest one.
std::uint64_t Magnitude(std::int64_t v) { return v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v); }

// a * b as 128 bits in two halves, portable (no compiler's 128-bit type).
struct Wide {
    std::uint64_t hi = 0, lo = 0;
};
Wide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
}

// n / d and its remainder; false when the quotient needs more than 64 bits.
bool Divide(Wide n, std::uint64_t d, std::uint64_t& quotient, std::uint64_t& remainder) {
    if (n.hi >= d) return false;
    std::uint64_t r = n.hi, q = 0;
    for (int i = 63; i >= 0; --i) {
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | ((n.lo >> i) & 1u);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1u;
        }
    }
    quotient = q;
    remainder = r;
    return true;
}

QString Group(QString digits) {
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ',');
    return digits;
}

}  // namespace

namespace {

// The operator's text as an amount of any size Money keeps.
std::optional<Money> OperatorAmount(const QString& text) {
    const auto d = ParseDecimal(QStringView(text).trimmed(), false, 2);
    if (!d) return std::nullopt;
    return ToMoney(*d);
}

bool FitsColumn(Money m) { return m <= Money::Largest() && m >= -Money::Largest(); }

}  // namespace

std::optional<Money> Money::Parse(const QString& text) {
    const auto m = OperatorAmount(text);
    if (!m || !FitsColumn(*m)) return std::nullopt;
    return m;
}

Money Money::FromText(const QString& text) {
    if (const auto m = Parse(text)) return *m;
    if (TooLarge(text)) throw DbError(QStringLiteral("金额“%1”%2。").arg(text.trimmed(), TooLargeLine()));
    throw DbError(QStringLiteral("金额“%1”不正确，请输入最多两位小数的数字。").arg(text.trimmed()));
}

bool Money::TooLarge(const QString& text) {
    const auto d = ParseDecimal(QStringView(text).trimmed(), false, 2);
    if (!d) return false;
    // beyond the 16 digits of fen Money keeps, or beyond the column
    const auto m = ToMoney(*d);
    return !m || !FitsColumn(*m);
}

QString Money::TooLargeLine() { return QStringLiteral("超出范围，不能超过%1").arg(Largest().ToGeneral()); }

std::optional<Money> Money::FromDecimal(const QString& text) {
    const auto d = ParseDecimal(QStringView(text).trimmed(), true, -1);
    if (!d) return std::nullopt;
    return ToMoney(*d);
}

Money Money::FromDouble(double value) {
    if (!std::isfinite(value)) throw DbError(QStringLiteral("金额不是有效的数字。"));
    // the double nearest to a whole number of fen (most values read) is
    // that amount without its text: decimals of at most 15 digits never
    // share a double, so its shortest text is that number of fen
    if (std::fabs(value) < 1e12) {
        const double fen = std::round(value * 100);
        if (fen / 100 == value) return FromFen(std::int64_t(fen));
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const auto m = FromDecimal(QString::fromLatin1(buf, int(r.ptr - buf)));
    if (!m) throw DbError(QStringLiteral("金额超出范围。"));
    return *m;
}

std::optional<Money> Money::FromExactDecimal(QStringView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    std::int64_t fen = 0;
    int digits = 0, decimals = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'.' && !dot) {
            dot = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        if (dot && decimals >= 2) {
            if (c != u'0') return std::nullopt;  // a part of a fen
            continue;
        }
        if (dot) ++decimals;
        if (fen > kMaxFen / 10) return std::nullopt;
        fen = fen * 10 + (c - u'0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    for (; decimals < 2; ++decimals) fen *= 10;
    if (fen > kMaxFen) return std::nullopt;
    return FromFen(negative ? -fen : fen);
}

Money Money::FromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return Money();
    if (value.metaType() == QMetaType::fromType<Money>()) return *static_cast<const Money*>(value.constData());
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: {
        const qlonglong y = value.toLongLong();
        if (y > kMaxFen / 100 || y < -kMaxFen / 100) throw DbError(QStringLiteral("金额超出范围。"));
        return FromFen(y * 100);
    }
    case QMetaType::Double: case QMetaType::Float:
        return FromDouble(value.toDouble());
    default: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty()) return Money();
        if (const auto m = FromDecimal(text)) return *m;
        throw DbError(QStringLiteral("“%1”不是有效的金额。").arg(text));
    }
    }
}

Money Money::operator*(std::int64_t n) const {
    const Wide p = Multiply(Magnitude(fen_), Magnitude(n));
    if (p.hi != 0 || p.lo > std::uint64_t(kMaxFen)) OutOfRange();
    const std::int64_t fen = std::int64_t(p.lo);
    return FromFen((fen_ < 0) != (n < 0) ? -fen : fen);
}

Money Money::MulDiv(std::int64_t num, std::int64_t den) const {
    if (den == 0) throw DbError(QStringLiteral("金额计算时除数为零。"));
    const std::uint64_t d = Magnitude(den);
    std::uint64_t q = 0, r = 0;
    if (!Divide(Multiply(Magnitude(fen_), Magnitude(num)), d, q, r)) OutOfRange();
    if (r >= d - r) ++q;  // half away from zero: twice the remainder reaches the divisor
    if (q > std::uint64_t(kMaxFen)) OutOfRange();
    const std::int64_t fen = std::int64_t(q);
    const bool negative = ((fen_ < 0) != (num < 0)) != (den < 0);
    return FromFen(negative ? -fen : fen);
}

QString Money::ToFixed() const {
    // written from the right: two decimals, the point, the yuan, the sign
    char text[24];
    char* const end = text + sizeof text;
    char* at = end;
    std::uint64_t a = fen_ < 0 ? std::uint64_t(-fen_) : std::uint64_t(fen_);
    *--at = char('0' + a % 10);
    a /= 10;
    *--at = char('0' + a % 10);
    a /= 10;
    *--at = '.';
    do {
        *--at = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (fen_ < 0) *--at = '-';
    return QString::fromLatin1(at, end - at);
}

QString Money::ToGeneral() const {
    QString t = ToFixed();
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t == "-0" ? QStringLiteral("0") : t;
}

QString Money::ToGrouped() const {
    const std::uint64_t a = fen_ < 0 ? std::uint64_t(-fen_) : std::uint64_t(fen_);
    return QStringLiteral("%1%2.%3")
        .arg(fen_ < 0 ? "-" : "")
        .arg(Group(QString::number(a / 100)))
        .arg(int(a % 100), 2, 10, QChar('0'));
}

QString MoneySql(const QString& expression) { return QStringLiteral("ROUND(%1, 2)").arg(expression); }

QString PositiveMoneySql(const QString& expression) { return QStringLiteral("(%1) >= 0.005").arg(expression); }

}  // namespace db
