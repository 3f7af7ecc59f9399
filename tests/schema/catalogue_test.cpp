// The field catalogue: each table it covers is created as earlier builds
// created it, the database holds each text column at the catalogue's width,
// and the length checks count characters as the database does.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/ui/PickList.h"
#include "schema/Catalogue.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// The tables as the schema steps of earlier builds wrote them: a database
// made then and one made now must hold the same columns.
const QList<QPair<QString, QString>>& EarlierDdl() {
    // The sixteen columns shared by student, zstudent and costdata, so all three hold these
    // columns with the same widths and in the same order.
    static const QString student =
        "idnum VARCHAR(18), stuname VARCHAR(60), stutestno VARCHAR(30), stuno VARCHAR(30), gender VARCHAR(4), "
        "bankno VARCHAR(40), Educationname VARCHAR(30), sclassname VARCHAR(30), state VARCHAR(20), "
        "admissiondate VARCHAR(10), departno VARCHAR(10), departname VARCHAR(60), professionno VARCHAR(20), "
        "professionname VARCHAR(60), classno VARCHAR(30), classname VARCHAR(60)";
    // Builds the money-column list: each name becomes "name NUMERIC(14,2) NOT NULL DEFAULT 0",
    // joined by ", ". For example, {"a","b"} gives "a NUMERIC(14,2) NOT NULL DEFAULT 0, b
    // NUMERIC(14,2) NOT NULL DEFAULT 0", with no leading or trailing comma, so callers supply the
    // separators around it.
    auto amounts = [](const QStringList& columns) {
        QStringList parts;
        for (const QString& c : columns) parts << c + " NUMERIC(14,2) NOT NULL DEFAULT 0";
        return parts.join(", ");
    };
    // Builds one of the four withholding tables from its fee name x. For ("ktuition", "tuition",
    // true) the amounts are tuition, r_tuition, c_tuition, s_tuition, anum and atuition, and batno
    // is put before Educationname. kbookfee and kMitraining pass false and have no batno column.
    auto withholding = [&](const QString& table, const QString& x, bool batno) {
        return "CREATE TABLE " + table +
               " (xid {ID}, schoolyear VARCHAR(4), paydate DATE, paytime VARCHAR(8), idnum VARCHAR(18), "
               "bankno VARCHAR(40), stuname VARCHAR(60), mode VARCHAR(4), " +
               amounts({x, "r_" + x, "c_" + x, "s_" + x, "anum", "a" + x}) +
               ", rmark INTEGER NOT NULL DEFAULT 0, dcmark INTEGER NOT NULL DEFAULT 0, " +
               (batno ? "batno VARCHAR(12), " : "") +
               "Educationname VARCHAR(30), admissiondate VARCHAR(10), departno VARCHAR(10), departname VARCHAR(60), "
               "professionno VARCHAR(20), professionname VARCHAR(60), classno VARCHAR(30), classname VARCHAR(60))";
    };
    // Built once, on the first call, as a function-local static, so the lambdas above run only
    // then. Each pair is a table name and its exact CREATE TABLE text; {ID} stays unexpanded, so
    // the catalogue's CreateSql must give the same placeholder for the exact comparison to pass.
    static const QList<QPair<QString, QString>> ddl = {
        {"department", "CREATE TABLE department (departno VARCHAR(10) NOT NULL UNIQUE, departname VARCHAR(50))"},
        {"education", "CREATE TABLE education (ecode VARCHAR(10) NOT NULL UNIQUE, educationname VARCHAR(20))"},
        {"ucode", "CREATE TABLE ucode (xid {ID}, xmname VARCHAR(50), xmcode VARCHAR(100))"},
        {"stuclass", "CREATE TABLE stuclass (sclassno VARCHAR(10) NOT NULL UNIQUE, sclassname VARCHAR(30))"},
        {"stustate", "CREATE TABLE stustate (lno VARCHAR(10) NOT NULL UNIQUE, state VARCHAR(20))"},
        {"projectname", "CREATE TABLE projectname (eid {ID}, educationname VARCHAR(20), proname VARCHAR(50), "
                        "pcode VARCHAR(30), prounit VARCHAR(20))"},
        {"profession", "CREATE TABLE profession (professionno VARCHAR(20) NOT NULL UNIQUE, professionname "
                       "VARCHAR(60), departno VARCHAR(10), educationname VARCHAR(20), countrycode VARCHAR(20), "
                       "countryname VARCHAR(60))"},
        {"class", "CREATE TABLE class (xid {ID}, classno VARCHAR(30), classname VARCHAR(60), departno VARCHAR(10), "
                  "professionno VARCHAR(20), admissiondate VARCHAR(10), Educationname VARCHAR(30))"},
        {"coststandard", "CREATE TABLE coststandard (xid {ID}, admissiondate VARCHAR(10), Educationname VARCHAR(30), "
                         "professionno VARCHAR(20), schooldate VARCHAR(10), " +
                             amounts({"tuitionstandard", "accommodationstandard", "bookfeestandard",
                                      "Mitrainingstandard"}) +
                             ")"},
        {"student", "CREATE TABLE student (xid {ID}, " + student + ", gradmark INTEGER DEFAULT 0)"},
        {"zstudent", "CREATE TABLE zstudent (xid {ID}, " + student + ", gradmark INTEGER DEFAULT 0)"},
        {"costdata", "CREATE TABLE costdata (idno {ID}, schoolyear VARCHAR(4), " + student + ", " +
                         amounts({"tuitionstandard", "tuition", "tloan", "r_tuition", "accommodationstandard",
                                  "accommodation", "aloan", "r_accommodation", "bookfeestandard", "bookfee", "bloan",
                                  "r_bookfee", "Mitrainingstandard", "Mitraining", "mloan", "r_Mitraining", "loan",
                                  "cloan", "refund1", "refund"}) +
                         ", remark VARCHAR(200), paydate DATE, loanbz INTEGER DEFAULT 0, gradmark INTEGER DEFAULT 0, "
                         "bz2 INTEGER NOT NULL DEFAULT 0, bz4 INTEGER NOT NULL DEFAULT 0, "
                         "bz5 INTEGER NOT NULL DEFAULT 0, bz6 INTEGER NOT NULL DEFAULT 0)"},
        {"receipt", "CREATE TABLE receipt (idno {ID}, educationname VARCHAR(30), fcode VARCHAR(1), mocode VARCHAR(1), "
                    "schoolyear VARCHAR(4), idnum VARCHAR(18), stutestno VARCHAR(30), stuno VARCHAR(30), "
                    "bankno VARCHAR(40), bank VARCHAR(60), stuname VARCHAR(60), duedate DATE, "
                    "nontaxbillid VARCHAR(30), " +
                        amounts({"tuition", "accommodation", "bookfee", "Mitraining", "sums"}) +
                        ", nums1 INTEGER NOT NULL DEFAULT 0, nums2 INTEGER NOT NULL DEFAULT 0, "
                        "nums3 INTEGER NOT NULL DEFAULT 0, tcode VARCHAR(30), acode VARCHAR(30), bcode VARCHAR(30), "
                        "mcode VARCHAR(30), row1 INTEGER NOT NULL DEFAULT 0, row2 INTEGER NOT NULL DEFAULT 0, "
                        "row3 INTEGER NOT NULL DEFAULT 0, rmark INTEGER NOT NULL DEFAULT 0, "
                        "emark INTEGER NOT NULL DEFAULT 0, dcmark1 INTEGER NOT NULL DEFAULT 0, "
                        "dcmark2 INTEGER NOT NULL DEFAULT 0, dcmark3 INTEGER NOT NULL DEFAULT 0)"},
        {"AwardHelp", "CREATE TABLE AwardHelp (xid {ID}, idnum VARCHAR(18), stuno VARCHAR(30), stuname VARCHAR(60), "
                      "admissiondate VARCHAR(10), schoolyear VARCHAR(4), Educationname VARCHAR(30), "
                      "sclassname VARCHAR(30), bankno VARCHAR(40), professionno VARCHAR(20), "
                      "professionname VARCHAR(60), departno VARCHAR(10), departname VARCHAR(60), classno VARCHAR(30), "
                      "classname VARCHAR(60), term VARCHAR(10), stutestno VARCHAR(30), " +
                          amounts({"GAward", "GLAward", "GHelp", "TempSub", "QHelp", "Donor", "Other", "qtuition",
                                   "qaccommodation", "qbookfee", "qmitraining"}) +
                          ", qfmark INTEGER NOT NULL DEFAULT 0, dcmark1 INTEGER NOT NULL DEFAULT 0, "
                          "dcmark2 INTEGER NOT NULL DEFAULT 0, dcmark3 INTEGER NOT NULL DEFAULT 0, "
                          "dcmark4 INTEGER NOT NULL DEFAULT 0, dcmark5 INTEGER NOT NULL DEFAULT 0, "
                          "dcmark6 INTEGER NOT NULL DEFAULT 0, dcmark7 INTEGER NOT NULL DEFAULT 0)"},
        {"ktuition", withholding("ktuition", "tuition", true)},
        {"kaccommodation", withholding("kaccommodation", "accommodation", true)},
        {"kbookfee", withholding("kbookfee", "bookfee", false)},
        {"kMitraining", withholding("kMitraining", "Mitraining", false)},
        {"qtreceipt", "CREATE TABLE qtreceipt (idno {ID}, mocode VARCHAR(1), schoolyear VARCHAR(4), duedate DATE, "
                      "bankno VARCHAR(40), bank VARCHAR(60), name VARCHAR(60), pcode VARCHAR(30), "
                      "nums INTEGER NOT NULL DEFAULT 0, moneys NUMERIC(14,2) NOT NULL DEFAULT 0, "
                      "rmark INTEGER NOT NULL DEFAULT 0, emark INTEGER NOT NULL DEFAULT 0, "
                      "dcmark INTEGER NOT NULL DEFAULT 0)"},
        {"loan", "CREATE TABLE loan (xid {ID}, type VARCHAR(1), schoolyear VARCHAR(4), idnum VARCHAR(18), "
                 "stuname VARCHAR(60), studentloan NUMERIC(14,2) NOT NULL DEFAULT 0, rmark INTEGER NOT NULL DEFAULT 0, "
                 "stuno VARCHAR(30), bankno VARCHAR(40), stutestno VARCHAR(30), departno VARCHAR(10), "
                 "professionno VARCHAR(20), classno VARCHAR(30), Arrears NUMERIC(14,2), refund NUMERIC(14,2), "
                 "loan NUMERIC(14,2))"},
        {"re_receipts",
         "CREATE TABLE re_receipts (idno {ID}, snum VARCHAR(10) NOT NULL, srows INTEGER NOT NULL, "
         "stuname VARCHAR(60), schoolyear VARCHAR(4), redate DATE, idnum VARCHAR(18), Reason VARCHAR(300), "
         "reMode VARCHAR(4), bankno VARCHAR(40), txbz INTEGER NOT NULL DEFAULT 0, pcode VARCHAR(30), "
         "Proname VARCHAR(50), refund1 NUMERIC(14,2) NOT NULL DEFAULT 0, rmark INTEGER NOT NULL DEFAULT 0)"},
        {"saccommodation", "CREATE TABLE saccommodation (xid {ID}, idnum VARCHAR(18), stuname VARCHAR(60), "
                           "accommodationstandard NUMERIC(14,2) NOT NULL DEFAULT 0, schoolyear VARCHAR(4), "
                           "paydate DATE, rmark INTEGER NOT NULL DEFAULT 0, educationname VARCHAR(30), "
                           "admissiondate VARCHAR(10), stutestno VARCHAR(30))"},
        {"Account", "CREATE TABLE Account (xid {ID}, adate DATE, admissiondate VARCHAR(10), educationname VARCHAR(30), "
                    "mode VARCHAR(4), schoolyear VARCHAR(4), paydate DATE, idnum VARCHAR(18), bankno VARCHAR(40), "
                    "stuname VARCHAR(60), departname VARCHAR(60), professionname VARCHAR(60), classname VARCHAR(60), "
                    "VAdjust VARCHAR(10), Vmoney NUMERIC(14,2) NOT NULL DEFAULT 0, TAdjust VARCHAR(10), "
                    "Tmoney NUMERIC(14,2) NOT NULL DEFAULT 0)"},
        {"nnissin", "CREATE TABLE nnissin (tpnum VARCHAR(2) NOT NULL UNIQUE, tproname VARCHAR(20))"},
        {"lntaxlncome",
         "CREATE TABLE lntaxlncome (xid {ID}, ids INTEGER DEFAULT 0, Educationname VARCHAR(30), "
         "nontaxbillid VARCHAR(30), checkno VARCHAR(30), admissiondate VARCHAR(10), departno VARCHAR(10), "
         "departname VARCHAR(60), professionno VARCHAR(20), professionname VARCHAR(60), classno VARCHAR(30), "
         "classname VARCHAR(60), paydate DATE, schoolyear VARCHAR(4), idnum VARCHAR(18), code VARCHAR(1), "
         "stuname VARCHAR(60), bankno VARCHAR(40), bankname VARCHAR(60), Paymodename VARCHAR(20), "
         "Payinmetname VARCHAR(20), accountnum INTEGER DEFAULT 0, pcode VARCHAR(30), nums NUMERIC(14,2), "
         "amoneys NUMERIC(14,2), amoneys1 NUMERIC(14,2), amoneys2 NUMERIC(14,2), batno VARCHAR(12), "
         "dcmark INTEGER NOT NULL DEFAULT 0)"},
    };
    // A reference to the static list, valid until the program ends; callers iterate it in
    // declaration order.
    return ddl;
}

