/*
 * Manages the boxes that show a payer (a student) on a voucher window. In, Key, Box, Standard and
 * Copy declare the edit boxes and the places that copy them. Find looks a student up by a key box
 * into the lookup data set, Show puts the found row into the boxes, and Hold loads a voucher's
 * stored facts. held_ and holds_ keep the facts the boxes were last set to, and filled_ and typed_
 * tell whether a box changed since. The refusal helpers compare what is shown against the held or
 * stored facts. In has to come before any box is added, because Add creates boxes in group_.
 */
#include "common/PayerPanel.h"

#include <QLabel>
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

// The index is the enumerator's value, so PayerFact follows the order of kFacts: fact 1 is idnum,
// captioned 身份证号：.
QString ColumnOf(PayerFact fact) { return QLatin1String(kFacts[int(fact)].column); }

// A place's text, and its text set.
QString TextOf(const QWidget* w) {
    // Only QLineEdit and QLabel places have a text; any other widget reads as empty and is never
    // set.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    return QString();
}
void SetTextOf(QWidget* w, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
}

// What a place showing `fact` is compared by: trimmed, an ID number in
// upper case (as stored).
QString Compared(PayerFact fact, const QString& text) {
    const QString trimmed = ui::Trimmed(text);
    // Example: " 44010x " compares as "44010X" for an ID number, while a name keeps its case.
    return fact == PayerFact::IdNumber ? trimmed.toUpper() : trimmed;
}

// A caption without its colon: "身份证号：" names the box "身份证号".
QString Named(const QString& caption) {
    QString name = caption.trimmed();
    while (name.endsWith(u'：') || name.endsWith(u':')) name.chop(1);
    return name;
}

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
    // A null caption takes the fact's caption from kFacts; an empty but non-null caption is kept
    // as given.
    boxes_.append({box, fact, caption.isNull() ? QString::fromUtf8(kFacts[int(fact)].caption) : caption, key});
    card_.Text(ColumnOf(fact), box);
    // The text the box holds now is its baseline for Changed until the next NoteFilled.
    filled_.insert(box, box->text());
    // typed over, even with the text it held
    QObject::connect(box, &QLineEdit::textEdited, box, [this, box] { typed_.insert(box); });
    return *this;
}

PayerPanel& PayerPanel::Box(const char* name, PayerFact fact, QLineEdit*& box, const QString& caption) {
    return Add(name, fact, box, caption, false);
}

PayerPanel& PayerPanel::Key(const char* name, PayerFact fact, QLineEdit*& box) {
    return Add(name, fact, box, QString(), true);
}

PayerPanel& PayerPanel::Standard(PayerEdits& e, PayerFact thirdKey) {
    // Declares the four keys and then the four plain boxes. Labelled, Keys and FirstDiffering walk
    // the boxes in this order.
    return Key("Edit1", PayerFact::ExamineeNo, e.Edit1)
        .Key("Edit2", PayerFact::IdNumber, e.Edit2)
        .Key("Edit3", thirdKey, e.Edit3)
        .Key("Edit4", PayerFact::Name, e.Edit4)
        .Box("Edit5", PayerFact::Grade, e.Edit5)
        .Box("Edit6", PayerFact::Department, e.Edit6)
        .Box("Edit7", PayerFact::Major, e.Edit7)
        .Box("Edit8", PayerFact::Class, e.Edit8);
}

PayerPanel& PayerPanel::AddCopy(QWidget* copy, PayerFact fact, const QString& caption,
                                std::function<bool()> shows) {
    copies_.append({copy, fact, caption, std::move(shows)});
    return *this;
}

PayerPanel& PayerPanel::Copy(QLineEdit* copy, PayerFact fact, const QString& caption, std::function<bool()> shows) {
    return AddCopy(copy, fact, caption, std::move(shows));
}

PayerPanel& PayerPanel::Copy(QLabel* copy, PayerFact fact, const QString& caption, std::function<bool()> shows) {
    return AddCopy(copy, fact, caption, std::move(shows));
}

