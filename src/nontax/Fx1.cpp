/*
 * A window that computes collection statistics and shows or exports them. The query panel in
 * GroupBox1 filters by grade, department, level and statistics year, and the radio buttons pick
 * the analysis mode. ToolButton1Click checks the boxes, shows the shared progress window `jd`,
 * runs nontax::RunCollectionAnalysis with the panel's condition, and then lets ShowResult open and
 * format the result grid. StepProgress advances the same bar during both steps. ToolButton4Click
 * exports the grid with a title built from the boxes.
 */
#include "nontax/Fx1.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <tuple>

#include "common/Jd.h"
#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tsffx* sffx = nullptr;

namespace {

// One step of the progress window's bar; beyond its maximum it stays full.
void StepProgress() {
    // Stepping only below the maximum keeps surplus steps harmless, such as ShowResult's one step
    // per column. Refresh still runs, so the window is repainted even when the bar is full.
    if (jd->ProgressBar1->value() < jd->ProgressBar1->maximum()) jd->ProgressBar1->StepIt();
    jd->Refresh();
}

}  // namespace

Tsffx::Tsffx(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费统计分析"));
    Place(ui::Placement::CentreOnScreen, {791, 580});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("统计"), QStyle::SP_FileDialogContentsView);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("打印"), QStyle::SP_FileIcon);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // every box starts empty; the department filters by its name, a
    // department without a code is none (also for the rights rule)
    using Shown = QueryPanel::Shown;
    using Take = QueryPanel::Take;
    GroupBox1 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(
        GroupBox1, QueryPanel::Options{.queryWithoutDepartment = Session::Rights::FullOrQueryAll,
                                       .departmentNeeded = Take::Code});
    std::tie(ComboBox1, ComboBox6) =
        Conditions->FeeYears("ComboBox1", "ComboBox6", "admissiondate", QStringLiteral("级次："), Shown::Emptied);
    ComboBox5 = Conditions->Department("ComboBox5", "departname").Taken(Take::NameIfCoded).OnShow(Shown::Emptied);
    ComboBox2 = Conditions->Level("ComboBox2", "educationname").AtMost(30).OnShow(Shown::Emptied);
    std::tie(ComboBox3, ComboBox4) =
        Conditions->FeeYears("ComboBox3", "ComboBox4", "schoolyear", QStringLiteral("统计年份："), Shown::Emptied);
    Conditions->LayOut(4);

    GroupBox2 = new QGroupBox(this);
    auto* modes = new QHBoxLayout(GroupBox2);
    modes->setContentsMargins(6, 2, 6, 2);
    auto mode = [&](const char* name, const char* caption) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), GroupBox2);
        b->setObjectName(name);
        modes->addWidget(b);
        return b;
    };
    RadioButton3 = mode("RadioButton3", "综合统计");
    RadioButton1 = mode("RadioButton1", "按级次统计");
    RadioButton2 = mode("RadioButton2", "按学历层次和级次统计");
    RadioButton4 = mode("RadioButton4", "按学历层次统计");
    RadioButton5 = mode("RadioButton5", "按收费标准分类统计");
    modes->addStretch(1);
    // Also the fallback: Mode returns Overall for RadioButton3 and when no button is checked.
    RadioButton3->setChecked(true);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewStatusBar(this);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, GroupBox2, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsffx::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tsffx::ToolButton4Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsffx::ToolButton10Click);
}

// --- showing and closing

void Tsffx::FormShow() {
    Conditions->Fill();
    // Each showing resets the mode to overall statistics after the boxes are refilled.
    RadioButton3->setChecked(true);
}

void Tsffx::FormClose() { ui::CloseDataSets(this); }

void Tsffx::ToolButton10Click() { close(); }

// --- the statistics

nontax::AnalysisMode Tsffx::Mode() const {
    using M = nontax::AnalysisMode;
    if (RadioButton1->isChecked()) return M::ByGrade;
    if (RadioButton2->isChecked()) return M::ByLevelAndGrade;
    if (RadioButton4->isChecked()) return M::ByLevel;
    if (RadioButton5->isChecked()) return M::ByStandard;
    return M::Overall;
}

