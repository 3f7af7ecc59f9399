#include "bank/WithholdingImport.h"

#include <QHash>
#include <QSqlQuery>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Claim.h"
#include "platform/db/Planner.h"
#include "schema/Catalogue.h"
#include "bank/WithholdingCompletion.h"

namespace bank {

WithholdingImport::WithholdingImport(db::Connection& c, const schema::FeeItem& item, const QString& year)
    : c_(c), item_(item), year_(year) {}

db::Money WithholdingImport::Total(const QString& mode, bool unpostedOnly) {
    return c_.ScalarMoney("SELECT " + db::MoneySql("SUM(" + item_.amount + ")") + " FROM " + item_.table +
                              " WHERE schoolyear = ? AND mode = ?" + (unpostedOnly ? " AND rmark = 0" : ""),
                          {year_, mode});
}

void WithholdingImport::Lock() {
    db::LockTable(c_, item_.table);
    outcome_.lastKeyBefore = c_.Scalar("SELECT COALESCE(MAX(xid), 0) FROM " + item_.table).toLongLong();
}

int WithholdingImport::Insert(const QString& staging, const QStringList& columns, const QStringList& values,
                              const QVariantList& binds, const QString& id, const QString& joins,
                              const QString& registered) {
    const bank::Completion done = bank::CompletionOnInsert(item_, year_, id, "st.f2", "st.f4", registered);
    const QStringList amounts = {item_.amount, item_.MovedIn(), item_.MovedOut(), "anum", "rmark"};
    // the year's ledger rows may have been made a moment ago, unknown to the statistics
    return db::JoinedByHash(c_, [&] {
        return c_.ExecAffected(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT %5, %6, st.f4, 0, 0, 0, 0 FROM %7 st%8%9 ORDER BY st.xid")
                .arg(item_.table, columns.join(", "), done.columns.join(", "), amounts.join(", "), values.join(", "),
                     done.values.join(", "), staging, joins, done.joins),
            binds + done.valueBinds + done.joinBinds);
    });
}

common::ImportStep WithholdingImport::StagingStep(
    const schema::Table& staging, const QStringList& columns, int count,
    const std::function<void(db::BulkLoad&, const std::function<void()>&)>& rows) {
    return {.text = QStringLiteral("开始导入数据到原始表。"),
            .count = count,
            .tickText = QStringLiteral("导入第%1条记录"),
            .run = [this, staging, columns, rows](const std::function<void()>& tick) {
                // the table's turn first: the steps then see every other import's rows
                Lock();
                schema::CreateStaging(c_, staging);
                db::BulkLoad load(c_, staging.name, columns);
                rows(load, tick);
                load.Finish();
                db::Analyze(c_, staging.name);
            }};
}

db::Statement WithholdingImport::Unmatched() const {
    return {"SELECT " + ShownColumns().join(", ") + " FROM " + item_.table +
                " WHERE xid > ? AND departname = ? ORDER BY xid",
            {outcome_.lastKeyBefore, schema::kUndecided}};
}

// ---------------------------------------------------------------- batch

BatchImport::BatchImport(db::Connection& c, const schema::FeeItem& item, const QString& year, const QDate& date,
                         BatchResult file)
    : WithholdingImport(c, item, year), date_(date), file_(std::move(file)) {}

namespace {

QString LineKey(const QString& card, const QString& id, const QString& name, db::Money amount) {
    return card + QChar(0x1f) + id + QChar(0x1f) + name + QChar(0x1f) + QString::number(amount.Fen());
}

}  // namespace

std::vector<bool> BatchImport::Repeated() {
    QHash<QString, int> stored;
    QSqlQuery q = c_.Exec("SELECT bankno, idnum, stuname, " + item_.amount + " FROM " + item_.table +
                              " WHERE schoolyear = ? AND mode = ?",
                          {year_, schema::kBatchMode});
    while (q.next())
        ++stored[LineKey(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         db::Money::FromVariant(q.value(3)))];
    std::vector<bool> repeated(file_.lines.size(), false);
    if (stored.isEmpty()) return repeated;
    for (size_t i = 0; i < file_.lines.size(); ++i) {
        const BatchLine& l = file_.lines[i];
        auto it = stored.find(LineKey(l.card, l.id, l.name, l.amount));
        if (it == stored.end() || *it == 0) continue;
        --*it;
        repeated[i] = true;
    }
    return repeated;
}

int BatchImport::CountRepeated() {
    const std::vector<bool> r = Repeated();
    repeated_ = int(std::count(r.begin(), r.end(), true));
    return repeated_;
}

QStringList BatchImport::ShownColumns() const {
    return {"schoolyear", "paydate", "bankno", "idnum", "stuname", item_.amount, "departname", "classname"};
}

std::vector<common::ImportStep> BatchImport::Steps() {
    const QString staging = item_.batchStaging;
    return {
        StagingStep(schema::BatchStagingTable(item_), {"f2", "f3", "f4", "f5"}, int(file_.lines.size()),
                    [this](db::BulkLoad& load, const std::function<void()>& tick) {
                        const std::vector<bool> repeated = Repeated();
                        const int now = int(std::count(repeated.begin(), repeated.end(), true));
                        if (repeated_ >= 0 && now != repeated_) throw db::DbError(kImportBusy);
                        for (size_t i = 0; i < file_.lines.size(); ++i) {
                            const BatchLine& l = file_.lines[i];
                            if (!(leaveOut_ && repeated[i])) load.Add({l.card, l.name, l.amount.ToBind(), l.id});
                            tick();
                        }
                    }),
        {.text = QStringLiteral("正在更新学生银行卡信息..."),
         .run =
             [this, staging](const std::function<void()>&) {
                 outcome_.before = Total(schema::kBatchMode, true);
                 // a row keeps the ID number of its memo
                 outcome_.added = Insert(staging, {"schoolyear", "paydate", "idnum", "bankno", "stuname", "mode"},
                                         {"?", "?", "st.f5", "st.f2", "st.f3", "?"}, {year_, date_, schema::kBatchMode},
                                         "st.f5");
                 if (outcome_.added > 0) db::JoinedByHash(c_, [this] {
                         bank::DataImport(c_, item_.code, year_);
                         bank::MarkUndecided(c_, item_);
                         return 0;
                     });
                 outcome_.after = Total(schema::kBatchMode, true);
             }},
    };
}

// ---------------------------------------------------------------- statement

StatementImport::StatementImport(db::Connection& c, const schema::FeeItem& item, const QString& year,
                                 StatementLines file)
    : WithholdingImport(c, item, year), file_(std::move(file)) {}

QStringList StatementImport::ShownColumns() const {
    return {"schoolyear", "paydate", "paytime", "bankno", "idnum", "stuname", item_.amount, "departname", "classname"};
}

std::vector<common::ImportStep> StatementImport::Steps() {
    const QString staging = item_.statementStaging;
    return {
        StagingStep(schema::StatementStagingTable(item_), {"f1", "f2", "f3", "f4", "f5"}, int(file_.lines.size()),
                    [this](db::BulkLoad& load, const std::function<void()>& tick) {
                        for (const TransferLine& l : file_.lines) {
                            load.Add({l.date, l.card, l.name, l.credit.ToBind(), l.time});
                            tick();
                        }
                    }),
        {.text = QStringLiteral("正在更新学生银行卡收费信息..."),
         .run =
             [this, staging](const std::function<void()>&) {
                 const QString& t = item_.table;
                 // lines without credit, and transfers already in the table
                 c_.Exec("DELETE FROM " + staging + " WHERE f4 = 0");
                 c_.Exec("DELETE FROM " + staging + " WHERE EXISTS (SELECT 1 FROM " + t + " WHERE " + t +
                         ".paydate = " + staging + ".f1 AND " + t + ".paytime = " + staging + ".f5 AND " + t +
                         ".bankno = " + staging + ".f2 AND " + t + ".stuname = " + staging + ".f3 AND " + t + "." +
                         item_.amount + " = " + staging + ".f4)");
                 outcome_.before = Total(schema::kSingleMode, false);
                 // a line carries no ID number: its card's only holder's
                 outcome_.added = Insert(staging,
                                         {"schoolyear", "paydate", "paytime", "idnum", "bankno", "stuname", "mode"},
                                         {"?", "st.f1", "st.f5", "h.idnum", "st.f2", "st.f3", "?"},
                                         {year_, schema::kSingleMode}, "h.idnum",
                                         " LEFT JOIN (" + bank::CardHolders("SELECT f2 FROM " + staging) +
                                             ") h ON h.bankno = st.f2 LEFT JOIN student reg ON reg.xid = h.educated",
                                         "reg.Educationname");
                 // the table's other rows still waiting, and those of this import that found no student
                 if (outcome_.added > 0) db::JoinedByHash(c_, [this] {
                         bank::CompleteStatementRows(c_, item_, year_);
                         return 0;
                     });
                 outcome_.after = Total(schema::kSingleMode, false);
             }},
    };
}

}  // namespace bank
