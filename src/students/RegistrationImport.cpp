#include "students/RegistrationImport.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/db/BoundTexts.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/CellText.h"
#include "platform/db/Claim.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Planner.h"
#include "platform/db/Utf8.h"
#include "students/RegisterStatements.h"
#include "students/StudentWorkbooks.h"

namespace students {
namespace {

int Staged(const char* column) { return int(StagedStudentColumns().indexOf(QString::fromUtf8(column))); }

const QString kEnrolled = QStringLiteral("在读");

// A register column the workbook refreshes, and the staged column it takes
// (-1: the student is "在读").
struct Refreshed {
    QString column;
    int from;
};

const std::vector<Refreshed>& RefreshedColumns() {
    static const std::vector<Refreshed> columns = [] {
        const std::vector<std::pair<const char*, const char*>> names = {
            {"sclassname", "学生类别"}, {"state", nullptr},         {"stutestno", "考生号"}, {"stuno", "学号"},
            {"classname", "行政班"},    {"professionno", "专业代码"}, {"professionname", "专业名称"},
            {"departname", "学院"},     {"admissiondate", "年级"},  {"stuname", "姓名"},     {"gender", "性别"}};
        std::vector<Refreshed> c;
        for (const auto& [column, staged] : names) c.push_back({QString::fromUtf8(column), staged ? Staged(staged) : -1});
        return c;
    }();
    return columns;
}

// The value a refreshed column takes from a staged row.
const QString& Value(const Refreshed& r, const QStringList& row) { return r.from < 0 ? kEnrolled : row[r.from]; }

// The levels whose register rows the workbook refreshes and whose ledger
// rows give a new row its level.
const QStringList kLevels = {QStringLiteral("大学专科"), QStringLiteral("大学本科")};
const QString kLevelList = QStringLiteral("'大学专科','大学本科'");

// The codes of a statement of name and code in memory; a NULL name matches
// nothing.
QHash<QString, QString> Codes(db::Connection& c, const QString& sql) {
    db::DataSet codes(nullptr, &c);
    codes.Open(sql);
    QHash<QString, QString> byName;
    for (int r = 0; r < codes.RecordCount(); ++r)
        if (!codes.Value(r, 0).isNull()) byName.insert(codes.Value(r, 0).toString(), codes.Value(r, 1).toString());
    return byName;
}

// The code of a staged name, null (NULL) when none: a NULL name matches no
// name.
QString CodeOf(const QHash<QString, QString>& codes, const QString& name) {
    if (name.isNull()) return QString();
    const auto found = codes.constFind(name);
    return found == codes.constEnd() ? QString() : *found;
}

// A new student's register row: the row taken and what it does not hold
// itself (MadeColumns, in their order), a null text NULL.
struct Made {
    size_t row;
    QString educationname, bankno, classno, departno;
};

// What the import works out before it writes.
struct Registration {
    std::vector<QStringList> changed;  // of students whose register row they change
    std::vector<Made> made;            // the new students' register rows
    std::vector<QStringList> listed;   // the result list
    bool ledgerChanges = false;        // the step giving register rows their ledger row's level and card may change one
};

const QStringList& MadeColumns() {
    static const QStringList columns = [] {
        QStringList c = {"Educationname", "idnum", "bankno", "classno", "departno"};
        for (const Refreshed& r : RefreshedColumns()) c << r.column;
        return c;
    }();
    return columns;
}

// Stages the rows left out (skipped), for the result list's statement.
void StageLeftOut(db::Connection& c, const common::ScreenedRows& rows) {
    const int id = Staged("身份证号");
    std::vector<QStringList> skipped;
    skipped.reserve(rows.leftOut.size());
    for (const common::LeftOutRow& r : rows.leftOut)
        skipped.push_back({r.row[id], r.row[Staged("考生号")], r.row[Staged("学号")], r.row[Staged("姓名")],
                           r.row[Staged("专业代码")], r.row[Staged("年级")], r.reason});
    CreateWorkTable(c, "skipped", SkippedColumns());
    StageRows(c, "skipped", SkippedColumns(), skipped);
}

// A register row as the result list shows it, with its sort keys: the
// major and class numbers (no value as "") by code point, then the row's key.
struct Listed {
    QString major, klass;
    qint64 key;
    QStringList row;
};

// The result list's row of a register row, or none when the row is of
// another grade (the list shows the grade's rows).
std::optional<Listed> ListedRow(const QString& year, const QString& id, const QString& stutestno, const QString& stuno,
                                const QString& stuname, const QString& professionno, const QString& admissiondate,
                                const QString& classno, qint64 key) {
    if (admissiondate != year) return std::nullopt;  // null and "" alike
    return Listed{professionno, classno, key,
                  {id, stutestno, stuno, stuname, professionno, admissiondate, QStringLiteral("")}};
}

// The places of texts in the order of their code points (the bytes of their
// UTF-8), each distinct text ranked once: a college has a few hundred majors
// and classes for many thousands of rows.
class CodePointRanks {
public:
    // the text outlives the ranks
    void Add(const QString& text) { ranks_.insert(QStringView(text), 0); }
    void Rank() {
        std::vector<std::pair<QByteArray, QStringView>> texts;
        texts.reserve(size_t(ranks_.size()));
        for (auto it = ranks_.cbegin(); it != ranks_.cend(); ++it) texts.emplace_back(it.key().toUtf8(), it.key());
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < texts.size(); ++i) ranks_[texts[i].second] = int(i);
    }
    int Of(const QString& text) const { return ranks_.value(QStringView(text)); }

private:
    QHash<QStringView, int> ranks_;  // null and "" alike
};

// The rows in the list's order: by major number, class number, then key.
void SortListed(std::vector<Listed>& listed) {
    CodePointRanks majors, classes;
    for (const Listed& l : listed) {
        majors.Add(l.major);
        classes.Add(l.klass);
    }
    majors.Rank();
    classes.Rank();
    struct Place {
        int major, klass;
        qint64 key;
        size_t row;
    };
    std::vector<Place> places;
    places.reserve(listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        places.push_back({majors.Of(listed[i].major), classes.Of(listed[i].klass), listed[i].key, i});
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.major != b.major) return a.major < b.major;
        if (a.klass != b.klass) return a.klass < b.klass;
        if (a.key != b.key) return a.key < b.key;
        return a.row < b.row;
    });
    std::vector<Listed> sorted;
    sorted.reserve(listed.size());
    for (const Place& p : places) sorted.push_back(std::move(listed[p.row]));
    listed = std::move(sorted);
}