PayerPanel& PayerPanel::PayerCaption(const QString& caption) {
    payerCaption_ = caption;
    return *this;
}

PayerPanel& PayerPanel::OnKeyLeft(std::function<void(QLineEdit* key)> left,
                                  std::function<void(QLineEdit* key)> leftUnchanged) {
    for (QLineEdit* key : Keys())
        ui::OnFocusLeave(key, [this, left, leftUnchanged, key] {
            // Each key gets one focus-leave handler: `left` runs when Changed says the key differs
            // from its baseline, `leftUnchanged` otherwise, if one was given.
            if (Changed(key)) left(key);
            else if (leftUnchanged) leftUnchanged(key);
        });
    return *this;
}

PayerPanel& PayerPanel::WhileChanging(std::function<bool()> changing,
                                      std::function<bool(const QString& question)> ask) {
    changing_ = std::move(changing);
    ask_ = std::move(ask);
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
            return Compared(d.fact, key->text());
        }
    return QString();
}

int PayerPanel::Look(db::DataSet& into, PayerFact fact, const QString& value,
                     const std::optional<QString>& feeYear) const {
    const QString column = ColumnOf(fact);
    const db::Backend backend = into.connection()->backend();
    // the students the rows hold: a key that several share is none's
    const auto students = [&into] {
        QSet<QString> ids;
        for (const QVariant& id : into.Values("idnum")) ids.insert(Compared(PayerFact::IdNumber, id.toString()));
        return int(ids.size());
    };
    into.Open("select " + kColumns + " from student where " + column + " = ? order by idnum" +
                  db::CodePointOrder(backend) + ", xid",
              {value});
    // The student register is asked first. Only when it has no row is costdata asked: for the fee
    // year when one is given, else newest year first, with rows of no year last.
    if (!into.IsEmpty()) return students();
    if (feeYear)
        into.Open("select " + kColumns + " from costdata where " + column + " = ? and schoolyear = ? order by idno",
                  {value, *feeYear});
    else
        into.Open("select " + kColumns + " from costdata where " + column + " = ? order by schoolyear" +
                      db::CodePointCollation(backend) + " desc nulls last, idno",
                  {value});
    return students();
}

bool PayerPanel::Find(QLineEdit* key, const std::optional<QString>& feeYear) {
    const Declared* declared = nullptr;
    for (const Declared& d : boxes_)
        if (d.box == key && d.key) declared = &d;
    Q_ASSERT(declared);
    lookedUpBy_ = declared->fact;
    shared_.clear();
    const int students = Look(*lookup_, declared->fact, KeyText(key), feeYear);
    // Zero and one student return at once, true only for one. With two or more, shared_ gets the
    // explanation and the data set is closed, so Found turns false.
    if (students <= 1) return students == 1;
    shared_ = QStringLiteral("有%1名同学的%2都是“%3”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。")
                  .arg(students)
                  .arg(Named(declared->caption), KeyText(key));
    lookup_->Close();  // none of them is found
    return false;
}

bool PayerPanel::Found() const { return lookup_->Active() && !lookup_->IsEmpty(); }

