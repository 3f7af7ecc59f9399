// The condition panel of the query windows: what its boxes give as a
// statement, as a table of conditions run against ledger rows, its lists,
// its cascade and its rule for a missing department, on each back end.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>

#include "common/QueryConditions.h"
#include "common/QueryPanel.h"
#include "common/Session.h"
#include "platform/db/DataSet.h"
#include "platform/db/TextMatch.h"
#include "support/TestSupport.h"

using namespace testsupport;
using Take = QueryPanel::Take;

namespace {

// A query window's conditions over the ledger, as a cash or fee query
// declares them.
struct Window {
    // The window is the parent of the group box, and every lookup in Set and in the tests goes
    // through window.findChild by object name, so each box the panel creates must end up somewhere
    // under this window.
    QWidget window;
    // Members are built in declaration order, so group exists before panel is constructed from it;
    // moving panel above group would hand the panel an uninitialised pointer. The window owns the
    // group and deletes it.
    QGroupBox* group = new QGroupBox(QStringLiteral("查询条件"), &window);
    QueryPanel panel;

    // The order of these declarations is the order of the conditions in the statement, which the
    // row "all at once, in the order declared" relies on; LayOut comes after every box is
    // declared.
    explicit Window(const QueryPanel::Options& options = {}) : panel(group, options) {
        panel.Grade("ComboBox1", "admissiondate");
        panel.Level("ComboBox7", "Educationname");
        panel.Department("ComboBox2", "departno");
        panel.Major("ComboBox3", "professionno");
        panel.Class("ComboBox4", "classno");
        panel.Name("Edit1", "stuname");
        panel.IdNumber("Edit2", "idnum");
        panel.ExamineeNo("Edit3", "stutestno");
        panel.StudentNo("Edit4", "stuno");
        panel.FeeYears("ComboBox5", "ComboBox6", "schoolyear");
        panel.Dates("DateTimePicker1", "DateTimePicker2", "paydate", QStringLiteral("入账日期："));
        // A second department box on the name column: Take::NameIfCoded gives a condition only
        // when the text carries a code, so "01 计算机系" binds 计算机系 while a bare "计算机系" gives no
        // condition at all.
        panel.Department("ComboBox8", "departname").Taken(Take::NameIfCoded).Caption(QStringLiteral("部系名称："));
        // A second name box that matches the whole name with letter case ignored, where Edit1
        // matches any part of it.
        panel.Name("Edit5", "stuname").Matched(QueryPanel::Match::SameIgnoringCase).Caption(QStringLiteral("全名："));
        // When checked, it adds gradmark = ? with 0, which drops O'Neil, the one seeded row with
        // gradmark 1.
        panel.Flag("CheckBox2", QStringLiteral("不包括毕业学生"), "gradmark", 0);
        panel.LayOut(3);
        // dates are always a condition: every day unless a case says
        window.findChild<QDateEdit*>("DateTimePicker1")->setDate(QDate(2000, 1, 1));
        // The range is wide enough to hold every seeded payment date, so a case that sets no date
        // still finds every row through the date condition.
        window.findChild<QDateEdit*>("DateTimePicker2")->setDate(QDate(2099, 12, 31));
    }
    // "ComboBox1=2012", "CheckBox2", "DateTimePicker1=2013-09-01"
    void Set(const QString& setting) {
        // section('=', 1) keeps everything after the first '=', so a value holding another '='
        // stays whole; "CheckBox2" has no '=' and gives an empty value, which is never read for a
        // check box.
        const QString name = setting.section('=', 0, 0), value = setting.section('=', 1);
        QWidget* control = window.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // setEditText puts in typed text rather than choosing a list item, so values such as "
        // 2012 " reach the panel with their spaces; a check box is always checked and never
        // cleared, and a date must be given in ISO form.
        if (auto* list = qobject_cast<QComboBox*>(control)) list->setEditText(value);
        else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(value);
        else if (auto* check = qobject_cast<QCheckBox*>(control)) check->setChecked(true);
        else if (auto* date = qobject_cast<QDateEdit*>(control)) date->setDate(QDate::fromString(value, Qt::ISODate));
    }
};

// Ledger rows: name, grade, level, department, major, class, ID, examinee
// and student number, fee year, payment date, graduated.
void Seed(TestDb& t) {
    // The placeholders follow the column order that every row in rows uses.
    const char* insert =
        "insert into costdata (stuname, admissiondate, Educationname, departno, departname, professionno, classno, "
        "idnum, stutestno, stuno, schoolyear, paydate, gradmark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Both 张三 rows share one ID and differ only in fee year. O'Neil is the one graduate. The names
    // holding %, _ and a quote show that a typed part matches them as plain characters. "nelson"
    // in lower case tests letter case.
    const QList<QVariantList> rows = {
        {"张三", "2012", "大学专科", "01", "计算机系", "M1", "C1", "11010119900101001X", "T1", "S1", "2012",
         QDate(2012, 9, 1), 0},
        {"张三", "2012", "大学专科", "01", "计算机系", "M1", "C1", "11010119900101001X", "T1", "S1", "2013",
         QDate(2013, 9, 2), 0},
        {"O'Neil", "2013", "大学本科", "02", "外语系", "M2", "C2", "310", "T2", "S2", "2013", QDate(2013, 9, 3), 1},
        {"nelson", "2013", "中专", "02", "外语系", "M2", "C2", "320", "T3", "S3", "2014", QDate(2014, 9, 1), 0},
        {"100%王", "2013", "中专", "01", "计算机系", "M3", "C3", "330", "T4", "S4", "2013", QDate(2013, 9, 2), 0},
        {"张_明", "2014", "大学专科", "01", "计算机系", "M3", "C3", "340", "T5", "S5", "2014", QDate(2014, 9, 5), 0},
    };
    // Each row binds its 13 values to the 13 placeholders in order.
    for (const QVariantList& row : rows) t.conn().Exec(insert, row);
}

// Returns "name feeyear" for each matching row. The where statement is appended to the select, and
// its binds travel with it.
QStringList Found(const db::Statement& where) {
    db::DataSet ds;
    // Ordering by code point keeps the order the same on each back end: '1' < 'O' < 'n' < 张, which
    // is why the list all begins "100%王 2013", "O'Neil 2013", "nelson 2014".
    ds.Open("select stuname, schoolyear from costdata" + where +
            db::Statement{db::OrderByCodePoints(Backend(), {"stuname", "schoolyear"}), {}});
    QStringList found;
    for (int r = 0; r < ds.RecordCount(); ++r)
        found << ds.Value(r, 0).toString() + " " + ds.Value(r, 1).toString();
    return found;
}

// The texts of the box's items, in list order; typed edit text that is not an item is left out.
QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

class QueryPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Messages(); }
    // Session::Current() is shared across tests, so the statements and rights level that one test
    // sets are cleared before the next test runs.
    void cleanup() { Session::Current().Clear(); }

    void conditions_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("found");
        // An empty piece is contained in any text, so those rows check only the rows found.
        QTest::addColumn<QString>("piece");  // a piece of the statement's text
        const QStringList all = {"100%王 2013", "O'Neil 2013", "nelson 2014", "张_明 2014", "张三 2012", "张三 2013"};
        QTest::newRow("nothing but the dates")
            << QStringList() << all << " paydate >= ? AND paydate < ?";
        QTest::newRow("grade, trimmed") << QStringList{"ComboBox1= 2012 "} << QStringList{"张三 2012", "张三 2013"}
                                        << " admissiondate = ?";
        // "03 中专" is matched on the name 中专 stored in Educationname, not on the code 03.
        QTest::newRow("level by its name") << QStringList{"ComboBox7=03 中专"}
                                           << QStringList{"100%王 2013", "nelson 2014"} << "";
        QTest::newRow("level typed without a code") << QStringList{"ComboBox7=大学本科"}
                                                    << QStringList{"O'Neil 2013"} << "";
        QTest::newRow("department by its code") << QStringList{"ComboBox2=02 外语系"}
                                                << QStringList{"O'Neil 2013", "nelson 2014"} << " departno = ?";
        // For the department box a code without a name gives no condition, so every row is found.
        QTest::newRow("department without a code: none") << QStringList{"ComboBox2=02"} << all << "";
        // Major and class take the code before the space: "M3 网络" binds M3.
        QTest::newRow("major and class") << QStringList{"ComboBox3=M3 网络", "ComboBox4=C3 2013网络1班"}
                                         << QStringList{"100%王 2013", "张_明 2014"}
                                         << " professionno = ? and classno = ?";
        // "NE" matches both "O'Neil" and "nelson" because the part is compared with letter case
        // ignored.
        QTest::newRow("part of a name, letter case aside")
            << QStringList{"Edit1=NE"} << QStringList{"O'Neil 2013", "nelson 2014"} << "";
        QTest::newRow("% is a character") << QStringList{"Edit1=%"} << QStringList{"100%王 2013"} << "";
        QTest::newRow("_ is a character") << QStringList{"Edit1=_"} << QStringList{"张_明 2014"} << "";
        QTest::newRow("a quote is a character") << QStringList{"Edit1=o'n"} << QStringList{"O'Neil 2013"} << "";
        QTest::newRow("the whole name, letter case aside")
            << QStringList{"Edit5=o'neil"} << QStringList{"O'Neil 2013"} << "";
        QTest::newRow("the whole name: no part") << QStringList{"Edit5=Neil"} << QStringList() << "";
        // The ID is trimmed and compared with case ignored, so a small x finds the stored capital
        // X.
        QTest::newRow("ID typed with a small x")
            << QStringList{"Edit2= 11010119900101001x "} << QStringList{"张三 2012", "张三 2013"} << "";
        QTest::newRow("numbers") << QStringList{"Edit3=T3", "Edit4=S3"} << QStringList{"nelson 2014"}
                                 << " stutestno = ? and stuno = ?";
        // Fee years are compared as texts through the code-point collation, so the bounds order
        // the same way on each back end.
        QTest::newRow("fee years from … to") << QStringList{"ComboBox5=2013", "ComboBox6=2014"}
                                             << QStringList{"100%王 2013", "O'Neil 2013", "nelson 2014", "张_明 2014",
                                                            "张三 2013"}
                                             << " schoolyear{C} >= ? and schoolyear{C} <= ?";
        // Equal from and to years become one equality in place of a range.
        QTest::newRow("one fee year") << QStringList{"ComboBox5=2012", "ComboBox6=2012"}
                                      << QStringList{"张三 2012"} << " schoolyear = ?";
        QTest::newRow("from a fee year on") << QStringList{"ComboBox5=2014"}
                                            << QStringList{"nelson 2014", "张_明 2014"} << " schoolyear{C} >= ?";
        QTest::newRow("up to a fee year") << QStringList{"ComboBox6=2012"} << QStringList{"张三 2012"}
                                          << " schoolyear{C} <= ?";
        // The end bound is exclusive and the panel binds the day after the end date, so from
        // 2013-09-02 to 2013-09-02 finds the two payments of that day, and a range ending
        // 2014-09-01 still holds nelson's payment of that day.
        QTest::newRow("one day") << QStringList{"DateTimePicker1=2013-09-02", "DateTimePicker2=2013-09-02"}
                                 << QStringList{"100%王 2013", "张三 2013"} << " paydate >= ? AND paydate < ?";
        QTest::newRow("days") << QStringList{"DateTimePicker1=2013-09-02", "DateTimePicker2=2014-09-01"}
                              << QStringList{"100%王 2013", "O'Neil 2013", "nelson 2014", "张三 2013"}
                              << " paydate >= ? AND paydate < ?";
        QTest::newRow("department name when it has a code")
            << QStringList{"ComboBox8=01 计算机系"} << QStringList{"100%王 2013", "张_明 2014", "张三 2012", "张三 2013"}
            << " departname = ?";
        QTest::newRow("department name without a code: none") << QStringList{"ComboBox8=计算机系"} << all << "";
        QTest::newRow("the flag") << QStringList{"CheckBox2"}
                                  << QStringList{"100%王 2013", "nelson 2014", "张_明 2014", "张三 2012", "张三 2013"}
                                  << " gradmark = ?";
        QTest::newRow("all at once, in the order declared")
            << QStringList{"ComboBox1=2013", "ComboBox2=02 外语系", "Edit1=n", "CheckBox2"}
            << QStringList{"nelson 2014"} << "";
    }
    void conditions() {
        QFETCH(QStringList, settings);
        TestDb t;
        Seed(t);
        Window w;
        for (const QString& setting : settings) w.Set(setting);
        // Where gives the condition text together with its binds, in the SQL dialect of the given
        // back end.
        const db::Statement where = w.panel.Where(t.conn().backend());
        QTEST(Found(where), "found");
        QFETCH(QString, piece);
        // {C}: the collation that compares texts by code point
        piece.replace("{C}", db::CodePointCollation(t.conn().backend()));
        QVERIFY2(where.text.contains(piece), qPrintable(where.text));
        if (settings.isEmpty()) QCOMPARE(where.text, QString(" where paydate >= ? AND paydate < ?"));
        // Each placeholder has exactly one bind.
        QCOMPARE(where.text.count('?'), where.binds.size());
        // the same conditions after a WHERE of the caller's own, qualified
        const db::Statement joined = "select b.stuname from costdata b where b.idno > 0" +
                                     w.panel.And(t.conn().backend(), QStringLiteral("b."));
        db::DataSet ds;
        ds.Open(joined);
        QCOMPARE(ds.RecordCount(), Found(where).size());
        QVERIFY(joined.text.contains(" and b.paydate "));
    }

    // Letter case is ignored alike on both back ends beyond ASCII: full-width
    // letters as an input method types them, accented and Greek letters.
    void namesBeyondAscii_data() {
        QTest::addColumn<QString>("typed");
        // When false, Contains matches any part of the name; when true, SameIgnoringCase matches
        // only the whole name.
        QTest::addColumn<bool>("whole");  // the whole name, or a part of it
        QTest::addColumn<QStringList>("found");
        QTest::newRow("full-width, small for capitals") << "ａｌｉ" << false << QStringList{"ＡＬＩ王"};
        QTest::newRow("full-width, capitals for small") << "ＢＯ" << false << QStringList{"ｂｏｂ"};
        // Case folding stays within one width: ASCII ALI finds the ASCII names and not ＡＬＩ王.
        QTest::newRow("full-width is not ASCII") << "ALI" << false << QStringList{"Ali", "ali"};
        QTest::newRow("accented") << "élodie" << false << QStringList{"ÉLODIE", "Élodie"};
        QTest::newRow("accented, the whole name") << "ÉLODIE" << true << QStringList{"ÉLODIE", "Élodie"};
        // Accents are kept, so the plain e does not match É.
        QTest::newRow("an accent is not its letter") << "elodie" << false << QStringList{};
        QTest::newRow("Greek") << "ΜΈΓΑ" << false << QStringList{"Ωμέγα"};
        // σ and the final sigma ς are one letter: a capital sigma is ς in
        // lower case where a word ends, the end of a typed part too
        QTest::newRow("Greek final sigma") << "οδος" << false << QStringList{"ΟΔΟΣ"};
        QTest::newRow("Greek final sigma, in capitals") << "ΟΔΟΣ" << true << QStringList{"ΟΔΟΣ"};
        QTest::newRow("Greek final sigma, the end of a part") << "ΔΟΣ" << false << QStringList{"ΟΔΟΣ"};
        QTest::newRow("Greek final sigma typed as σ") << "οδοσ" << false << QStringList{"ΟΔΟΣ"};
        QTest::newRow("Greek sigma inside a word") << "σο" << false << QStringList{"ΣΟΦΙΑ"};
        // ΟΔΥΣ lowers with a final ς at the end of the typed part, yet it must still find ΣΣ
        // inside ΟΔΥΣΣΕΥΣ, where the stored letters are ordinary σ.
        QTest::newRow("Greek capitals, sigma ending the part") << "ΟΔΥΣ" << false << QStringList{"ΟΔΥΣΣΕΥΣ"};
        QTest::newRow("Greek, sigma ending the part") << "Οδυσ" << false << QStringList{"ΟΔΥΣΣΕΥΣ"};
        QTest::newRow("Greek capitals, the start of a name") << "ΑΣ" << false << QStringList{"ΑΣΠΑ"};
        QTest::newRow("Greek capitals, two sigmas") << "ΥΣΣ" << false << QStringList{"ΟΔΥΣΣΕΥΣ"};
        QTest::newRow("Greek sigma alone") << "Σ" << false
                                           << QStringList{"ΑΣΠΑ", "Νίκος", "ΟΔΟΣ", "ΟΔΥΣΣΕΥΣ", "ΣΟΦΙΑ"};
        QTest::newRow("Greek final sigma alone") << "ς" << false
                                                 << QStringList{"ΑΣΠΑ", "Νίκος", "ΟΔΟΣ", "ΟΔΥΣΣΕΥΣ", "ΣΟΦΙΑ"};
        // a name stored with its final sigma
        QTest::newRow("Greek, ending in ς") << "ΚΟΣ" << false << QStringList{"Νίκος"};
        QTest::newRow("Greek, ending in ς, the whole name") << "ΝΊΚΟΣ" << true << QStringList{"Νίκος"};
        QTest::newRow("Greek, ending in ς, typed with σ") << "νίκοσ" << true << QStringList{"Νίκος"};
        QTest::newRow("Greek, the part before ς") << "ΝΊΚΟ" << false << QStringList{"Νίκος"};
        // One sigma more than ΟΔΟΣ holds, and no name has a second sigma after ΟΔΟ.
        QTest::newRow("Greek, no other letter") << "ΟΔΟΣΣ" << false << QStringList{};
        QTest::newRow("Cyrillic, the whole name") << "иван" << true << QStringList{"ИВАН"};
        QTest::newRow("Chinese") << "王" << false << QStringList{"ＡＬＩ王"};
    }
    void namesBeyondAscii() {
        QFETCH(QString, typed);
        QFETCH(bool, whole);
        TestDb t;
        // Every name is stored with fee year 2013, so Found appends " 2013" to each one.
        for (const QString name : {"ＡＬＩ王", "ｂｏｂ", "Ali", "ali", "Élodie", "ÉLODIE", "Ωμέγα", "ИВАН", "ΟΔΟΣ",
                                   "ΣΟΦΙΑ", "ΟΔΥΣΣΕΥΣ", "ΑΣΠΑ", "Νίκος"})
            t.conn().Exec("insert into costdata (stuname, schoolyear) values (?, '2013')", {name});
        QueryConditions c(t.conn().backend());
        if (whole) c.SameIgnoringCase("stuname", typed);
        else c.Contains("stuname", typed);
        QStringList names = Found(c.Where());
        // chop(5) removes the space and the four digits of the year.
        for (QString& n : names) n.chop(5);  // " 2013"
        // Found sorts by code point on the database side; the names are sorted again here in
        // QString order to match the expected lists.
        names.sort();
        QTEST(names, "found");
    }

    // A condition that holds also empty: an empty fee year finds nothing.
    void evenWhenEmpty() {
        TestDb t;
        Seed(t);
        QWidget window;
        auto* group = new QGroupBox(&window);
        QueryPanel panel(group, {});
        QComboBox* year = panel.FeeYear("ComboBox1", "schoolyear").EvenWhenEmpty();
        panel.LayOut(1);
        // With EvenWhenEmpty the empty box still binds an empty string, and no seeded row has an
        // empty fee year, so nothing is found.
        QCOMPARE(panel.Where(t.conn().backend()), (db::Statement{" where schoolyear = ?", {QString()}}));
        QVERIFY(Found(panel.Where(t.conn().backend())).isEmpty());
        year->setEditText("2014");
        // 2014 finds nelson and 张_明, the two rows with that fee year.
        QCOMPARE(Found(panel.Where(t.conn().backend())).size(), 2);
    }

    // Showing fills every list from the login's statements, keeps what the
    // boxes hold, sets this year and today, clears the flag.
    void showing() {
        TestDb t;
        t.conn().Exec("insert into department (departno, departname) values ('01', ' 计算机系 '), ('02', '外语系')");
        t.conn().Exec("insert into education (ecode, educationname) values ('03', '中专')");
        Session& s = Session::Current();
        // The login's department statement is limited to 02, so 计算机系 never reaches the list.
        s.DepartmentSql = {"select * from department where departno = ? order by departno", {"02"}};
        s.EducationSql = {"select * from education order by ecode", {}};
        Window w;
        // Text typed before Fill is kept even though it is no item of the filled list.
        w.Set("ComboBox2=01 旧的");
        w.Set("CheckBox2");
        w.panel.Fill();
        auto* department = w.window.findChild<QComboBox*>("ComboBox2");
        // Items read "code name": 02 and 外语系 joined by a space.
        QCOMPARE(Items(department), QStringList{"02 外语系"});
        QCOMPARE(department->currentText(), QString("01 旧的"));
        QCOMPARE(Items(w.window.findChild<QComboBox*>("ComboBox7")), QStringList{"03 中专"});
        auto* grade = w.window.findChild<QComboBox*>("ComboBox1");
        QCOMPARE(grade->count(), 92);
        QCOMPARE(grade->currentText(), QString());
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(w.window.findChild<QComboBox*>("ComboBox5")->currentText(), year);
        QCOMPARE(w.window.findChild<QComboBox*>("ComboBox6")->currentText(), year);
        QCOMPARE(w.window.findChild<QDateEdit*>("DateTimePicker2")->date(), QDate::currentDate());
        QVERIFY(!w.window.findChild<QCheckBox*>("CheckBox2")->isChecked());
        // No login statement was set for majors, so that list stays empty.
        QVERIFY(w.window.findChild<QComboBox*>("ComboBox3")->count() == 0);  // no login statement
    }

    // The panel runs the window's cascade when the department box is left,
    // and the rights of the window decide who needs a department.
    void cascadeAndRights() {
        StrictQueues strict;
        TestDb t;
        t.conn().Exec("insert into profession (professionno, professionname, departno) values "
                      "('M1', '软件技术', '01'), ('M2', '英语', '02')");
        // Below full rights the lists cascade by major or department. Full rights or the query-all
        // right may query without a department. A department counts only when it has a name.
        Window w({.rule = CascadingPickLists::BelowFullRights::MajorOrDepartment,
                  .queryWithoutDepartment = Session::Rights::FullOrQueryAll,
                  .departmentNeeded = Take::Name});
        w.window.show();
        Session::Current().RightsLevel = "0";
        w.Set("ComboBox2=02 外语系");
        // Leaving the department box runs the cascade, which lists only the majors of department
        // 02.
        Leave(w.window.findChild<QComboBox*>("ComboBox2"));
        QCOMPARE(Items(w.window.findChild<QComboBox*>("ComboBox3")), QStringList{"M2 英语"});
        // Nothing was refused, so no message box was shown.
        QVERIFY(Boxes().isEmpty());

        w.Set("ComboBox2=");
        Session::Current().RightsLevel = "4";
        QVERIFY(!w.panel.RefuseWithoutDepartment());  // level 4 queries as level 0 here
        Reply();
        Leave(w.window.findChild<QComboBox*>("ComboBox2"));  // but the lists need full rights
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
        Session::Current().RightsLevel = "6";
        // Take::Name needs a name, so "01 " with only a code counts as no department and the query
        // is refused with the same message.
        w.Set("ComboBox2=01 ");  // a code without a name is no department here
        Reply();
        QVERIFY(w.panel.RefuseWithoutDepartment());
        QCOMPARE(Boxes(), QStringList{"提示信息|information|部系不能为空。"});
    }
};

VELDOR_TEST_MAIN(QueryPanelTest)
#include "querypanel_test.moc"
