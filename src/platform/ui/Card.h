#pragma once
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace db {
class DataSet;
}

namespace ui {

// A card of edit boxes: a declared list of field-to-control bindings, in the
// manner of QDataWidgetMapper. Declare them top to bottom as the window shows
// them; that is also the order of Tab and Enter through the card.
//
//   Card card;
//   card.Columns(schema::Catalogue("student"))          // widths and length checks
//       .Name("Educationname", ComboBox2, levelItem)   // "01 大学本科" keeps 大学本科
//       .Text("stuname", Edit1)
//       .CodeName("departno", "departname", ComboBox1)  // "01 计算机系": 01 and 计算机系
//       .Amount("tuition", Edit5);
//   card.Show(*ADOQuery1);   // the current row into the controls
//   if (QString refusal = card.TooLong(); !refusal.isEmpty()) ...  // before writing
//   card.Store(*ADOQuery1);  // the controls into the row being edited or appended
class Card {
public:
    // What a pick list shows for a stored value, as "code name" (a look-up
    // of the other half). Without one it shows the value itself.
    using Display = std::function<QString(const QString& stored)>;

    // The columns of the card's table: a catalogue of the schema, or any
    // type with Width(column) (characters it holds, 0 for no limit),
    // Caption(column) (the name of its box) and TooLong(column, value) (the
    // refusal of a value too long, or "").
    template <class Catalogue>
    Card& Columns(const Catalogue& table) {
        width_ = [&table](const QString& field) { return table.Width(field); };
        caption_ = [&table](const QString& field) { return table.Caption(field); };
        tooLong_ = [&table](const QString& field, const QString& value) { return table.TooLong(field, value); };
        return *this;
    }

    // A box (or a pick list) whose text is the value, trimmed and, with
    // gbkBytes, cut to that many bytes of the GBK code page.
    Card& Text(const QString& field, QWidget* box, int gbkBytes = 0);
    // As Text, in upper case (ID numbers: a final "x" is kept as "X").
    Card& UpperText(const QString& field, QWidget* box);
    // A pick list of "code name" items whose field keeps the code: the text
    // before the first blank ("" when there is none), trimmed.
    Card& Code(const QString& field, QComboBox* list, Display display = {});
    // A pick list whose field keeps the name: the text after the first blank
    // (the whole text when there is none), cut to gbkBytes, trimmed.
    Card& Name(const QString& field, QComboBox* list, Display display = {}, int gbkBytes = 0);
    // A pick list of "code name" items bound to two fields: the code goes
    // into codeField, the name, cut to the characters its column holds,
    // into nameField; the row shows as its code and its name.
    Card& CodeName(const QString& codeField, const QString& nameField, QComboBox* list);
    // An amount: shown in the general format ("4500", "1234.5"), stored as
    // an exact db::Money; a text that is no amount refuses the save.
    Card& Amount(const QString& field, QLineEdit* box);
    // A tick box for a boolean field.
    Card& Check(const QString& field, QCheckBox* box);

    // Shows the data set's current row; an empty or closed data set, or one
    // whose re-read found its current row gone, shows every value empty.
    void Show(const db::DataSet& dataSet) const;
    // The values the controls hold, field by field in declared order. Texts
    // are never NULL: an empty box is an empty text. Throws db::DbError for
    // an amount box that holds no amount.
    QList<QPair<QString, QVariant>> Values() const;
    // Writes Values() into the data set's row under edit or append.
    void Store(db::DataSet& dataSet) const;
    // The refusal of the first value longer than its column, by the
    // columns declared, or "" when every value fits.
    QString TooLong() const;

    // Empties every control but those kept.
    void Clear(const QList<QWidget*>& keep = {}) const;
    void SetEnabled(bool enabled) const;
    QList<QWidget*> Controls() const;
    QWidget* Control(const QString& field) const;
    // The text beside a control: its column's caption and a colon, or the
    // label given for it.
    QString Label(QWidget* control) const;
    Card& SetLabel(QWidget* control, const QString& label);
    // A control's text as typed, untouched ("" for a tick box or an unknown field).
    QString TypedText(const QString& field) const;
    // Tab goes from each control to the next in declared order.
    void ChainTabOrder() const;

private:
    enum class Kind { Text, Upper, Code, Name, CodeName, Amount, Check };
    struct Binding {
        QString field;
        Kind kind;
        QPointer<QWidget> control;
        Display display;
        int gbkBytes = 0;
        QString nameField = {};  // the name's field of a CodeName binding
    };
    Card& Add(Binding binding);
    static QString ControlText(const Binding& b);
    static void SetControlText(const Binding& b, const QString& text);

    QList<Binding> bindings_;
    std::function<int(const QString&)> width_;
    std::function<QString(const QString&)> caption_;
    QList<QPair<QPointer<QWidget>, QString>> labels_;
    std::function<QString(const QString&, const QString&)> tooLong_;
};

}  // namespace ui
