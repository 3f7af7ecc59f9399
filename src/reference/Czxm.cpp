#include "reference/Czxm.h"

#include "common/PickList.h"
#include "shell/Veldform.h"

Txmsz* xmsz = nullptr;

Txmsz::Txmsz(QWidget* parent)
    : CodeTableWindow({.caption = QStringLiteral("收费项目设置"),
                       .size = {638, 419},
                       .table = "projectname",
                       .columns = {{"educationname", QStringLiteral("收费类别："), QStringLiteral("收费类别"), 20},
                                   {"proname", QStringLiteral("收费项目名称："), QStringLiteral("收费项目名称"), 50},
                                   {"pcode", QStringLiteral("收费项目编号："), QStringLiteral("收费项目编号"), 30}},
                       .orderBy = "educationname,pcode",
                       .generatedKey = "eid",
                       .emptyMessage = QStringLiteral("项目编号不允许空。")},
                      parent) {
    const auto& c = Spec().columns;
    Label1->setText(c[1].label);
    Label2->setText(c[2].label);
    Label3 = new QLabel(c[0].label, this);
    ComboBox1 = NewPickList(this);
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    Label4 = new QLabel(QStringLiteral("收费项目编号和名称财政部门有统一名称"), this);
    Label5 = new QLabel(QStringLiteral("和编号者按财政的名称和编号执行，没有"), this);
    Label6 = new QLabel(QStringLiteral("的可自行定义。"), this);
    AddEntry(Label3, ComboBox1);
    AddEntry(Label1, Edit1);
    AddEntry(Label2, Edit2);
    for (QLabel* line : {Label4, Label5, Label6}) {
        line->setStyleSheet("color: blue;");
        EntryLayout()->addWidget(line, EntryLayout()->rowCount(), 0, 1, 2);
    }
}

QList<QWidget*> Txmsz::EntryControls() const { return {Edit1, Edit2, ComboBox1}; }

void Txmsz::PrepareShow() {
    Edit1->clear();
    Edit2->clear();
    FillPickList(ComboBox1, ADOQuery2, sfcl->EducationSql, sfcl->EducationBinds, "ecode", "educationname");
    SetEntriesEnabled(false);
}

void Txmsz::CopyRow(bool ownLevel) {
    const QString level = RowText("educationname");
    ADOQuery2->Open("select ecode, educationname from education where educationname = ?", {level});
    Edit1->setText(RowText("proname"));
    Edit2->setText(RowText("pcode"));
    const QString name = ownLevel ? level : Trimmed(ADOQuery2->AsString("educationname"));
    ComboBox1->setEditText(PickListItem(Trimmed(ADOQuery2->AsString("ecode")), name));
}

void Txmsz::ShowCurrentRow() { CopyRow(false); }

void Txmsz::StartAdding() {
    SetEntriesEnabled(true);
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox1->setFocus();
}

void Txmsz::StartModifying() {
    SetEntriesEnabled(true);
    CopyRow(true);
    ComboBox1->setFocus();
}

QString Txmsz::RequiredText() const { return Edit2->text(); }

QList<QPair<QString, QString>> Txmsz::RowValues() const {
    return {{"pcode", Trimmed(Edit2->text())},
            {"proname", Trimmed(Edit1->text())},
            {"educationname", Trimmed(PickListName(ComboBox1->currentText()))}};
}