bool PayerPanel::Show() {
    if (!Found()) {
        Clear();
        return true;
    }
    QHash<PayerFact, QString> row;
    for (int f = 0; f < int(std::size(kFacts)); ++f) row.insert(PayerFact(f), Fact(PayerFact(f)));
    // The question is asked only while a student is held and the changing callback reports a
    // change in progress; otherwise the found row simply replaces the boxes.
    if (holds_ && changing_ && changing_()) {
        const QString id = Compared(PayerFact::IdNumber, row.value(PayerFact::IdNumber));
        const QString heldId = Compared(PayerFact::IdNumber, held_.value(PayerFact::IdNumber));
        if (id == heldId) {
            // the voucher's own student: it keeps what it holds of him, but
            // the key the operator typed
            QHash<PayerFact, QString> facts = held_;
            // Example: looked up by bank card, the held name and class stay while the bank card
            // becomes the one just found.
            facts.insert(lookedUpBy_, row.value(lookedUpBy_));
            Set(facts);
            return true;
        }
        const auto who = [](const QHash<PayerFact, QString>& facts) {
            return QStringLiteral("%1（%2）").arg(ui::Trimmed(facts.value(PayerFact::Name)),
                                                 Compared(PayerFact::IdNumber, facts.value(PayerFact::IdNumber)));
        };
        if (!ask_(QStringLiteral("该单据的%1是%2，查到的是%3。您是否要把该单据改为%3的？")
                      .arg(payerCaption_, who(held_), who(row)))) {
            // A copy of held_ is passed because Set clears held_ before reading the facts it is
            // given; passing held_ itself would empty every box.
            Set(QHash<PayerFact, QString>(held_));  // the boxes show the voucher's student again
            return false;
        }
    }
    Set(row);
    return true;
}

void PayerPanel::Set(const QHash<PayerFact, QString>& facts) {
    holds_ = true;
    held_.clear();
    // Every fact of kFacts gets an entry, empty when `facts` lacks it, so held_ holds all nine
    // facts after Set.
    for (int f = 0; f < int(std::size(kFacts)); ++f) held_.insert(PayerFact(f), facts.value(PayerFact(f)));
    for (const Declared& d : boxes_) d.box->setText(held_.value(d.fact));
    for (const Copied& c : copies_)
        if (c.Counts()) SetTextOf(c.copy, held_.value(c.fact));
    NoteFilled();
}

void PayerPanel::NoteFilled() {
    for (const Declared& d : boxes_) filled_.insert(d.box, d.box->text());
    typed_.clear();
}

bool PayerPanel::Changed(QLineEdit* box) const {
    // A box that was typed into counts as changed even if its text is back to the baseline.
    // Otherwise the normalised texts are compared, so extra spaces or a change of case in an ID
    // number are no change. A box not declared here never counts as changed.
    if (typed_.contains(box)) return true;
    for (const Declared& d : boxes_)
        if (d.box == box) return Compared(d.fact, box->text()) != Compared(d.fact, filled_.value(box));
    return false;
}

QHash<PayerFact, QString> PayerPanel::HeldFacts() const {
    QHash<PayerFact, QString> facts;
    // When nothing is held, every fact maps to an empty string, so a comparison against these
    // facts treats any non-empty box as differing.
    for (int f = 0; f < int(std::size(kFacts)); ++f) facts.insert(PayerFact(f), holds_ ? held_.value(PayerFact(f)) : QString());
    return facts;
}

void PayerPanel::CopyBoxes() {
    for (const Copied& c : copies_) {
        if (!c.Counts()) continue;
        for (const Declared& d : boxes_)
            if (d.fact == c.fact) {
                SetTextOf(c.copy, d.box->text());
                break;
            }
    }
}

// With no found row, every fact reads as empty.
QString PayerPanel::Fact(PayerFact fact) const { return Found() ? lookup_->AsString(ColumnOf(fact)) : QString(); }

void PayerPanel::Clear(const QList<QWidget*>& keep) {
    card_.Clear(keep);
    for (const Copied& c : copies_)
        if (c.Counts() && !keep.contains(c.copy)) SetTextOf(c.copy, QString());
    // Clearing also drops the held student, so a later Show asks no question and RefuseDiffering
    // compares against empty facts.
    holds_ = false;
    held_.clear();
    NoteFilled();
}

void PayerPanel::SetEnabled(bool enabled) const { card_.SetEnabled(enabled); }

