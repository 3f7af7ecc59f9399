/*
 * Treats a code label, an item combo box and quantity and amount boxes as one payment line, shown,
 * emptied, copied and filled together; Total sums the lines' amounts, and Quantity parses a typed
 * count, throwing db::DbError for text that is no integer.
 */
#include "cashdesk/VoucherLine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/db/DbError.h"

QList<QWidget*> VoucherLine::Controls() const { return {code, item, quantity, amount}; }

// The code label is not consulted: only the three boxes decide.
bool VoucherLine::Shown() const { return !item->isHidden() && !quantity->isHidden() && !amount->isHidden(); }

void VoucherLine::SetShown(bool shown) const {
    for (QWidget* w : Controls()) w->setVisible(shown);
}

void VoucherLine::Empty() const {
    code->clear();
    // The blocker lasts to the end of the method, so the item box emits no signals while its text
    // is cleared.
    const QSignalBlocker block(item);
    item->setEditText(QString());
    quantity->clear();
    amount->clear();
}

void VoucherLine::CopyFrom(const VoucherLine& other) const {
    code->setText(other.code->text());
    const QSignalBlocker block(item);
    item->setEditText(other.item->currentText());
    quantity->setText(other.quantity->text());
    amount->setText(other.amount->text());
}

void VoucherLine::SetEditable(bool editable) const {
    item->setEnabled(editable);
    quantity->setReadOnly(!editable);
    amount->setReadOnly(!editable);
}

void VoucherLine::Fill(const QString& itemName, const QString& itemCode, int count, db::Money money) const {
    const QSignalBlocker block(item);
    item->setEditText(itemName);
    code->setText(itemCode);
    quantity->setText(QString::number(count));
    amount->setText(money.ToFixed());
}

db::Money VoucherLine::Amount() const {
    // A hidden amount box yields zero, so Total skips hidden lines whatever they hold.
    if (amount->isHidden() || amount->text().isEmpty()) return {};
    return db::Money::FromText(amount->text());
}

db::Money Total(const QList<VoucherLine>& lines) {
    db::Money total;
    for (const VoucherLine& line : lines) total += line.Amount();
    return total;
}

int Quantity(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw db::DbError(QStringLiteral("数量“%1”不正确，请输入整数。").arg(t));
    return n;
}
