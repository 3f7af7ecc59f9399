/*
 * Shows a fee year's high-rise accommodation statement and exports it: each ledger row of the year
 * with an accommodation due of 1500 that the query conditions let through, beside the student's
 * sums over his ledger rows up to a year limit. The constructor builds the toolbar, the condition
 * panel and one grid over one data set. FormShow fills the conditions before a query uses them.
 * "查询" opens the statement, sets the grid's footers and keeps a title in title_. "输出" then exports
 * the grid with that title, so an export carries the title of the last query.
 */
#include "aid/Zsf.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tgczsf* gczsf = nullptr;

namespace {

// The seven amounts of the statement.
const char* const kAmounts[] = {"累计应交住宿费", "累计已交住宿费", "累计欠交住宿费", "本年应交住宿费",
                                "本年已交住宿费", "本年欠交住宿费", "实际欠交住宿费"};

}  // namespace

Tgczsf::Tgczsf(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("高层住宿费收费情况"));
    Place(ui::Placement::CentreOnMain, {783, 575});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the ledger is filtered by names; the fee year is the statement's own
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{});
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).OnShow(Shown::ThisYear);
    ComboBox2 = Conditions->Level("ComboBox2", "Educationname").OnShow(Shown::Emptied);
    ComboBox6 = Conditions->Grade("ComboBox6", "admissiondate").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Department("ComboBox3", "departname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Major("ComboBox4", "professionname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox5 = Conditions->Class("ComboBox5", "classname").Taken(Take::Name).OnShow(Shown::Emptied);
    DateTimePicker1 = new QDateEdit(GroupBox1);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    CheckBox1 = new QCheckBox(QStringLiteral("累计住宿费统计包含下年补上年欠费"), GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    QGridLayout* grid = Conditions->LayOut(3);
    grid->addWidget(new QLabel(QStringLiteral("数据导出日期："), GroupBox1), 2, 0, Qt::AlignRight);
    grid->addWidget(DateTimePicker1, 2, 1);
    grid->addWidget(CheckBox1, 2, 2, 1, 4);

    ADOQuery5 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery5);
    StatusBar1 = ui::NewStatusBar(this);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton6, &QToolButton::clicked, this, &Tgczsf::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tgczsf::ToolButton7Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tgczsf::ToolButton10Click);
}

void Tgczsf::FormShow() {
    Conditions->Fill();
    DateTimePicker1->setDate(QDate::currentDate());
    // The footer row stays hidden until a query has set its footers and shows it.
    DBGridEh1->SetFooterRowCount(0);
}

void Tgczsf::FormClose() { ui::CloseDataSets(this); }

void Tgczsf::ToolButton10Click() { close(); }

QString Tgczsf::Year() const { return ui::Trimmed(ComboBox1->currentText()); }

// Every ledger row of the fee year with an accommodation due of 1500 that
// the conditions let through, with the resident's sums over all his ledger
// rows up to the year (or the year after, when ticked).
void Tgczsf::ToolButton6Click() {
    // The trimmed year must be four digits before any SQL is built; otherwise the user is told and
    // the data set is left as it was.
    if (!IsFourDigitYear(Year())) {
        Info(QStringLiteral("请选择收费年份。"));
        return;
    }
    // When ticked, the cumulative sums reach one year further: for fee year 2023 the limit is
    // "2024", so the student's 2024 ledger rows are summed too.
    const QString limit = CheckBox1->isChecked() ? QString::number(Year().toInt() + 1) : Year();
    // Paid is the accommodation paid plus its loan part less its refund, and owed is the due less
    // that. For example, due 1500, accommodation 1000, aloan 300 and r_accommodation 100 give paid
    // 1200 and owed 300.
    const QString paid = QStringLiteral("accommodation + aloan - r_accommodation");
    const QString owed = QStringLiteral("accommodationstandard - accommodation - aloan + r_accommodation");
    Run([&] {
        // The two placeholders bind in text order: limit goes to the subquery's schoolyear <= ?,
        // and the fee year to the outer schoolyear = ?. Comparing by code point matches numeric
        // order for four-digit years. COALESCE turns a sum the join did not find into 0. 实际欠交住宿费
        // repeats the cumulative owed sum.
        const db::Statement select =
            "select c.educationname \"学历层次\", c.admissiondate \"级次\", c.departname \"部系名称\", "
            "c.classname \"班级名称\", c.idnum \"身份证号\", c.bankno \"银行卡号\", c.stuname \"姓名\", "
            "COALESCE(l.due, 0) \"累计应交住宿费\", COALESCE(l.paid, 0) \"累计已交住宿费\", "
            "COALESCE(l.owed, 0) \"累计欠交住宿费\", c.accommodationstandard \"本年应交住宿费\", " +
            db::MoneySql("c.accommodation + c.aloan - c.r_accommodation") + " \"本年已交住宿费\", " +
            db::MoneySql("c.accommodationstandard - c.accommodation - c.aloan + c.r_accommodation") +
            " \"本年欠交住宿费\", COALESCE(l.owed, 0) \"实际欠交住宿费\" from costdata c left join (select idnum, " +
            db::MoneySql("SUM(accommodationstandard)") + " due, " + db::MoneySql("SUM(" + paid + ")") + " paid, " +
            db::MoneySql("SUM(" + owed + ")") +
            " owed from costdata where schoolyear" + db::CodePointCollation(WindowConnection()->backend()) +
            " <= ? group by idnum) l on l.idnum = c.idnum "
            "where c.schoolyear = ? and c.accommodationstandard = 1500" +
            db::Statement{QString(), {limit, Year()}} + Conditions->And(WindowConnection()->backend(), "c.") +
            db::Statement{QStringLiteral(" order by c.departname%1, c.admissiondate%1, c.classname%1, c.idno")
                              .arg(db::CodePointOrder(WindowConnection()->backend()))};
        ADOQuery5->Close();
        ADOQuery5->Open(select);
        QTableView* view = DBGridEh1->View();
        // Level, grade and department are 60 wide; class, ID number and bank card are 100; the
        // name and the seven amounts are 80.
        for (int c = 0; c < ADOQuery5->FieldCount(); ++c) view->setColumnWidth(c, c < 3 ? 60 : c < 6 ? 100 : 80);
        DBGridEh1->WidenForTitles();  // "累计应交住宿费" and its like whole
        DBGridEh1->ClearFooters();
        // Footers are found by the select's column aliases, so a column renamed there must be
        // renamed here and in kAmounts too.
        DBGridEh1->SetFooter("级次", ui::Grid::FooterKind::Text, QStringLiteral("合计"));
        DBGridEh1->SetFooter("部系名称", ui::Grid::FooterKind::Count);
        for (const char* amount : kAmounts) DBGridEh1->SetFooter(QString::fromUtf8(amount), ui::Grid::FooterKind::Sum);
        DBGridEh1->SetFooterRowCount(1);
        // The title takes the condition texts as they stand at query time, so a condition changed
        // afterwards does not alter what "输出" titles the exported grid with.
        title_ = CollegeTitle(ui::Trimmed(ComboBox6->currentText()), ComboBox3->currentText(),
                              ComboBox4->currentText(), ComboBox5->currentText()) +
                 Year() + QStringLiteral("年高层住宿费收费情况表");
    });
}

// The statement the grid shows, under the title of its "查询".
void Tgczsf::ToolButton7Click() {
    // title_ is only set at the end of a query's lambda, so the export uses the title of the last
    // query that got that far.
    Run([&] { ExportTitledReport(this, *DBGridEh1, title_, StatusBar1, ReportCaller::gczsf); });
}
