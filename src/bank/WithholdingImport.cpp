/*
 * Runs the two imports of bank money into a fee item's withholding table as ordered steps in the
 * caller's transaction. Each import's first step, StagingStep, calls Lock to take the table's turn
 * and note its highest xid, then bulk-loads a staging table. Later steps record the mode's total,
 * add the rows and record the total again, so Outcome can compare the two and Unmatched can list
 * this import's rows left 待定. The batch import inserts its staged lines with Insert and then
 * completes them with DataImport and MarkUndecided. The statement import screens its lines in
 * memory, completes the table's waiting rows, then bulk-loads its own rows already completed by
 * CardCompletion.
 */
#include "bank/WithholdingImport.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Claim.h"
#include "platform/db/Planner.h"
#include "schema/Catalogue.h"
#include "bank/WithholdingCompletion.h"

namespace bank {

WithholdingImport::WithholdingImport(db::Connection& c, const schema::FeeItem& item, const QString& year)
    : c_(c), item_(item), year_(year) {}

// The SUM of the item's amount column is wrapped by MoneySql and filtered by fee year and mode.
// When unpostedOnly is set, only rows with rmark = 0 count. The batch steps pass true; the
// statement steps pass false.
db::Money WithholdingImport::Total(const QString& mode, bool unpostedOnly) {
    return c_.ScalarMoney("SELECT " + db::MoneySql("SUM(" + item_.amount + ")") + " FROM " + item_.table +
                              " WHERE schoolyear = ? AND mode = ?" + (unpostedOnly ? " AND rmark = 0" : ""),
                          {year_, mode});
}

void WithholdingImport::Lock() {
    db::LockTable(c_, item_.table);
    // COALESCE gives 0 for an empty table, so Unmatched's "xid > ?" then covers every row. The key
    // is read after the table is taken, so it separates the rows that were already there from this
    // import's rows.
    outcome_.lastKeyBefore = c_.Scalar("SELECT COALESCE(MAX(xid), 0) FROM " + item_.table).toLongLong();
}

int WithholdingImport::Insert(const QString& staging, const QStringList& columns, const QStringList& values,
                              const QVariantList& binds, const QString& id) {
    // The staging table is aliased st; f2 holds the card and f4 the amount, and the completion's
    // expressions read them from there.
    const bank::Completion done = bank::CompletionOnInsert(c_.backend(), item_, year_, id, "st.f2", "st.f4");
    // These five columns pair in order with the select's "st.f4, 0, 0, 0, 0". X gets the staged
    // amount; moved-in, moved-out, anum and rmark get 0.
    const QStringList amounts = {item_.amount, item_.MovedIn(), item_.MovedOut(), "anum", "rmark"};
    // new rows alone, the table held (Lock): no other writer's row is met.
    // The year's ledger rows may have been made a moment ago, unknown to the statistics
    return db::JoinedByHash(c_, [&] {
        // The insert and select lists must line up: the caller's columns with `values`, the
        // completion's columns with done.values, then the amounts. The binds follow the order in
        // which the "?" appear in the text: the caller's, then the completion's values, then its
        // joins, which come after FROM. ORDER BY st.xid gives the new rows xids in the file's
        // order. The result is the number of rows inserted.
        return c_.ExecAffected(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT %5, %6, st.f4, 0, 0, 0, 0 FROM %7 st%8 ORDER BY st.xid")
                .arg(item_.table, columns.join(", "), done.columns.join(", "), amounts.join(", "), values.join(", "),
                     done.values.join(", "), staging, done.joins),
            binds + done.valueBinds + done.joinBinds);
    });
}

// `count` is the number of ticks the runner expects; the step's lambda copies staging, columns,
// rows and lookedUp, so it can run after the arguments are gone.
common::ImportStep WithholdingImport::StagingStep(
    const schema::Table& staging, const QStringList& columns, int count,
    const std::function<void(db::BulkLoad&, const std::function<void()>&)>& rows, const QString& lookedUp) {
    return {.text = QStringLiteral("开始导入数据到原始表。"),
            .count = count,
            .tickText = QStringLiteral("导入第%1条记录"),
            .run = [this, staging, columns, rows, lookedUp](const std::function<void()>& tick) {
                // the table's turn first: the steps then see every other import's rows
                Lock();
                // The staging table is made afresh on every run, so rows left from an earlier
                // import never mix in.
                schema::CreateStaging(c_, staging);
                db::BulkLoad load(c_, staging.name, columns);
                // The import's callback adds each row to the load and ticks once per line of the
                // file, including lines it leaves out.
                rows(load, tick);
                load.Finish();
                // SQLite would build a list of the column's values for every
                // statement that looks rows up in it; PostgreSQL hashes them
                if (!lookedUp.isEmpty() && !c_.IsPostgres())
                    c_.Exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(staging.name, lookedUp));
                // Analyze runs after the fill so the planner sees the staging table's real size in
                // the steps that follow.
                db::Analyze(c_, staging.name);
            }};
}

