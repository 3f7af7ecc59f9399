/*
 * Builds the majors window over table profession, keyed by professionno. It has pick lists for
 * level and department and four text boxes for its six columns. Levels are stored by name and
 * departments by number, and each lambda turns a stored value into pick-list text with one query.
 * PrepareShow refills both lists on every showing. StartAdding clears everything but the level
 * list, and StartModifying fills the card without closing the number box.
 */
#include "reference/Profession.h"

#include "common/Session.h"
#include "platform/ui/PickList.h"

Tzysz* zysz = nullptr;

Tzysz::Tzysz(QWidget* parent)
    : CodeTableWindow(
          {.caption = QStringLiteral("专业设置"),
           .size = {900, 460},
           .table = "profession",
           .columns = {"educationname", "professionno", "professionname", "departno", "countrycode", "countryname"},
           .orderBy = "professionno",
           .keyField = "professionno",
           .emptyMessage = QStringLiteral("专业编号不允许空。")},
          parent) {
    ComboBox2 = ui::NewPickList(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox1 = ui::NewPickList(this);
    ComboBox1->setObjectName("ComboBox1");
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName("Edit4");
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    // a stored level shows with its code, a stored department with its name
    auto level = [this](const QString& name) {
        // The name shown is the stored one; only its code comes from education.
        ADOQuery3->Open("select ecode from education where educationname = ?", {name});
        return ui::PickListItem(ui::Trimmed(ADOQuery3->AsString("ecode")), name);
    };
    auto department = [this](const QString& number) {
        // The stored number stays the code, and departname is looked up only to show beside it.
        ADOQuery2->Open("select departname from department where departno = ?", {number});
        return ui::PickListItem(number, ui::Trimmed(ADOQuery2->AsString("departname")));
    };
    Card.Name("educationname", ComboBox2, level)
        .Text("professionno", Edit1)
        .Text("professionname", Edit2)
        .Code("departno", ComboBox1, department)
        .Text("countrycode", Edit3)
        .Text("countryname", Edit4);
    FinishCard();
}

void Tzysz::PrepareShow() {
    const Session& s = Session::Current();
    // Each list is filled through the same data set its lambda reopens, so a lookup replaces that
    // result only after the list is filled.
    ui::FillPickList(ComboBox1, ADOQuery2, s.DepartmentSql, "departno", "departname");
    ui::FillPickList(ComboBox2, ADOQuery3, s.EducationSql, "ecode", "educationname");
}

// The level list keeps its text for the next major of the same level.
void Tzysz::StartAdding() {
    Card.Clear({ComboBox2});
    // Focus starts at the level list, ahead of the number box.
    ComboBox2->setFocus();
}

// The number box stays open: a major can be renumbered.
void Tzysz::StartModifying() {
    ShowCurrentRow();
    ComboBox2->setFocus();
}
