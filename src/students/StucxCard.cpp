// The student window's card editing: adding and modifying a student with
// his ledger rows and the log of a changed study state, deleting a student
// or a whole grade, and the graduation mark.
#include <QDialog>

#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/PickList.h"
#include "students/Bgxxzt.h"
#include "students/LedgerRows.h"
#include "students/StudentQuery.h"
#include "students/Stucx.h"

namespace {

// What the card holds, as it is written: texts trimmed, the ID number in
// upper case, department, major and class as code and name, level,
// category and state as names.
struct CardValues {
    QString level, category, state;
    QString idnum, examineeNo, studentNo, bankNo, grade, name, gender;
    students::PickedItem department, major, klass;
};

CardValues ReadCard(const Tstuinto& w) {
    CardValues v;
    v.level = students::SplitPicked(w.ComboBox11->currentText()).name;
    v.category = students::SplitPicked(w.ComboBox13->currentText()).name;
    v.state = students::SplitPicked(w.ComboBox14->currentText()).name;
    v.idnum = students::IdNumberText(w.Edit1->text());
    v.examineeNo = ui::Trimmed(w.Edit2->text());
    v.studentNo = ui::Trimmed(w.Edit3->text());
    v.bankNo = ui::Trimmed(w.Edit4->text());
    v.grade = ui::Trimmed(w.ComboBox9->currentText());
    v.department = students::SplitPicked(w.ComboBox4->currentText());
    v.major = students::SplitPicked(w.ComboBox5->currentText());
    v.klass = students::SplitPicked(w.ComboBox6->currentText());
    v.name = ui::Trimmed(w.Edit13->text());
    v.gender = ui::Trimmed(w.ComboBox16->currentText());
    return v;
}

// The register's and the ledger's columns the card writes, with its values.
QList<QPair<QString, QString>> Columns(const CardValues& v) {
    return {{"Educationname", v.level},       {"sclassname", v.category},         {"state", v.state},
            {"idnum", v.idnum},               {"stutestno", v.examineeNo},        {"stuno", v.studentNo},
            {"bankno", v.bankNo},             {"admissiondate", v.grade},         {"departno", v.department.code},
            {"departname", v.department.name}, {"professionno", v.major.code},    {"professionname", v.major.name},
            {"classno", v.klass.code},        {"classname", v.klass.name},        {"stuname", v.name},
            {"gender", v.gender}};
}

// The widths of the register's columns, with the card's labels; the names
// of department, major and class are cut to 60 characters on the way.
struct Width {
    const char* column;
    const char* label;
    int characters;
};
const Width kWidths[] = {{"Educationname", "学历层次", 30}, {"sclassname", "学生类别", 30}, {"state", "学习状态", 20},
                         {"idnum", "身份证号", 18},         {"stutestno", "考生号", 30},   {"stuno", "学号", 30},
                         {"bankno", "银行卡号", 40},        {"admissiondate", "级次", 10}, {"departno", "部系编号", 10},
                         {"professionno", "专业编号", 20},  {"classno", "班级编号", 30},   {"stuname", "学生姓名", 60},
                         {"gender", "性别", 4}};

void Plain(const QString& text) {
    ui::Message(text, QStringLiteral("提示信息"), ui::Icon::Information, ui::Buttons::Ok, nullptr);
}

QVariantList Values(const QList<QPair<QString, QString>>& columns) {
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
        if (EditMode() == ui::EditMode::Adding) {  // "放弃"
            Bar->ToggleAdding();
            ADOQuery1->Close();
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
        ComboBox11->setFocus();
    });
}

void Tstuinto::ToolButton4Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        if (Bar->ToggleModifying() != ui::EditMode::Modifying) return;  // "放弃"
        ComboBox11->setFocus();
        OldIdnum = ui::Trimmed(Edit1->text());
        OldStuname = ui::Trimmed(Edit13->text());
        OldStudyState = students::SplitPicked(ComboBox14->currentText()).name;
        // the row shown on the card is the one the save writes, wherever
        // the grid is moved meanwhile
        modifiedRow_ = ADOQuery1->Active() && !ADOQuery1->IsEmpty() ? ADOQuery1->Value("xid") : QVariant();
    });
}

