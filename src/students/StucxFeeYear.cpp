// The student window's fee-year tools: "更新" creates a fee year's ledger
// rows from the registers, "整理" deletes ledger rows no register holds.
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/ui/PickList.h"
#include "students/FeeYear.h"
#include "students/StudentQuery.h"
#include "students/Stucx.h"

namespace {

const QString kCaption = QStringLiteral("修改收费学生信息");

void Plain(const QString& text) { ui::Message(text, kCaption, ui::Icon::Information, ui::Buttons::Ok, nullptr); }

}  // namespace

void Tstuinto::ToolButton6Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        students::FeeYearRun run;
        run.year = ui::Trimmed(ComboBox8->currentText());
        if (run.year.isEmpty()) {
            Plain(QStringLiteral("收费年份不能为空，请选择收费年份。"));
            return;
        }
        // "个别更新" is for the grid's row: its state is checked, its ID
        // number run. While a card is being added or modified it shows
        // another student than that row, or none: refused until the edit ends.
        run.single = RadioButton2->isChecked();
        if (run.single && EditMode() != ui::EditMode::Browse) {
            Plain(QStringLiteral("正在%1学生信息，请先保存或放弃后再个别更新。")
                      .arg(EditMode() == ui::EditMode::Adding ? QStringLiteral("增加") : QStringLiteral("修改")));
            return;
        }
        const bool row = ADOQuery1->Active() && !ADOQuery1->IsEmpty();
        const QString state = !run.single ? ui::Trimmed(ui::SplitPicked(ComboBox14->currentText()).name)
                              : row       ? ui::Trimmed(ADOQuery1->AsString("state"))
                                          : QString();
        if (state != QStringLiteral("在读") && state != QStringLiteral("复读")) {
            Plain(QStringLiteral("学生数据中的学习状态不能为空，只能是在读或复读。请修改学习状态信息。"));
            return;
        }
        if (!Ask(QStringLiteral("确定要更新学生信息吗？"))) return;
        run.grade = ui::Trimmed(ComboBox1->currentText());
        run.secondary = students::RegisterOf(ui::SplitPicked(ComboBox10->currentText()).name) ==
                        QLatin1String("zstudent");
        run.idnum = row ? students::IdNumberText(ADOQuery1->AsString("idnum")) : QString();
        run.currentYear = QString::number(QDate::currentDate().year());
        run.registerFilter = students::ConditionsOf(LastQueryWhere);
        run.ledgerFilter = LastQueryLedgerWhere;
        // The purge is asked before anything is written, so that the whole
        // run is one transaction. The question comes also without a grade,
        // and then Yes purges nothing.
        const bool purge = Ask(QStringLiteral("您是否要从交费表中删除%1级未交费的学生信息？").arg(run.grade)) &&
                           !run.grade.isEmpty();
        run.carryOver = CheckBox1->isChecked();
        const bool done = Write([&] {
            db::Connection& c = *WindowConnection();
            students::LockFeeYearRows(c, run, purge);
            students::CreateFeeYearRows(c, run);
            students::ApplyCardChanges(c, run);
            students::FillEmptyFlags(c, run);
            if (run.carryOver) students::CarryOverStandards(c, run);
            if (purge) students::PurgeUnpaid(c, run);
            students::ResyncFromRegister(c, run);
            students::FinishFeeYearRows(c);
        });
        if (done) Plain(QStringLiteral("根据学生基本信息更新学生收费信息完成。"));
    });
}

void Tstuinto::ToolButton7Click() {
    Run([&] {
        if (!Session::Current().FullRights()) return;
        if (!Ask(QStringLiteral("本功能是将收费表中与学生信息表不匹配的数据删除，真要删除吗？"))) {
            Plain(QStringLiteral("未执行删除操作。"));
            return;
        }
        if (Write([&] { students::TidyUnmatched(*WindowConnection()); }))
            Plain(QStringLiteral("已将收费表中与学生信息表不匹配的数据删除。"));
    });
}
