/*
 * Runs the import of this window: once a fee year and a file are chosen, the statement is read and
 * the import is built behind a progress window, then handed to the shared import run with its two
 * closing messages.
 */
#include "bank/Dbsfsj.h"

#include "bank/BankFiles.h"
#include "common/ImportRunner.h"

Tdbsfsj* dbsfsj = nullptr;

Tdbsfsj::Tdbsfsj(QWidget* parent) : BankImportWindow(QStringLiteral("单笔收费数据导入"), false, parent) {}

Tdbsfsj::~Tdbsfsj() {
    if (dbsfsj == this) dbsfsj = nullptr;
}

// 导入; the dates come from the statement, not from the date box
void Tdbsfsj::Button1Click() {
    const QString year = CheckedYear();
    if (year.isEmpty()) return;
    const QString path = ChooseFile();
    if (path.isEmpty()) return;
    common::ImportRunner run(*this, common::ProgressWindow());
    std::unique_ptr<bank::StatementImport> import;
    // When Read reports failure the window returns here, so `import` is used below only after the
    // read succeeded.
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] {
            import = std::make_unique<bank::StatementImport>(*WindowConnection(), ChosenItem(), year,
                                                             bank::ReadStatement(path));
        }))
        return;
    RunImport(run, *import, QStringLiteral("应导入银行代扣费金额%1元。实际导入金额%2元"),
              QStringLiteral("未更新学生单笔收费信息，可能要导入的数据已存在。导入失败。"));
}
