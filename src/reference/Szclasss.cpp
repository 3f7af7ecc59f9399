/*
 * Runs the classes window over table class: a code-table card whose level, department and major
 * are pick lists, and an import of a workbook of classes. PrepareShow fills the three lists from
 * the session's queries before the window shows, and the card's lookup lambdas turn each stored
 * value back into a pick item. Picking a department narrows the majors to that department and the
 * chosen level. The import reads the file, then writes the rows and fills class levels as two
 * progress steps, and on success reloads the grid and lists the notes and left-out rows.
 */
#include "reference/Szclasss.h"

#include <QDate>
#include <QVBoxLayout>

#include "common/Session.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/PickList.h"
#include "platform/xls/XlsReader.h"
#include "reference/ClassImport.h"
#include "common/ImportRunner.h"

Tclasssz* classsz = nullptr;


// Classes are keyed by classno on the card and by the generated xid in the table; the grid orders
// them by grade, then department, major and number.
Tclasssz::Tclasssz(QWidget* parent)
    : CodeTableWindow(
          {.caption = QStringLiteral("班级设置"),
           .size = {900, 500},
           .table = "class",
           .columns = {"Educationname", "classno", "departno", "professionno", "classname", "admissiondate"},
           .orderBy = "admissiondate, departno, professionno, classno",
           .keyField = "classno",
           .generatedKey = "xid",
           .requiredField = "classno",
           .emptyMessage = QStringLiteral("班级编号不允许空。")},
          parent) {
    ComboBox3 = ui::NewPickList(this);
    ComboBox3->setObjectName("ComboBox3");
    ComboBox1 = ui::NewPickList(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = ui::NewPickList(this);
    ComboBox2->setObjectName("ComboBox2");
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName("Edit4");
    // Each pick list has its own dataset, which both fills the list and serves that list's lookup
    // lambda, so a lookup reopens the dataset the list was filled from.
    ADOQuery2 = new db::DataSet(this);
    ADOQuery3 = new db::DataSet(this);
    ADOQuery4 = new db::DataSet(this);

    // a stored number or level shows with the other half of its item
    auto department = [this](const QString& number) {
        // Pairs the stored department number with its department's trimmed name, number first.
        ADOQuery2->Open("select departname from department where departno = ?", {number});
        return ui::PickListItem(number, ui::Trimmed(ADOQuery2->AsString("departname")));
    };
    auto major = [this](const QString& number) {
        ADOQuery3->Open("select professionname from profession where professionno = ?", {number});
        return ui::PickListItem(number, ui::Trimmed(ADOQuery3->AsString("professionname")));
    };
    // Class stores the level by name, so this lookup runs the other way: it finds the level's
    // ecode and puts it first, with the stored name second.
    auto level = [this](const QString& name) {
        ADOQuery4->Open("select ecode from education where educationname = ?", {name});
        return ui::PickListItem(ui::Trimmed(ADOQuery4->AsString("ecode")), name);
    };
    // Level is bound with Name and department and major with Code, matching which half of each
    // item the lookups above treat as the stored value.
    Card.Name("Educationname", ComboBox3, level, 30)
        .Text("classno", Edit1)
        .Text("classname", Edit2)
        .Code("departno", ComboBox1, department)
        .Code("professionno", ComboBox2, major)
        .Text("admissiondate", Edit4);
    FinishCard();

    // the import: its grade box and its button, under the card
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    auto* importRow = new QHBoxLayout(GroupBox2);
    auto* importLabel = new QLabel(QStringLiteral("导入新班级级次："), GroupBox2);
    Edit3 = new QLineEdit(GroupBox2);
    Edit3->setObjectName("Edit3");
    importLabel->setBuddy(Edit3);
    importRow->addWidget(importLabel);
    importRow->addWidget(Edit3, 1);
    Button1 = new QPushButton(QStringLiteral("导入新一级班级信息    "), this);
    Button1->setObjectName("Button1");
    // The import rows go after the card's last row: the button first, the grade group under it,
    // each spanning both columns.
    const int row = EntryLayout()->rowCount();
    EntryLayout()->addWidget(Button1, row, 0, 1, 2);
    EntryLayout()->addWidget(GroupBox2, row + 1, 0, 1, 2);
    // an import reloads the grid, whose current row a save in progress writes
    Bar->SetBrowseOnly({Button1});

    connect(ComboBox1, &QComboBox::textActivated, this, &Tclasssz::ComboBox1Change);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &Tclasssz::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &Tclasssz::Button1Click);
}