// The rows taken by ID number, found by a data set's cell as the UTF-8 it
// keeps, so that the many ledger and register rows read are matched without
// making a text of each. UTF-8 carries every ID number unchanged but one
// with a surrogate out of its pair, which no text read from the database
// equals: such a number matches no cell.
class IdPlaces {
public:
    IdPlaces(const std::vector<QStringList>& rows, int column) : rows_(rows), column_(column) {
        qsizetype room = 0;
        for (const QStringList& row : rows) room += 3 * row.at(column).size();
        bytes_.resize(size_t(room));
        std::vector<std::pair<size_t, size_t>> spans;  // of each row's number; npos: none
        spans.reserve(rows.size());
        char* out = bytes_.data();
        for (const QStringList& row : rows) {
            const QString& id = row.at(column);
            const char16_t* units = reinterpret_cast<const char16_t*>(id.utf16());
            char* end = db::WriteUtf8<db::LoneSurrogate::Stop>(units, units + id.size(), out);
            spans.emplace_back(end ? size_t(out - bytes_.data()) : std::string_view::npos, end ? size_t(end - out) : 0);
            if (end) out = end;
        }
        places_.reserve(qsizetype(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            // a number taken twice is the later row's
            if (spans[i].first != std::string_view::npos)
                places_.insert(QByteArrayView(bytes_.data() + spans[i].first, qsizetype(spans[i].second)), int(i));
    }

    // The place of the row whose ID number the cell holds, -1 for none (a
    // NULL matches none).
    int Of(const db::DataSet& rows, int row, int column) const {
        std::string_view utf8;
        switch (rows.Utf8(row, column, utf8)) {
        case db::CellStore::TextCell::Null: return -1;
        case db::CellStore::TextCell::Text: return places_.value(QByteArrayView(utf8.data(), qsizetype(utf8.size())), -1);
        case db::CellStore::TextCell::Other: break;  // a number SQLite keeps as one
        }
        if (!byText_) {
            byText_.emplace();
            for (size_t i = 0; i < rows_.size(); ++i) byText_->insert(QStringView(rows_[i].at(column_)), int(i));
        }
        return byText_->value(rows.Value(row, column).toString(), -1);
    }

private:
    const std::vector<QStringList>& rows_;  // outlives the places
    int column_;
    mutable std::optional<QHash<QStringView, int>> byText_;  // made when a cell is not a text
    std::vector<char> bytes_;  // never grows once the places point into it
    QHash<QByteArrayView, int> places_;
};

// The register read narrow, once, where the ledger step has to be judged
// for the students outside the workbook (`outside` their ledger rows):
// whether it changes one of their register rows (each looked up among those
// ledger rows by the UTF-8 of its ID number; a cell that is not a text, as
// SQLite may keep a number, leaves it to the step), and which of the
// workbook's students are registered, so that only their rows are read
// whole.
struct NarrowRegister {
    bool ledgerChanges = false;
    std::vector<char> registered;  // of each row taken
};
NarrowRegister ReadRegisterNarrow(db::Connection& c, const db::DataSet& ledgers, const std::vector<int>& outside,
                                  const IdPlaces& byId, size_t taken,
                                  const std::function<bool(int, const QString&, const QString&)>& changed) {
    NarrowRegister narrow;
    narrow.registered.assign(taken, 0);
    QHash<QByteArrayView, int> rows;
    rows.reserve(qsizetype(outside.size()));
    for (const int d : outside) {
        std::string_view utf8;
        if (ledgers.Utf8(d, 0, utf8) != db::CellStore::TextCell::Text) narrow.ledgerChanges = true;
        else rows.insert(QByteArrayView(utf8.data(), qsizetype(utf8.size())), d);
    }
    db::DataSet everyone(nullptr, &c);
    everyone.Open(QStringLiteral("SELECT idnum, Educationname, bankno FROM student"));
    for (int r = 0; r < everyone.RecordCount(); ++r) {
        if (const int i = byId.Of(everyone, r, 0); i >= 0) {
            narrow.registered[size_t(i)] = 1;
            continue;
        }
        if (narrow.ledgerChanges) continue;
        std::string_view utf8;
        switch (everyone.Utf8(r, 0, utf8)) {
        case db::CellStore::TextCell::Null: continue;
        case db::CellStore::TextCell::Other: narrow.ledgerChanges = true; continue;
        case db::CellStore::TextCell::Text: break;
        }
        const int d = rows.value(QByteArrayView(utf8.data(), qsizetype(utf8.size())), -1);
        if (d >= 0) narrow.ledgerChanges = changed(d, everyone.Value(r, 1).toString(), everyone.Value(r, 2).toString());
    }
    return narrow;
}

// The rows read and worked out: the registered students' rows that change,
// the new students' rows, and the result list as the register will then
// hold it (the rows of the grade, then the rows left out).
void WorkOut(db::Connection& c, Registration& reg, const common::ScreenedRows& rows, const QString& year,
             const std::function<void()>& tick) {
    const int id = Staged("身份证号");
    const std::vector<QStringList>& taken = rows.taken;
    const IdPlaces byId(taken, id);

    // the ledger rows of grade and fee year `year` at the two levels, read
    // whole (one per student and fee year): they give the new students their
    // level and bank number, and the register rows theirs
    db::DataSet ledgers(nullptr, &c);
    ledgers.Open(QStringLiteral("SELECT idnum, Educationname, bankno FROM costdata WHERE schoolyear = ? "
                                "AND COALESCE(admissiondate, '') = ? AND Educationname IN (%1)")
                     .arg(kLevelList),
                 {year, year});
    std::vector<int> ledger(taken.size(), -1);
    std::vector<int> outside;  // the ledger rows of students not in the workbook
    for (int r = 0; r < ledgers.RecordCount(); ++r) {
        std::string_view utf8;
        if (ledgers.Utf8(r, 0, utf8) == db::CellStore::TextCell::Null) continue;
        if (const int i = byId.Of(ledgers, r, 0); i >= 0)
            ledger[size_t(i)] = r;
        else
            outside.push_back(r);
    }

    // whether the step that gives register rows the level and bank number of
    // their ledger row would change this one (refreshing a row changes
    // neither; an empty level may be filled before, so it counts as changed);
    // the register rows of students outside the workbook are read narrow
    // for it
    auto changedByLedger = [&](int d, const QString& level, const QString& bankno) {
        if (d < 0) return false;
        if (level.isEmpty() || level != ledgers.Value(d, 1).toString()) return true;
        const QString bank = ledgers.Value(d, 2).toString();
        return !bank.isEmpty() && bank != bankno;
    };

    // the workbook's students' register rows: ID number, key, level, class
    // number, bank number and the refreshed columns
    QStringList columns = {"idnum", "xid", "Educationname", "classno", "bankno"};
    constexpr int kFirstRefreshed = 5;
    for (const Refreshed& r : RefreshedColumns()) columns << r.column;
    // the ID numbers whose register rows are read whole: all the workbook's,
    // or, where the register was read narrow, those of its students found
    // there (none: nothing to read)
    std::optional<QString> ids;
    if (outside.empty()) {
        ids = TakenIds(rows);
    } else {
        const NarrowRegister narrow = ReadRegisterNarrow(c, ledgers, outside, byId, taken.size(), changedByLedger);
        reg.ledgerChanges = narrow.ledgerChanges;
        std::vector<QString> found;
        for (size_t i = 0; i < taken.size(); ++i)
            if (narrow.registered[i]) found.push_back(taken[i][id]);
        if (!found.empty()) ids = db::TextsValue(found);
    }
    db::DataSet registered(nullptr, &c);
    if (ids)
        db::JoinedByHash(c, [&] {
            registered.Open(QStringLiteral("SELECT %1 FROM student WHERE idnum IN (%2)")
                                .arg(columns.join(", "), db::BoundTexts(c.backend())),
                            {*ids});
            return 0;
        });

    for (int r = 0; r < registered.RecordCount() && !reg.ledgerChanges; ++r)
        if (const int i = byId.Of(registered, r, 0); i >= 0)
            reg.ledgerChanges = changedByLedger(ledger[size_t(i)], registered.Value(r, 2).toString(),
                                                registered.Value(r, 4).toString());

    std::vector<char> known(taken.size(), 0), changes(taken.size(), 0);
    std::vector<int> student(size_t(registered.RecordCount()), -1);
    auto column = [](const char* name) {
        for (size_t k = 0; k < RefreshedColumns().size(); ++k)
            if (RefreshedColumns()[k].column == QLatin1String(name)) return int(k);
        return -1;
    };
    const int classColumn = column("classname"), testNoColumn = column("stutestno"), stuNoColumn = column("stuno"),
              nameColumn = column("stuname"), majorColumn = column("professionno"),
              gradeColumn = column("admissiondate");
    for (int r = 0; r < registered.RecordCount(); ++r) {
        const int i = byId.Of(registered, r, 0);
        if (i < 0) continue;
        student[size_t(r)] = i;
        known[size_t(i)] = 1;
        if (!kLevels.contains(registered.Value(r, 2).toString())) continue;
        // null and "" count as equal, as the refresh compares them
        for (size_t k = 0; k < RefreshedColumns().size() && !changes[size_t(i)]; ++k)
            if (registered.Value(r, int(k) + kFirstRefreshed).toString() !=
                Value(RefreshedColumns()[k], taken[size_t(i)]))
                changes[size_t(i)] = 1;
    }

    const QHash<QString, QString> classes = Codes(c, ClassCodesSql(c.backend(), QString())),
                                  departments = Codes(c, DepartmentCodesSql(c.backend()));

    // the registered rows of the grade as the refresh and the class numbers
    // by name leave them
    std::vector<Listed> listed;
    listed.reserve(taken.size());
    qint64 lastKey = 0;
    for (int r = 0; r < registered.RecordCount(); ++r) {
        const int i = student[size_t(r)];
        if (i < 0) continue;
        const bool refreshed = kLevels.contains(registered.Value(r, 2).toString());
        auto value = [&](int k) {
            return refreshed ? Value(RefreshedColumns()[size_t(k)], taken[size_t(i)])
                             : registered.Value(r, k + kFirstRefreshed).toString();
        };
        QString classno = registered.Value(r, 3).toString();
        if (classno.isEmpty()) {
            const QString code = CodeOf(classes, value(classColumn));
            if (!code.isNull()) classno = code;
        }
        const qint64 key = registered.Value(r, 1).toLongLong();
        lastKey = std::max(lastKey, key);
        if (auto row = ListedRow(year, registered.Value(r, 0).toString(), value(testNoColumn), value(stuNoColumn),
                                 value(nameColumn), value(majorColumn), value(gradeColumn), classno, key))
            listed.push_back(std::move(*row));
    }

    const int level = Staged("层次"), grade = Staged("年级"), category = Staged("学生类别"),
              className = Staged("行政班"), department = Staged("学院"), testNo = Staged("考生号"),
              stuNo = Staged("学号"), name = Staged("姓名"), major = Staged("专业代码");
    const QString transfer = QStringLiteral("三二分段"), college = QStringLiteral("大学专科");
    db::RepeatedTexts levels;
    reg.made.reserve(taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        const QStringList& row = taken[i];
        if (known[i]) {
            if (changes[i]) reg.changed.push_back(row);
        } else {
            // the level and bank number of the ledger row, else a 三二分段
            // student of the grade without a level is 大学专科
            QString educationname = row[level], bankno;
            if (ledger[i] >= 0) {
                educationname = levels.Of(ledgers, ledger[i], 1);
                std::string_view bank;
                switch (ledgers.Utf8(ledger[i], 2, bank)) {
                case db::CellStore::TextCell::Null: break;
                case db::CellStore::TextCell::Text:
                    if (!bank.empty()) bankno = QString::fromUtf8(bank.data(), qsizetype(bank.size()));
                    break;
                case db::CellStore::TextCell::Other: bankno = ledgers.Value(ledger[i], 2).toString(); break;
                }
            } else if (row[level].isEmpty() && row[grade] == year && row[category] == transfer) {
                educationname = college;
            }
            const QString classno = CodeOf(classes, row[className]);
            reg.made.push_back({i, educationname, bankno, classno, CodeOf(departments, row[department])});
            // new rows get keys above every key there is, in file order
            if (auto listedRow = ListedRow(year, row[id], row[testNo], row[stuNo], row[name], row[major], row[grade],
                                           classno, lastKey + qint64(reg.made.size())))
                listed.push_back(std::move(*listedRow));
        }
        tick();
    }

    SortListed(listed);
    reg.listed.reserve(listed.size() + rows.leftOut.size());
    for (Listed& l : listed) reg.listed.push_back(std::move(l.row));
    for (const common::LeftOutRow& r : rows.leftOut)
        reg.listed.push_back({r.row[id], r.row[testNo], r.row[stuNo], r.row[name], r.row[major], r.row[grade], r.reason});
}

}  // namespace

std::vector<common::ImportStep> RegistrationSteps(db::Connection& c, common::ScreenedRows& rows,
                                                  const QString& year, ImportCounts& counts) {
    counts = ImportCounts{};
    counts.skipped = int(rows.leftOut.size());
    auto reg = std::make_shared<Registration>();
    auto lookUp = [&c, &rows, year, &counts, reg](const std::function<void()>& tick) {
        // no other workstation registers a student until the new ones are in
        db::LockTable(c, "student");
        counts.notes = UnknownCodes(c, StudentWorkbook::Registration, rows);
        FillMajorNumbers(c, rows.taken);
        StageLeftOut(c, rows);
        for (size_t i = 0; i < rows.leftOut.size(); ++i) tick();
        WorkOut(c, *reg, rows, year, tick);
        counts.listed = std::move(reg->listed);
    };
    auto update = [&c, year, &counts, reg](const std::function<void()>&) {
        int& changed = counts.changed;
        if (!reg->changed.empty()) {
            const QStringList& staged = StagedStudentColumns();
            CreateWorkTable(c, "refreshed", staged);
            StageRows(c, "refreshed", staged, reg->changed);
            IndexWorkTable(c, "refreshed", "身份证号");
            QStringList columns, values;
            for (const Refreshed& r : RefreshedColumns()) {
                columns << r.column;
                values << (r.from < 0 ? "'" + kEnrolled + "'" : "l." + staged[r.from]);
            }
            changed += RefreshFromStaged(c, "student", columns, values,
                                         "student.Educationname = '大学专科' OR student.Educationname = '大学本科'",
                                         QString(), {}, "refreshed l");
        }
        changed += FillEmpty(c, "student", "sclassname", "普通全日制", year);
        changed += FillEmpty(c, "student", "Educationname", "大学专科", year, " AND sclassname = '三二分段'");
        if (reg->ledgerChanges)
            changed += db::JoinedByHash(c, [&] { return LevelAndBankFromLedger(c, "student", "xid", kLevelList, year); });
        changed += FillCodes(c, "student", "xid", "(" + ClassCodesSql(c.backend(), QString()) + ")",
                             "(" + DepartmentCodesSql(c.backend()) + ")");
    };
    // The new rows come last, made as the statements above would leave them,
    // each written once: those statements, each acting on a row alone, had
    // only the register's other rows to fill.
    auto load = [&c, &rows, &counts, reg](const std::function<void()>& tick) {
        if (reg->made.empty()) return;
        db::BulkLoad bulk(c, "student", MadeColumns());
        // nothing else runs on the connection until the rows are in
        bulk.Stream();
        const int id = Staged("身份证号");
        std::vector<QStringView> values(size_t(MadeColumns().size()));  // one row's, written over for each
        for (const Made& made : reg->made) {
            const QStringList& row = rows.taken[made.row];
            values[0] = made.educationname;
            values[1] = row[id];
            values[2] = made.bankno;
            values[3] = made.classno;
            values[4] = made.departno;
            size_t k = 5;
            for (const Refreshed& r : RefreshedColumns()) values[k++] = Value(r, row);
            bulk.AddTexts(values);
            tick();
        }
        counts.made = bulk.Finish();
    };
    return {{.text = QStringLiteral("开始导入数据到原始表。"),
             .count = int(rows.taken.size() + rows.leftOut.size()),
             .tickText = QStringLiteral("导入第%1条记录"),
             .run = lookUp},
            {.text = QStringLiteral("正在添加和更新信息..."), .run = update},
            {.run = load}};
}

}  // namespace students