QString Tstuinto::TooLong() const {
    const QList<QPair<QString, QString>> columns = Columns(ReadCard(*this));
    for (const Width& w : kWidths)
        for (const auto& [column, value] : columns)
            if (column == QLatin1String(w.column) && value.size() > w.characters)
                return QStringLiteral("%1太长，不能超过%2个字。").arg(QString::fromUtf8(w.label)).arg(w.characters);
    return QString();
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
    const CardValues card = ReadCard(*this);
    const bool adding = mode == ui::EditMode::Adding;
    if (const QString refusal = TooLong(); !refusal.isEmpty()) {
        Info(refusal, ui::Icon::Error);
        return false;
    }
    db::Connection* c = ADOQuery1->connection();
    if (!card.idnum.isEmpty() && (adding || card.idnum != OldIdnum)) {
        const int taken = c->Scalar("select count(*) from " + LastQueryRegister + " where idnum = ? and xid <> ?",
                                    {card.idnum, adding ? QVariant(-1) : modifiedRow_})
                              .toInt();
        if (taken > 0) {
            Info(QStringLiteral("身份证号重复，不能保存。"), ui::Icon::Error);
            return false;
        }
    }
    const bool stateChanged = !adding && card.state != OldStudyState;
    if (stateChanged) {
        const int answer = xxztbg ? xxztbg->exec() : QDialog::Rejected;
        repaint();
        if (answer != QDialog::Accepted) return false;  // nothing is saved without the date and reason
    }

    const QString feeYear = ui::Trimmed(ComboBox8->currentText());
    const QList<QPair<QString, QString>> columns = Columns(card);
    bool posted = false;
    const bool saved = Write([&] {
        if (adding) {
            ADOQuery1->Append();
        } else {
            if (modifiedRow_.isNull() || !ADOQuery1->Locate("xid", modifiedRow_, false))
                throw db::DbError(QStringLiteral("要修改的学生信息已不在查询结果中。"));
            ADOQuery1->Edit();
        }
        for (const auto& [column, value] : columns) ADOQuery1->SetValue(column, value);
        ADOQuery1->Post();
        posted = true;

        QStringList names;
        for (const auto& col : columns) names << col.first;
        if (adding) {
            // one ledger row per ID number and fee year: none without either
            if (!feeYear.isEmpty() && !card.idnum.isEmpty())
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
                    {card.idnum, card.grade, card.category, card.department.name, card.major.name, card.klass.name,
                     card.name, StateChangeDate, OldStudyState, card.state, StateChangeReason, card.level});
    }, {.message = QStringLiteral("保存失败。"), .cleanup = [&] {
        if (posted) ReloadGrid();  // the grid shows what the database kept
    }});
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

void Tstuinto::Delete() {
    if (!Ask(QStringLiteral("您是否要删除该条记录？"))) {
        if (ADOQuery1->Active()) ADOQuery1->Cancel();
        return;
    }
    int kept = 0;
    bool removed = false;
    const bool deleted = Write([&] {
        const QString idnum = ADOQuery1->AsString("idnum");
        const QString name = ADOQuery1->AsString("stuname");
        ADOQuery1->Delete();
        removed = true;
        // his ledger rows go only where no money was ever recorded
        db::Connection* c = ADOQuery1->connection();
        c->Exec("delete from costdata where idnum = ? and stuname = ? and " + students::NoMoneyRecorded(),
                {idnum, name});
        kept = c->Scalar("select count(*) from costdata where idnum = ? and stuname = ?", {idnum, name}).toInt();
    }, {.message = QStringLiteral("不能执行删除操作，请保存或放弃后重试。"), .cleanup = [&] {
        if (removed) ReloadGrid();
    }});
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
        if (Write([&] { ADOQuery1->connection()->Exec("delete from student where admissiondate = ?", {grade}); }))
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
            c->Exec("update " + LastQueryRegister + " set gradmark = 1" + LastQueryWhere);
            // every ledger row of a marked student, also of those marked before
            c->Exec("update costdata set gradmark = 1 where (gradmark is null or gradmark <> 1) and ("
                    "exists (select 1 from student s where s.idnum = costdata.idnum and s.stuname = costdata.stuname "
                    "and s.gradmark = 1) or "
                    "exists (select 1 from zstudent s where s.idnum = costdata.idnum and s.stuname = costdata.stuname "
                    "and s.gradmark = 1))");
        });
        if (done) Plain(QStringLiteral("标记完成。"));
    });
}
