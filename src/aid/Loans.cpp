#include "aid/Loans.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <optional>

#include "common/ImportRows.h"
#include "common/Posting.h"
#include "common/WorkbookPreparation.h"
#include "platform/db/BoundTexts.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/LockOrder.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Planner.h"
#include "platform/db/TextMatch.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "schema/Catalogue.h"

namespace aid {
namespace {

const QString kTransferSheet = QStringLiteral("gxdzmx");

// Stops an import at a line of its file.
[[noreturn]] void RefuseLine(int line, const QString& why) {
    throw db::DbError(QStringLiteral("第%1行：%2。没有导入任何数据。").arg(line).arg(why));
}

// The text of a cell that holds an ID number: a number of more than 15
// digits has lost its last ones and stops the import.
QString IdCellText(const xls::Table& table, int row, int column, const QString& what) {
    const QString text = table.Text(row, column);
    if (const QString lost = common::LostDigits(what, text, table.IsNumber(row, column)); !lost.isEmpty())
        RefuseLine(row + 2, lost);
    return text;
}

// What a ledger row `a` adds to the student's cumulative arrears, in whole
// fen: due less collected, less the loan parts, plus the refunds of the
// items and the ledger's loan refund. Whole fen are exact on both back ends
// and are summed here, not by the server. PostgreSQL's cast rounds its
// exact NUMERIC to the nearest whole; SQLite's cuts its REAL toward zero,
// so there it is rounded first.
QString ArrearsFen(const db::Connection& c) {
    const QString arrears = QStringLiteral(
        "(a.tuitionstandard + a.accommodationstandard + a.bookfeestandard + a.Mitrainingstandard - a.tuition - "
        "a.accommodation - a.bookfee - a.Mitraining - a.tloan - a.aloan - a.bloan - a.mloan + a.r_tuition + "
        "a.r_accommodation + a.r_bookfee + a.r_Mitraining + a.refund) * 100");
    return c.IsPostgres() ? "CAST(" + arrears + " AS BIGINT)" : "CAST(ROUND(" + arrears + ") AS BIGINT)";
}

// A student of the list and what his lines take from the database.
struct Student {
    bool ofYear = false;  // he has a ledger row of the year
    bool summed = false;  // a ledger row of his up to the year has all of its amounts
    qint64 arrearsFen = 0;
    QVariant stuno, bankno, stutestno;         // of his ledger row of the year
    QVariant departno, professionno, classno;  // of his first register row by key
    qlonglong registerKey = 0;                 // that row's key; 0: none read yet
    // his transfers on the lines so far: their sum, and the highest it reached
    db::Money sofar, peak;
    bool listed = false;  // a line of his was loaded
};

// The students of the list, each once, and the student of each line (-1
// for an empty ID number, which matches no row).
struct Students {
    std::vector<Student> each;
    std::vector<int> ofLine;
};

// The list's students with their ledger rows up to the year and their
// register rows, each row read once and found by its student's place in the
// list. The ledger holds one row per student and fee year (a unique index
// keeps it so).
Students ReadStudents(db::Connection& c, const QString& year, const TransferList& list) {
    Students students;
    QHash<QString, int> index;
    index.reserve(qsizetype(list.rows.size()));
    std::vector<QString> ids;
    students.ofLine.reserve(list.rows.size());
    for (const Transfer& t : list.rows) {
        if (t.idnum.isEmpty()) {
            students.ofLine.push_back(-1);
            continue;
        }
        auto found = index.constFind(t.idnum);
        if (found == index.cend()) {
            found = index.insert(t.idnum, int(ids.size()));
            ids.push_back(t.idnum);
        }
        students.ofLine.push_back(*found);
    }
    students.each.resize(ids.size());
    if (ids.empty()) return students;
    const QVariant bound = db::TextsValue(ids);
    const QString joined = "(" + db::NumberedTexts(c.backend()) + ") j CROSS JOIN ";
    const QString ofYear = QStringLiteral("CASE WHEN a.schoolyear = ? THEN a.%1 END");
    db::DataSet ledger(nullptr, &c), registered(nullptr, &c);
    db::JoinedByHash(c, [&] {
        ledger.Open("SELECT j.n, CASE WHEN a.schoolyear = ? THEN 1 END, " + ofYear.arg("stuno") + ", " +
                        ofYear.arg("bankno") + ", " + ofYear.arg("stutestno") + ", " + ArrearsFen(c) + " FROM " +
                        joined + "costdata a WHERE a.idnum = j.value AND a.schoolyear" +
                        db::CodePointCollation(c.backend()) + " <= ?",
                    {year, year, year, year, bound, year});
        registered.Open("SELECT j.n, s.xid, s.departno, s.professionno, s.classno FROM " + joined +
                            "student s WHERE s.idnum = j.value",
                        {bound});
        return 0;
    });
    auto of = [&](const db::DataSet& rows, int r) -> Student& {
        return students.each.at(size_t(rows.Value(r, 0).toLongLong()));
    };
    for (int r = 0; r < ledger.RecordCount(); ++r) {
        Student& s = of(ledger, r);
        if (!ledger.Value(r, 1).isNull()) {
            s.ofYear = true;
            s.stuno = ledger.Value(r, 2);
            s.bankno = ledger.Value(r, 3);
            s.stutestno = ledger.Value(r, 4);
        }
        if (const QVariant fen = ledger.Value(r, 5); !fen.isNull()) {
            s.summed = true;
            s.arrearsFen += fen.toLongLong();
        }
    }
    for (int r = 0; r < registered.RecordCount(); ++r) {
        Student& s = of(registered, r);
        const qlonglong key = registered.Value(r, 1).toLongLong();
        if (s.registerKey != 0 && s.registerKey < key) continue;
        s.registerKey = key;
        s.departno = registered.Value(r, 2);
        s.professionno = registered.Value(r, 3);
        s.classno = registered.Value(r, 4);
    }
    return students;
}

// The columns of the list of a year's transfers and their titles, in the
// order ImportedLoans::listed holds them.
struct ListedColumn {
    QString column, title;
    bool amount;
};
const std::vector<ListedColumn>& LoanListColumns() {
    static const std::vector<ListedColumn> columns = {{"idnum", QStringLiteral("身份证号"), false},
                                                      {"bankno", QStringLiteral("银行卡号"), false},
                                                      {"stuname", QStringLiteral("姓名"), false},
                                                      {"studentloan", QStringLiteral("贷款金额"), true},
                                                      {"Arrears", QStringLiteral("累计欠费"), true},
                                                      {"refund", QStringLiteral("应返还贷款金额"), true},
                                                      {"loan", QStringLiteral("应记账贷款金额"), true}};
    return columns;
}

QVariant Bound(const std::optional<db::Money>& m) { return m ? m->ToBind() : QVariant(); }

// One loan row per transfer, in sheet order, loaded at once. A student with
// a ledger row of the year has arrears A (none without one). Listed more
// than once, he is set against A line by line: each line books the least of
// its transfer and what the lines before it left of A, so those lines
// booked, in all, min(sofar, A - fall): `sofar` the sum of his transfers on
// them, `fall` how far that sum lies below the highest it reached on them.
// His first line is set against the whole of A. A line's refund is its
// transfer less its arrears, its loan the lesser of the two.
void LoadLoans(db::Connection& c, const QString& year, const TransferList& list, Students& students,
               ImportedLoans& made, const std::function<void()>& tick) {
    const Student none;
    db::BulkLoad load(c, "loan",
                      {"type", "schoolyear", "idnum", "stuname", "studentloan", "rmark", "stuno", "bankno",
                       "stutestno", "departno", "professionno", "classno", "Arrears", "refund", "loan"});
    load.Stream();
    made.listed.reserve(list.rows.size());
    made.departments.reserve(list.rows.size());
    for (size_t line = 0; line < list.rows.size(); ++line) {
        const Transfer& t = list.rows[line];
        const int k = students.ofLine[line];
        Student* s = k < 0 ? nullptr : &students.each[size_t(k)];
        std::optional<db::Money> arrears, refund, loan;
        if (s && s->ofYear && s->summed) {
            const db::Money due = db::Money::FromFen(s->arrearsFen);
            arrears = s->listed ? due - std::min(s->sofar, due - (s->peak - s->sofar)) : due;
            refund = t.amount - *arrears;
            loan = std::min(t.amount, *arrears);
        }
        if (s && !s->listed) {
            s->listed = true;
            s->sofar = s->peak = t.amount;
        } else if (s) {
            s->sofar += t.amount;
            if (s->peak < s->sofar) s->peak = s->sofar;
        }
        const Student& of = s ? *s : none;
        const QVariant idnum = t.idnum, stuname = t.stuname, amount = t.amount.ToBind();
        const QVariant arrearsValue = Bound(arrears), refundValue = Bound(refund), loanValue = Bound(loan);
        load.Add({QStringLiteral("1"), year, idnum, stuname, amount, 0, of.stuno, of.bankno, of.stutestno,
                  of.departno, of.professionno, of.classno, arrearsValue, refundValue, loanValue});
        made.listed.push_back({idnum, of.bankno, stuname, amount, arrearsValue, refundValue, loanValue});
        made.departments.push_back(of.departno);
        made.total += t.amount;
        if (tick) tick();
    }
    made.made = load.Finish();
}

}  // namespace

bool IsLoanYear(const QString& year) {
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(year).hasMatch();
}

QString FindLoanSheet(const xls::Workbook& book) {
    QString last;
    for (const QString& name : xls::JetTableNames(book)) {
        if (name == QStringLiteral("高校到账明细$") || name == kTransferSheet + '$') return name.chopped(1);
        last = name;
    }
    return last;
}

TransferList ReadTransfers(xls::Workbook& book) {
    if (FindLoanSheet(book) != kTransferSheet) RenameFirstSheet(book, kTransferSheet);
    const xls::Table table = xls::ReadTable(book, kTransferSheet + '$');
    const std::vector<int> col = table.RequireColumns({QStringLiteral("序号"), QStringLiteral("学生姓名"),
                                                       QStringLiteral("院系名称"), QStringLiteral("专业名称"),
                                                       QStringLiteral("入学年份"), QStringLiteral("高校转账金额"),
                                                       QStringLiteral("转账备注")});
    const int name = col[1], amount = col[5], remark = col[6];
    const schema::Table& loan = schema::Catalogue("loan");
    TransferList list;
    for (int r = 0; r < table.RowCount(); ++r) {
        const int line = r + 2;
        QString refusal;
        const std::optional<db::Money> m =
            common::CellAmount(table, r, amount, QStringLiteral("高校转账金额"), refusal);
        if (!refusal.isEmpty()) RefuseLine(line, refusal);
        if (!m || m->IsZero()) continue;
        Transfer t{line, common::MemoIdNumber(IdCellText(table, r, remark, QStringLiteral("转账备注"))), table.TrimmedText(r, name), *m};
        if (t.idnum.isNull()) t.idnum = QStringLiteral("");  // an empty cell is stored as '', never NULL
        if (const QString tooLong = loan.TooLong("stuname", t.stuname); !tooLong.isEmpty())
            RefuseLine(line, tooLong.chopped(1));
        list.total += t.amount;
        list.rows.push_back(std::move(t));
    }
    return list;
}

TransferList ReadTransfers(const QString& path) {
    xls::Workbook book = xls::ReadWorkbook(path);
    return ReadTransfers(book);
}

bool LoanYearImported(db::Connection& c, const QString& year) {
    return c.Scalar("SELECT 1 FROM loan WHERE schoolyear = ? LIMIT 1", {year}).isValid();
}

std::vector<common::ImportStep> TransferSteps(db::Connection& c, const QString& year, const TransferList& list,
                                              ImportedLoans& made) {
    auto students = std::make_shared<Students>();
    auto read = [&c, year, &list, students](const std::function<void()>&) {
        db::LockTable(c, "loan");
        if (LoanYearImported(c, year)) throw db::DbError(kLoanYearImported);
        db::RoomToSortInMemory(c);
        *students = ReadStudents(c, year, list);
    };
    auto make = [&c, year, &list, &made, students](const std::function<void()>& tick) {
        made = ImportedLoans();
        LoadLoans(c, year, list, *students, made, tick);
        *students = Students();
    };
    return {{.text = QStringLiteral("开始导入数据到原始表。"), .run = read},
            {.count = int(list.rows.size()), .tickText = QStringLiteral("导入第%1条记录"), .run = make}};
}

int ImportTransfers(db::Connection& c, const QString& year, const TransferList& list,
                    const std::function<void()>& tick) {
    ImportedLoans made;
    db::Transaction tx(&c);
    common::RunSteps(TransferSteps(c, year, list, made), tick);
    tx.Commit();
    return made.made;
}

void OpenImportedList(db::Connection& c, db::DataSet& shown, const QString& year, const ImportedLoans& made) {
    // the list is ordered by the department code, no code as "", and then
    // as loaded; the codes ranked by their code points (the bytes of their
    // UTF-8), as the list's ORDER BY sorts them on either back end
    std::vector<std::pair<QByteArray, QString>> codes;
    QHash<QString, int> rank;
    for (const QVariant& department : made.departments) {
        const QString code = department.toString();
        if (!rank.contains(code)) {
            rank.insert(code, 0);
            codes.emplace_back(code.toUtf8(), code);
        }
    }
    std::sort(codes.begin(), codes.end());
    for (size_t r = 0; r < codes.size(); ++r) rank[codes[r].second] = int(r);
    std::vector<int> order(made.listed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::vector<int> rankOf(made.listed.size());
    for (size_t i = 0; i < order.size(); ++i) rankOf[i] = rank.value(made.departments[i].toString());
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rankOf[size_t(a)] < rankOf[size_t(b)]; });
    std::vector<QVariantList> rows;
    rows.reserve(order.size());
    for (const int i : order) rows.push_back(made.listed[size_t(i)]);
    QStringList fields, amounts;
    for (const ListedColumn& column : LoanListColumns()) {
        fields << column.title;
        if (column.amount) amounts << column.title;
    }
    shown.OpenWithRows(LoanListSql(c.backend(), year), fields, amounts, rows);
}

