/*
 * Works out fee statistics for the students matching the conditions and lists the result line by
 * line. "统计" checks the conditions, then hands the WHERE part, the chosen scope, the grade and the
 * last fee year to queries::RunFeeStatistics, and reads back the table costtotal. kColumns drives
 * that listing: it sets the SELECT, the headings, the two-level titles, the widths and the
 * footers. "合计" switches a footer row on or off and records its state in StatisticsFooterFlag.
 * "输出" passes that flag, together with a title built from the conditions, to the titled-report
 * export.
 */
#include "queries/Sftj.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

#include "common/Jd.h"
#include "common/ReportExport.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tsftj* sftj = nullptr;
// "1" while the totals footer shows and "0" after it is cancelled; it is static, so every Tsftj
// shares it and it outlives the window.
QString Tsftj::StatisticsFooterFlag;

namespace {

// What a line's footer cell holds once "合计" is on: nothing, the word 合计, the row count, or the
// column's sum.
enum class Footer { None, Caption, Count, Sum };

// One listed line: the costtotal column, the heading used as both its alias and its field name,
// and the upper title that groups it. For example, 应收学费 under 学费 shows as "学费|应收学费".
struct Column {
    const char* column;  // of costtotal
    const char* field;   // its heading in the result
    const char* upper;   // the upper title of a two-level title, or ""
    Footer footer;
    int width;  // 0: the grid's own
};

// The lines as the grid shows them, in this order.
const Column kColumns[] = {
    {"Educationname", "学历层次", "", Footer::None, 0},
    {"sclassname", "学生类别", "", Footer::None, 0},
    {"state", "学习状态", "", Footer::None, 0},
    {"admissiondate", "级次", "", Footer::Caption, 0},
    {"bankno", "银行卡号", "", Footer::None, 0},
    {"idnum", "身份证号", "", Footer::Count, 0},
    {"stuno", "学号", "", Footer::None, 80},
    {"departname", "部系名称", "", Footer::None, 100},
    {"professionname", "专业名称", "", Footer::None, 120},
    {"classname", "班级名称", "", Footer::None, 120},
    {"stuname", "姓名", "", Footer::None, 70},
    {"tuitionstandard", "应收学费", "学费", Footer::Sum, 70},
    {"tuition", "已收学费", "学费", Footer::Sum, 70},
    {"tloan", "贷款补学费", "学费", Footer::Sum, 70},
    {"r_tuition", "日常退学费", "学费", Footer::Sum, 70},
    {"owetuition", "欠交学费", "学费", Footer::Sum, 70},
    {"accommodationstandard", "应收住宿费", "住宿费", Footer::Sum, 70},
    {"accommodation", "已收住宿费", "住宿费", Footer::Sum, 70},
    {"aloan", "贷款补住宿费", "住宿费", Footer::Sum, 70},
    {"r_accommodation", "日常退住宿费", "住宿费", Footer::Sum, 70},
    {"oweaccommodation", "欠交住宿费", "住宿费", Footer::Sum, 70},
    {"bookfeestandard", "应收教材费", "教材费", Footer::Sum, 70},
    {"bookfee", "已收教材费", "教材费", Footer::Sum, 70},
    {"bloan", "贷款补教材费", "教材费", Footer::Sum, 70},
    {"r_bookfee", "日常退教材费", "教材费", Footer::Sum, 70},
    {"owebookfee", "欠交教材费", "教材费", Footer::Sum, 70},
    {"Mitrainingstandard", "应收军训费及其它", "军训费", Footer::Sum, 70},
    {"Mitraining", "已收军训费及其它", "军训费", Footer::Sum, 70},
    {"mloan", "贷款补军训费", "军训费", Footer::Sum, 70},
    {"r_Mitraining", "日常退军训费", "军训费", Footer::Sum, 70},
    {"oweMitraining", "欠交军训费及其它", "军训费", Footer::Sum, 70},
    {"loan", "助学贷款", "", Footer::Sum, 70},
    {"cloan", "贷款分配差额", "", Footer::Sum, 70},
    {"refund1", "日常退费", "", Footer::Sum, 70},
    {"refund", "贷款退费", "", Footer::Sum, 70},
    {"oweztotal", "欠费总额", "", Footer::Sum, 70},
    {"arrears", "实际欠费", "", Footer::Sum, 0},
};

// The headings and captions in this file are UTF-8 byte strings, so every one of them goes through
// here to become a QString.
QString U(const char* text) { return QString::fromUtf8(text); }

// Aliases each column to its heading, as in tuitionstandard AS "应收学费", keeping kColumns order. It
// then orders the rows by department, class, name and ID number through db::OrderByCodePoints for
// the given backend.
QString LinesSql(db::Backend backend) {
    QStringList parts;
    for (const Column& c : kColumns) parts << QString::fromLatin1(c.column) + " AS \"" + U(c.field) + "\"";
    return "SELECT " + parts.join(", ") + " FROM costtotal" +
           db::OrderByCodePoints(backend, {"departname", "classname", "stuname", "idnum"});
}

}  // namespace

