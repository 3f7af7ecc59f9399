#include "cashdesk/Xjsf.h"

#include <tuple>

#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/PickList.h"

Txjsf* xjsf = nullptr;

namespace {

// The voucher's columns by fee item: the columns after the ten common ones,
// the amount a listed voucher must hold of the item, and the amounts the
// footer sums. The cash desk keeps any other item of a fund receipt in the
// other fee with its code, so such an item lists the other fee's columns
// for the vouchers of that code.
struct ItemColumns {
    QString columns;
    db::Statement amount;
    QStringList sums;
};

ItemColumns ColumnsOf(const ui::PickedItem& item) {
    struct Known {
        QStringList items;
        const char* columns;
        const char* amount;
        QStringList sums;
    };
    static const QList<Known> table = {
        {{""},
         R"(receipt.tcode AS "学费项目代码", receipt.tuition AS "学费金额", receipt.acode AS "住宿费项目代码", )"
         R"(receipt.accommodation AS "住宿费金额", receipt.bookfee AS "教材费金额", )"
         R"(receipt.Mitraining AS "军训费金额", receipt.rmark AS "记账标志")",
         "",
         {"学费金额", "住宿费金额", "教材费金额", "军训费金额"}},
        {{"学费"},
         R"(receipt.tcode AS "学费项目代码", receipt.tuition AS "学费金额", receipt.rmark AS "记账标志")",
         " and receipt.tuition > 0",
         {"学费金额"}},
        {{"住宿费"},
         R"(receipt.acode AS "住宿费项目代码", receipt.accommodation AS "住宿费金额", receipt.rmark AS "记账标志")",
         " and receipt.accommodation > 0",
         {"住宿费金额"}},
        {{"书费", "教材费"},
         R"(receipt.bookfee AS "教材费金额", receipt.rmark AS "记账标志")",
         " and receipt.bookfee > 0",
         {"教材费金额"}},
        {{"军训费"},
         R"(receipt.Mitraining AS "军训费金额", receipt.rmark AS "记账标志")",
         " and receipt.Mitraining > 0",
         {"军训费金额"}},
    };
    for (const Known& k : table)
        if (k.items.contains(item.name)) return {QString::fromUtf8(k.columns), {QString::fromUtf8(k.amount), {}}, k.sums};
    const Known& other = table.last();
    return {QString::fromUtf8(other.columns), {QStringLiteral(" and receipt.mcode = ?"), {item.code}}, other.sums};
}

const char* const kCommonColumns =
    R"(costdata.admissiondate AS "级次", costdata.departname AS "部系名称", )"
    R"(costdata.professionname AS "专业名称", costdata.classname AS "班级名称", receipt.schoolyear AS "交费年份", )"
    R"(receipt.duedate AS "交费日期", receipt.idnum AS "身份证号", receipt.stutestno AS "考生号", )"
    R"(receipt.stuno AS "学号", receipt.stuname AS "姓名", )";

const char* const kOtherPayerColumns =
    R"(qtreceipt.schoolyear AS "收费年份", qtreceipt.duedate AS "单据日期", qtreceipt.name AS "缴款人名称", )"
    R"(qtreceipt.pcode AS "交费项目代码", projectname.proname AS "项目名称", qtreceipt.moneys AS "交费金额", )"
    R"(qtreceipt.rmark AS "记账标志")";

const QString kOther = QStringLiteral("其它");

}  // namespace