db::Statement LoanListSql(db::Backend backend, const QString& year) {
    QStringList columns;
    for (const ListedColumn& c : LoanListColumns()) columns << c.column + " AS \"" + c.title + '"';
    return {"SELECT " + columns.join(", ") + " FROM loan WHERE schoolyear = ? ORDER BY COALESCE(departno, '')" +
                db::CodePointOrder(backend) + ", xid",
            {year}};
}

db::Statement UnpostedListSql(const QString& year) {
    return {"SELECT idnum AS \"身份证号\", stuname AS \"姓名\", studentloan AS \"贷款数额\", loan AS \"记账金额\" "
            "FROM loan WHERE rmark = 0 AND schoolyear = ? ORDER BY xid",
            {year}};
}

db::Statement RefundListSql(db::Backend backend, const QString& year) {
    return {"SELECT bankno AS \"银行卡号\", stuname AS \"姓名\", refund AS \"应返还贷款金额\" FROM loan "
            "WHERE refund > 0 AND schoolyear = ? ORDER BY COALESCE(departno, '')" +
                db::CodePointOrder(backend) + ", xid",
            {year}};
}

namespace {

// The keys of the year's unposted transfers that have a loan to book.
QVariantList UnpostedKeys(db::Connection& c, const QString& year) {
    QVariantList keys;
    QSqlQuery q = c.Exec("SELECT xid FROM loan WHERE schoolyear = ? AND rmark = 0 AND loan IS NOT NULL ORDER BY xid",
                         {year});
    while (q.next()) keys << q.value(0);
    return keys;
}

}  // namespace

