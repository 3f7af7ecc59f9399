#include "common/PayerPanel.h"

#include <QLineEdit>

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

bool PayerPanel::Find(QLineEdit* key, const std::optional<QString>& feeYear) const {
    QString column;
    for (const Declared& d : boxes_)
        if (d.box == key && d.key) column = ColumnOf(d.fact);
    Q_ASSERT(!column.isEmpty());
    const QString value = KeyText(key);
    const db::Backend backend = lookup_->connection()->backend();
    lookup_->Open("select " + kColumns + " from student where " + column + " = ? order by idnum" +
                      db::CodePointOrder(backend) + ", xid",
                  {value});
    if (!lookup_->IsEmpty()) return true;
    if (feeYear)
        lookup_->Open("select " + kColumns + " from costdata where " + column + " = ? and schoolyear = ? order by idno",
                      {value, *feeYear});
    else
        lookup_->Open("select " + kColumns + " from costdata where " + column + " = ? order by schoolyear" +
                          db::CodePointCollation(backend) + " desc nulls last, idno",
                      {value});
    return !lookup_->IsEmpty();
}

bool PayerPanel::Found() const { return lookup_->Active() && !lookup_->IsEmpty(); }

void PayerPanel::Show() const { card_.Show(*lookup_); }

QString PayerPanel::Fact(PayerFact fact) const { return Found() ? lookup_->AsString(ColumnOf(fact)) : QString(); }

void PayerPanel::Clear(const QList<QWidget*>& keep) const { card_.Clear(keep); }

void PayerPanel::SetEnabled(bool enabled) const { card_.SetEnabled(enabled); }

}  // namespace common