void Tclasssz::PrepareShow() {
    const Session& s = Session::Current();
    // The three lists are refilled from the session's queries each time the window is about to
    // show.
    ui::FillPickList(ComboBox1, ADOQuery2, s.DepartmentSql, "departno", "departname");
    ui::FillPickList(ComboBox2, ADOQuery3, s.ProfessionSql, "professionno",
                     "professionname");
    ui::FillPickList(ComboBox3, ADOQuery4, s.EducationSql, "ecode", "educationname");
    // The import's grade box starts at the current calendar year on each showing.
    Edit3->setText(QString::number(QDate::currentDate().year()));
}

// The number box stays open: a class can be renumbered.
void Tclasssz::StartModifying() {
    ShowCurrentRow();
    // Focus goes to the level list, the card's first field, rather than the number box.
    ComboBox3->setFocus();
}

void Tclasssz::ComboBox1Change() {
    Run([&] {
        // The department's code and the level's name are the halves the profession table is
        // filtered by, so each is split from its picked text.
        const QString department = ui::SplitPicked(ComboBox1->currentText()).code;
        const QString level = ui::SplitPicked(ComboBox3->currentText()).name;
        // Majors are listed in major-number order, with the window connection's back end's
        // code-point ordering clause appended to the query.
        ui::FillPickList(ComboBox2, ADOQuery3,
                         {"select professionno, professionname from profession where departno = ? and "
                          "educationname = ? order by professionno" +
                              db::CodePointOrder(WindowConnection()->backend()),
                          {department, level}},
                         "professionno", "professionname");
    });
}

// --- the import

void Tclasssz::Button1Click() {
    const QString path = ui::GetOpenFileName(this, QStringLiteral("选择班级信息表"), QStringLiteral("*.xls (*.xls)"));
    // A cancelled file dialog is reported as an error, and nothing is read or written.
    if (path.isEmpty()) {
        Error(QStringLiteral("没有选定源数据文件，请重新选定。"));
        return;
    }
    common::ImportRunner run(*this, common::ProgressWindow());
    QList<reference::ClassRecord> rows;
    // the operator's file is only read
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."),
                  [&] { rows = reference::ReadClassSheet(xls::ReadWorkbook(path)); }))
        return;
    reference::ClassImportResult result;
    // Both steps run under one Write: the class rows with one tick per row, then the level fill; a
    // false return means the write did not complete.
    if (!run.Write({{.text = QStringLiteral("开始导入数据到班级表。"),
                     .count = int(rows.size()),
                     .tickText = QStringLiteral("导入第%1条记录"),
                     .run = [&](const auto& tick) {
                         // ImportClasses calls back once per row, each call advancing the step's
                         // count of rows.size() ticks.
                         result = reference::ImportClasses(*WindowConnection(), rows, [&](int) { tick(); });
                     }},
                    {.text = QStringLiteral("正在更新信息..."),
                     .run = [&](const auto&) { reference::FillClassLevels(*WindowConnection()); }}}))
        return;  // rolled back: the table and the grid are as they were
    // The grid is reloaded and sized to its contents only after a successful write, then the card
    // shows the new current row.
    Run([&] {
        ADOQuery1->Open();
        DBGridEh1->View()->resizeColumnsToContents();
        ShowCurrentRow();
    });
    // rows imported whose major no major has, then the rows left out
    run.List(result.notes);
    // Left-out rows are listed under a heading with their count: three rows give a heading with 3,
    // then the three lines.
    if (!result.leftOut.isEmpty())
        run.List(QStringList{QStringLiteral("以下%1行没有导入：").arg(result.leftOut.size())} + result.leftOut);
    run.Close(QStringLiteral("导入成功。"));
}
