// "更新" and "整理" of the student window: the checks, the questions in
// their order, the rows made in each mode, the carry-over, the purge and the
// tidy-up as the operator drives them, on each back end.
#include "StudentFixture.h"
#include "platform/db/Money.h"

using namespace testsupport;
using namespace studentfixture;

namespace {

const QString kAskUpdate = QStringLiteral("提示|question|确定要更新学生信息吗？");
const QString kUpdated = QStringLiteral("修改收费学生信息|information|根据学生基本信息更新学生收费信息完成。");

void Open() { stuinto->show(); }

// The card as a student in study shows it, the fee year and the mode.
void Prepare(const QString& year, bool all, const QString& cardId = QStringLiteral("A1")) {
    Choose(stuinto->ComboBox8, year);
    Choose(stuinto->ComboBox14, "1 在读");
    stuinto->Edit1->setText(cardId);
    (all ? stuinto->RadioButton1 : stuinto->RadioButton2)->setChecked(true);
}

void Update() { Click(stuinto, "ToolButton6"); }

// The purge question of a run without a grade.
const QString kAskPurgeNoGrade = QStringLiteral("提示|question|您是否要从交费表中删除级未交费的学生信息？");

QStringList Ids(Program& p, const QString& where) {
    QStringList ids;
    QSqlQuery q = p.t.conn().Exec("select idnum from costdata where " + where + " order by idnum");
    while (q.next()) ids << q.value(0).toString();
    return ids;
}

}  // namespace