QHash<PayerFact, QString> PayerPanel::Completed(const QHash<PayerFact, QString>& stored,
                                                const std::optional<QString>& feeYear) const {
    QHash<PayerFact, QString> facts = stored;
    const QString id = ui::Trimmed(stored.value(PayerFact::IdNumber));
    QList<PayerFact> missing;
    // Only facts absent from `stored` are looked up; a fact that is present but empty is kept as
    // it is. With no ID number, or nothing missing, no query runs.
    for (int f = 0; f < int(std::size(kFacts)); ++f)
        if (!stored.contains(PayerFact(f))) missing << PayerFact(f);
    if (!id.isEmpty() && !missing.isEmpty()) {
        // A separate data set is used, so the lookup data set that Show and Found read is left as
        // it was.
        db::DataSet row(nullptr, lookup_->connection());
        Look(row, PayerFact::IdNumber, id, feeYear);
        // If the ID number is found nowhere, the missing facts stay absent from the result.
        if (!row.IsEmpty())
            for (PayerFact fact : missing) facts.insert(fact, row.AsString(ColumnOf(fact)));
    }
    return facts;
}

void PayerPanel::Hold(const QHash<PayerFact, QString>& stored, const std::optional<QString>& feeYear) {
    Set(Completed(stored, feeYear));
}

QString PayerPanel::Held(PayerFact fact) const { return holds_ ? ui::Trimmed(held_.value(fact)) : QString(); }

QString PayerPanel::FirstDiffering(const QHash<PayerFact, QString>& facts,
                                   const std::function<QString(const QString&, const QString&)>& refusal) const {
    const auto differs = [&](PayerFact fact, const QString& caption, const QString& text) {
        const QString shown = Compared(fact, text);
        return shown == Compared(fact, facts.value(fact)) ? QString() : refusal(Named(caption), shown);
    };
    for (const Declared& d : boxes_)
        if (QString refused = differs(d.fact, d.caption, d.box->text()); !refused.isEmpty()) return refused;
    for (const Copied& c : copies_) {
        // Copies that are hidden within their window, or that do not count, are not compared;
        // declared boxes always are.
        if (!c.Counts() || !c.copy->isVisibleTo(c.copy->window())) continue;
        if (QString refused = differs(c.fact, c.caption, TextOf(c.copy)); !refused.isEmpty()) return refused;
    }
    return QString();
}

QString PayerPanel::RefuseDiffering() const {
    return FirstDiffering(HeldFacts(), [](const QString& place, const QString& shown) {
        return QStringLiteral("%1“%2”与查到的学生不符，没有保存，请重新查询学生后再保存。").arg(place, shown);
    });
}

QString PayerPanel::DeleteRefusal(const QString& caption, const QString& shown) const {
    return QStringLiteral("%1“%2”与该单据的%3不符，没有删除，请重新查询或选择单据后再删除。")
        .arg(Named(caption), ui::Trimmed(shown), payerCaption_);
}

QString PayerPanel::RefuseDifferingForDelete(const QHash<PayerFact, QString>& stored,
                                             const std::optional<QString>& feeYear) const {
    // boxes left empty (清除, a save that empties them) show no payer, not
    // even a voucher's of no facts at all
    bool shown = false;
    // Example: with every box empty after 清除, the "not shown" refusal is given even when the
    // stored voucher has no facts either.
    for (const Declared& d : boxes_) shown = shown || !ui::Trimmed(d.box->text()).isEmpty();
    if (!shown)
        return QStringLiteral("没有显示该单据的%1，没有删除，请重新查询或选择单据后再删除。").arg(payerCaption_);
    const QHash<PayerFact, QString> facts = Completed(stored, feeYear);
    const auto refusal = [this](const QString& place, const QString& shown) { return DeleteRefusal(place, shown); };
    return FirstDiffering(facts, refusal);
}

QString DeleteQuestion(const QString& question, const QList<QPair<QString, QString>>& facts) {
    QStringList lines = {question};
    for (const auto& [caption, text] : facts)
        if (!ui::Trimmed(text).isEmpty()) lines << caption + QStringLiteral("：") + ui::Trimmed(text);
    return lines.join(u'\n');
}

}  // namespace common
