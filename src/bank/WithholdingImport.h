#pragma once
#include <QDate>
#include <QString>
#include <vector>

#include "bank/BankFiles.h"
#include "common/ImportRunner.h"
#include "platform/db/Money.h"
#include "platform/db/Statement.h"
#include "schema/Withholding.h"

namespace db {
class BulkLoad;
class Connection;
}

// The two imports of the bank's money into a withholding table, without a
// window: the windows, the tests and the benchmark run the same steps.
namespace bank {

// The message when another workstation imported into the table meanwhile.
inline const QString kImportBusy = QStringLiteral("其它工作站正在导入，请稍后再试。");

// What an import did, known once its steps ran.
struct ImportOutcome {
    int added = 0;           // rows added to the table
    db::Money before;        // the year's total of the mode before the import
    db::Money after;         // and after it
    qint64 lastKeyBefore = 0;  // the table's highest row key before the import
};

// What both imports share: the table, the year, the steps' common parts.
class WithholdingImport {
public:
    WithholdingImport(db::Connection& c, const schema::FeeItem& item, const QString& year);
    virtual ~WithholdingImport() = default;

    // The steps, run in one transaction (common::ImportRunner::Write, or
    // common::RunSteps inside a db::Transaction).
    virtual std::vector<common::ImportStep> Steps() = 0;
    const ImportOutcome& Outcome() const { return outcome_; }
    const schema::FeeItem& Item() const { return item_; }
    // The sum the file holds.
    virtual db::Money Expected() const = 0;
    // This import's rows whose student was not found, with the columns the
    // grid shows.
    db::Statement Unmatched() const;

protected:
    // The year's total of the mode (only unposted rows when told).
    db::Money Total(const QString& mode, bool unpostedOnly);
    // Takes the table's turn and notes the highest key.
    void Lock();
    // The first step: the table's turn taken, the staging table made afresh
    // and filled by `rows`, a tick per line of the file; its column
    // `lookedUp`, when given, indexed for the look-ups of the steps that
    // follow.
    common::ImportStep StagingStep(const schema::Table& staging, const QStringList& columns, int count,
                                   const std::function<void(db::BulkLoad&, const std::function<void()>&)>& rows,
                                   const QString& lookedUp = {});
    // Inserts the staged rows (the staging table as "st"): the columns
    // given, X from f4, 0 in the other amounts and the posted flag, and what
    // the completion gives a row of ID number `id` (CompletionOnInsert); the
    // count added.
    int Insert(const QString& staging, const QStringList& columns, const QStringList& values,
               const QVariantList& binds, const QString& id);
    virtual QStringList ShownColumns() const = 0;

    db::Connection& c_;
    const schema::FeeItem& item_;
    QString year_;
    ImportOutcome outcome_;
};

// The batch result of one fee item and year, dated by the window's date.
class BatchImport : public WithholdingImport {
public:
    BatchImport(db::Connection& c, const schema::FeeItem& item, const QString& year, const QDate& date,
                BatchResult file);

    // Lines of the file alike to rows already in the table (fee year, card,
    // ID number, name, amount, mode 批量; any date), each row matching one
    // line at most. Run before the import's transaction; the steps count
    // again and stop when the count changed.
    int CountRepeated();
    // Whether those lines are left out.
    void LeaveOutRepeated(bool leaveOut) { leaveOut_ = leaveOut; }
    std::vector<common::ImportStep> Steps() override;
    const BatchResult& File() const { return file_; }
    db::Money Expected() const override { return file_.expected; }

protected:
    QStringList ShownColumns() const override;

private:
    std::vector<bool> Repeated();

    QDate date_;
    BatchResult file_;
    int repeated_ = -1;  // counted before the transaction
    bool leaveOut_ = false;
};

// The single transfers of a statement, for one fee item and year: each line
// that brings money and is not in the table yet (the same trade date, time,
// card, name and amount in any row) a new row, completed by its card (see
// CardCompletion); the table's rows still waiting for their student
// completed first (CompleteStatementRows). The lines are screened in memory
// and their rows loaded whole; only the cards are staged.
class StatementImport : public WithholdingImport {
public:
    StatementImport(db::Connection& c, const schema::FeeItem& item, const QString& year, StatementLines file);
    std::vector<common::ImportStep> Steps() override;
    const StatementLines& File() const { return file_; }
    db::Money Expected() const override { return file_.expected; }

protected:
    QStringList ShownColumns() const override;

private:
    // Leaves out of taken_ the lines whose transfer the table holds.
    void LeaveOutImported();
    // Loads the rows of the lines taken, completed by their cards.
    void LoadRows();

    StatementLines file_;
    std::vector<int> taken_;  // the lines to import, by index, in the file's order
};

}  // namespace bank
