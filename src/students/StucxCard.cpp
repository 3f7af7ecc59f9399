// The student window's card editing: adding and modifying a student with
// his ledger rows and the log of a changed study state, deleting a student
// or a whole grade, and the graduation mark.
#include <QDialog>

#include "common/CascadingPickLists.h"
#include "common/Session.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockOrder.h"
#include "platform/ui/PickList.h"
#include "students/Bgxxzt.h"
#include "students/LedgerRows.h"
#include "students/StudentQuery.h"
#include "students/Stucx.h"

namespace {

void Plain(const QString& text) {
    ui::Message(text, QStringLiteral("提示信息"), ui::Icon::Information, ui::Buttons::Ok, nullptr);
}

QVariantList Values(const QList<QPair<QString, QVariant>>& columns) {
    QVariantList values;
    for (const auto& c : columns) values << c.second;
    return values;
}

QString Marks(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << "?";
    return marks.join(", ");
}

}  // namespace

// --- adding and modifying

void Tstuinto::ToolButton5Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        if (EditMode() == ui::EditMode::Adding) {  // "放弃": the grid is empty until the next query or add
            ADOQuery1->Close();
            Bar->ToggleAdding();
            return;
        }
        if (LastQuerySql.IsEmpty()) {
            Plain(QStringLiteral("首先选择学历层次进行查询后再增加学生信息。"));
            return;
        }
        if (!ADOQuery1->Active()) OpenGrid(LastQuerySql);
        Bar->ToggleAdding();
        const db::Statement& departments = Session::Current().DepartmentSql;
        ui::FillPickList(ComboBox4, ADOQuery3, departments, "departno", "departname");
        ComboBox4->model()->sort(0);
        ComboBox4->setCurrentIndex(-1);
        Card.Clear({ComboBox16});
        CardLists->Hold();
        ComboBox11->setFocus();
    });
}

void Tstuinto::ToolButton4Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        if (Bar->ToggleModifying() != ui::EditMode::Modifying) return;  // "放弃"
        // the grid's row is the one the save writes, and the card starts
        // from it: the ledger rows are found by its ID number and name as
        // stored, whatever the card held before
        const bool row = ADOQuery1->Active() && !ADOQuery1->IsEmpty();
        FillStudentCard();
        modifiedRow_ = row ? ADOQuery1->Value("xid") : QVariant();
        OldIdnum = row ? ui::Trimmed(ADOQuery1->AsString("idnum")) : QString();
        OldStuname = row ? ui::Trimmed(ADOQuery1->AsString("stuname")) : QString();
        OldStudyState = row ? ui::Trimmed(ADOQuery1->AsString("state")) : QString();
        ComboBox11->setFocus();
    });
}

// Whatever the outcome of writing, the window goes back to browsing; a card
// refused before anything is written, or a change of state the operator
// did not confirm, keeps the mode so that he can go on.
void Tstuinto::ToolButton3Click() {
    if (!Session::Current().FullRights()) return;
    const ui::EditMode mode = EditMode();
    if (mode == ui::EditMode::Browse) return;
    bool done = true;
    Run([&] { done = Save(mode); });
    if (done) Bar->Browse();
}

