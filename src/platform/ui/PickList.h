#pragma once
#include <QString>
#include <QVariantList>

#include "platform/db/Statement.h"

class QComboBox;
class QWidget;

namespace db {
class DataSet;
}

namespace ui {

// Text with every leading and trailing character of code 32 or below
// (blanks and control characters) removed.
QString Trimmed(const QString& text);

// At most the first maxBytes bytes of a text in the GBK code page (a Chinese
// character is two bytes), never half a character.
QString GbkLeft(const QString& text, int maxBytes);

// At most the first n characters of a text, counted as the database counts
// them: a character outside the basic plane (an emoji) is one, never cut in two.
QString LeftCharacters(const QString& text, qsizetype n);

// Pick-list items are a code, one blank and a name.
QString PickListItem(const QString& code, const QString& name);
// An item split into its code, the text before its first blank ("" when it
// has none), and its name, the text after it (all of it when it has none);
// both trimmed. The one split of a pick-list text into code and name.
struct PickedItem {
    QString code;
    QString name;
};
PickedItem SplitPicked(const QString& text);

// Whether one of the list's items is the box's text, both trimmed.
bool ListHolds(const QComboBox* box);
// A list whose value is stored as a code or counted by a report takes only a
// text its list holds: "" when it does (or is empty), else the refusal naming
// the box and, from 1 on, the line ("第2行的退费项目“学费X”不在列表中，请从列表中选择，不能保存。").
QString RefuseUnlisted(const QComboBox* box, const QString& caption, int line = 0);

// An empty pick list whose text can also be typed; its drop-down opens at
// the entry the box shows.
QComboBox* NewPickList(QWidget* parent);

// Refills an editable pick list from a SELECT run on dataSet with its bound
// values (the login's education-level statement, say): one item per row,
// the trimmed code and the trimmed name; no item chosen, no text.
void FillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField, const QString& nameField);
// As FillPickList, one item per row holding the trimmed value of one field
// alone (a list of names).
void FillNameList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& field);

}  // namespace ui
