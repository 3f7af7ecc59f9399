// Creating a fee year's ledger rows from the registers: which students get a
// row, card changes, flags, carry-over of last year's due, purge, resync and
// tidy-up, on each back end.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "reference/StandardsPush.h"
#include "students/FeeYear.h"
#include "support/TestSupport.h"

using students::FeeYearRun;
using testsupport::TestDb;

namespace {

struct Student {
    const char* idnum;
    const char* name;
    const char* grade;
    const char* state;
    const char* category;  // nullptr: none
    const char* level = "大学专科";
    const char* department = "01";
};

void Register(TestDb& t, const QString& table, const Student& s) {
    t.conn().Exec(QStringLiteral("INSERT INTO %1 (idnum, stuname, admissiondate, state, sclassname, Educationname, "
                                 "departno, bankno) VALUES (?, ?, ?, ?, ?, ?, ?, '6222')")
                      .arg(table),
                  {s.idnum ? QVariant(s.idnum) : QVariant(QMetaType::fromType<QString>()), s.name, s.grade, s.state,
                   s.category ? QVariant(s.category) : QVariant(QMetaType::fromType<QString>()), s.level,
                   s.department});
}

void Ledger(TestDb& t, const QString& idnum, const QString& name, const QString& year, const QString& grade,
            const QString& extraColumns = {}, const QVariantList& extra = {}) {
    QString marks;
    for (int i = 0; i < extra.size(); ++i) marks += ", ?";
    t.conn().Exec(QStringLiteral("INSERT INTO costdata (idnum, stuname, schoolyear, admissiondate, Educationname, "
                                 "sclassname, bankno%1) VALUES (?, ?, ?, ?, '大学专科', '普通全日制', '6222'%2)")
                      .arg(extraColumns, marks),
                  QVariantList{idnum, name, year, grade} + extra);
}

QString Cell(TestDb& t, const QString& column, const QString& idnum, const QString& year) {
    return t.conn().Scalar(QStringLiteral("SELECT %1 FROM costdata WHERE idnum = ? AND schoolyear = ?").arg(column),
                           {idnum, year}).toString();
}

// An amount of a ledger row as text with two decimals.
QString Amount(TestDb& t, const QString& column, const QString& idnum, const QString& year) {
    return db::Money::FromVariant(
               t.conn().Scalar(QStringLiteral("SELECT %1 FROM costdata WHERE idnum = ? AND schoolyear = ?").arg(column),
                               {idnum, year}))
        .ToFixed();
}

FeeYearRun Run(const QString& year, const QString& grade = {}) {
    FeeYearRun r;
    r.year = year;
    r.grade = grade;
    r.currentYear = "2026";
    return r;
}

}  // namespace