Tsftj::Tsftj(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费统计"));
    Place(ui::Placement::CentreOnScreen, {925, 676});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("统计"), QStyle::SP_FileDialogContentsView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("合计"), QStyle::SP_FileDialogListView);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("打印"), QStyle::SP_FileIcon);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // leaving the department lists its majors and its classes of the grade,
    // leaving the major its classes of every grade; only full rights leave
    // the department empty, rights "4" may still run without one
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    using Match = QueryPanel::Match;
    GroupBox1 = new QGroupBox(QStringLiteral("统计条件"), this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor,
                                       .queryWithoutDepartment = Session::Rights::FullOrQueryAll,
                                       .departmentNeeded = Take::Code,
                                       .departmentListsClasses = true,
                                       .majorIgnoresGrade = true});
    // These two checks invert the level and the category conditions through NegatedBy. They are
    // placed by hand under the panel's grid.
    CheckBox2 = new QCheckBox(QStringLiteral("学历层次非"), GroupBox1);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox3 = new QCheckBox(QStringLiteral("学生类别非"), GroupBox1);
    CheckBox3->setObjectName("CheckBox3");
    // Every text and pick condition is emptied at each showing. Only CheckBox1 keeps its state.
    ComboBox1 = Conditions->Grade("ComboBox1", "admissiondate").OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Department("ComboBox2", "departno").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Major("ComboBox3", "professionno").OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Class("ComboBox4", "classno").OnShow(Shown::Emptied);
    ComboBox7 = Conditions->Level("ComboBox7", "Educationname").OnShow(Shown::Emptied).NegatedBy(CheckBox2);
    Edit1 = Conditions->Name("Edit1", "stuname").Matched(Match::Equal).OnShow(Shown::Emptied);
    Edit2 = Conditions->IdNumber("Edit2", "idnum").OnShow(Shown::Emptied);
    Edit3 = Conditions->ExamineeNo("Edit3", "stutestno").OnShow(Shown::Emptied);
    Edit4 = Conditions->StudentNo("Edit4", "stuno").OnShow(Shown::Emptied);
    ComboBox8 = Conditions->Category("ComboBox8", "sclassname").OnShow(Shown::Emptied).NegatedBy(CheckBox3, true);
    ComboBox9 = Conditions->State("ComboBox9", "state").OnShow(Shown::Emptied);
    std::tie(ComboBox5, ComboBox6) =
        Conditions->FeeYears("ComboBox5", "ComboBox6", "schoolyear", QStringLiteral("缴费年份："));
    CheckBox1 = Conditions->Flag("CheckBox1", QStringLiteral("不包括已毕业学生"), "gradmark", 0).OnShow(Shown::Kept);
    QGridLayout* conditions = Conditions->LayOut(4);
    // The checks take the first free row after LayOut(4), at columns 1 and 3, so they sit beside
    // the level and category columns of that layout.
    const int checks = conditions->rowCount();
    conditions->addWidget(CheckBox2, checks, 1);
    conditions->addWidget(CheckBox3, checks, 3);

    GroupBox2 = new QGroupBox(QStringLiteral("统计范围"), this);
    auto* scopes = new QVBoxLayout(GroupBox2);
    // Each button is built through a pointer to its member, and the object names RadioButton1..5
    // follow the array order.
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5};
    const char* captions[] = {"全部统计", "欠费统计", "已交清费用统计", "贷款学生欠费统计", "应退费统计"};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = new QRadioButton(U(captions[i]), GroupBox2);
        (*buttons[i])->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        scopes->addWidget(*buttons[i]);
    }
    // The graduate flag belongs to the conditions but is shown in the scope box.
    scopes->addWidget(CheckBox1);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addWidget(GroupBox2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 0, 4, 4);
    body->addLayout(top);
    body->addWidget(DBGridEh1, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, nullptr);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsftj::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tsftj::ToolButton2Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tsftj::ToolButton4Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsftj::ToolButton10Click);
}

// --- showing and closing

void Tsftj::FormShow() {
    // Each showing refills the pick lists, re-enables the four edits and resets the scope to 全部统计.
    Conditions->Fill();
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) edit->setEnabled(true);
    RadioButton1->setChecked(true);
    // "打印" is for full rights only
    ui::SetToolButtonVisible(ToolButton3, Session::Current().FullRights());
}

void Tsftj::FormClose() { ui::CloseDataSets(this); }

void Tsftj::ToolButton10Click() { close(); }

// --- the statistics

queries::StatisticsScope Tsftj::Scope() const {
    using S = queries::StatisticsScope;
    // RadioButton1, or no checked button at all, falls through to All.
    if (RadioButton2->isChecked()) return S::Owing;
    if (RadioButton3->isChecked()) return S::PaidUp;
    if (RadioButton4->isChecked()) return S::LoanStudents;
    if (RadioButton5->isChecked()) return S::Overpaid;
    return S::All;
}

void Tsftj::ToolButton1Click() {
    Run([&] { Statistics(); });
}

