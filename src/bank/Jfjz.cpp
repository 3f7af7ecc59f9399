/*
 * Builds the 网银代扣记账 window and runs a posting in two phases. Gather first calls PreparePosting
 * behind a progress window, which fills the session's work table and returns the row counts, the
 * sums and the keys of the postable withholding rows. The grid then lists the postable rows when
 * every row is postable, otherwise the unpostable ones, with the amounts in the status bar. Only
 * after the user agrees does Kfjz post exactly those keys in one write, with kChangedMeanwhile as
 * its message when the rows have moved on.
 */
#include "bank/Jfjz.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

#include "common/ImportRunner.h"
#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "bank/Kfjz.h"
#include "schema/Withholding.h"

Tjfjz* jfjz = nullptr;

namespace {

// A posted or changed row found by the claim: the whole posting is undone.
const QString kChangedMeanwhile =
    QStringLiteral("其它工作站已记账或修改了要记账的代扣数据，未作记账处理，请重新记账。");
// A failure of the database, while summing up or posting.
const QString kNotPosted = QStringLiteral("记账失败，本次没有记账任何代扣数据。");

}  // namespace

Tjfjz::Tjfjz(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("网银代扣记账"));
    Place(ui::Placement::CentreOnScreen, {640, 480});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("输出"), QStyle::SP_DriveFDIcon);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("记账"), QStyle::SP_DialogApplyButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    using Shown = QueryPanel::Shown;
    GroupBox2 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(GroupBox2, QueryPanel::Options{});
    // The year list runs from 2008 to 2099 and selects the current year on each showing.
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).Years(2008, 2099).OnShow(Shown::ThisYear);
    std::tie(DateTimePicker1, DateTimePicker2) =
        Conditions->Dates("DateTimePicker1", "DateTimePicker2", QString(), QStringLiteral("收费日期："));
    QGridLayout* boxes = Conditions->LayOut(2);
    auto* options = new QHBoxLayout;
    const QList<schema::FeeItem>& items = schema::FeeItems();
    // The three buttons take the words of the first three fee items in order, matching the indexes
    // ChosenItem returns for RadioButton1 to RadioButton3.
    QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QRadioButton(items[i].word, GroupBox2);
        (*buttons[i])->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        options->addWidget(*buttons[i]);
    }
    boxes->addLayout(options, boxes->rowCount(), 0, 1, -1);

    GroupBox1 = new QGroupBox(this);
    ADOQuery2 = new db::DataSet(this);
    DBGridEh1 = ui::NewGroupGrid(GroupBox1, ADOQuery2);
    StatusBar1 = ui::NewPanelStatusBar(this, {450, 50}, &panels_);
    // Panel 0 carries the amount line set by Gather.
    panels_[0]->setStyleSheet(QStringLiteral("color: blue"));

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox2, GroupBox1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tjfjz::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tjfjz::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tjfjz::ToolButton10Click);
}

QString Tjfjz::PanelText(int panel) const { return panels_[panel]->text(); }

// Each showing: this year, today twice, 学费, no caption and an empty grid.
void Tjfjz::FormShow() {
    Conditions->Fill();
    RadioButton1->setChecked(true);
    GroupBox1->setTitle(QString());
    panels_[0]->clear();
    ADOQuery2->Close();
}

void Tjfjz::FormClose() { ui::CloseDataSets(this); }

void Tjfjz::ToolButton10Click() { close(); }

// With neither the second nor the third button checked, the first fee item is used, as
// RadioButton1 gives.
const schema::FeeItem& Tjfjz::ChosenItem() const {
    if (RadioButton2->isChecked()) return schema::FeeItems()[1];
    if (RadioButton3->isChecked()) return schema::FeeItems()[2];
    return schema::FeeItems()[0];
}

// 记账
void Tjfjz::ToolButton2Click() {
    // The year is checked before anything is read; Gather later uses the same text trimmed.
    if (!IsFourDigitYear(ComboBox1->currentText())) {
        Error(QStringLiteral("收费年份应是四位数字，请重新选择。"));
        return;
    }
    Run([&] { Gather(); });
}

void Tjfjz::Gather() {
    // Caption and grid are cleared first, so a failed or empty gathering leaves nothing from an
    // earlier run on screen.
    GroupBox1->setTitle(QString());
    ADOQuery2->Close();
    const schema::FeeItem& item = ChosenItem();
    const QString year = ComboBox1->currentText().trimmed();
    db::Connection& c = *WindowConnection();
    bank::PostingWork work;
    {
        // This runner covers only the gathering; the posting below makes its own.
        common::ImportRunner run(*this, common::ProgressWindow());
        if (!run.Read(
                QStringLiteral("正在汇总代扣数据，请稍候...."),
                [&] {
                    work = bank::PreparePosting(c, item, year, DateTimePicker1->date(), DateTimePicker2->date(),
                                                QDate::currentDate());
                },
                {.undone = kNotPosted}))
            return;
    }
    // No unposted withholding row with a card in the year and dates: nothing is listed or asked.
    if (work.rows == 0) {
        Info(QStringLiteral("无可记账数据，不能记账。"));
        return;
    }
    // the rows that will be posted when all can be, else those that cannot,
    // by card, ID number and name
    const bool all = work.postable == work.rows;
    const QString h = bank::PostingWorkTable(item);
    ADOQuery2->Open("SELECT schoolyear AS \"收费年份\", idnum AS \"身份证号\", bankno AS \"银行账号\", stuname AS "
                    "\"姓名\", " +
                        item.amount + " AS \"" + item.word + "\" FROM " + h + " WHERE postable = ?" +
                        db::OrderByCodePoints(WindowConnection()->backend(), {"bankno", "idnum", "stuname"}),
                    {all ? 1 : 0});
    GroupBox1->setTitle(all ? QStringLiteral("能够记账扣费信息") : QStringLiteral("不能记账扣费信息"));
    // The expected amount covers every gathered row, the actual one only the postable rows.
    panels_[0]->setText(QStringLiteral("应记账金额%1元,实际记账金额%2元，差额%3元")
                            .arg(work.expected.ToGeneral(), work.postableSum.ToGeneral(),
                                 work.Unpostable().ToGeneral()));
    const QString question =
        all ? QStringLiteral("应记账行数与记账处理行数相同。进行记账处理吗？")
            : QStringLiteral("应记账行数%1,实际记账行数%2行。进行记账处理吗？").arg(work.rows).arg(work.postable);
    if (!Ask(question)) {
        Info(QStringLiteral("未作记账处理。"));
        return;
    }
    // Rows with none postable give no keys; e.g. 4 rows and 0 postable show the four in the grid
    // and, after Yes, stop here without writing.
    if (work.keys.isEmpty()) {
        Info(QStringLiteral("无可记账数据，不能记账。"));
        return;
    }
    common::ImportRunner run(*this, common::ProgressWindow());
    // The postable sum that was shown goes in as the expected amount, so Kfjz refuses when the
    // claimed rows no longer add up to it.
    if (run.Write({{.text = QStringLiteral("正在记账，请稍候...."),
                    .run = [&](const auto&) { bank::Kfjz(c, item, year, work.keys, work.postableSum, kChangedMeanwhile); }}},
                  {.undone = kNotPosted}))
        run.Close(QStringLiteral("记账完成。"));
}

// 输出
void Tjfjz::ToolButton1Click() {
    Run([&] {
        if (ExportPlainGrid(this, *DBGridEh1))
            ui::Message(QStringLiteral("EXCEL文件已保存。"), QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok,
                        this);
    });
}