// The width the database reports for a text column, -1 for another type.
int DatabaseWidth(db::Connection& c, const QString& table, const QString& column) {
    // PostgreSQL folds unquoted names to lower case, so both names are lowered to match
    // information_schema.
    if (c.IsPostgres()) {
        const QVariant v = c.Scalar(
            "SELECT character_maximum_length FROM information_schema.columns WHERE table_name = ? AND column_name = ?",
            {table.toLower(), column.toLower()});
        // character_maximum_length is NULL for non-character types, which gives -1; VARCHAR(18)
        // gives 18.
        return v.isNull() ? -1 : v.toInt();
    }
    // SQLite keeps each column's declared type as text, so the width is read back from that
    // declaration.
    QSqlQuery q = c.Exec("SELECT name, type FROM pragma_table_info(?)", {table});
    while (q.next()) {
        // SQLite column names match without regard to case, so Educationname matches
        // educationname.
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) != 0) continue;
        // Compiled once. Anchored at both ends, so "VARCHAR(40)" yields 40, while "NUMERIC(14,2)"
        // or an expanded {ID} type yields -1.
        static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
        const QRegularExpressionMatch m = varchar.match(q.value(1).toString());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // A column that is not found gives -2, not -1, so a missing non-text column still fails its
    // comparison instead of passing as "not text".
    return -2;
}

}  // namespace

