// The cascading department, major and class lists of the query windows and
// the conditions of their queries, on each back end.
#include <QComboBox>
#include <QWidget>

#include "common/CascadingPickLists.h"
#include "common/QueryConditions.h"
#include "common/Session.h"
#include "platform/db/DataSet.h"
#include "platform/ui/PickList.h"
#include "support/TestSupport.h"

using namespace testsupport;
using Rule = CascadingPickLists::BelowFullRights;

// Registers the rule enum with Qt's meta-type system, so that QTest::addColumn<Rule> and QFETCH
// can carry it as a data column.
Q_DECLARE_METATYPE(CascadingPickLists::BelowFullRights)

namespace {

// The whole text that Boxes() must report when a user below full rights leaves a list with no
// department chosen; it is compared as a single string, so it has to match the raised message
// exactly.
const QString kNoDepartment = QStringLiteral("提示信息|information|部系不能为空。");

// Three lists of a query window over a seeded database.
struct Lists {
    // Members are built in declaration order, so window exists before the four boxes take its
    // address, and the boxes, as its children, are deleted with it.
    StrictQueues strict;
    TestDb t;
    QWidget window;
    QComboBox* department = ui::NewPickList(&window);
    QComboBox* major = ui::NewPickList(&window);
    QComboBox* classes = ui::NewPickList(&window);
    // The grade box is always created, but Cascade hands it over only when withGrade is true.
    QComboBox* grade = ui::NewPickList(&window);
    // These are the data sets that the cascade refills the major and class lists from; they are
    // held here so that they outlive each CascadingPickLists built by Cascade.
    db::DataSet majors;
    db::DataSet classList;

    // The seed is deliberately uneven: M2's name has surrounding spaces to test trimming, and C5
    // sits in department 02 under major M1 of department 01, so a filter by major alone (C1, C5,
    // C2) is told apart from department 01 with M1 (C1, C2).
    Lists() {
        t.conn().Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
        t.conn().Exec("insert into profession (professionno, professionname, departno) values "
                      "('M2', ' 英语 ', '02'), ('M1', '软件技术', '01'), ('M3', '网络技术', '01')");
        t.conn().Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
                      "('C4', '2013英语1班', '02', 'M2', '2013'), ('C1', '2012软件1班', '01', 'M1', '2012'), "
                      "('C2', '2013软件1班', '01', 'M1', '2013'), ('C3', '2012网络1班', '01', 'M3', '2012'), "
                      "('C5', '2012英语1班', '02', 'M1', '2012')");
    }
    // A fresh cascade is built on every call; with withGrade false, the grade slot is nullptr, so
    // typed grade text cannot narrow the classes.
    CascadingPickLists Cascade(Rule rule, bool withGrade = true) {
        return CascadingPickLists({department, major, classes, withGrade ? grade : nullptr}, &majors, &classList, rule);
    }
};

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Only the code part of each item is kept, via SplitPicked, so class expectations list codes such
// as C1 rather than full item texts.
QStringList ClassNumbers(QComboBox* box) {
    QStringList numbers;
    for (const QString& item : Items(box)) numbers << ui::SplitPicked(item).code;
    return numbers;
}

// Rows use "0" for full rights and "4" or "6" for levels below it; cleanup clears the session so a
// level set here does not carry into the next test.
void SetRights(const QString& level) { Session::Current().RightsLevel = level; }

}  // namespace

class PickListsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Messages(); }
    void cleanup() { Session::Current().Clear(); }

    // Each row gives the rights level, the department text, the expected major items and text, and
    // the expected message boxes; the full list is in code order M1, M2, M3 even though it was
    // inserted as M2, M1, M3, and M2 shows trimmed.
    void leavingTheDepartment_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("majors");
        QTest::addColumn<QString>("majorText");
        QTest::addColumn<QStringList>("boxes");
        const QStringList all = {"M1 软件技术", "M2 英语", "M3 网络技术"};
        const QStringList before = {"M9 旧专业"};
        QTest::newRow("full rights, empty: every major, the major kept")
            << "0" << "" << all << "M9 旧专业" << QStringList();
        QTest::newRow("a department: its majors, the major emptied")
            << "0" << "01 计算机系" << QStringList{"M1 软件技术", "M3 网络技术"} << "" << QStringList();
        // A department text with a code but no name part yields no majors, yet the major text is
        // still emptied.
        QTest::newRow("a bare code: no code, no majors") << "0" << "01" << QStringList() << "" << QStringList();
        QTest::newRow("restricted, empty: refused, nothing changes")
            << "6" << "" << before << "M9 旧专业" << QStringList{kNoDepartment};
        QTest::newRow("restricted with a department") << "4" << "02 外语系" << QStringList{"M2 英语"} << ""
                                                      << QStringList();
    }
    // The major and class boxes get a stale C9/M9 item first, so a refill (stale item gone) can be
    // told from a refusal (stale item kept).
    void leavingTheDepartment() {
        QFETCH(QString, rights);
        QFETCH(QString, department);
        Lists l;
        SetRights(rights);
        l.major->addItem("M9 旧专业");
        l.major->setEditText("M9 旧专业");
        l.classes->addItem("C9 旧班");
        l.classes->setEditText("C9 旧班");
        l.grade->setEditText("2012");
        l.department->setEditText(department);
        QFETCH(QStringList, boxes);
        // A reply is arranged before the call, and only for rows that expect a message box,
        // because the box appears during DepartmentLeft.
        if (!boxes.isEmpty()) Reply();
        l.Cascade(Rule::MajorOrDepartment).DepartmentLeft();
        QTEST(Items(l.major), "majors");
        QTEST(l.major->currentText(), "majorText");
        QCOMPARE(Boxes(), boxes);
        // the class list, the grade and the department stay as they were
        QCOMPARE(Items(l.classes), QStringList{"C9 旧班"});
        QCOMPARE(l.classes->currentText(), QString("C9 旧班"));
        QCOMPARE(l.grade->currentText(), QString("2012"));
        QCOMPARE(l.department->currentText(), department);
    }

    // A classes value of {"C9"} marks a refusal; no seeded class uses C9, so it cannot collide
    // with a real result. Expected lists run in admission year, then class code order, e.g. grade
    // 2012 gives C1, C3, C5.
    void leavingTheMajor_data() {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("major");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("withGrade");
        QTest::addColumn<QStringList>("classes");  // {"C9"}: refused, the list as it was
        const QStringList unchanged = {"C9"};
        // full rights: the major alone, whatever the department and the rule
        for (Rule rule : {Rule::DepartmentAndCodedMajor, Rule::DepartmentAndMajor, Rule::MajorOrDepartment}) {
            // Appending the rule's integer keeps the tags of the three looped copies distinct.
            const QString tag = QString::number(int(rule));
            QTest::newRow(qPrintable("0, grade only " + tag))
                << rule << "0" << "" << "" << "2012" << true << QStringList{"C1", "C3", "C5"};
            QTest::newRow(qPrintable("0, major of another department " + tag))
                << rule << "0" << "02 外语系" << "M1 软件技术" << "" << true << QStringList{"C1", "C5", "C2"};
            QTest::newRow(qPrintable("0, major and grade " + tag))
                << rule << "0" << "" << "M1 软件技术" << "2013" << true << QStringList{"C2"};
            QTest::newRow(qPrintable("0, a major without code " + tag))
                << rule << "0" << "" << "M1" << "" << true << QStringList();
        }
        QTest::newRow("0, nothing: every class")
            << Rule::MajorOrDepartment << "0" << "" << "" << "" << true << QStringList{"C1", "C3", "C5", "C2", "C4"};
        // The grade 2013 is typed but no grade box is passed, so M1 still gives all three of its
        // classes, C1, C5 and C2.
        QTest::newRow("0, no grade box: the grade never narrows")
            << Rule::DepartmentAndMajor << "0" << "" << "M1 软件技术" << "2013" << false << QStringList{"C1", "C5", "C2"};
        // below full rights
        QTest::newRow("cash: department and a coded major")
            << Rule::DepartmentAndCodedMajor << "6" << "01 计算机系" << "M1 软件技术" << "" << true
            << QStringList{"C1", "C2"};
        // Under this rule a major with no name part is dropped, and department 01 alone gives C1,
        // C3 and C2; under DepartmentAndMajor the same input finds nothing.
        QTest::newRow("cash: a major without code leaves the department")
            << Rule::DepartmentAndCodedMajor << "6" << "01 计算机系" << "M1" << "" << true
            << QStringList{"C1", "C3", "C2"};
        QTest::newRow("cash: no department gives no classes")
            << Rule::DepartmentAndCodedMajor << "6" << "" << "" << "" << true << QStringList();
        QTest::newRow("refund: a major without code finds none")
            << Rule::DepartmentAndMajor << "6" << "01 计算机系" << "M1" << "" << true << QStringList();
        QTest::newRow("refund: department, grade")
            << Rule::DepartmentAndMajor << "4" << "01 计算机系" << "" << "2012" << true << QStringList{"C1", "C3"};
        QTest::newRow("state changes: the major alone")
            << Rule::MajorOrDepartment << "6" << "01 计算机系" << "M1 软件技术" << "" << true
            << QStringList{"C1", "C5", "C2"};
        // With no major, MajorOrDepartment falls back to the department: 02 gives C5 (major M1 but
        // department 02) and C4.
        QTest::newRow("state changes: the department")
            << Rule::MajorOrDepartment << "6" << "02 外语系" << "" << "" << true << QStringList{"C5", "C4"};
        QTest::newRow("state changes: no department refused")
            << Rule::MajorOrDepartment << "6" << "" << "" << "2012" << true << unchanged;
    }
    void leavingTheMajor() {
        QFETCH(Rule, rule);
        QFETCH(QString, rights);
        QFETCH(QString, department);
        QFETCH(QString, major);
        QFETCH(QString, grade);
        QFETCH(bool, withGrade);
        QFETCH(QStringList, classes);
        Lists l;
        SetRights(rights);
        l.department->setEditText(department);
        l.major->setEditText(major);
        l.grade->setEditText(grade);
        l.classes->addItem("C9 旧班");
        l.classes->setEditText("C9 旧班");
        // The refusal is read from the expected list itself, so each row needs only one column to
        // say both outcome and result.
        const bool refused = classes == QStringList{"C9"};
        if (refused) Reply();
        // MajorLeft returns false exactly when the step is refused.
        QCOMPARE(l.Cascade(rule, withGrade).MajorLeft(), !refused);
        QCOMPARE(ClassNumbers(l.classes), classes);
        QCOMPARE(Boxes(), refused ? QStringList{kNoDepartment} : QStringList());
        // On success the class text is cleared and nothing is selected (index -1); on refusal the
        // old text and item stay.
        QCOMPARE(l.classes->currentText(), refused ? QString("C9 旧班") : QString());
        if (!refused) QCOMPARE(l.classes->currentIndex(), -1);
        QCOMPARE(l.major->currentText(), major);
    }

    // Items are trimmed code and name; the box keeps its text and nothing is
    // chosen; a year list holds exactly the years asked for.
    void refillingKeepsTheText() {
        Lists l;
        l.major->setEditText("M2 英语");
        // Bound parameters carry the department code, and the stored " 英语 " comes back trimmed as
        // "M2 英语".
        RefillPickList(l.major, &l.majors, {"select * from profession where departno = ? order by professionno", {"02"}},
                       "professionno", "professionname");
        QCOMPARE(Items(l.major), QStringList{"M2 英语"});
        QCOMPARE(l.major->currentText(), QString("M2 英语"));
        QCOMPARE(l.major->currentIndex(), -1);
        // An empty statement empties the list but leaves the typed text alone.
        RefillPickList(l.major, &l.majors, {}, "professionno", "professionname");  // no login yet
        QVERIFY(Items(l.major).isEmpty());
        QCOMPARE(l.major->currentText(), QString("M2 英语"));

        l.grade->setEditText(" 20 ");
        // Both bounds are included: 2099 - 2010 + 1 = 90 items, with 2010 at index 0 and 2099 at
        // index 89. The untrimmed " 20 " text survives, and nothing is selected.
        RefillYears(l.grade, 2010, 2099);
        QCOMPARE(l.grade->count(), 90);
        QCOMPARE(l.grade->itemText(0), QString("2010"));
        QCOMPARE(l.grade->itemText(89), QString("2099"));
        QCOMPARE(l.grade->currentText(), QString(" 20 "));
        QCOMPARE(l.grade->currentIndex(), -1);
    }

    // Values are bound, so quotes are characters; "%", "_" and "!" in a
    // name part match only themselves.
    void conditionsMatchWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The text matches anywhere in the name: at the start of 张三 and 张_明, and at the end of 老张.
        QTest::newRow("one character") << "张" << QStringList{"张三", "张_明", "老张"};
        QTest::newRow("percent") << "%" << QStringList{"100%王"};
        QTest::newRow("underscore") << "_" << QStringList{"张_明"};
        QTest::newRow("escape character") << "!" << QStringList{"李!"};
        QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
        // The empty row expects all six students, which shows that an empty Contains adds no
        // condition. Equal on idnum with "" must add nothing too, since no student row sets idnum.
        QTest::newRow("nothing typed: no condition")
            << "" << QStringList{"100%王", "O'Brien", "张_明", "张三", "李!", "老张"};
    }
    void conditionsMatchWhatWasTyped() {
        QFETCH(QString, typed);
        TestDb t;
        for (const char* name : {"张三", "张_明", "老张", "100%王", "李!", "O'Brien"})
            t.conn().Exec("insert into student (stuname, admissiondate) values (?, '2012')", {QString(name)});
        QueryConditions c(t.conn().backend());
        c.Equal("admissiondate", "2012").Contains("stuname", typed).Equal("idnum", "");
        // Adding Statements joins their texts and bind lists, so the WHERE's values reach Open
        // along with the text.
        const db::Statement select = "select stuname from student" + c.Where() + db::Statement{" order by stuname", {}};
        db::DataSet ds;
        ds.Open(select.text, select.binds);
        QStringList found;
        for (int r = 0; r < ds.RecordCount(); ++r) found << ds.Value(r, 0).toString();
        QFETCH(QStringList, expected);
        // Both lists are sorted so that the comparison does not depend on each back end's
        // collation of these names.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        // joined after a WHERE of the caller's own
        QCOMPARE(c.And().text.startsWith(" and admissiondate = ?"), true);
        // With no conditions, Where() is an empty Statement, so nothing is appended to the
        // caller's query.
        QCOMPARE(QueryConditions(t.conn().backend()).Where(), db::Statement());
    }
};

VELDOR_TEST_MAIN(PickListsTest)
#include "picklists_test.moc"