bool Tstuinto::Save(ui::EditMode mode) {
    const bool adding = mode == ui::EditMode::Adding;
    if (const QString refusal = Card.TooLong(); !refusal.isEmpty()) {
        Info(refusal, ui::Icon::Error);
        return false;
    }
    const QList<QPair<QString, QVariant>> columns = Card.Values();
    QHash<QString, QVariant> card;
    for (const auto& [column, value] : columns) card.insert(column, value);
    const QString idnum = card.value("idnum").toString();
    db::Connection* c = ADOQuery1->connection();
    const bool newId = !idnum.isEmpty() && (adding || idnum != OldIdnum);
    // another student of the register holds the ID number
    const auto idTaken = [&] {
        return newId && c->Scalar("select count(*) from " + LastQueryRegister + " where idnum = ? and xid <> ?",
                                  {idnum, adding ? QVariant(-1) : modifiedRow_})
                                .toInt() > 0;
    };
    if (idTaken()) {
        Info(QStringLiteral("身份证号重复，不能保存。"), ui::Icon::Error);
        return false;
    }
    const bool stateChanged = !adding && card.value("state").toString() != OldStudyState;
    if (stateChanged && xxztbg) {
        // the student the log row names: the one this save writes
        xxztbg->Student = {idnum,
                           card.value("admissiondate").toString(),
                           ui::Trimmed(ComboBox13->currentText()),
                           OldStudyState,
                           ui::Trimmed(ComboBox14->currentText()),
                           card.value("stuname").toString()};
    }
    if (stateChanged) {
        const int answer = xxztbg ? xxztbg->exec() : QDialog::Rejected;
        repaint();
        if (answer != QDialog::Accepted) return false;  // nothing is saved without the date and reason
    }

    const QString feeYear = ui::Trimmed(ComboBox8->currentText());
    bool posted = false;
    bool taken = false;
    const bool saved = Write([&] {
        // the check holds until the row is in: a second workstation saving
        // the same ID number waits and then finds it taken
        if (newId) {
            db::LockTable(*c, LastQueryRegister);
            if ((taken = idTaken())) return;
        }
        if (adding) {
            ADOQuery1->Append();
        } else {
            // his register row, then his ledger rows by key (db::LockInOrder)
            db::LockInOrder(*c, {{LastQueryRegister, {"xid = ?", {modifiedRow_}}},
                                 {"costdata", {"idnum = ? and stuname = ?", {OldIdnum, OldStuname}}}});
            if (modifiedRow_.isNull() || !ADOQuery1->Locate("xid", modifiedRow_, false))
                throw db::DbError(QStringLiteral("要修改的学生信息已不在查询结果中。"));
            ADOQuery1->Edit();
        }
        Card.Store(*ADOQuery1);
        ADOQuery1->Post();
        posted = true;

        QStringList names;
        for (const auto& col : columns) names << col.first;
        if (adding) {
            // one ledger row per ID number and fee year: none without either
            if (!feeYear.isEmpty() && !idnum.isEmpty())
                c->Exec("insert into costdata (" + names.join(", ") + ", schoolyear, loanbz) values (" +
                            Marks(columns.size()) + ", ?, 0) on conflict (idnum, schoolyear) do nothing",
                        Values(columns) << feeYear);
        } else {
            QString sql = "update costdata set " + names.join(" = ?, ") + " = ? where idnum = ? and stuname = ?";
            QVariantList binds = Values(columns) << OldIdnum << OldStuname;
            if (!feeYear.isEmpty()) {
                sql += " and schoolyear = ?";
                binds << feeYear;
            }
            c->Exec(sql, binds);
        }
        if (stateChanged)
            c->Exec("insert into Rtatestudent (idnum, admissiondate, sclassname, departname, professionname, "
                    "classname, stuname, dates, state, state1, Reason, Educationname) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {idnum, card.value("admissiondate"), card.value("sclassname"), card.value("departname"),
                     card.value("professionname"), card.value("classname"), card.value("stuname"), StateChangeDate,
                     OldStudyState, card.value("state"), StateChangeReason, card.value("Educationname")});
    }, {.message = QStringLiteral("保存失败。"), .cleanup = [&] {
        if (posted) ReloadGrid();  // the grid shows what the database kept
        // and the card its current row: a card left as typed would go, by
        // the next 修改, over whichever student the grid then shows
        FillStudentCard();
    }});
    if (taken) {
        Info(QStringLiteral("身份证号重复，不能保存。"), ui::Icon::Error);
        return false;
    }
    if (saved) Info(QStringLiteral("保存成功。"));
    return true;
}

// --- deleting

void Tstuinto::ToolButton2Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        Delete();
        FillStudentCard();
    });
}

