/*
 * Guards what a voucher under edit keeps: the refusal text comes from the bar's mode, and
 * KeepWhileEditing either records the box's text or restores the kept one.
 */
#include "common/WhileEditing.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/ui/EditBar.h"

namespace common {

QString RefuseWhileEditing(const ui::EditBar& bar) {
    if (bar.Mode() == ui::EditMode::Browse) return QString();
    return QStringLiteral("正在%1单据，请先保存或放弃。")
        .arg(bar.Mode() == ui::EditMode::Adding ? QStringLiteral("增加") : QStringLiteral("修改"));
}

QString KeepWhileEditing(const ui::EditBar& bar, QComboBox* box, QString& kept) {
    QString refusal = RefuseWhileEditing(bar);
    if (refusal.isEmpty()) {
        kept = box->currentText();
        return refusal;
    }
    // Restoring emits no change signal.
    const QSignalBlocker block(box);
    box->setCurrentText(kept);
    return refusal;
}

}  // namespace common
