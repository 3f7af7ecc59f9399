#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "platform/db/Money.h"
#include "platform/ui/Card.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace db {
class DataSet;
}

namespace common {

// What a payer box shows: a column that the register (student) and the
// ledger (costdata) both hold.
enum class PayerFact { ExamineeNo, IdNumber, StudentNo, BankCard, Name, Grade, Department, Major, Class };

// The eight payer boxes that the cash desk, the refund window and the
// adjustment window share under the same names: a window holding them
// derives from this and declares them with PayerPanel::Standard.
struct PayerEdits {
    QLineEdit* Edit1 = nullptr;  // examinee number
    QLineEdit* Edit2 = nullptr;  // ID number
    QLineEdit* Edit3 = nullptr;  // the third key: student number or bank card
    QLineEdit* Edit4 = nullptr;  // name
    QLineEdit* Edit5 = nullptr;  // grade
    QLineEdit* Edit6 = nullptr;  // department
    QLineEdit* Edit7 = nullptr;  // major
    QLineEdit* Edit8 = nullptr;  // class
};

// The payer boxes of a window, declared once: each declaration makes the box,
// named as the window names it, with its caption and the fact it shows; a
// key box is also a lookup key. A lookup finds the payer in the register,
// then in the ledger, and every box shows the row found.
//
//   Payer.In(GroupBox1, ADOQuery1)
//       .Standard(*this, PayerFact::StudentNo)
//       .Box("Edit18", PayerFact::BankCard, Edit18)
//       .OnKeyLeft([this](QLineEdit* key) { Lookup(key); });
//   if (Payer.Find(Edit2)) Payer.Show();
//
// The window writes for one student: the row a lookup found (Show), or the
// payer of a stored voucher it shows or changes (Hold). Every place that
// shows a payer fact, the boxes and the copies a window declares outside them
// (a payer's name on a form, a card label), is set together with that
// student, by Show, Hold, Set and Clear alone; the window never sets their
// text itself. A save takes that student's facts (Held) and is refused while
// any box or copy shows something else (RefuseDiffering).
//
//   Payer.Copy(Edit9, PayerFact::Name, "缴款人")
//        .Copy(Edit29, PayerFact::Name, "缴款人", [this] { return !OtherLevel(); });
//   ...
//   if (const QString refusal = Payer.RefuseDiffering(); !refusal.isEmpty()) return Error(refusal);
class PayerPanel {
public:
    // The boxes go into `group`; `lookup` runs the lookups and keeps the row
    // found.
    PayerPanel& In(QWidget* group, db::DataSet* lookup);
    // A box showing `fact`, under its usual caption unless one is given.
    PayerPanel& Box(const char* name, PayerFact fact, QLineEdit*& box, const QString& caption = QString());
    // The same, and a lookup key.
    PayerPanel& Key(const char* name, PayerFact fact, QLineEdit*& box);
    // Edit1 to Edit8: the keys examinee number, ID number, `thirdKey` and
    // name, then grade, department, major and class.
    PayerPanel& Standard(PayerEdits& edits, PayerFact thirdKey);
    // A place outside the boxes that shows `fact` of the student held (a
    // payer's name on a form, a card label), named by `caption` in a refusal.
    // It is set and emptied with the boxes, and compared with the student at
    // a save while it is not hidden; `shows`, when given, says whether it
    // shows the payer now (a name box that takes a typed payer otherwise):
    // while it does not, nothing sets, empties or compares it.
    PayerPanel& Copy(QLineEdit* copy, PayerFact fact, const QString& caption, std::function<bool()> shows = {});
    PayerPanel& Copy(QLabel* copy, PayerFact fact, const QString& caption, std::function<bool()> shows = {});
    // What the window calls its payer in a refusal of a 删除 ("缴款人" unless
    // given: the refund window's is "退费人").
    PayerPanel& PayerCaption(const QString& caption);
    // Calls `left` with the key box the focus leaves, when the operator
    // changed it since the boxes were last set (Changed); a box left as a
    // look-up, a voucher shown or 清除 filled it looks nothing up, and calls
    // `leftUnchanged` instead, when given.
    PayerPanel& OnKeyLeft(std::function<void(QLineEdit* key)> left,
                          std::function<void(QLineEdit* key)> leftUnchanged = {});
    // While `changing` says that a stored voucher is being changed (修改), a
    // look-up does not simply give it the student found (Show): one whose ID
    // number is not the student held asks `ask` first, naming both ("该单据的
    // 缴款人是张三（A1），查到的是张三（A0）。…"); one who is keeps the facts
    // the voucher holds (its card, its numbers), but the key looked up by.
    PayerPanel& WhileChanging(std::function<bool()> changing, std::function<bool(const QString& question)> ask);

    // The boxes with their captions, in declared order, for the group's layout.
    QList<QPair<QString, QWidget*>> Labelled() const;
    QList<QLineEdit*> Keys() const;