LoanPosting PostLoans(db::Connection& c, const QString& year, const std::function<void()>& tick) {
    const auto done = [&](int parts = 1) {
        for (int i = 0; tick && i < parts; ++i) tick();
    };
    db::Transaction tx(&c);
    // the year's unposted transfers before they are read: a posting or a
    // restore of the year that holds them is waited for, and what it left
    // is posted. Then, at once and by key, every ledger row of the year that
    // the posting or the flags below may write: a flag of a row the posting
    // does not post to would else take that row after the posted ones, out
    // of key order
    db::JoinedByHash(c, [&] {
        db::LockInOrder(c, {{"loan", {"schoolyear = ? AND rmark = 0", {year}}},
                            {"costdata",
                             {"schoolyear = ? AND (loanbz IS NULL OR loanbz <> 0 OR EXISTS (SELECT 1 FROM loan l "
                              "WHERE l.schoolyear = ? AND l.idnum = costdata.idnum))",
                              {year, year}}}});
        return 0;
    });
    LoanPosting result;
    result.due = c.ScalarMoney("SELECT " + db::MoneySql("SUM(loan)") + " FROM loan WHERE schoolyear = ?", {year});
    done();
    const QVariantList keys = UnpostedKeys(c, year);
    done();
    if (!keys.isEmpty()) {
        static const Posting loans{{"loan", "xid", {"rmark"}, kPostingBusy},
                                   "costdata",
                                   {{"idnum", "idnum"}, {"schoolyear", "schoolyear"}},
                                   {{"loan", "loan"}},
                                   true,
                                   "loanbz"};
        result.posted = Post(c, loans, keys, tick).posted;
    } else {
        done(kPostTicks);
    }
    // the flag of each ledger row of the year tells whether a transfer of the year is posted to it, also one
    // of an earlier posting; the rows just posted to have it already, only the others that differ are written.
    // Each write is a join by hash of the year's ledger rows with the year's posted transfers alone, the
    // year bound on both sides: never a look-up per row in the posted transfers of every year, nor, on
    // statistics taken before the year's transfers were imported, a reading of all of them for each row
    const QString posted = QStringLiteral("EXISTS (SELECT 1 FROM loan l WHERE l.schoolyear = ? AND l.idnum = "
                                          "costdata.idnum AND l.rmark = 1)");
    for (const QString& flag : {QStringLiteral("0"), QStringLiteral("1")}) {
        db::JoinedByHash(c, [&] {
            return c.ExecAffected(QStringLiteral("UPDATE costdata SET loanbz = %1 WHERE schoolyear = ? AND (loanbz "
                                                 "IS NULL OR loanbz <> %1) AND %2")
                                      .arg(flag, (flag == "0" ? "NOT " : "") + posted),
                                  {year, year});
        });
        done();
    }
    result.booked = c.ScalarMoney("SELECT " + db::MoneySql("SUM(l.loan)") +
                                      " FROM loan l WHERE l.schoolyear = ? AND EXISTS (SELECT 1 FROM costdata a "
                                      "WHERE a.idnum = l.idnum AND a.schoolyear = l.schoolyear)",
                                  {year});
    done();
    result.unposted = c.Scalar("SELECT COUNT(*) FROM loan WHERE schoolyear = ? AND rmark = 0", {year}).toInt();
    done();
    tx.Commit();
    return result;
}