class FeeYearTest : public QObject {
    Q_OBJECT
private slots:
    void createsOneRowPerEligibleStudent() {
        TestDb t;
        const Student reg[] = {
            {"A1", "甲", "2013", "在读", "普通全日制"},
            {"B1", "乙", "2009", "复读", "普通全日制"},
            {"C1", "丙", "2008", "在读", "普通全日制"},   // five years back: too old
            {"D1", "丁", "2013", "休学", "普通全日制"},   // not in study
            {"E1", "戊", "2012", "在读", "2+3未转段"},    // only in the fee year of his grade
            {"F1", "己", "2013", "在读", nullptr},        // no category: no row
            {"", "庚", "2013", "在读", "普通全日制"},     // no ID number
            {nullptr, "辛", "2013", "在读", "普通全日制"},
            {"H1", "壬", "2013", "在读", "普通全日制"},   // registered twice
            {"H1", "壬", "2013", "在读", "普通全日制"},
            {"I1", "癸", "2013", "在读", "普通全日制"},   // already has a row under another name
            {"J1", "子", "2014", "在读", "普通全日制"},   // grade after the fee year
            {"K1", "丑", "２０１２", "在读", "普通全日制"},  // full-width digits: no four-digit grade
        };
        for (const Student& s : reg) Register(t, "student", s);
        Ledger(t, "I1", "别名", "2013", "2013");
        FeeYearRun run = Run("2013");
        QCOMPARE(students::CreateFeeYearRows(t.conn(), run), 3);
        students::FinishFeeYearRows(t.conn());
        QCOMPARE(t.Count("costdata", "schoolyear = '2013'"), 4);
        for (const char* id : {"A1", "B1", "H1"}) QCOMPARE(t.Count("costdata", "idnum = ? AND schoolyear = '2013'", {id}), 1);
        // copied columns and zero amounts
        QCOMPARE(Cell(t, "stuname", "A1", "2013"), QString("甲"));
        QCOMPARE(Cell(t, "bankno", "A1", "2013"), QString("6222"));
        QCOMPARE(t.Count("costdata", "schoolyear = '2013' AND tuition = 0 AND tuitionstandard = 0 AND bz2 = 0"), 4);
        // a second run makes nothing new, and the ledger itself refuses a second row
        QCOMPARE(students::CreateFeeYearRows(t.conn(), run), 0);
        students::FinishFeeYearRows(t.conn());
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 t.conn().Exec("INSERT INTO costdata (idnum, schoolyear) VALUES ('A1', '2013')"));
        // the 2+3 student gets a row in the fee year of his grade
        QCOMPARE(students::CreateFeeYearRows(t.conn(), Run("2012")), 3);  // B1, C1 and E1
        students::FinishFeeYearRows(t.conn());
        QCOMPARE(t.Count("costdata", "idnum = 'E1'"), 1);
    }

    void singleStudentAndQueryConditions() {
        TestDb t;
        Register(t, "student", {"A1", "甲", "2013", "在读", "普通全日制", "大学专科", "01"});
        Register(t, "student", {"A2", "乙", "2013", "在读", "普通全日制", "大学专科", "02"});
        Register(t, "zstudent", {"Z1", "丙", "2013", "在读", "普通全日制", "中专", "01"});
        FeeYearRun one = Run("2013");
        one.single = true;
        one.idnum = "A2";
        QCOMPARE(students::CreateFeeYearRows(t.conn(), one), 1);
        students::FinishFeeYearRows(t.conn());
        QCOMPARE(t.Count("costdata", "idnum = 'A2'"), 1);

        FeeYearRun filtered = Run("2013");
        filtered.registerFilter = {" and departno = ?", {"01"}};
        QCOMPARE(students::CreateFeeYearRows(t.conn(), filtered), 1);
        students::FinishFeeYearRows(t.conn());
        QCOMPARE(t.Count("costdata", "idnum = 'A1'"), 1);

        FeeYearRun secondary = Run("2013");
        secondary.secondary = true;
        QCOMPARE(students::CreateFeeYearRows(t.conn(), secondary), 1);
        students::FinishFeeYearRows(t.conn());
        QCOMPARE(Cell(t, "Educationname", "Z1", "2013"), QString("中专"));
    }

    void cardChangesAndFlags() {
        TestDb t;
        Ledger(t, "A1", "甲", "2013", "2013");
        Ledger(t, "B1", "乙", "2013", "2013");
        Ledger(t, "A1", "甲", "2012", "2012");
        t.conn().Exec("INSERT INTO costdata (idnum, stuname, schoolyear, admissiondate, bankno) "
                      "VALUES ('N1', '丙', '2013', '2013', NULL)");
        t.conn().Exec("UPDATE costdata SET gradmark = NULL, loanbz = NULL");
        const char* changes[][3] = {{"A1", "2026", "7001"}, {"A1", "2026", "7002"},  // the last one wins
                                    {"B1", "2013", "7003"},                          // another change year
                                    {"N1", "2026", "7004"}};
        for (auto& ch : changes)
            t.conn().Exec("INSERT INTO adminbank (idnum, bnum, newbankno) VALUES (?, ?, ?)", {ch[0], ch[1], ch[2]});
        const FeeYearRun run = Run("2013");
        // a student without a card gets the new one: no card differs from any
        QCOMPARE(students::ApplyCardChanges(t.conn(), run), 2);
        QCOMPARE(Cell(t, "bankno", "A1", "2013"), QString("7002"));
        QCOMPARE(Cell(t, "bankno", "A1", "2012"), QString("6222"));
        QCOMPARE(Cell(t, "bankno", "B1", "2013"), QString("6222"));
        QCOMPARE(Cell(t, "bankno", "N1", "2013"), QString("7004"));
        students::FillEmptyFlags(t.conn(), run);
        QCOMPARE(t.Count("costdata", "schoolyear = '2013' AND gradmark = 0 AND loanbz = 0"), 3);
        QCOMPARE(t.Count("costdata", "schoolyear = '2012' AND gradmark IS NULL"), 1);
    }

    void carriesLastYearsDueOver() {
        TestDb t;
        // second-year 专科 full-time student: last year's due comes over where still 0
        Ledger(t, "A1", "甲", "2012", "2012", ", tuitionstandard, accommodationstandard", {"4500.10", "1200"});
        Ledger(t, "A1", "甲", "2013", "2012");
        // due already set by the standards: kept by the all-rows mode, while
        // the accommodation still 0 is carried
        Ledger(t, "B1", "乙", "2012", "2012", ", tuitionstandard, accommodationstandard", {"4500", "900"});
        Ledger(t, "B1", "乙", "2013", "2012", ", tuitionstandard", {"5000"});
        // first-year student: never touched
        Ledger(t, "C1", "丙", "2012", "2013", ", tuitionstandard", {"4500"});
        Ledger(t, "C1", "丙", "2013", "2013");
        // no row last year: unchanged
        Ledger(t, "D1", "丁", "2013", "2012");
        FeeYearRun all = Run("2013");
        students::CarryOverStandards(t.conn(), all);
        QCOMPARE(Amount(t, "tuitionstandard", "A1", "2013"), QString("4500.10"));
        QCOMPARE(Amount(t, "accommodationstandard", "A1", "2013"), QString("1200.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "B1", "2013"), QString("5000.00"));
        QCOMPARE(Amount(t, "accommodationstandard", "B1", "2013"), QString("900.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "C1", "2013"), QString("0.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "D1", "2013"), QString("0.00"));
        // the single mode replaces the card student's due whatever it is
        FeeYearRun one = Run("2013");
        one.single = true;
        one.idnum = "B1";
        students::CarryOverStandards(t.conn(), one);
        QCOMPARE(Amount(t, "tuitionstandard", "B1", "2013"), QString("4500.00"));
        // the query's conditions limit the rows (prefixed b.)
        Ledger(t, "E1", "戊", "2012", "2012", ", tuitionstandard", {"3000"});
        Ledger(t, "E1", "戊", "2013", "2012");
        all.ledgerFilter = {" and b.stuname = ?", {"别人"}};
        students::CarryOverStandards(t.conn(), all);
        QCOMPARE(Amount(t, "tuitionstandard", "E1", "2013"), QString("0.00"));
    }

    // The years that carry over differ by level and category: full-time
    // 专科 second and third year, full-time 本科 second to fourth, other
    // 专科 categories second year only; nothing else.
    void carryOverPerLevelAndCategory_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("category");  // "" for none
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("carried");
        const QString zk = "大学专科", bk = "大学本科";
        QTest::newRow("专科 full-time, 2nd year") << zk << "普通全日制" << "2012" << true;
        QTest::newRow("专科 full-time, 3rd year") << zk << "普通全日制" << "2011" << true;
        QTest::newRow("专科 full-time, 4th year") << zk << "普通全日制" << "2010" << false;
        QTest::newRow("本科 full-time, 4th year") << bk << "普通全日制" << "2010" << true;
        QTest::newRow("本科 full-time, 5th year") << bk << "普通全日制" << "2009" << false;
        QTest::newRow("专科 3+2, 2nd year") << zk << "三二分段" << "2012" << true;
        QTest::newRow("专科 3+2, 3rd year") << zk << "三二分段" << "2011" << false;
        QTest::newRow("专科 other, 2nd year") << zk << "2+3未转段" << "2012" << true;
        QTest::newRow("专科 other, 3rd year") << zk << "2+3未转段" << "2011" << false;
        QTest::newRow("本科 3+2") << bk << "三二分段" << "2012" << false;
        QTest::newRow("专科 without category") << zk << "" << "2012" << false;
        QTest::newRow("first year") << zk << "普通全日制" << "2013" << false;
    }
    void carryOverPerLevelAndCategory() {
        QFETCH(QString, level);
        QFETCH(QString, category);
        QFETCH(QString, grade);
        QFETCH(bool, carried);
        TestDb t;
        const QVariant cat = category.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(category);
        t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, sclassname, "
                      "tuitionstandard, accommodationstandard) VALUES ('A1', '2012', ?, ?, ?, 4500, 1200.5), "
                      "('A1', '2013', ?, ?, ?, 0, 0)",
                      {grade, level, cat, grade, level, cat});
        students::CarryOverStandards(t.conn(), Run("2013"));
        QCOMPARE(Amount(t, "tuitionstandard", "A1", "2013"), QString(carried ? "4500.00" : "0.00"));
        QCOMPARE(Amount(t, "accommodationstandard", "A1", "2013"), QString(carried ? "1200.50" : "0.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "A1", "2012"), QString("4500.00"));
        // a row made by the same run takes the same (on PostgreSQL as it is
        // made); the query's conditions still hold (prefixed b.)
        for (const char* name : {"乙", "丙"}) {
            const QString id = name == QString("乙") ? "B1" : "C1";
            Register(t, "student", {qPrintable(id), name, qPrintable(grade), "在读",
                                    category.isEmpty() ? nullptr : qPrintable(category), qPrintable(level)});
            t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, sclassname, "
                          "tuitionstandard, accommodationstandard) VALUES (?, '2012', ?, ?, ?, 4500, 1200.5)",
                          {id, grade, level, cat});
        }
        FeeYearRun run = Run("2013");
        run.carryOver = true;
        run.ledgerFilter = {" and b.stuname <> ?", {"丙"}};
        students::CreateFeeYearRows(t.conn(), run);
        students::CarryOverStandards(t.conn(), run);
        students::FinishFeeYearRows(t.conn());
        // no row for the fee year: too old, no category, or 2+3未转段 of another grade
        if (t.Count("costdata", "idnum = 'B1' AND schoolyear = '2013'") == 0) return;
        QCOMPARE(Amount(t, "tuitionstandard", "B1", "2013"), QString(carried ? "4500.00" : "0.00"));
        QCOMPARE(Amount(t, "accommodationstandard", "B1", "2013"), QString(carried ? "1200.50" : "0.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "C1", "2013"), QString("0.00"));
    }

    void purgeResyncAndTidy() {
        TestDb t;
        Register(t, "student", {"A1", "甲", "2012", "在读", "普通全日制", "大学专科", "09"});
        Register(t, "zstudent", {"Z1", "丙", "2012", "在读", "普通全日制", "中专"});
        Ledger(t, "A1", "甲", "2013", "2012");               // still registered: kept
        Ledger(t, "Z1", "丙", "2013", "2012");               // registered in zstudent: kept
        Ledger(t, "L1", "丁", "2013", "2012");               // left, unpaid: purged
        Ledger(t, "L1", "丁", "2012", "2012");               // over all fee years
        Ledger(t, "P1", "戊", "2013", "2012", ", Mitraining", {"0.01"});  // paid something: kept
        Ledger(t, "O1", "己", "2013", "2011");               // other grade: kept
        // a loan or a refund is money too: kept
        Ledger(t, "Q1", "庚", "2013", "2012", ", mloan", {"0.01"});
        Ledger(t, "R1", "辛", "2013", "2012", ", refund", {"20"});
        const FeeYearRun noGrade = Run("2013");
        QCOMPARE(students::PurgeUnpaid(t.conn(), noGrade), 0);
        FeeYearRun run = Run("2013", "2012");
        run.registerFilter = {" and stuname <> ?", {"别人"}};  // the query's conditions, unprefixed
        QCOMPARE(students::PurgeUnpaid(t.conn(), run), 2);
        QCOMPARE(t.Count("costdata"), 6);
        QCOMPARE(t.Count("costdata", "idnum = 'L1'"), 0);

        // resync copies the register's department into rows of the same id, name and grade
        QCOMPARE(students::ResyncFromRegister(t.conn(), run), 1);
        QCOMPARE(Cell(t, "departno", "A1", "2013"), QString("09"));
        QCOMPARE(Cell(t, "state", "A1", "2013"), QString("在读"));

        // tidy-up: unpaid rows in neither register go, whatever their grade
        QCOMPARE(students::TidyUnmatched(t.conn()), 1);  // O1
        QCOMPARE(t.Count("costdata"), 5);
    }

    void pushesStandardsOnlyIntoMatchingRows() {
        TestDb t;
        auto standard = [&](const char* grade, const char* level, const char* major, const char* tuition) {
            t.conn().Exec("INSERT INTO coststandard (admissiondate, Educationname, professionno, tuitionstandard, "
                          "accommodationstandard, bookfeestandard, Mitrainingstandard) VALUES (?, ?, ?, ?, 1200, 300.5, 80)",
                          {grade, level, major, tuition});
        };
        standard("2012", "大学专科", "M1", "4500.10");
        standard("2013", "大学专科", "M1", "4800");
        standard("2012", "大学本科", "M1", "5500");
        auto row = [&](const char* id, const char* year, const char* grade, const char* level, const char* major) {
            t.conn().Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, professionno, "
                          "tuitionstandard, bookfeestandard) VALUES (?, ?, ?, ?, ?, 99, 99)",
                          {id, year, grade, level, major});
        };
        row("A", "2013", "2012", "大学专科", "M1");  // second year: books and training become 0
        row("B", "2012", "2012", "大学专科", "M1");  // first year: all four
        row("C", "2013", "2012", "大学专科", "M2");  // no standard for the major
        row("D", "2013", "2012", "大学本科", "M1");  // other level
        row("E", "2014", "2012", "大学专科", "M1");  // other fee year
        row("F", "2013", "2013", "大学专科", "M1");  // other grade
        for (int pass = 0; pass < 2; ++pass) {  // a second push changes nothing more
            QCOMPARE(reference::PushStandards(t.conn(), "2013", "2012", "大学专科"), 1);
            QCOMPARE(reference::PushStandards(t.conn(), "2012", "2012", "大学专科"), 1);
        }
        QCOMPARE(Amount(t, "tuitionstandard", "A", "2013"), QString("4500.10"));
        QCOMPARE(Amount(t, "accommodationstandard", "A", "2013"), QString("1200.00"));
        QCOMPARE(Amount(t, "bookfeestandard", "A", "2013"), QString("0.00"));
        QCOMPARE(Amount(t, "Mitrainingstandard", "A", "2013"), QString("0.00"));
        QCOMPARE(Amount(t, "bookfeestandard", "B", "2012"), QString("300.50"));
        QCOMPARE(Amount(t, "Mitrainingstandard", "B", "2012"), QString("80.00"));
        for (const char* id : {"C", "D", "F"}) QCOMPARE(Amount(t, "tuitionstandard", id, "2013"), QString("99.00"));
        QCOMPARE(Amount(t, "tuitionstandard", "E", "2014"), QString("99.00"));
    }
};

VELDOR_TEST_MAIN(FeeYearTest)
#include "feeyear_test.moc"