class StuintoFeeYearTest : public QObject {
    Q_OBJECT
private slots:
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        const QString noState =
            QStringLiteral("修改收费学生信息|information|学生数据中的学习状态不能为空，只能是在读或复读。请修改学习状态信息。");
        QTest::newRow("no fee year") << QString() << "1 在读"
                                     << "修改收费学生信息|information|收费年份不能为空，请选择收费年份。";
        QTest::newRow("no state on the card") << "2013" << QString() << noState;
        QTest::newRow("a state out of study") << "2013" << "3 休学" << noState;
        QTest::newRow("a state typed without code") << "2013" << "退学" << noState;
    }
    void refusalsWriteNothing() {
        QFETCH(QString, year);
        QFETCH(QString, state);
        QFETCH(QString, message);
        Program p;
        SeedCodes(p);
        Register(p, "student", {"A1", "甲", "2013"});
        Open();
        if (!year.isEmpty()) Choose(stuinto->ComboBox8, year);
        stuinto->ComboBox14->setEditText(state);
        stuinto->RadioButton1->setChecked(true);
        Reply();
        Update();
        QCOMPARE(Boxes(), QStringList{message});
        QCOMPARE(p.t.Count("costdata"), 0);
        // declining the question writes nothing either
        Prepare("2013", true);
        Reply(ui::Answer::No);
        Update();
        QCOMPARE(Boxes(), QStringList{kAskUpdate});
        QCOMPARE(p.t.Count("costdata"), 0);
        stuinto->close();
    }

    // "全部更新" right after opening: every eligible student of the register
    // chosen by the level box; twice makes nothing more.
    void allRowsOfTheRegister() {
        Program p;
        SeedCodes(p);
        Register(p, "student", {"A1", "甲", "2013"});
        Register(p, "student", {"B1", "乙", "2010", "大学专科", "普通全日制", "复读"});
        Register(p, "student", {"C1", "丙", "2008"});                                   // too old for 2013
        Register(p, "student", {"D1", "丁", "2013", "大学专科", "普通全日制", "休学"});  // not in study
        Register(p, "student", {"E1", "戊", "2012", "大学专科", "2+3未转段"});           // only in 2012
        Register(p, "zstudent", {"Z1", "己", "2013", "中专"});
        p.Exec("insert into adminbank (idnum, bnum, newbankno) values ('A1', ?, '9555')",
               {QString::number(QDate::currentDate().year())});
        Open();
        Prepare("2013", true);
        for (int run = 0; run < 2; ++run) {
            Reply(ui::Answer::Yes);
            Reply(ui::Answer::No);
            Reply();
            Update();
            QCOMPARE(Boxes(), (QStringList{kAskUpdate, kAskPurgeNoGrade, kUpdated}));
            QCOMPARE(Ids(p, "schoolyear = '2013'"), (QStringList{"A1", "B1"}));
        }
        QCOMPARE(p.Scalar("select bankno from costdata where idnum = 'A1'"), QString("9555"));
        QCOMPARE(p.t.Count("costdata", "gradmark = 0 and loanbz = 0 and tuition = 0"), 2);
        // the level box "中专" reads zstudent
        Choose(stuinto->ComboBox10, "3 中专");
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::No);
        Reply();
        Update();
        QCOMPARE(Ids(p, "schoolyear = '2013'"), (QStringList{"A1", "B1", "Z1"}));
        Boxes();
        // the last query's conditions narrow the run
        stuinto->ComboBox10->setEditText(QString());
        Choose(stuinto->ComboBox1, "2012");
        Click(stuinto, "ToolButton1");
        Choose(stuinto->ComboBox8, "2012");
        stuinto->ComboBox1->setCurrentIndex(-1);
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::No);
        Reply();
        Update();
        QCOMPARE(Ids(p, "schoolyear = '2012'"), QStringList{"E1"});  // not B1 of 2010
        QCOMPARE(Boxes(), (QStringList{kAskUpdate, kAskPurgeNoGrade, kUpdated}));
        stuinto->close();
    }

    // "个别更新" makes the row of the grid's student alone, and replaces his
    // due by last year's when asked. While a card is being added or
    // modified (here to another student's ID number) the card shows another
    // student than the grid's row, or none: it is refused until the edit
    // ends by 放弃.
    void theRowsStudentAndTheCarryOver_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("修改") << "ToolButton4"
                            << "修改收费学生信息|information|正在修改学生信息，请先保存或放弃后再个别更新。";
        QTest::newRow("增加") << "ToolButton5"
                            << "修改收费学生信息|information|正在增加学生信息，请先保存或放弃后再个别更新。";
    }
    void theRowsStudentAndTheCarryOver() {
        QFETCH(QString, edit);
        QFETCH(QString, refusal);
        Program p;
        SeedCodes(p);
        Register(p, "student", {"A1", "甲", "2012"});
        Register(p, "student", {"B1", "乙", "2012"});
        LedgerFromRegister(p, "student", "A1", "2012", ", tuitionstandard, accommodationstandard", {"4500.10", "1200"});
        LedgerFromRegister(p, "student", "B1", "2012", ", tuitionstandard", {"4500"});
        Open();
        Click(stuinto, "ToolButton1");
        ClickStudent("A1");
        Click(stuinto, edit);
        Prepare("2013", false, " b1 ");
        stuinto->CheckBox1->setChecked(true);
        Reply();
        Update();
        QCOMPARE(Boxes(), QStringList{refusal});
        QCOMPARE(p.t.Count("costdata", "schoolyear = '2013'"), 0);
        // 放弃 ends the edit (放弃 of 增加 empties the grid until the next query)
        Click(stuinto, edit);
        if (!stuinto->ADOQuery1->Active()) Click(stuinto, "ToolButton1");
        ClickStudent("A1");
        Prepare("2013", false, " b1 ");
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::No);
        Reply();
        Update();
        QCOMPARE(Boxes(), (QStringList{kAskUpdate, kAskPurgeNoGrade, kUpdated}));
        QCOMPARE(Ids(p, "schoolyear = '2013'"), QStringList{"A1"});
        QCOMPARE(db::Money::FromVariant(p.t.conn().Scalar(
                                            "select tuitionstandard from costdata where idnum = 'A1' and schoolyear = '2013'"))
                     .ToFixed(),
                 QString("4500.10"));
        QCOMPARE(p.t.Count("costdata", "idnum = 'A1' and schoolyear = '2013' and accommodationstandard = 1200"), 1);
        stuinto->close();
    }

    // The purge is asked after "确定要更新学生信息吗？", also without a grade,
    // when Yes purges nothing; it spares secondary-school students, also
    // those just given a row, and every row with money on it.
    void purgeOfAGrade() {
        Program p;
        SeedCodes(p);
        Register(p, "student", {"A1", "甲", "2012"});
        Register(p, "zstudent", {"Z1", "己", "2012", "中专"});
        Register(p, "student", {"L1", "庚", "2012"});
        LedgerFromRegister(p, "student", "L1", "2012");
        LedgerFromRegister(p, "student", "L1", "2013");
        Register(p, "student", {"M1", "辛", "2012"});
        LedgerFromRegister(p, "student", "M1", "2013", ", aloan", {"300"});
        p.Exec("delete from student where idnum in ('L1', 'M1')");  // they left
        Open();
        Prepare("2013", true);
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::Yes);
        Reply();
        Update();
        QCOMPARE(Boxes(), (QStringList{kAskUpdate, kAskPurgeNoGrade, kUpdated}));
        QCOMPARE(Ids(p, "idnum = 'L1'").size(), 2);
        Choose(stuinto->ComboBox1, "2012");
        const QString askPurge = QStringLiteral("提示|question|您是否要从交费表中删除2012级未交费的学生信息？");
        // declined: the left student's rows stay
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::No);
        Reply();
        Update();
        QCOMPARE(Boxes(), (QStringList{kAskUpdate, askPurge, kUpdated}));
        QCOMPARE(Ids(p, "idnum = 'L1'").size(), 2);
        // confirmed, for level 中专: Z1's new row stays, L1's rows of every year go, M1's loan keeps his
        Choose(stuinto->ComboBox10, "3 中专");
        Reply(ui::Answer::Yes);
        Reply(ui::Answer::Yes);
        Reply();
        Update();
        QCOMPARE(Boxes(), (QStringList{kAskUpdate, askPurge, kUpdated}));
        QCOMPARE(Ids(p, "1 = 1"), (QStringList{"A1", "M1", "Z1"}));
        stuinto->close();
    }

    void tidyUp() {
        Program p;
        SeedCodes(p);
        Register(p, "student", {"A1", "甲", "2013"});
        Register(p, "zstudent", {"Z1", "己", "2013", "中专"});
        Register(p, "student", {"L1", "庚", "2013"});
        Register(p, "student", {"M1", "辛", "2013"});
        for (const char* id : {"A1", "L1"}) LedgerFromRegister(p, "student", id, "2013");
        LedgerFromRegister(p, "student", "M1", "2013", ", refund1", {"50"});
        LedgerFromRegister(p, "zstudent", "Z1", "2013");
        p.Exec("delete from student where idnum in ('L1', 'M1')");
        Open();
        Reply(ui::Answer::No);
        Reply();
        Click(stuinto, "ToolButton7");
        QCOMPARE(Boxes(), (QStringList{"提示|question|本功能是将收费表中与学生信息表不匹配的数据删除，真要删除吗？",
                                       "修改收费学生信息|information|未执行删除操作。"}));
        QCOMPARE(p.t.Count("costdata"), 4);
        Reply(ui::Answer::Yes);
        Reply();
        Click(stuinto, "ToolButton7");
        QCOMPARE(Boxes().value(1), QString("修改收费学生信息|information|已将收费表中与学生信息表不匹配的数据删除。"));
        QCOMPARE(Ids(p, "1 = 1"), (QStringList{"A1", "M1", "Z1"}));
        stuinto->close();
    }
};

VELDOR_TEST_MAIN(StuintoFeeYearTest)
#include "stuinto_feeyear_test.moc"
