/*
 * Builds the fee-items window over table projectname. It has a pick list of education levels and
 * two text boxes bound to its columns, with three blue note lines under the entry panel.
 * PrepareShow refills the level list each time the window shows. StartModifying puts the row's own
 * stored level name into the list, so a save writes that name back.
 */
#include "reference/Czxm.h"

#include "common/Session.h"
#include "platform/ui/PickList.h"

Txmsz* xmsz = nullptr;

Txmsz::Txmsz(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("收费项目设置"),
                       .size = {638, 419},
                       .table = "projectname",
                       .columns = {"educationname", "proname", "pcode"},
                       .orderBy = "educationname,pcode",
                       .generatedKey = "eid",
                       .requiredField = "pcode",
                       .emptyMessage = QStringLiteral("项目编号不允许空。")},
                      parent) {
    ComboBox1 = ui::NewPickList(this);
    ComboBox1->setObjectName("ComboBox1");
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    // the level as education holds it: its code and its own name, both
    // empty when education does not hold it
    auto level = [this](const QString& name) {
        // ADOQuery2 also fills the level list in PrepareShow, so each stored level shown reopens
        // it with this lookup.
        ADOQuery2->Open("select ecode, educationname from education where educationname = ?", {name});
        return ui::PickListItem(ui::Trimmed(ADOQuery2->AsString("ecode")),
                                ui::Trimmed(ADOQuery2->AsString("educationname")));
    };
    // The level list is bound by name and its text is built by level. The key pcode sits in the
    // second box, Edit2, not in Edit1.
    Card.Name("educationname", ComboBox1, level).Text("proname", Edit1).Text("pcode", Edit2);
    FinishCard();
    Label4 = new QLabel(QStringLiteral("收费项目编号和名称财政部门有统一名称"), this);
    Label5 = new QLabel(QStringLiteral("和编号者按财政的名称和编号执行，没有"), this);
    Label6 = new QLabel(QStringLiteral("的可自行定义。"), this);
    for (QLabel* line : {Label4, Label5, Label6}) {
        line->setStyleSheet("color: blue;");
        // rowCount grows with each line, so every note gets its own row below the entries,
        // spanning both the label and the control columns.
        EntryLayout()->addWidget(line, EntryLayout()->rowCount(), 0, 1, 2);
    }
}

void Txmsz::PrepareShow() {
    const db::Statement& levels = Session::Current().EducationSql;
    ui::FillPickList(ComboBox1, ADOQuery2, levels, "ecode", "educationname");
}

// "修改" shows the row's own level, also one that education does not hold,
// so that saving keeps it.
void Txmsz::StartModifying() {
    ShowCurrentRow();
    // Keeps the code part of the list's current text and pairs it with the name taken from the
    // row.
    ComboBox1->setEditText(ui::PickListItem(ui::SplitPicked(ComboBox1->currentText()).code, RowText("educationname")));
    ComboBox1->setFocus();
}
