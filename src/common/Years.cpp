/*
 * Checks typed years after trimming: exactly four characters, each '0' to '9', so " 2024 " passes
 * and "24" fails.
 */
#include "common/Years.h"

#include "platform/ui/PickList.h"

bool IsFourDigitYear(const QString& text) {
    const QString year = ui::Trimmed(text);
    if (year.size() != 4) return false;
    for (const QChar c : year)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool IsYearOrEmpty(const QString& text) { return ui::Trimmed(text).isEmpty() || IsFourDigitYear(text); }