void Tsffx::ToolButton1Click() {
    // Both refusals come before `jd` is touched, so a refused query leaves the progress window
    // hidden and this window enabled.
    if (Conditions->RefuseWithoutDepartment()) return;
    if (!IsYearOrEmpty(ComboBox3->currentText()) || !IsYearOrEmpty(ComboBox4->currentText())) {
        Info(QStringLiteral("统计年份不正确。"), ui::Icon::Information);
        return;
    }
    const nontax::AnalysisMode mode = Mode();
    // Repaints now, because the window is disabled and the long computation blocks it until the
    // result is shown.
    repaint();
    jd->ProgressBar1->SetStep(1);
    jd->ProgressBar1->setVisible(true);
    jd->Show();
    jd->Label1->setText(QStringLiteral("正在进行统计,请稍候...."));
    // The maximum depends on the mode. Steps come from the analysis callback and then one per
    // result column, and StepProgress stops the bar at its maximum.
    jd->ProgressBar1->setRange(0, nontax::AnalysisProgressMaximum(mode));
    jd->ProgressBar1->setValue(0);
    jd->Refresh();
    // Disabled for the whole run so a second click cannot start another analysis.
    setEnabled(false);
    db::Connection* c = WindowConnection();
    // The && means ShowResult runs only when the computation succeeded. The condition is built for
    // this connection's backend.
    const bool done =
        Compute([&] { nontax::RunCollectionAnalysis(*c, mode, Conditions->Where(c->backend()), StepProgress); }) &&
                      Run([&] { ShowResult(mode); });
    if (!done) return;  // the window is enabled again and jd gone
    // The range is reset and the bar hidden before closing, so the next run starts from an empty
    // bar.
    jd->ProgressBar1->setRange(0, 0);
    jd->ProgressBar1->setVisible(false);
    setEnabled(true);
    jd->Close();
}

// The result titled by its headings, the mode's leading columns frozen,
// the first column 100 pixels wide and the others 90, rates with two
// decimals.
void Tsffx::ShowResult(nontax::AnalysisMode mode) {
    ADOQuery1->Close();
    ADOQuery1->Open(nontax::AnalysisResultSql(WindowConnection()->backend(), mode));
    QHeaderView* header = DBGridEh1->View()->horizontalHeader();
    // Each column is handled by its heading: rate columns get two decimals, widths are set by
    // position, and one progress step is taken.
    for (int c = 0; c < ADOQuery1->FieldCount(); ++c) {
        const QString field = ADOQuery1->FieldName(c);
        if (nontax::IsRateHeading(field)) ADOQuery1->SetDisplayFormat(field, QStringLiteral("0.00"));
        header->resizeSection(c, c == 0 ? 100 : 90);
        StepProgress();
    }
    // The columns are frozen after Open, since the frozen count depends on the mode's column
    // layout.
    DBGridEh1->SetFrozenColumns(nontax::AnalysisFrozenColumns(mode));
}

// --- the export

QString Tsffx::ReportTitle() const {
    // the grade as typed; the grade-to box does not enter the title
    QString title = QStringLiteral("澜岳学院");
    // The grade is used untrimmed, while the years are trimmed. For example, grade "2020" with
    // years "2021" and "2022" gives "澜岳学院2020级2021年至2022年收费统计表". With every box empty the title is
    // "澜岳学院收费统计表".
    if (!ComboBox1->currentText().isEmpty()) title += ComboBox1->currentText() + QStringLiteral("级");
    const QString from = ui::Trimmed(ComboBox3->currentText()), to = ui::Trimmed(ComboBox4->currentText());
    if (!from.isEmpty()) title += from + QStringLiteral("年");
    if (!to.isEmpty()) title += QStringLiteral("至") + to + QStringLiteral("年");
    return title + QStringLiteral("收费统计表");
}

void Tsffx::ToolButton4Click() {
    // The title is read from the boxes at click time, so it reflects their current text, not the
    // text used for the last statistics run.
    Run([&] { ExportTitledReport(this, *DBGridEh1, ReportTitle(), StatusBar1, ReportCaller::sffx); });
}