void RestoreLoans(db::Connection& c, const QString& year) {
    db::Transaction tx(&c);
    // the loans before the ledger, as a posting takes them
    db::LockInOrder(c, {{"loan", {"schoolyear = ?", {year}}},
                        {"costdata",
                         {"schoolyear = ? AND EXISTS (SELECT 1 FROM loan l WHERE l.idnum = costdata.idnum AND "
                          "l.schoolyear = costdata.schoolyear)",
                          {year}}}});
    c.Exec("UPDATE costdata SET loan = 0, tloan = 0, aloan = 0, bloan = 0, mloan = 0 WHERE schoolyear = ? AND EXISTS "
           "(SELECT 1 FROM loan l WHERE l.idnum = costdata.idnum AND l.schoolyear = costdata.schoolyear)",
           {year});
    c.Exec("DELETE FROM loan WHERE schoolyear = ?", {year});
    tx.Commit();
}

std::vector<LoanApplicant> ReadLoanApplicants(const QString& path) {
    const xls::Workbook book = xls::ReadWorkbook(path);
    const xls::Table table = xls::ReadTable(book, QStringLiteral("Sheet1$"));
    const std::vector<int> col = table.RequireColumns({QStringLiteral("sfzh"), QStringLiteral("xm")});
    std::vector<LoanApplicant> applicants;
    for (int r = 0; r < table.RowCount(); ++r) {
        LoanApplicant a{r + 2, common::IdNumber(IdCellText(table, r, col[0], QStringLiteral("sfzh"))), table.TrimmedText(r, col[1])};
        if (!a.idnum.isEmpty()) applicants.push_back(std::move(a));
    }
    return applicants;
}

