#include "common/PayerPanel.h"

#include <QLineEdit>
#include <iterator>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

namespace common {
namespace {

struct FactColumn {
    const char* column;
    const char* caption;
};

// By PayerFact: the column of the register and the ledger, and the caption.
const FactColumn kFacts[] = {
    {"stutestno", "考生号："},     {"idnum", "身份证号："},          {"stuno", "学号："},
    {"bankno", "银行卡号："},      {"stuname", "姓名："},            {"admissiondate", "级次："},
    {"departname", "部系名称："},  {"professionname", "专业名称："}, {"classname", "班级名称："},
};

QString ColumnOf(PayerFact fact) { return QLatin1String(kFacts[int(fact)].column); }

const QString kColumns =
    QStringLiteral("admissiondate, stutestno, idnum, stuno, bankno, departname, professionname, classname, stuname");

}  // namespace

PayerPanel& PayerPanel::In(QWidget* group, db::DataSet* lookup) {
    group_ = group;
    lookup_ = lookup;
    return *this;
}

PayerPanel& PayerPanel::Add(const char* name, PayerFact fact, QLineEdit*& box, const QString& caption, bool key) {
    box = ui::NewNamedEdit(group_, name);
    // an ID number and a bank card show whole
    if (fact == PayerFact::IdNumber) ui::WideEnoughFor(box, 18);
    if (fact == PayerFact::BankCard) ui::WideEnoughFor(box, 19);
    boxes_.append({box, fact, caption.isNull() ? QString::fromUtf8(kFacts[int(fact)].caption) : caption, key});
    card_.Text(ColumnOf(fact), box);
    // what the operator types, which a save holds against the student shown
    QObject::connect(box, &QLineEdit::textEdited, box, [this, box] { retyped_.insert(box); });
    return *this;
}

PayerPanel& PayerPanel::Box(const char* name, PayerFact fact, QLineEdit*& box, const QString& caption) {
    return Add(name, fact, box, caption, false);
}

PayerPanel& PayerPanel::Key(const char* name, PayerFact fact, QLineEdit*& box) {
    return Add(name, fact, box, QString(), true);
}

PayerPanel& PayerPanel::Standard(PayerEdits& e, PayerFact thirdKey) {
    return Key("Edit1", PayerFact::ExamineeNo, e.Edit1)
        .Key("Edit2", PayerFact::IdNumber, e.Edit2)
        .Key("Edit3", thirdKey, e.Edit3)
        .Key("Edit4", PayerFact::Name, e.Edit4)
        .Box("Edit5", PayerFact::Grade, e.Edit5)
        .Box("Edit6", PayerFact::Department, e.Edit6)
        .Box("Edit7", PayerFact::Major, e.Edit7)
        .Box("Edit8", PayerFact::Class, e.Edit8);
}

PayerPanel& PayerPanel::OnKeyLeft(std::function<void(QLineEdit* key)> left) {
    for (QLineEdit* key : Keys()) ui::OnFocusLeave(key, [left, key] { left(key); });
    return *this;
}

QList<QPair<QString, QWidget*>> PayerPanel::Labelled() const {
    QList<QPair<QString, QWidget*>> labelled;
    for (const Declared& d : boxes_) labelled.append({d.caption, d.box});
    return labelled;
}

QList<QLineEdit*> PayerPanel::Keys() const {
    QList<QLineEdit*> keys;
    for (const Declared& d : boxes_)
        if (d.key) keys << d.box;
    return keys;
}

QString PayerPanel::KeyText(QLineEdit* key) const {
    for (const Declared& d : boxes_)
        if (d.box == key) {
            const QString text = ui::Trimmed(key->text());
            return d.fact == PayerFact::IdNumber ? text.toUpper() : text;
        }
    return QString();
}

void PayerPanel::Look(db::DataSet& into, PayerFact fact, const QString& value,
                      const std::optional<QString>& feeYear) const {
    const QString column = ColumnOf(fact);
    const db::Backend backend = into.connection()->backend();
    into.Open("select " + kColumns + " from student where " + column + " = ? order by idnum" +
                  db::CodePointOrder(backend) + ", xid",
              {value});
    if (!into.IsEmpty()) return;
    if (feeYear)
        into.Open("select " + kColumns + " from costdata where " + column + " = ? and schoolyear = ? order by idno",
                  {value, *feeYear});
    else
        into.Open("select " + kColumns + " from costdata where " + column + " = ? order by schoolyear" +
                      db::CodePointCollation(backend) + " desc nulls last, idno",
                  {value});
}

bool PayerPanel::Find(QLineEdit* key, const std::optional<QString>& feeYear) const {
    const Declared* declared = nullptr;
    for (const Declared& d : boxes_)
        if (d.box == key && d.key) declared = &d;
    Q_ASSERT(declared);
    Look(*lookup_, declared->fact, KeyText(key), feeYear);
    return !lookup_->IsEmpty();
}

bool PayerPanel::Found() const { return lookup_->Active() && !lookup_->IsEmpty(); }

void PayerPanel::Show() {
    card_.Show(*lookup_);
    holds_ = Found();
    held_.clear();
    for (int f = 0; f < int(std::size(kFacts)); ++f) held_.insert(PayerFact(f), Fact(PayerFact(f)));
    retyped_.clear();
}

QString PayerPanel::Fact(PayerFact fact) const { return Found() ? lookup_->AsString(ColumnOf(fact)) : QString(); }

void PayerPanel::Clear(const QList<QWidget*>& keep) {
    card_.Clear(keep);
    holds_ = false;
    held_.clear();
    retyped_.clear();
}

void PayerPanel::SetEnabled(bool enabled) const { card_.SetEnabled(enabled); }

void PayerPanel::Hold(const QHash<PayerFact, QString>& stored, const std::optional<QString>& feeYear) {
    holds_ = true;
    held_ = stored;
    const QString id = ui::Trimmed(stored.value(PayerFact::IdNumber));
    if (id.isEmpty()) return;
    QList<PayerFact> missing;
    for (PayerFact fact : {PayerFact::ExamineeNo, PayerFact::StudentNo, PayerFact::BankCard, PayerFact::Name})
        if (!stored.contains(fact)) missing << fact;
    if (missing.isEmpty()) return;
    db::DataSet row(nullptr, lookup_->connection());
    Look(row, PayerFact::IdNumber, id, feeYear);
    if (row.IsEmpty()) return;
    for (PayerFact fact : missing) held_.insert(fact, row.AsString(ColumnOf(fact)));
}

QString PayerPanel::Held(PayerFact fact) const { return holds_ ? ui::Trimmed(held_.value(fact)) : QString(); }

QString PayerPanel::RefuseRetyped(const QList<PayerFact>& facts) const {
    for (const Declared& d : boxes_) {
        if (!facts.contains(d.fact) || !retyped_.contains(d.box)) continue;
        // typed again as the student has it: nothing changed
        const QString typed = KeyText(d.box);
        const QString held = Held(d.fact);
        if (typed == (d.fact == PayerFact::IdNumber ? held.toUpper() : held)) continue;
        return QStringLiteral("%1“%2”与查到的学生不符，没有保存，请重新查询学生后再保存。")
            .arg(d.caption.chopped(1), typed);
    }
    return QString();
}

}  // namespace common
