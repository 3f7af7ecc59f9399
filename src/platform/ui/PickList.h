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

// Pick-list items are a code, one blank and a name.
QString PickListItem(const QString& code, const QString& name);
// The code of an item: the text before its first blank ("" when it has none).
QString PickListCode(const QString& text);
// The name of an item: the text after its first blank (all of it when it has none).
QString PickListName(const QString& text);

// An empty pick list whose text can also be typed.
QComboBox* NewPickList(QWidget* parent);

// Refills an editable pick list from a SELECT run on dataSet with its bound
// values (the login's education-level statement, say): one item per row,
// the trimmed code and the trimmed name; no item chosen, no text.
void FillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField, const QString& nameField);

}  // namespace ui