// Selects this import's rows (xid above the key noted by Lock) that were left in department 待定, in
// insertion order, with the columns the subclass shows.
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

// The fields are joined with the unit separator 0x1f so that neighbouring fields don't run
// together: card "12" with ID "3" and card "1" with ID "23" give different keys. The amount is
// compared as whole fen.
QString LineKey(const QString& card, const QString& id, const QString& name, db::Money amount) {
    return card + QChar(0x1f) + id + QChar(0x1f) + name + QChar(0x1f) + QString::number(amount.Fen());
}

}  // namespace

// Works as a multiset: each stored row adds one to its key, and each matching file line uses one
// up. If the table holds key K once and the file has K three times, only the first of those lines
// counts as repeated. The date is not part of the key, so rows of any date match.
std::vector<bool> BatchImport::Repeated() {
    QHash<QString, int> stored;
    QSqlQuery q = c_.Exec("SELECT bankno, idnum, stuname, " + item_.amount + " FROM " + item_.table +
                              " WHERE schoolyear = ? AND mode = ?",
                          {year_, schema::kBatchMode});
    while (q.next())
        ++stored[LineKey(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         db::Money::FromVariant(q.value(3)))];
    std::vector<bool> repeated(file_.lines.size(), false);
    // With no stored rows of the year and mode, no line can repeat.
    if (stored.isEmpty()) return repeated;
    for (size_t i = 0; i < file_.lines.size(); ++i) {
        const BatchLine& l = file_.lines[i];
        auto it = stored.find(LineKey(l.card, l.id, l.name, l.amount));
        // A count of zero means earlier lines of the file have already used up every stored copy
        // of this key.
        if (it == stored.end() || *it == 0) continue;
        --*it;
        repeated[i] = true;
    }
    return repeated;
}

