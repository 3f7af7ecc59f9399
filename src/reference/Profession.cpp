#include "reference/Profession.h"

#include "common/PickList.h"
#include "shell/Veldform.h"

Tzysz* zysz = nullptr;

Tzysz::Tzysz(QWidget* parent)
    : CodeTableWindow(
          {.caption = QStringLiteral("专业设置"),
           .size = {900, 460},
           .table = "profession",
           .columns = {{"educationname", QStringLiteral("学历层次："), QStringLiteral("学历层次"), 20},
                       {"professionno", QStringLiteral("专业编号："), QStringLiteral("专业编号"), 20},
                       {"professionname", QStringLiteral("专业名称："), QStringLiteral("专业名称"), 60},
                       {"departno", QStringLiteral("部系编号："), QStringLiteral("部系编号"), 10},
                       {"countrycode", QStringLiteral("国家统编专业代码："), QStringLiteral("国家统编专业代码"), 20},
                       {"countryname", QStringLiteral("国家统编专业名称："), QStringLiteral("国家统编专业名称"), 60}},
           .orderBy = "professionno",
           .keyField = "professionno",
           .emptyMessage = QStringLiteral("专业编号不允许空。")},
          parent) {
    const auto& c = Spec().columns;
    ComboBox2 = NewPickList(this);
    ComboBox1 = NewPickList(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Label3 = new QLabel(c[0].label, this);
    Label1->setText(c[1].label);
    Label2->setText(c[2].label);
    Label4 = new QLabel(c[3].label, this);
    Label5 = new QLabel(c[4].label, this);
    Label6 = new QLabel(c[5].label, this);
    AddEntry(Label3, ComboBox2);
    AddEntry(Label1, Edit1);
    AddEntry(Label2, Edit2);
    AddEntry(Label4, ComboBox1);
    AddEntry(Label5, Edit3);
    AddEntry(Label6, Edit4);
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
}

QList<QWidget*> Tzysz::EntryControls() const { return {ComboBox2, Edit1, Edit2, ComboBox1, Edit3, Edit4}; }

void Tzysz::PrepareShow() {
    Edit1->clear();
    Edit2->clear();
    FillPickList(ComboBox1, ADOQuery2, sfcl->DepartmentSql, sfcl->DepartmentBinds, "departno", "departname");
    FillPickList(ComboBox2, ADOQuery3, sfcl->EducationSql, sfcl->EducationBinds, "ecode", "educationname");
    SetEntriesEnabled(false);
}

void Tzysz::ShowCurrentMajor() {
    const QString departno = RowText("departno");
    const QString level = RowText("educationname");
    ADOQuery2->Open("select departname from department where departno = ?", {departno});
    const QString departname = Trimmed(ADOQuery2->AsString("departname"));
    ADOQuery3->Open("select ecode from education where educationname = ?", {level});
    const QString ecode = Trimmed(ADOQuery3->AsString("ecode"));
    Edit1->setText(RowText("professionno"));
    Edit2->setText(RowText("professionname"));
    Edit3->setText(RowText("countrycode"));
    Edit4->setText(RowText("countryname"));
    ComboBox1->setEditText(PickListItem(departno, departname));
    ComboBox2->setEditText(PickListItem(ecode, level));
}

void Tzysz::ShowCurrentRow() { ShowCurrentMajor(); }

void Tzysz::StartAdding() {
    SetEntriesEnabled(true);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox2->setFocus();
}

void Tzysz::StartModifying() {
    SetEntriesEnabled(true);
    ShowCurrentMajor();
    ComboBox2->setFocus();
}

QList<QPair<QString, QString>> Tzysz::RowValues() const {
    return {{"educationname", Trimmed(PickListName(ComboBox2->currentText()))},
            {"professionno", Trimmed(Edit1->text())},
            {"professionname", Trimmed(Edit2->text())},
            {"departno", Trimmed(PickListCode(ComboBox1->currentText()))},
            {"countrycode", Trimmed(Edit3->text())},
            {"countryname", Trimmed(Edit4->text())}};
}
