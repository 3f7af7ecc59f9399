/*
 * Runs the window's batch deduction import. It checks the fee year and the import date, then reads
 * the chosen bank result file into a bank::BatchImport under the progress window. It asks whether
 * lines matching rows already imported should be kept, then leaves the import and its report to
 * RunImport.
 */
#include "bank/Plsf.h"

#include "bank/BankFiles.h"
#include "common/ImportRunner.h"

Tplsf* plsf = nullptr;

Tplsf::Tplsf(QWidget* parent) : BankImportWindow(QStringLiteral("批量收费数据导入"), true, parent) {}

Tplsf::~Tplsf() {
    if (plsf == this) plsf = nullptr;
}

// 导入
void Tplsf::Button1Click() {
    const QString year = CheckedYear();
    if (year.isEmpty()) return;
    const QDate date = bank::BankDate(Edit2->text());
    if (!date.isValid()) {
        Error(QStringLiteral("数据导入日期“%1”不是正确的日期，请按2026-09-01的格式输入。").arg(Edit2->text()));
        return;
    }
    const QString path = ChooseFile();
    if (path.isEmpty()) return;
    common::ImportRunner run(*this, common::ProgressWindow());
    std::unique_ptr<bank::BatchImport> import;
    int repeated = 0;
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] {
            import = std::make_unique<bank::BatchImport>(*WindowConnection(), ChosenItem(), year, date,
                                                         bank::ReadBatchResult(path));
            repeated = import->CountRepeated();
        }))
        return;
    // Answering yes keeps the repeated lines (LeaveOutRepeated(false)) and no leaves them out;
    // when none are repeated, nothing is asked.
    if (repeated > 0)
        import->LeaveOutRepeated(!Ask(QStringLiteral("其中%1条与已导入的批量代扣记录相同（可能是同一结果文件再次导入，"
                                                     "也可能是银行再次扣款），是否仍导入？")
                                          .arg(repeated)));
    RunImport(run, *import, QStringLiteral("应导入银行代扣费金额为%1元。实际导入金额%2元"),
              QStringLiteral("未更新学生批量收费信息，可能要导入的数据已存在。导入失败。"));
}