    // What a key box is compared with: its text trimmed, an ID number in
    // upper case (as stored).
    QString KeyText(QLineEdit* key) const;
    // Looks the payer up by a key box: the register's rows holding the key,
    // else the ledger's (of `feeYear` only, when given; the newest fee year's
    // row first). True when they are one student's (one ID number); the row
    // stays for Show and Fact. False when no row holds the key, and when
    // several students share it: none of them is taken, and SharedKey says
    // so.
    bool Find(QLineEdit* key, const std::optional<QString>& feeYear = std::nullopt);
    // Whether the last lookup found a student.
    bool Found() const;
    // Why the last lookup took nobody although rows hold its key: how many
    // students share it, and the ask for another key ("有2名同学的姓名都是
    // “张三”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。");
    // "" otherwise.
    QString SharedKey() const { return shared_; }
    // Every box and copy from the row found (as Set); all emptied, and no
    // student held, when there is none. The student found is then the one
    // the window writes for; while a voucher is changed, as WhileChanging
    // says. False when the operator kept the voucher's student: the boxes
    // show him again.
    bool Show();
    // The student the window writes for becomes the one of `facts` (a fact
    // not given is ""), and every box and copy shows him.
    void Set(const QHash<PayerFact, QString>& facts);
    // The facts of the student held (all "" when none is), for Set.
    QHash<PayerFact, QString> HeldFacts() const;
    // Every copy shows the text of the box of its fact, whoever is held (a
    // payer typed at a level of no student, or a form opened anew).
    void CopyBoxes();
    // Whether the operator changed `box` since the boxes were last set (a
    // look-up, a voucher held, emptied): typed into it, even the text it
    // held, or it shows another text (as KeyText compares it). A look-up
    // that took nobody leaves it changed.
    bool Changed(QLineEdit* box) const;
    // A fact of the row found; "" when there is none.
    QString Fact(PayerFact fact) const;
    // Empties every box but those kept and every copy, and forgets the
    // student shown.
    void Clear(const QList<QWidget*>& keep = {});
    void SetEnabled(bool enabled) const;

    // The payer of a stored voucher the window shows or changes becomes the
    // one it writes for, and every box and copy shows him (as Set): the facts
    // the voucher holds; those it does not hold from the register's or the
    // ledger's row of its ID number, as Find looks (of `feeYear` only, when
    // given).
    void Hold(const QHash<PayerFact, QString>& stored, const std::optional<QString>& feeYear = std::nullopt);
    // Whether a student was found or held since the boxes were last cleared.
    bool Holds() const { return holds_; }
    // A fact of that student, trimmed; "" when none is held.
    QString Held(PayerFact fact) const;
    // The refusal of a save while any box or shown copy differs from the
    // student held, trimmed (an ID number in upper case), whoever or whatever
    // set it, naming the first that does ("缴款人“张三”与查到的学生不符，没有
    // 保存，请重新查询学生后再保存。"); "" when all agree. With no student
    // held, any text in them is refused.
    QString RefuseDiffering() const;
    // The refusal of a 删除 of a stored voucher while any box or shown copy
    // differs from its payer as showing the voucher puts him there (Hold:
    // the facts `stored` gives, the others from the register's or the
    // ledger's row of its ID number), naming the first that does ("学号“S4”
    // 与该单据的缴款人不符，没有删除，请重新查询或选择单据后再删除。", the
    // window's own caption of its payer in place of 缴款人); "" when all
    // agree. With every box empty no payer is shown, and the refusal says so
    // ("没有显示该单据的缴款人，…").
    QString RefuseDifferingForDelete(const QHash<PayerFact, QString>& stored,
                                     const std::optional<QString>& feeYear = std::nullopt) const;
    // The refusal of a 删除 naming a place of the window's own (a form's
    // payer box) whose text is not the voucher's.
    QString DeleteRefusal(const QString& caption, const QString& shown) const;

private:
    struct Declared {
        QLineEdit* box;
        PayerFact fact;
        QString caption;
        bool key;
    };
    struct Copied {
        QWidget* copy;
        PayerFact fact;
        QString caption;
        std::function<bool()> shows;
        bool Counts() const { return !shows || shows(); }
    };
    PayerPanel& Add(const char* name, PayerFact fact, QLineEdit*& box, const QString& caption, bool key);
    PayerPanel& AddCopy(QWidget* copy, PayerFact fact, const QString& caption, std::function<bool()> shows);
    // The facts Hold sets for a voucher's `stored` ones.
    QHash<PayerFact, QString> Completed(const QHash<PayerFact, QString>& stored,
                                        const std::optional<QString>& feeYear) const;
    // The first box or shown copy whose text is not its fact of `facts`, as
    // `refusal` names it (%1 the place, %2 its text); "" when all agree.
    QString FirstDiffering(const QHash<PayerFact, QString>& facts,
                           const std::function<QString(const QString&, const QString&)>& refusal) const;
    // Opens `into` on the register's rows whose `fact` is `value`, lowest ID
    // number first, else on the ledger's as Find describes it; the number of
    // students (distinct ID numbers) they hold.
    int Look(db::DataSet& into, PayerFact fact, const QString& value, const std::optional<QString>& feeYear) const;
    // The boxes' texts as they were last set, for Changed.
    void NoteFilled();

    QWidget* group_ = nullptr;
    db::DataSet* lookup_ = nullptr;
    QList<Declared> boxes_;
    QList<Copied> copies_;
    ui::Card card_;
    // the student the window writes for, and the boxes' texts as they were
    // last set
    bool holds_ = false;
    QHash<PayerFact, QString> held_;
    QHash<QLineEdit*, QString> filled_;
    QSet<QLineEdit*> typed_;
    // the last look-up: the fact it looked up by, why it took nobody
    PayerFact lookedUpBy_ = PayerFact::IdNumber;
    QString shared_;
    std::function<bool()> changing_;
    std::function<bool(const QString&)> ask_;
    QString payerCaption_ = QStringLiteral("缴款人");
};

// The question of a payer window's 删除: `question` ("您是否要删除该条记录？"),
// then a line for each fact of the voucher it names, its caption and text
// ("票据号：B001"); a fact of no text is left out.
QString DeleteQuestion(const QString& question, const QList<QPair<QString, QString>>& facts);

}  // namespace common