Txjsf::Txjsf(QWidget* parent)
    : CashQueryWindow(parent, QStringLiteral("现金收费查询"),
                      QueryPanel::Options{.rule = CascadingPickLists::BelowFullRights::DepartmentAndCodedMajor},
                      ReportCaller::xjsf, QStringLiteral("现金收费明细表")) {
    // the boxes give the conditions of the voucher statement; the fee year
    // is compared also when empty, the fee item chooses the columns
    using Shown = QueryPanel::Shown;
    ComboBox3 = Conditions->Grade("ComboBox3", "costdata.admissiondate");
    ComboBox4 = Conditions->Department("ComboBox4", "costdata.departno").Caption(QStringLiteral("部系名称："));
    ComboBox5 = Conditions->Major("ComboBox5", "costdata.professionno").Caption(QStringLiteral("专业名称："));
    ComboBox6 = Conditions->Class("ComboBox6", "costdata.classno").Caption(QStringLiteral("班级名称："));
    Edit1 = Conditions->ExamineeNo("Edit1", "receipt.stutestno");
    Edit2 = Conditions->IdNumber("Edit2", "receipt.idnum");
    Edit3 = Conditions->StudentNo("Edit3", "receipt.stuno");
    Edit4 = Conditions->Name("Edit4", "receipt.stuname");
    ComboBox1 = Conditions->FeeYear("ComboBox1", "receipt.schoolyear")
                    .Caption(QStringLiteral("缴费年份："))
                    .EvenWhenEmpty()
                    .OnShow(Shown::ThisYear);
    ComboBox2 = Conditions->Level("ComboBox2", "receipt.educationname").AtMost(60);
    ComboBox7 = Conditions->FeeItems("ComboBox7", QString());
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", "receipt.duedate", QStringLiteral("交费日期："));
    LayOut(nullptr);
}

void Txjsf::Query() {
    if (Conditions->RefuseWithoutDepartment()) return;
    const db::Backend backend = WindowConnection()->backend();
    const QString level = ui::SplitPicked(ComboBox2->currentText()).name;
    const ui::PickedItem item = ui::SplitPicked(ComboBox7->currentText());
    const bool otherPayers = ui::Trimmed(ui::LeftCharacters(level, 60)) == kOther;
    const ItemColumns columns = ColumnsOf(item);
    db::Statement select;
    if (otherPayers) {
        // payers who are not students: the exact name, the item by its code;
        // by date and line
        QueryConditions c(backend);
        c.Equal("qtreceipt.name", ui::Trimmed(Edit4->text()))
            .Equal("qtreceipt.schoolyear", ui::Trimmed(ComboBox1->currentText()))
            .Equal("qtreceipt.pcode", item.code)
            .Days("qtreceipt.duedate", DateTimePicker1->date(), DateTimePicker2->date());
        select = db::Statement{QStringLiteral("select ") + QString::fromUtf8(kOtherPayerColumns) +
                                   " from qtreceipt, projectname where qtreceipt.pcode = projectname.pcode"
                                   " and projectname.educationname = ?",
                               {kOther}} +
                 c.And() + db::Statement{" order by qtreceipt.duedate, qtreceipt.idno", {}};
    } else {
        // by class, and within one by date and voucher, as the cash desk
        // lists them: one order on both back ends, in the grid and its file
        select = QStringLiteral("select ") + QString::fromUtf8(kCommonColumns) + columns.columns +
                 " from receipt, costdata where receipt.idnum = costdata.idnum and receipt.idnum <> ''"
                 " and receipt.idnum is not null and receipt.schoolyear = costdata.schoolyear" +
                 Conditions->And(backend) + columns.amount +
                 db::Statement{db::OrderByCodePoints(
                                   backend, {"costdata.departno", "costdata.professionno", "costdata.classno"}) +
                                   ", receipt.duedate, receipt.idno",
                               {}};
    }
    ADOQuery1->Close();
    DBGridEh1->SetFooterRowCount(0);
    DBGridEh1->ClearFooters();
    ADOQuery1->Open(select);
    if (ADOQuery1->RecordCount() == 0) return;
    if (otherPayers) DBGridEh1->ShowTotals(QStringLiteral("收费年份"), QStringLiteral("单据日期"), {QStringLiteral("交费金额")});
    else DBGridEh1->ShowTotals(QStringLiteral("部系名称"), QStringLiteral("专业名称"), columns.sums);
    const int widths[] = {80, 100, 140};
    for (int c = 1; c <= 3; ++c) DBGridEh1->View()->setColumnWidth(c, widths[c - 1]);
    DBGridEh1->View()->setFocus();
    DBGridEh1->repaint();
}
