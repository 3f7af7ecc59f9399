#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace db {

// An amount of money in whole fen (1/100 yuan), exact. Every amount the
// program reads, computes, shows or stores is a Money; no double ever holds
// one. Rounding to the fen is half away from zero.
//
// How a window handles an amount:
//   read     Money m = dataSet.AsMoney("tuition");          (or Money::FromText(box text))
//            Money s = connection.ScalarMoney("SELECT " + MoneySql("SUM(tuition)") + " FROM …");
//   compute  m + n, m - n, m * count, m.MulDiv(part, whole); compare with < == >
//   show     m.ToGeneral() in a box or grid, m.ToFixed() / m.ToGrouped() where two decimals are due
//   store    bind m.ToBind() (dataSet.SetValue(field, m.ToBind()) or a statement's value);
//            an amount SQL computes is wrapped: "SET paid = " + MoneySql("paid + ?")
class Money {
public:
    constexpr Money() = default;
    static constexpr Money FromFen(std::int64_t fen) { return Money(fen); }

    // The operator's text: optional sign, digits, optionally "." and at most
    // two decimals ("4500", "1234.5", "-0.10", ".5"). Blanks around it are
    // ignored. Anything else ("12,5", "1e3", "", "--1", "1.005") is refused,
    // and so is an amount a NUMERIC(14,2) column cannot hold.
    static std::optional<Money> Parse(const QString& text);
    // As Parse, but throws DbError for a refused text ("金额“…”不正确，…")
    // and for an amount that a NUMERIC(14,2) column cannot hold (beyond
    // ±999999999999.99: "金额“…”超出范围，…"), alike on every back end.
    static Money FromText(const QString& text);
    // Whether a text Parse refuses is an amount of at most two decimals that
    // a NUMERIC(14,2) column cannot hold ("1000000000000"), so that the
    // operator is told it is too large rather than malformed.
    static bool TooLarge(const QString& text);
    // How a refusal of such an amount goes on after its text:
    // "超出范围，不能超过999999999999.99".
    static QString TooLargeLine();
    // The largest amount a NUMERIC(14,2) column holds.
    static constexpr Money Largest() { return Money(99'999'999'999'999LL); }
    // A decimal text of any precision (as a database returns NUMERIC values),
    // rounded to the fen; nullopt when it is not a decimal number.
    static std::optional<Money> FromDecimal(const QString& text);
    // A value read from the database or a file: NULL is 0, integers are
    // yuan, doubles are rounded to the fen, texts are read as decimals.
    // Throws DbError for a value that is not a number.
    static Money FromVariant(const QVariant& value);
    // A number that is not an amount yet (a spreadsheet cell), rounded to the
    // fen through its shortest decimal text, so 0.1+0.2 gives 0.30.
    static Money FromDouble(double value);
    // A decimal text that is a whole number of fen ("10.10", "15.150", "-3"),
    // without rounding; nullopt for anything else ("0.333", "1e3", "").
    static std::optional<Money> FromExactDecimal(QStringView text);

    constexpr std::int64_t Fen() const { return fen_; }
    constexpr bool IsZero() const { return fen_ == 0; }
    constexpr bool IsNegative() const { return fen_ < 0; }

    // "4500.00", "-0.10": always two decimals.
    QString ToFixed() const;
    // General format, as a grid without a picture shows it: "4500", "1234.5".
    QString ToGeneral() const;
    // "#,##0.00": "1,234,567.89".
    QString ToGrouped() const;
    // The value to bind for a NUMERIC(14,2) column or to compare with one.
    // The connection binds it as its decimal text on PostgreSQL and as the
    // number SQLite itself keeps for the column there, so that "= ?" and
    // "> ?" compare numbers on both back ends.
    QVariant ToBind() const { return QVariant::fromValue(*this); }
    // Only for a spreadsheet cell or a chart: never computed with. A QVariant
    // holding a Money converts to its text only (toString()); toDouble(),
    // toInt() and toLongLong() give nothing, so no amount leaves as a number
    // by chance.
    double ToDouble() const { return double(fen_) / 100.0; }

    constexpr Money operator-() const { return Money(-fen_); }
    constexpr Money operator+(Money o) const { return Money(fen_ + o.fen_); }
    constexpr Money operator-(Money o) const { return Money(fen_ - o.fen_); }
    Money& operator+=(Money o) { fen_ += o.fen_; return *this; }
    Money& operator-=(Money o) { fen_ -= o.fen_; return *this; }
    // An amount times a whole count, and a share of an amount rounded to the
    // fen (half away from zero). A result beyond 16 digits of fen throws
    // DbError "金额超出范围。".
    Money operator*(std::int64_t n) const;
    Money MulDiv(std::int64_t num, std::int64_t den) const;
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t fen) : fen_(fen) {}
    std::int64_t fen_ = 0;
};

// SQL that keeps an amount exact on every back end: the expression rounded
// to the fen. Wrap every amount that SQL computes (a sum, a difference, a
// column plus a bound value) before it is stored or compared.
QString MoneySql(const QString& expression);
// SQL that is true when the amount an expression computes, rounded to the
// fen, is more than 0: it comes to at least half a fen. The same test as
// MoneySql(expression) + " > 0" without rounding each value first.
QString PositiveMoneySql(const QString& expression);

}  // namespace db

Q_DECLARE_METATYPE(db::Money)
