/*
 * Builds the daily refund query window on CashQueryWindow. The constructor registers each
 * condition box with the column it narrows, gates the ledger-only boxes on the "关联单据" button, and
 * adds the two radio buttons. FormShow resets the window to the joined view and removes the grid
 * footer. Query builds one select from the column fragments below, with the ledger join when
 * "关联单据" is checked and without it otherwise, then opens it in ADOQuery1 and restores the totals
 * footer and column widths.
 */
#include "cashdesk/Tfcx.h"

#include <QVBoxLayout>
#include <tuple>

#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"

Ttfcx* tfcx = nullptr;

namespace {

// The first two fragments end in ", " so they can be joined in any order, while kPayeeColumns ends
// without one and so must come last, right before " from".
const char* const kLineColumns =
    R"(re_receipts.schoolyear AS "退费年份", re_receipts.redate AS "退费日期", re_receipts.snum AS "单据编号", )"
    R"(re_receipts.remode AS "退费形式", re_receipts.Reason AS "退费原因", )";
const char* const kLedgerColumns =
    R"(costdata.admissiondate AS "级次", costdata.departname AS "部系名称", )"
    R"(costdata.professionname AS "专业名称", costdata.classname AS "班级名称", )";
const char* const kPayeeColumns =
    R"(re_receipts.idnum AS "身份证号", re_receipts.bankno AS "银行卡号", re_receipts.stuname AS "姓名", )"
    R"(re_receipts.pcode AS "项目代码", re_receipts.proname AS "项目名称", re_receipts.refund1 AS "退费金额", )"
    R"(re_receipts.rmark AS "记账标志")";

}  // namespace

Ttfcx::Ttfcx(QWidget* parent)
    : CashQueryWindow(parent, QStringLiteral("日常退费数据查询"),
                      QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndMajor,
                                          .departmentNeeded = QueryPanel::Take::Code},
                      ReportCaller::tfcx, QStringLiteral("日常退费明细表")) {
    // The refund lines hold neither grade, department, major, class nor the
    // examinee and student numbers: those boxes narrow the joined lines only.
    // The year is the refund's or the ledger row's (Query); the level only
    // lists its fee items.
    using Shown = QueryPanel::Shown;
    // The lambda reads the button each time it is called, not once here, so switching views
    // between queries changes which boxes take part in the filter.
    auto joined = [this] { return RadioButton2->isChecked(); };
    ComboBox3 = Conditions->Grade("ComboBox3", "costdata.admissiondate").When(joined);
    ComboBox4 =
        Conditions->Department("ComboBox4", "costdata.departno").Caption(QStringLiteral("部系名称：")).When(joined);
    ComboBox5 = Conditions->Major("ComboBox5", "costdata.professionno")
                    .Caption(QStringLiteral("专业名称："))
                    .From(QStringLiteral("profession"), {QStringLiteral("professionno")})
                    .When(joined);
    ComboBox6 = Conditions->Class("ComboBox6", "costdata.classno")
                    .Caption(QStringLiteral("班级名称："))
                    .From(QStringLiteral("class"), {QStringLiteral("admissiondate"), QStringLiteral("departno"),
                                                    QStringLiteral("professionno"), QStringLiteral("classno")})
                    .When(joined);
    Edit1 = Conditions->ExamineeNo("Edit1", "costdata.stutestno").When(joined);
    Edit2 = Conditions->IdNumber("Edit2", "re_receipts.idnum");
    Edit3 = Conditions->StudentNo("Edit3", "costdata.stuno").When(joined);
    Edit4 = Conditions->Name("Edit4", "re_receipts.stuname");
    // No column is given, so the panel does not filter by year; Query adds the year condition
    // itself, because its column depends on the view.
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).Caption(QStringLiteral("缴费年份：")).OnShow(Shown::ThisYear);
    ComboBox2 = Conditions->Level("ComboBox2", QString());
    ComboBox7 = Conditions->FeeItems("ComboBox7", "re_receipts.proname");
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", "re_receipts.redate", QStringLiteral("交费日期："));

    GroupBox2 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("退费单据"), GroupBox2);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("关联单据"), GroupBox2);
    RadioButton2->setObjectName("RadioButton2");
    auto* options = new QVBoxLayout(GroupBox2);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    // The joined view is the default, and FormShow sets it again on each showing.
    RadioButton2->setChecked(true);
    LayOut(GroupBox2);
}

void Ttfcx::FormShow() {
    CashQueryWindow::FormShow();
    RadioButton2->setChecked(true);
    // once hidden, the lines alone stay hidden for the run
    if (!Session::Current().FullRights()) RadioButton1->setVisible(false);
    // The footer stays empty until a query opens rows; Query then puts the totals back.
    DBGridEh1->SetFooterRowCount(0);
    DBGridEh1->ClearFooters();
}

void Ttfcx::Query() {
    // Nothing is queried when the panel refuses for want of a department; the constructor's
    // options ask for the department code.
    if (Conditions->RefuseWithoutDepartment()) return;
    const db::Backend backend = WindowConnection()->backend();
    const bool joined = RadioButton2->isChecked();
    QueryConditions year(backend);
    // In the joined view the year matches the ledger row's year, so a student's refund lines meet
    // only that year's ledger row. Otherwise it matches the refund line's own year.
    year.Equal(joined ? "costdata.schoolyear" : "re_receipts.schoolyear", ui::Trimmed(ComboBox1->currentText()), true);
    // Lines with an empty or null ID number are left out in both views. In the joined view the ID
    // number is also the join key. The joined view is sorted by department, major and class codes,
    // and the lines-only view by voucher number.
    const db::Statement select =
        joined ? QStringLiteral("select ") + QString::fromUtf8(kLineColumns) + QString::fromUtf8(kLedgerColumns) +
                     QString::fromUtf8(kPayeeColumns) +
                     " from re_receipts, costdata where re_receipts.idnum = costdata.idnum"
                     " and re_receipts.idnum <> '' and re_receipts.idnum is not null" +
                     Conditions->And(backend) + year.And() +
                     db::Statement{db::OrderByCodePoints(
                                       backend, {"costdata.departno", "costdata.professionno", "costdata.classno"}),
                                   {}}
               : QStringLiteral("select ") + QString::fromUtf8(kLineColumns) + QString::fromUtf8(kPayeeColumns) +
                     " from re_receipts where re_receipts.idnum <> '' and re_receipts.idnum is not null" +
                     Conditions->And(backend) + year.And() +
                     db::Statement{db::OrderByCodePoints(backend, {"re_receipts.snum"}), {}};
    ADOQuery1->Close();
    ADOQuery1->Open(select);
    // This restores the footer that FormShow removed, summing the 退费金额 column.
    DBGridEh1->ShowTotals(QStringLiteral("退费日期"), QStringLiteral("单据编号"), {QStringLiteral("退费金额")});
    // Both of these headings come from kLineColumns, which is present in both views, so their
    // index is used without a check.
    for (const char* heading : {"退费日期", "退费形式"})
        DBGridEh1->View()->setColumnWidth(ADOQuery1->FieldIndex(QString::fromUtf8(heading)), 80);
    // The ledger headings exist only in the joined view, so a negative index, meaning the column
    // is absent, is skipped.
    for (const char* heading : {"单据编号", "退费原因", "部系名称", "专业名称", "班级名称"})
        if (const int c = ADOQuery1->FieldIndex(QString::fromUtf8(heading)); c >= 0)
            DBGridEh1->View()->setColumnWidth(c, 100);
    DBGridEh1->View()->setFocus();
    DBGridEh1->repaint();
}
