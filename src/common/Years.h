#pragma once
#include <QString>

// A year typed into a box (a fee year, an aid year): four digits, blanks
// around them aside.
bool IsFourDigitYear(const QString& text);
// The same, or nothing typed at all.
bool IsYearOrEmpty(const QString& text);
