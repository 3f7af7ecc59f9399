/*
 * Binds database fields to the controls of a form. Each builder call appends a binding with its
 * kind, and the order of those calls is the order used by Controls and the tab chain. Show fills
 * the controls from the data set's current row. Values reads the controls back into field–value
 * pairs, and both Store and TooLong work from that list. The caption, width and too-long callbacks
 * are optional. A binding whose control is null is skipped everywhere.
 */
#include "platform/ui/Card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/ui/PickList.h"

namespace ui {

Card& Card::Add(Binding binding) {
    bindings_ << std::move(binding);
    return *this;
}

// A gbkBytes of 0 means no limit; Values cuts the text only when the limit is above 0.
Card& Card::Text(const QString& field, QWidget* box, int gbkBytes) {
    return Add({field, Kind::Text, box, {}, gbkBytes});
}

Card& Card::UpperText(const QString& field, QWidget* box) { return Add({field, Kind::Upper, box, {}, 0}); }

// One list holds both the code and the name. The name's field travels in the binding so that Show
// and Values can reach it.
Card& Card::CodeName(const QString& codeField, const QString& nameField, QComboBox* list) {
    return Add({codeField, Kind::CodeName, list, {}, 0, nameField});
}

Card& Card::Code(const QString& field, QComboBox* list, Display display) {
    return Add({field, Kind::Code, list, std::move(display), 0});
}

Card& Card::Name(const QString& field, QComboBox* list, Display display, int gbkBytes) {
    return Add({field, Kind::Name, list, std::move(display), gbkBytes});
}

Card& Card::Amount(const QString& field, QLineEdit* box) { return Add({field, Kind::Amount, box, {}, 0}); }

Card& Card::Check(const QString& field, QCheckBox* box) { return Add({field, Kind::Check, box, {}, 0}); }

// A control that is neither a line edit nor a combo box, such as a check box, gives an empty text.
QString Card::ControlText(const Binding& b) {
    if (auto* edit = qobject_cast<QLineEdit*>(b.control)) return edit->text();
    if (auto* list = qobject_cast<QComboBox*>(b.control)) return list->currentText();
    return QString();
}

void Card::SetControlText(const Binding& b, const QString& text) {
    // For a combo box the editable text is set, and no item is picked.
    if (auto* edit = qobject_cast<QLineEdit*>(b.control)) edit->setText(text);
    else if (auto* list = qobject_cast<QComboBox*>(b.control)) list->setEditText(text);
}

void Card::Show(const db::DataSet& dataSet) const {
    // With no current row every value is an empty QVariant, so texts show empty and check boxes
    // unchecked.
    const bool row = dataSet.HasCurrentRow();
    for (const Binding& b : bindings_) {
        if (!b.control) continue;
        const QVariant value = row ? dataSet.Value(b.field) : QVariant();
        switch (b.kind) {
        case Kind::Check:
            static_cast<QCheckBox*>(b.control.data())->setChecked(value.toBool());
            break;
        case Kind::Amount:
            // With no row an amount is shown blank, not as a formatted zero.
            SetControlText(b, row ? db::Money::FromVariant(value).ToGeneral() : QString());
            break;
        case Kind::CodeName:
            SetControlText(b, PickListItem(db::DefaultText(value),
                                           db::DefaultText(row ? dataSet.Value(b.nameField) : QVariant())));
            break;
        case Kind::Code:
        case Kind::Name: {
            const QString stored = db::DefaultText(value);
            // no row shown: nothing to look the other half up for
            SetControlText(b, row && b.display ? b.display(stored) : stored);
            break;
        }
        case Kind::Text:
        case Kind::Upper:
            SetControlText(b, db::DefaultText(value));
            break;
        }
    }
}

// The pairs follow the binding order. Check boxes and amounts go in as they are, and a CodeName
// binding gives two pairs. Other texts are cut to their GBK byte limit and then trimmed.
QList<QPair<QString, QVariant>> Card::Values() const {
    QList<QPair<QString, QVariant>> values;
    for (const Binding& b : bindings_) {
        if (!b.control) continue;
        const QString typed = ControlText(b);
        QString text;
        switch (b.kind) {
        case Kind::Check:
            values << qMakePair(b.field, QVariant(static_cast<QCheckBox*>(b.control.data())->isChecked()));
            continue;
        case Kind::Amount:
            values << qMakePair(b.field, db::Money::FromText(typed).ToBind());
            continue;
        case Kind::Text: text = typed; break;
        case Kind::Upper: text = typed.toUpper(); break;
        case Kind::Code: text = SplitPicked(typed).code; break;
        case Kind::Name: text = SplitPicked(typed).name; break;
        case Kind::CodeName: {
            const PickedItem item = SplitPicked(typed);
            // The callback gives the name field's character limit. With no callback, or a limit of
            // 0, the name is kept whole: with a limit of 4, "ABCDEF" becomes "ABCD".
            const int characters = width_ ? width_(b.nameField) : 0;
            // An empty code goes in as a non-null empty string rather than a null QString.
            values << qMakePair(b.field, QVariant(item.code.isEmpty() ? QStringLiteral("") : item.code));
            const QString name = characters > 0 ? Trimmed(LeftCharacters(item.name, characters)) : item.name;
            values << qMakePair(b.nameField, QVariant(name.isEmpty() ? QStringLiteral("") : name));
            continue;
        }
        }
        // The byte cut comes before the trim, so spaces left at the end by the cut are removed.
        if (b.gbkBytes > 0) text = GbkLeft(text, b.gbkBytes);
        text = Trimmed(text);
        values << qMakePair(b.field, QVariant(text.isEmpty() ? QStringLiteral("") : text));
    }
    return values;
}

void Card::Store(db::DataSet& dataSet) const {
    for (const auto& [field, value] : Values()) dataSet.SetValue(field, value);
}

// Without the callback nothing is checked. Only values holding a QString are checked, and the
// first refusal is returned.
QString Card::TooLong() const {
    if (!tooLong_) return QString();
    for (const auto& [field, value] : Values())
        if (value.typeId() == QMetaType::QString)
            if (QString refusal = tooLong_(field, value.toString()); !refusal.isEmpty()) return refusal;
    return QString();
}

// Controls in keep are left as they are. A combo box loses its selected item and also its typed
// text.
void Card::Clear(const QList<QWidget*>& keep) const {
    for (const Binding& b : bindings_) {
        if (!b.control || keep.contains(b.control.data())) continue;
        if (auto* check = qobject_cast<QCheckBox*>(b.control)) {
            check->setChecked(false);
        } else if (auto* list = qobject_cast<QComboBox*>(b.control)) {
            list->setCurrentIndex(-1);
            list->setEditText(QString());
        } else {
            SetControlText(b, QString());
        }
    }
}

void Card::SetEnabled(bool enabled) const {
    for (QWidget* w : Controls()) w->setEnabled(enabled);
}

QList<QWidget*> Card::Controls() const {
    QList<QWidget*> controls;
    for (const Binding& b : bindings_)
        if (b.control) controls << b.control.data();
    return controls;
}

namespace {

template <class Binding>
bool Binds(const Binding& b, const QString& field) {
    // The match ignores case and looks at both fields, so a CodeName binding answers for its code
    // field and its name field.
    return b.field.compare(field, Qt::CaseInsensitive) == 0 ||
           (!b.nameField.isEmpty() && b.nameField.compare(field, Qt::CaseInsensitive) == 0);
}

}  // namespace

// The first binding that matches wins; null is returned when none does.
QWidget* Card::Control(const QString& field) const {
    for (const Binding& b : bindings_)
        if (Binds(b, field)) return b.control;
    return nullptr;
}

// A label set with SetLabel comes first. Otherwise the field's caption is followed by a full-width
// colon, but only when the caption callback is set.
QString Card::Label(QWidget* control) const {
    for (const auto& [w, label] : labels_)
        if (w == control) return label;
    for (const Binding& b : bindings_)
        if (b.control == control && caption_) return caption_(b.field) + QStringLiteral("：");
    return QString();
}

Card& Card::SetLabel(QWidget* control, const QString& label) {
    // Labels are appended, so Label finds the earliest label for a control and later SetLabel
    // calls for it are not used.
    labels_ << qMakePair(QPointer<QWidget>(control), label);
    return *this;
}

// The raw text as typed, without the cutting, trimming or splitting that Values does.
QString Card::TypedText(const QString& field) const {
    for (const Binding& b : bindings_)
        if (Binds(b, field)) return ControlText(b);
    return QString();
}

void Card::ChainTabOrder() const {
    const QList<QWidget*> controls = Controls();
    // Each control is chained after the one before it, in binding order.
    for (qsizetype i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

}  // namespace ui