int BatchImport::CountRepeated() {
    const std::vector<bool> r = Repeated();
    // Kept in repeated_ so the staging step can count again inside the transaction and compare.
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
                        // repeated_ stays -1 unless CountRepeated ran. If the count changed,
                        // another import wrote to the table between the question and the
                        // transaction, and throwing stops the whole transaction instead of leaving
                        // out a different set of lines.
                        if (repeated_ >= 0 && now != repeated_) throw db::DbError(kImportBusy);
                        for (size_t i = 0; i < file_.lines.size(); ++i) {
                            const BatchLine& l = file_.lines[i];
                            // The values go in staging column order f2 card, f3 name, f4 amount,
                            // f5 ID number, as the column list above names them.
                            if (!(leaveOut_ && repeated[i])) load.Add({l.card, l.name, l.amount.ToBind(), l.id});
                            tick();
                        }
                    }),
        {.text = QStringLiteral("正在更新学生银行卡信息..."),
         .run =
             [this, staging](const std::function<void()>&) {
                 // This is the unposted batch total of the fee year before any row of this import
                 // is added.
                 outcome_.before = Total(schema::kBatchMode, true);
                 // a row keeps the ID number of its memo
                 outcome_.added = Insert(staging, {"schoolyear", "paydate", "idnum", "bankno", "stuname", "mode"},
                                         {"?", "?", "st.f5", "st.f2", "st.f3", "?"}, {year_, date_, schema::kBatchMode},
                                         "st.f5");
                 if (outcome_.added > 0) db::JoinedByHash(c_, [this] {
                         bank::DataImport(c_, item_.code, year_);
                         // MarkUndecided comes after DataImport, so only rows whose ledger row was
                         // not found get 待定, which Unmatched then lists.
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

namespace {

// A transfer as the screen compares it: trade date (ISO), time, card, name
// and amount in fen.
QString TransferKey(const QString& date, const QString& time, const QString& card, const QString& name, qint64 fen) {
    // Uses the same 0x1f separator as LineKey, so fields can't shift into one another.
    return date + QChar(0x1f) + time + QChar(0x1f) + card + QChar(0x1f) + name + QChar(0x1f) + QString::number(fen);
}

}  // namespace

// Every line whose five-part key matches any row is dropped. The set keeps no counts, so two equal
// lines are both dropped even if the table holds one such row.
void StatementImport::LeaveOutImported() {
    // the transfers of the table's rows of the staged cards, any year and
    // mode; a value missing equals none, as SQL compares NULL; a date as the
    // table holds it (SQLite: its text)
    db::DataSet rows(nullptr, &c_);
    rows.Open("SELECT paydate, paytime, bankno, stuname, " + item_.amount + " FROM " + item_.table +
              " WHERE bankno IN (SELECT f2 FROM " + item_.statementStaging + ")");
    QSet<QString> imported;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        bool whole = true;
        // A row with any NULL among the five values joins no key, just as an SQL comparison with
        // NULL never matches.
        for (int column = 0; column < 5; ++column) whole = whole && !rows.Value(r, column).isNull();
        if (whole)
            imported.insert(TransferKey(rows.Value(r, 0).toString(), rows.Value(r, 1).toString(),
                                        rows.Value(r, 2).toString(), rows.Value(r, 3).toString(),
                                        db::Money::FromVariant(rows.Value(r, 4)).Fen()));
    }
    // Nothing imported for these cards means nothing to screen.
    if (imported.isEmpty()) return;
    std::erase_if(taken_, [&](int i) {
        const TransferLine& l = file_.lines[size_t(i)];
        // A line with a null name never matches, for the same reason a row with NULL was skipped
        // above.
        return !l.name.isNull() &&
               imported.contains(TransferKey(l.date.toString(Qt::ISODate), l.time, l.card, l.name, l.credit.Fen()));
    });
}

void StatementImport::LoadRows() {
    // Built before the load starts: its constructor reads the register and ledger rows of the
    // staged cards once, and after that Append only looks them up in memory.
    const bank::CardCompletion students(c_, item_.statementStaging, "f2", year_);
    const QStringList columns = QStringList{"schoolyear", "paydate", "paytime", "bankno", "stuname", "mode",
                                            item_.amount, item_.Adjusted(), item_.Paid(), item_.MovedIn(),
                                            item_.MovedOut(), "anum", "rmark"} +
                                bank::CardCompletion::Columns();
    // These are the positions of department and class in the combined list; they come from
    // CardCompletion::Columns.
    const int department = int(columns.indexOf("departname")), className = int(columns.indexOf("classname"));
    const QVariant zero = db::Money().ToBind();
    const QVariant year = year_, mode = schema::kSingleMode;
    db::BulkLoad load(c_, item_.table, columns);
    load.Stream();  // nothing else runs on the connection until the rows are in
    QVariantList row;
    row.reserve(columns.size());
    for (const int i : taken_) {
        const TransferLine& l = file_.lines[size_t(i)];
        const QVariant credit = l.credit.ToBind();
        // X, s_X and aX the credit: nothing moved in or out, nothing refunded, not posted
        row.clear();
        // The 13 values follow the first 13 columns in order: year, date, time, card, name, mode,
        // then X, the adjusted amount and the paid amount all equal to the credit, moved-in,
        // moved-out and anum as zero money, and rmark 0.
        row << year << l.date << l.time << l.card << l.name << mode << credit << credit << credit << zero << zero << zero
            << 0;
        // Appends the ID number, level, grade, department, major and class that the card yields. A
        // card with no single holder leaves these values null.
        students.Append(l.card, row);
        // a row without department is 待定 in department and class (MarkUndecided)
        if (row[department].isNull()) row[department] = row[className] = schema::kUndecided;
        load.Add(row);
    }
    load.Finish();
}

std::vector<common::ImportStep> StatementImport::Steps() {
    return {
        StagingStep(schema::StatementStagingTable(item_), {"f2"}, int(file_.lines.size()),
                    [this](db::BulkLoad& load, const std::function<void()>& tick) {
                        // the lines that bring money; each of their cards staged once
                        taken_.clear();
                        QSet<QString> staged;
                        for (size_t i = 0; i < file_.lines.size(); ++i) {
                            const TransferLine& l = file_.lines[i];
                            // Lines with zero credit are only ticked; they are neither imported
                            // nor staged.
                            if (!l.credit.IsZero()) {
                                taken_.push_back(int(i));
                                // Each card is staged once; the f2 index (lookedUp) serves the
                                // card look-ups of CardCompletion and LeaveOutImported.
                                if (!staged.contains(l.card)) {
                                    staged.insert(l.card);
                                    load.Add({l.card});
                                }
                            }
                            tick();
                        }
                    },
                    "f2"),
        {.text = QStringLiteral("正在更新学生银行卡收费信息..."),
         .run =
             [this](const std::function<void()>&) {
                 // transfers already in the table
                 LeaveOutImported();
                 // This is the total of every single-mode row of the year, posted or not, taken
                 // after the screening and before any new row.
                 outcome_.before = Total(schema::kSingleMode, false);
                 // The number of lines left after the screening is already the number of rows
                 // LoadRows will add.
                 outcome_.added = int(taken_.size());
             }},
        {.run =
             [this](const std::function<void()>&) {
                 // the table's other rows still waiting, before this import's come in complete
                 if (outcome_.added > 0) db::JoinedByHash(c_, [this] {
                         // Runs before LoadRows, so the completion only meets rows already in the
                         // table. The new rows arrive complete and are written once.
                         bank::CompleteStatementRows(c_, item_, year_);
                         return 0;
                     });
             }},
        {.run =
             [this](const std::function<void()>&) {
                 // a line carries no ID number: its card's only holder's
                 if (outcome_.added > 0) LoadRows();
                 // The after total includes the rows just loaded, so after minus before equals the
                 // sum of their credits.
                 outcome_.after = Total(schema::kSingleMode, false);
             }},
    };
}

}  // namespace bank