void Tsftj::Statistics() {
    // The department rule is checked before the year format. Only then is the run built from the
    // current boxes; the grade comes from ComboBox1 and the last fee year from ComboBox6, both
    // trimmed.
    if (Conditions->RefuseWithoutDepartment()) return;
    if (!Conditions->YearsWellFormed()) return Error(QStringLiteral("缴费年份不正确。"));
    db::Connection* c = WindowConnection();
    const queries::StatisticsRun run{Conditions->Where(c->backend()), Scope(), ui::Trimmed(ComboBox1->currentText()),
                                    ui::Trimmed(ComboBox6->currentText())};
    // Repainting before disabling makes the window show its current state before the long
    // computation starts.
    repaint();
    jd->Begin(QStringLiteral("正在进行统计,请稍候...."), 12);
    setEnabled(false);
    // a failure rolls back, enables the window, closes jd and says why
    if (!Compute([&] { queries::RunFeeStatistics(*c, run, [] { jd->Step(); }); })) return;
    if (!Run([&] { ShowLines(); })) return;
    // The window is enabled again and jd finished only when both the computation and the listing
    // succeeded.
    setEnabled(true);
    jd->Finish();
    ui::Message(QStringLiteral("收费统计完成。"), QStringLiteral("信息"), ui::Icon::Information, ui::Buttons::Ok,
                nullptr);
}

// The lines of the last run with their titles and widths; the footer as
// the totals button left it.
void Tsftj::ShowLines() {
    // Closing first makes Open run the new SELECT against what the statistics just wrote, rather
    // than keeping the earlier rows.
    ADOQuery1->Close();
    ADOQuery1->Open(LinesSql(WindowConnection()->backend()));
    for (const Column& c : kColumns) {
        const QString field = U(c.field);
        // A two-level title is carried in the display label as "upper|heading", for example
        // "学费|已收学费"; lines with an empty upper keep a single title.
        if (*c.upper) ADOQuery1->SetDisplayLabel(field, U(c.upper) + '|' + field);
        // A width of 0 leaves the grid's own width for that line.
        if (c.width) DBGridEh1->View()->setColumnWidth(ADOQuery1->FieldIndex(field), c.width);
        // jd advances once per listed line.
        jd->Step();
    }
}

// --- the totals line

void Tsftj::ToolButton4Click() {
    Run([&] {
        // The button's own caption is the toggle state: 合计 means the footer is off.
        if (ToolButton4->text() == QStringLiteral("合计")) {
            ToolButton4->setText(QStringLiteral("取消"));
            // Old footers are cleared before the new ones are set, so a repeated switch-on never
            // stacks them.
            DBGridEh1->ClearFooters();
            for (const Column& c : kColumns) {
                const QString field = U(c.field);
                switch (c.footer) {
                case Footer::None: break;
                case Footer::Caption: DBGridEh1->SetFooter(field, ui::Grid::FooterKind::Text, QStringLiteral("合计")); break;
                case Footer::Count: DBGridEh1->SetFooter(field, ui::Grid::FooterKind::Count); break;
                case Footer::Sum: DBGridEh1->SetFooter(field, ui::Grid::FooterKind::Sum); break;
                }
            }
            DBGridEh1->SetFooterRowCount(1);
            // The export reads this flag to know whether totals were shown.
            StatisticsFooterFlag = QStringLiteral("1");
        } else {
            ToolButton4->setText(QStringLiteral("合计"));
            // The row count goes to 0 before the footer definitions are dropped.
            DBGridEh1->SetFooterRowCount(0);
            DBGridEh1->ClearFooters();
            StatisticsFooterFlag = QStringLiteral("0");
        }
    });
}

// --- the export

QString Tsftj::ReportTitle() const {
    // Built piece by piece. With grade 2019, boxes that add no name, first fee year 2020 and scope
    // 欠费, the title reads "澜岳学院2019级2020年欠费统计表". Only scopes 2 and 3 add words, and only the first
    // fee year is used.
    QString title = QStringLiteral("澜岳学院");
    const QString grade = ui::Trimmed(ComboBox1->currentText());
    if (!grade.isEmpty()) title += grade + QStringLiteral("级");
    // Only the name part of each picked entry goes into the title.
    for (QComboBox* box : {ComboBox2, ComboBox3, ComboBox4}) title += ui::SplitPicked(box->currentText()).name;
    const QString year = ui::Trimmed(ComboBox5->currentText());
    if (!year.isEmpty()) title += year + QStringLiteral("年");
    if (RadioButton2->isChecked()) title += QStringLiteral("欠费");
    if (RadioButton3->isChecked()) title += QStringLiteral("已交清费用");
    return title + QStringLiteral("统计表");
}

void Tsftj::ToolButton2Click() {
    Run([&] {
        // The grid is exported as shown, together with the title and the footer flag.
        ExportTitledReport(this, *DBGridEh1, ReportTitle(), nullptr, ReportCaller::sftj, StatisticsFooterFlag);
    });
}