// The question names the student the current row holds; should another
// workstation have deleted him meanwhile, the layer says so and the grid is
// read again, so that the next question names the student then shown.
void Tstuinto::Delete() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty()) {
        Info(QStringLiteral("没有可删除的记录。"));
        return;
    }
    const QString idnum = ADOQuery1->AsString("idnum");
    const QString name = ADOQuery1->AsString("stuname");
    const QString who = idnum.isEmpty() ? QStringLiteral("“%1”").arg(name)
                                        : QStringLiteral("“%1”（身份证号%2）").arg(name, idnum);
    if (!Ask(QStringLiteral("您是否要删除学生%1的记录？").arg(who))) {
        ADOQuery1->Cancel();
        return;
    }
    int kept = 0;
    const bool deleted = Write([&] {
        ADOQuery1->Delete();
        // his ledger rows go only where no money was ever recorded
        db::Connection* c = ADOQuery1->connection();
        // his rows of several fee years by key, as the other writers of the ledger take them
        const db::Statement unpaid{"idnum = ? and stuname = ? and " + students::NoMoneyRecorded(), {idnum, name}};
        db::LockInOrder(*c, {{"costdata", unpaid}});
        c->Exec("delete from costdata where " + unpaid);
        kept = c->Scalar("select count(*) from costdata where idnum = ? and stuname = ?", {idnum, name}).toInt();
    }, {.cleanup = [&] { ReloadGrid(); }});
    if (!deleted) return;
    QString text = QStringLiteral("成功删除该条记录。");
    if (kept > 0)
        text += QStringLiteral("该学生在收费表中有%1条记录已有收费、贷款或退费数据，未删除。").arg(kept);
    Info(text);
}

void Tstuinto::Button3Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        const QString grade = ui::Trimmed(ComboBox1->currentText());
        if (grade.isEmpty()) {
            Info(QStringLiteral("请选择要删除学生信息的级次。"));
            return;
        }
        if (!Ask(QStringLiteral("删除后不可恢复，您确定还删除该级次学生信息吗？"))) {
            Info(QStringLiteral("未进行删除操作。"));
            return;
        }
        ADOQuery1->Close();
        FillStudentCard();  // the grid is empty until the next query, and the card with it
        if (Write([&] {
                db::Connection& c = *ADOQuery1->connection();
                const db::Statement ofGrade{"admissiondate = ?", {grade}};
                db::LockInOrder(c, {{"student", ofGrade}});  // by key, as the other writers of the register
                c.Exec("delete from student where " + ofGrade);
            }))
            Info(QStringLiteral("已删除该级次学生信息。"));
    });
}

// --- graduation mark

void Tstuinto::Button2Click() {
    Run([&] {
        if (LastQuerySql.IsEmpty()) {
            Plain(QStringLiteral("首先查询要设置毕业标志的学生，再设置毕业标志。"));
            return;
        }
        db::Connection* c = ADOQuery1->connection();
        if (LastQueryWhere.IsEmpty()) {
            const int all = c->Scalar("select count(*) from " + LastQueryRegister).toInt();
            const QString which = LastQueryRegister == QLatin1String("zstudent") ? QStringLiteral("中专学生信息")
                                                                               : QStringLiteral("学生信息");
            if (!Ask(QStringLiteral("上次查询没有任何条件，将给%1中的全部%2名学生设置毕业标志，确定吗？")
                         .arg(which)
                         .arg(all)))
                return;
        }
        const bool done = Write([&] {
            const db::Statement marked{"xid in (select xid from " + LastQueryRegister + LastQueryWhere.text + ")",
                                       LastQueryWhere.binds};
            db::LockInOrder(*c, {{LastQueryRegister, marked}});
            c->Exec("update " + LastQueryRegister + " set gradmark = 1" + LastQueryWhere);
            // every ledger row of a marked student, also of those marked before
            const QString unmarked =
                "(gradmark is null or gradmark <> 1) and ("
                "exists (select 1 from student s where s.idnum = costdata.idnum and s.stuname = costdata.stuname "
                "and s.gradmark = 1) or "
                "exists (select 1 from zstudent s where s.idnum = costdata.idnum and s.stuname = costdata.stuname "
                "and s.gradmark = 1))";
            db::LockInOrder(*c, {{"costdata", {unmarked}}});
            c->Exec("update costdata set gradmark = 1 where " + unmarked);
        });
        if (done) Plain(QStringLiteral("标记完成。"));
    });
}