int SetLoanFlags(db::Connection& c, const QString& year, const std::vector<LoanApplicant>& applicants, bool clear) {
    db::Transaction tx(&c);
    // the applicants' rows of the year by key before the first write (as
    // 贷款记账 takes them), whatever order the list gives them in
    if (!applicants.empty()) {
        std::vector<QString> ids;
        ids.reserve(applicants.size());
        for (const LoanApplicant& a : applicants) ids.push_back(a.idnum);
        db::LockInOrder(c, {{"costdata",
                             {"schoolyear = ? AND idnum IN (" + db::BoundTexts(c.backend()) + ")",
                              {year, db::TextsValue(ids)}}}});
    }
    const QString update = QStringLiteral("UPDATE costdata SET loanbz = %1 WHERE schoolyear = ? AND idnum = ? AND "
                                          "stuname = ?")
                               .arg(clear ? 0 : 1);
    int changed = 0;
    for (const LoanApplicant& a : applicants) changed += c.ExecAffected(update, {year, a.idnum, a.name});
    tx.Commit();
    return changed;
}

// ---------------------------------------------------------------- distribution

namespace {

// An item's columns: its loan part, due, collected and refunded amounts.
struct Item {
    QString name, part, due, paid, refunded;
};

const std::vector<Item>& Items() {
    static const std::vector<Item> items = {
        {QStringLiteral("学费"), "tloan", "tuitionstandard", "tuition", "r_tuition"},
        {QStringLiteral("住宿费"), "aloan", "accommodationstandard", "accommodation", "r_accommodation"},
        {QStringLiteral("教材费"), "bloan", "bookfeestandard", "bookfee", "r_bookfee"},
        {QStringLiteral("军训费"), "mloan", "Mitrainingstandard", "Mitraining", "r_Mitraining"}};
    return items;
}

const Item& ItemNamed(const QString& name) {
    for (const Item& i : Items())
        if (i.name == name) return i;
    throw db::DbError(QStringLiteral("没有收费项目“%1”。").arg(name));
}

}  // namespace