// Checks the catalogue against the earlier DDL and the live database, the character counting used
// by length checks and cuts, and pick-list splitting.
class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test slot, as QTest calls initTestCase.
    void initTestCase() { Init(); }

    // each covered table: the DDL of earlier builds, and in the database each
    // text column as wide as the catalogue says and its check at that width
    void tablesAsCreated() {
        TestDb t;
        // With every listed name resolved below, equal counts catch a catalogue table that this
        // list does not cover.
        QCOMPARE(schema::AllTables().size(), EarlierDdl().size());
        for (const auto& [name, ddl] : EarlierDdl()) {
            const schema::Table& table = schema::Catalogue(name);
            // An exact string comparison: any difference in order, spacing, width or default
            // fails.
            QCOMPARE(table.CreateSql(), ddl);
            // WHERE 1 = 0 returns no rows but still gives the full column set in the record.
            const QSqlRecord record = t.conn().Exec("SELECT * FROM " + name + " WHERE 1 = 0").record();
            // Equal counts, together with each field being found below, mean the database holds no
            // column the catalogue lacks.
            QCOMPARE(record.count(), int(table.fields.size()));
            for (const schema::Field& f : table.fields) {
                QVERIFY2(record.indexOf(f.column) >= 0, qPrintable(name + "." + f.column));
                // Only Text and CodeName fields have a width; all other kinds expect -1 from the
                // database and 0 from Width.
                const bool text = f.kind == schema::Kind::Text || f.kind == schema::Kind::CodeName;
                QCOMPARE(DatabaseWidth(t.conn(), name, f.column), text ? f.width : -1);
                QCOMPARE(table.Width(f.column), text ? f.width : 0);
                // Key fields need no caption or grid width.
                if (f.kind == schema::Kind::Key) continue;
                QVERIFY2(!f.caption.isEmpty() && f.GridWidth() > 0, qPrintable(name + "." + f.column));
                if (!text) continue;
                // A CJK character is one character but several bytes, so accepting exactly width
                // of them shows the check counts characters, not bytes.
                QCOMPARE(table.TooLong(f.column, QString(f.width, QChar(u'字'))), QString());
                // The column is upper-cased to show that the lookup ignores case. One character
                // over the width gives the message built from the caption and the width; for
                // stuname that is 学生姓名 and 60.
                QCOMPARE(table.TooLong(f.column.toUpper(), QString(f.width + 1, QChar(u'字'))),
                         QStringLiteral("%1太长，不能超过%2个字。").arg(f.caption).arg(f.width));
            }
        }
        // Both an unknown table and an unknown column throw, rather than returning an empty entry.
        QVERIFY_THROWS_EXCEPTION(std::exception, schema::Catalogue("nosuchtable"));
        QVERIFY_THROWS_EXCEPTION(std::exception, schema::Catalogue("student").At("nosuchcolumn"));
    }

    // a character outside the basic plane counts once, as the database
    // counts it, and no cut splits it; PostgreSQL stores a value of exactly
    // the width
    void charactersCountAsTheDatabaseCounts() {
        TestDb t;
        // U+1F600: one character, stored as a surrogate pair, so QString::size counts it as 2.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
        // 59 plus 1 is 60 characters but 61 UTF-16 units, exactly the stuname width.
        const QString name = QString(59, QChar(u'名')) + emoji;
        // Counts code points, not UTF-16 units: 60 here, where size() would give 61.
        QCOMPARE(schema::Characters(name), 60);
        // Sixty characters fit, so no message, even though the UTF-16 length is 61.
        QCOMPARE(schema::Catalogue("student").TooLong("stuname", name), QString());
        // Adding "x" makes 61 characters, one over the width.
        QCOMPARE(schema::Catalogue("student").TooLong("stuname", name + "x"),
                 QStringLiteral("学生姓名太长，不能超过60个字。"));
        // The database must accept a value of exactly the width, which it does only if it also
        // counts the pair as one character.
        t.conn().Exec("INSERT INTO student (idnum, stuname) VALUES ('1', ?)", {name});
        // The read-back value must equal the original, with nothing cut or altered.
        QCOMPARE(t.conn().Scalar("SELECT stuname FROM student WHERE idnum = '1'").toString(), name);

        // Each case is a text, a character budget n, and the expected prefix.
        const struct {
            QString text;
            qsizetype n;
            QString left;
        } cuts[] = {{"ab" + emoji + "c", 3, "ab" + emoji},
                    {"ab" + emoji + "c", 2, "ab"},
                    {emoji + emoji, 1, emoji},
                    {"abc", 5, "abc"},
                    {QString(), 3, QString()}};
        // n counts characters. At 3 the emoji is kept whole; at 2 it is left out, never halved; a
        // budget past the end returns the whole text; an empty text stays empty.
        for (const auto& c : cuts) QCOMPARE(ui::LeftCharacters(c.text, c.n), c.left);
        // GBK cuts: a two-byte character is never halved
        QCOMPARE(ui::GbkLeft(QStringLiteral("a学生"), 4), QStringLiteral("a学"));
        // n is a GBK byte budget. "a学生" takes 1+2+2 bytes, so 4 bytes fit "a学" (3 bytes); with 2
        // bytes, 学 would need 3, so only "a" remains.
        QCOMPARE(ui::GbkLeft(QStringLiteral("a学生"), 2), QStringLiteral("a"));
        // With a 3-byte budget either outcome is accepted, but neither of them is "a" followed by
        // half a surrogate pair.
        const QString cut = ui::GbkLeft("a" + emoji, 3);
        QVERIFY(cut == "a" || cut == "a" + emoji);
    }

    // one split of a pick-list text into code and name
    void splittingPickListTexts() {
        // Each case is a pick-list text and the code and name it must split into.
        const struct {
            QString text, code, name;
        } cases[] = {{"01 计算机系", "01", "计算机系"},
                     {" 01  计算机 系 ", "", "01  计算机 系"},
                     {"01  计算机系 ", "01", "计算机系"},
                     {"大学本科", "", "大学本科"},
                     {"M1 ", "M1", ""},
                     {"", "", ""}};
        // Shown by the cases: a code is taken only from a text that starts with a non-space and
        // has a space after it. Inner spaces of the name are kept; outer ones are trimmed. A text
        // with no space, or with a leading space, is all name. "M1 " is all code. An empty text
        // gives two empties.
        for (const auto& c : cases) {
            const ui::PickedItem item = ui::SplitPicked(c.text);
            QCOMPARE(item.code, c.code);
            QCOMPARE(item.name, c.name);
        }
    }
};

// Generates main, which runs the private slots in declaration order.
QTEST_MAIN(CatalogueTest)
#include "catalogue_test.moc"
