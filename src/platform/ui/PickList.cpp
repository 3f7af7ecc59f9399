/*
 * Helpers for editable combo boxes that list "code name" entries read from a data set. They build
 * and split such entries, trim text, cut it to a GBK byte length or a character count, and check
 * that typed text is one of the entries. NewPickList makes a box whose drop-down opens at the
 * shown entry. The fill functions clear the box, add one entry per record of the opened statement,
 * and leave nothing chosen.
 */
#include "platform/ui/PickList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStringEncoder>

#include "platform/db/DataSet.h"

namespace ui {

// Drops every character with a code of 32 or less at both ends: "\t A01 \n" gives "A01".
QString Trimmed(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

// Counts GBK bytes character by character and stops before the first one that would pass maxBytes.
// Without a GBK encoder, codes below 0x80 count 1 and others 2. Example: "AB中文" with 5 bytes gives
// 1+1+2=4, and the next 2 would make 6, so "AB中" is kept.
QString GbkLeft(const QString& text, int maxBytes) {
    QStringEncoder gbk("GBK");
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured as one character only when another unit follows its high
        // half.
        const qsizetype next = end + (text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1);
        const QStringView ch = QStringView(text).mid(end, next - end);
        const int size = gbk.isValid() ? int(QByteArray(gbk.encode(ch)).size()) : (ch[0].unicode() < 0x80 ? 1 : 2);
        if (bytes + size > maxBytes) break;
        bytes += size;
        end = next;
    }
    return text.left(end);
}

// One blank between the code and the name; SplitPicked splits at it.
QString PickListItem(const QString& code, const QString& name) { return code + ' ' + name; }

PickedItem SplitPicked(const QString& text) {
    const qsizetype blank = text.indexOf(' ');
    // Text without a blank is all name with an empty code; splitting at the first blank keeps a
    // name with blanks whole: "A01 Big box" gives "A01" and "Big box".
    if (blank < 0) return {QString(), Trimmed(text)};
    return {Trimmed(text.left(blank)), Trimmed(text.mid(blank + 1))};
}

// Counts characters, a high surrogate followed by a low one as one: n of 0 or less gives an empty
// string.
QString LeftCharacters(const QString& text, qsizetype n) {
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < n; ++taken)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

// An exact, case-sensitive match of trimmed texts; empty text matches only an item that trims to
// empty.
bool ListHolds(const QComboBox* box) {
    const QString text = Trimmed(box->currentText());
    for (int i = 0; i < box->count(); ++i)
        if (Trimmed(box->itemText(i)) == text) return true;
    return false;
}

QString RefuseUnlisted(const QComboBox* box, const QString& caption, int line) {
    const QString text = Trimmed(box->currentText());
    // An empty result means no refusal: empty text, or text found in the list.
    if (text.isEmpty() || ListHolds(box)) return QString();
    // Only a line above 0 gets the line-number prefix.
    const QString where = line > 0 ? QStringLiteral("第%1行的").arg(line) : QString();
    return QStringLiteral("%1%2“%3”不在列表中，请从列表中选择，不能保存。").arg(where, caption, text);
}

namespace {

// An editable list whose drop-down opens at the entry the box shows, also
// when that text was put there without choosing it (a year list showing this
// year): the entry is highlighted in the list, the choice left to the
// operator.
class PickListBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        // Looked up before the popup opens, from the text the box shows.
        const int shown = findText(currentText(), Qt::MatchExactly);
        QComboBox::showPopup();
        // When the text is not an entry, the popup opens as Qt opens it.
        if (shown < 0) return;
        const QModelIndex entry = model()->index(shown, modelColumn(), rootModelIndex());
        view()->setCurrentIndex(entry);
        view()->scrollTo(entry, QAbstractItemView::PositionAtCenter);
    }
};

}  // namespace

QComboBox* NewPickList(QWidget* parent) {
    auto* box = new PickListBox(parent);
    box->setEditable(true);
    // Typed text is not added to the list as a new entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void FillPickList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& codeField,
                  const QString& nameField) {
    box->clear();
    dataSet->Open(select);
    const int code = dataSet->FieldIndex(codeField), name = dataSet->FieldIndex(nameField);
    for (int r = 0; r < dataSet->RecordCount(); ++r)
        box->addItem(PickListItem(Trimmed(db::DefaultText(dataSet->Value(r, code))),
                                  Trimmed(db::DefaultText(dataSet->Value(r, name)))));
    // Adding the first item selects it, so the choice and the edit text are cleared again.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void FillNameList(QComboBox* box, db::DataSet* dataSet, const db::Statement& select, const QString& field) {
    box->clear();
    dataSet->Open(select);
    const int column = dataSet->FieldIndex(field);
    // Each name is trimmed as it is added, so ListHolds compares like with like.
    for (int r = 0; r < dataSet->RecordCount(); ++r) box->addItem(Trimmed(db::DefaultText(dataSet->Value(r, column))));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

}  // namespace ui