const QStringList& LoanItems() {
    static const QStringList names = [] {
        QStringList n;
        for (const Item& i : Items()) n << i.name;
        return n;
    }();
    return names;
}

const QStringList& DefaultLoanOrder() {
    static const QStringList order = {QStringLiteral("军训费"), QStringLiteral("教材费"), QStringLiteral("住宿费"),
                                      QStringLiteral("学费")};
    return order;
}

std::vector<db::Statement> DistributionStatements(db::Backend backend, const QString& year, const QStringList& order) {
    if (order.size() != 4 || QSet<QString>(order.begin(), order.end()).size() != 4)
        throw db::DbError(QStringLiteral("分配顺序应是四个不同的收费项目。"));
    const QString rows = QStringLiteral(" WHERE schoolyear = ? AND loan > 0");
    std::vector<db::Statement> s;
    s.push_back({"UPDATE costdata SET tloan = 0, aloan = 0, bloan = 0, mloan = 0, cloan = 0" + rows, {year}});
    QString left = QStringLiteral("loan");  // what the loan leaves after the items before
    for (int position = 0; position < 4; ++position) {
        const Item& item = ItemNamed(order[position]);
        const QString sum = QStringLiteral("SUM(a.%1) - SUM(a.%2) - SUM(a.%3) + SUM(a.%4)%5")
                                .arg(item.due, item.paid, item.part, item.refunded,
                                     position == 3 ? QStringLiteral(" + SUM(a.refund)") : QString());
        s.push_back({QStringLiteral("UPDATE costdata SET %1 = (SELECT %2 FROM costdata a WHERE a.idnum = costdata.idnum "
                                    "AND a.schoolyear%3 <= ?)")
                             .arg(item.part, db::MoneySql(sum), db::CodePointCollation(backend)) +
                         rows,
                     {year, year}});
        if (position > 0) {
            const QString cap = db::MoneySql(left);
            s.push_back({QStringLiteral("UPDATE costdata SET %1 = %2 WHERE %1 > %2 AND schoolyear = ? AND loan > 0")
                             .arg(item.part, cap),
                         {year}});
        }
        left += " - " + item.part;
    }
    for (const QString& part : {QStringLiteral("aloan"), QStringLiteral("bloan"), QStringLiteral("mloan")})
        s.push_back({QStringLiteral("UPDATE costdata SET tloan = %2, %1 = 0 WHERE schoolyear = ? AND %1 < 0")
                         .arg(part, db::MoneySql("tloan + " + part)),
                     {year}});
    s.push_back({"UPDATE costdata SET cloan = " + db::MoneySql("loan - tloan - aloan - bloan - mloan") + rows, {year}});
    return s;
}

void LockDistributedRows(db::Connection& c, const QString& year) {
    // the rows with a loan, and those whose negative parts are folded
    db::LockInOrder(c, {{"costdata",
                         {"schoolyear = ? AND (loan > 0 OR aloan < 0 OR bloan < 0 OR mloan < 0)", {year}}}});
}

}  // namespace aid
