#pragma once
#include <QList>
#include <QString>

#include "platform/db/Money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// One line of a payment form: its item code, item name, quantity and
// amount, shown, hidden, emptied and copied together.
struct VoucherLine {
    QLabel* code = nullptr;
    QComboBox* item = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* amount = nullptr;

    QList<QWidget*> Controls() const;
    // Shown: its item, quantity and amount boxes are not hidden.
    bool Shown() const;
    void SetShown(bool shown) const;
    void Empty() const;
    // The texts of another line into this one; visibility and editability stay.
    void CopyFrom(const VoucherLine& other) const;
    // The item list enabled and the two boxes editable, or the opposite.
    void SetEditable(bool editable) const;
    // Fills the line with a saved voucher's item, code, quantity and amount.
    void Fill(const QString& itemName, const QString& itemCode, int count, db::Money money) const;
    // The amount the line adds to its form's total: 0 while hidden or empty;
    // a text that is no amount throws the layer's amount message.
    db::Money Amount() const;
};

// A form's total: the amounts of its lines.
db::Money Total(const QList<VoucherLine>& lines);

// A quantity typed into a box: empty is 0; a text that is no whole number
// throws a message naming it.
int Quantity(const QString& text);
