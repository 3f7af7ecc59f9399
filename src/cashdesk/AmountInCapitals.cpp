#include "cashdesk/AmountInCapitals.h"

#include <cstdint>

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// One word per position of a ten-digit field of fen, from the left.
const QString kPositions = QStringLiteral("仟佰拾万仟佰拾元角分");
constexpr int kWan = 3, kYuan = 7, kFen = 9;  // positions counted from 0

}  // namespace

QString AmountInCapitals(db::Money amount) {
    std::int64_t fen = amount.Fen();
    if (fen < 0) fen = -fen;
    if (fen > kLargestInCapitals.Fen()) return QString();
    // the fen right-aligned in ten places, blanks before the first digit
    const QString field = QString::number(fen).rightJustified(10, QLatin1Char(' '));
    QString words = QStringLiteral(" ");
    for (int i = 0; i < 10; ++i) {
        const QChar c = field[i];
        if (c == QLatin1Char(' ')) continue;
        const bool zero = c == QLatin1Char('0');
        const bool wanOrYuan = i == kWan || i == kYuan;
        const bool nextZero = i < kFen && field[i + 1] == QLatin1Char('0');
        // a zero keeps no digit word where the next digit is zero too, nor at
        // 万, 元 and 分; it keeps its position word only at 万 and 元
        if (!((zero && nextZero) || (zero && (wanOrYuan || i == kFen)))) words += kDigits[c.digitValue()];
        if (!zero || wanOrYuan) words += kPositions[i];
        if (zero && wanOrYuan && i < kFen && !nextZero) words += kDigits[0];
    }
    if (field[kFen] == QLatin1Char('0')) words += QStringLiteral("整");
    return words;
}

QString RefuseBeyondCapitals(const QString& what, db::Money amount) {
    if (amount <= kLargestInCapitals && amount >= -kLargestInCapitals) return QString();
    return QStringLiteral("%1%2元超过大写金额能写的%3元，保存失败。")
        .arg(what, amount.ToGrouped(), kLargestInCapitals.ToGrouped());
}
