#pragma once
#include <QString>

class QComboBox;

namespace ui {
class EditBar;
}

namespace common {

// The refusal of a change of what a voucher being added or changed keeps (its
// tab, its fee year, its level): "正在修改单据，请先保存或放弃。"; "" while
// browsing.
QString RefuseWhileEditing(const ui::EditBar& bar);

// A list box whose text a voucher being added or changed keeps (a fee year):
// a change while the bar is not browsing puts the box back to `kept`, with no
// signal, and gives the refusal; else `kept` takes the box's text and "" is
// returned.
QString KeepWhileEditing(const ui::EditBar& bar, QComboBox* box, QString& kept);

}  // namespace common
