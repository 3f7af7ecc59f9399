// The operators window: listing by rights level, adding, modifying and
// deleting with their refusals, and passwords that are never shown.
#include <QListWidget>

#include "LoginFixture.h"
#include "common/PasswordHash.h"
#include "shell/Startup.h"
#include "shell/Usersetup1.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

using loginfixture::AddOperator;
using testsupport::TestDb;

namespace {

QStringList Items() {
    QStringList items;
    for (int i = 0; i < usersetup->ListBox1->count(); ++i) items << usersetup->ListBox1->item(i)->text();
    return items;
}

QString StoredPassword(TestDb& t, const QString& number) {
    return t.conn().Scalar("SELECT password FROM users WHERE userno = ?", {number}).toString();
}

// admin, then three operators in an order that is not the order of their text
void AddOperators(TestDb& t) {
    AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
    AddOperator(t.conn(), "z0701", "电子工程系", "pz", {"j5"}, true);
    AddOperator(t.conn(), "a0001", "财务科", "pa", {"j1"}, true);
    AddOperator(t.conn(), "m0801", "机械系", "pm", {"j4", "j9"}, true);
}

void Open(const QString& level, const QString& number) {
    sfcl->RightsLevel = level;
    sfcl->OperatorNo = number;
    usersetup->FormShow();
}

}  // namespace

class UsersetupTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DestroyProgramWindows(); }

    void listingFollowsTheLogin_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all rights") << "0" << "a0001" << QStringList{"z0701 电子工程系", "a0001 财务科", "m0801 机械系"}
                                    << "操作员及权限设置";
        QTest::newRow("admin sees himself") << "0" << "admin" << QStringList{"admin 系统管理员"} << "操作员及权限设置";
        QTest::newRow("query everything") << "4" << "m0801" << QStringList{"m0801 机械系"} << "修改密码";
        QTest::newRow("restricted") << "6" << "z0701" << QStringList{"z0701 电子工程系"} << "修改密码";
    }
    void listingFollowsTheLogin() {
        QFETCH(QString, level);
        QFETCH(QString, number);
        QFETCH(QStringList, items);
        QFETCH(QString, caption);
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open(level, number);
        QCOMPARE(Items(), items);
        QCOMPARE(usersetup->windowTitle(), caption);
        QCOMPARE(usersetup->ListBox1->currentRow(), 0);
        QCOMPARE(usersetup->Edit1->text(), items[0].section(' ', 0, 0));
        QCOMPARE(usersetup->Edit3->text(), QString());  // a stored password is never shown
        const bool all = level == "0";
        QCOMPARE(usersetup->ToolButton1->isVisible(), all);
        QCOMPARE(usersetup->ToolButton2->isVisible(), all);
        QVERIFY(!usersetup->ToolButton3->isEnabled());
        QCOMPARE(usersetup->GroupBox3->isVisibleTo(usersetup), all);
        QCOMPARE(usersetup->CheckBox8->isVisibleTo(usersetup), all && number == "admin");
        QVERIFY(!usersetup->Edit1->isEnabled() && !usersetup->Edit2->isEnabled() && !usersetup->Edit3->isEnabled());

        // adding and deleting belong to all rights only
        if (!all) {
            usersetup->ToolButton1Click();
            usersetup->ToolButton2Click();
            QCOMPARE(usersetup->EditMode, 0);
            QCOMPARE(t.Count("users"), 4);
            QVERIFY(testsupport::Messages().isEmpty());
        }
    }

    void addingRefusesTakenAndEmptyNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("listed number") << "z0701" << "编号重复，不能保存。";
        QTest::newRow("listed, other letter case") << "Z0701" << "编号重复，不能保存。";
        QTest::newRow("unlisted admin row") << "admin" << "编号重复，不能保存。";
        QTest::newRow("only blanks") << "   " << "操作员编号不允许空。";
    }
    void addingRefusesTakenAndEmptyNumbers() {
        QFETCH(QString, number);
        QFETCH(QString, message);
        TestDb t;
        AddOperators(t);
        const QString adminPassword = StoredPassword(t, "admin");
        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");
        usersetup->ToolButton1Click();
        QCOMPARE(usersetup->ToolButton1->text(), QString("放弃"));
        QVERIFY(usersetup->ToolButton3->isEnabled() && !usersetup->ToolButton4->isEnabled());
        usersetup->Edit1->setText(number);
        usersetup->Edit2->setText("冒名");
        usersetup->Edit3->setText("x");
        usersetup->ToolButton3Click();
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, QString("提示信息"));
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(t.Count("users"), 4);
        QCOMPARE(StoredPassword(t, "admin"), adminPassword);
        QCOMPARE(t.Count("users", "username = ?", {"冒名"}), 0);
        // back to browsing whatever the outcome
        QCOMPARE(usersetup->EditMode, 0);
        QCOMPARE(usersetup->ToolButton1->text(), QString("增加"));
        QVERIFY(!usersetup->ToolButton3->isEnabled() && usersetup->ToolButton4->isEnabled());
        QVERIFY(!usersetup->Edit1->isEnabled());
    }

    void addingStoresAHashedOperator() {
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");
        usersetup->ToolButton1Click();
        QVERIFY(!usersetup->CheckBox8->isEnabled());
        usersetup->Edit1->setText(" d1501 ");
        usersetup->Edit2->setText(" 中专部 ");
        usersetup->Edit3->setText(" 口令 ");
        usersetup->CheckBox3->setChecked(true);
        usersetup->CheckBox9->setChecked(true);
        usersetup->ToolButton3Click();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(t.Count("users", "userno = 'd1501' AND username = '中专部' AND j3 = ? AND j9 = ? AND j1 = ? AND j8 = ?",
                         {true, true, false, false}),
                 1);
        const QString stored = StoredPassword(t, "d1501");
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPasswordHash(stored, "口令"));  // trimmed
        QCOMPARE(Items().last(), QString("d1501 中专部"));
    }

    void modifyingKeepsAnUntouchedPassword() {
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");
        const QString before = StoredPassword(t, "m0801");
        usersetup->ListBox1->setCurrentRow(2);
        QCOMPARE(usersetup->Edit1->text(), QString("m0801"));
        usersetup->ToolButton4Click();
        QCOMPARE(usersetup->ToolButton4->text(), QString("放弃"));
        QVERIFY(!usersetup->Edit1->isEnabled() && usersetup->Edit2->isEnabled() && usersetup->Edit3->isEnabled());
        QCOMPARE(usersetup->Edit3->text(), QString());
        QVERIFY(usersetup->CheckBox4->isChecked() && usersetup->CheckBox9->isChecked());
        usersetup->Edit2->setText("机电系");
        usersetup->CheckBox9->setChecked(false);
        usersetup->ToolButton3Click();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(t.Count("users", "userno = 'm0801' AND username = '机电系' AND j4 = ? AND j9 = ?", {true, false}), 1);
        QCOMPARE(StoredPassword(t, "m0801"), before);

        usersetup->ToolButton4Click();
        usersetup->Edit3->setText("新口令");
        usersetup->ToolButton3Click();
        QVERIFY(VerifyPasswordHash(StoredPassword(t, "m0801"), "新口令"));
        QCOMPARE(Items()[2], QString("m0801 机械系"));  // the list shows a new name from the next opening
    }

    void otherLevelsChangeOnlyTheirPassword() {
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open("6", "z0701");
        usersetup->ToolButton4Click();
        QVERIFY(!usersetup->Edit2->isEnabled() && usersetup->Edit3->isEnabled());
        usersetup->Edit2->setText("改名");
        usersetup->CheckBox1->setChecked(true);
        usersetup->Edit3->setText("pz2");
        usersetup->ToolButton3Click();
        QCOMPARE(testsupport::MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(t.Count("users", "userno = 'z0701' AND username = '电子工程系' AND j1 = ? AND j5 = ?", {false, true}),
                 1);
        QVERIFY(VerifyPasswordHash(StoredPassword(t, "z0701"), "pz2"));
    }

    void onlyAdminSetsUnlock() {
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open("0", "admin");
        usersetup->ToolButton4Click();
        QVERIFY(usersetup->CheckBox8->isVisibleTo(usersetup) && usersetup->CheckBox8->isEnabled());
        QVERIFY(!usersetup->CheckBox8->isChecked());
        usersetup->CheckBox8->setChecked(true);
        usersetup->ToolButton3Click();
        QCOMPARE(t.Count("users", "userno = 'admin' AND j8 = ? AND j1 = ?", {true, true}), 1);
        QVERIFY(!usersetup->CheckBox8->isEnabled());
        QVERIFY(VerifyPasswordHash(StoredPassword(t, "admin"), "secret"));
        DestroyProgramWindows();

        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");
        usersetup->ToolButton4Click();
        QVERIFY(!usersetup->CheckBox8->isVisibleTo(usersetup));
        usersetup->CheckBox8->setChecked(false);
        usersetup->ToolButton3Click();
        QCOMPARE(t.Count("users", "userno = 'admin' AND j8 = ?", {true}), 1);
    }

    void deletingTheSelectedOperatorSortsTheList() {
        TestDb t;
        AddOperators(t);
        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");
        usersetup->ListBox1->setCurrentRow(0);  // z0701
        ui::testing::QueueAnswer(ui::Answer::No);
        usersetup->ToolButton2Click();
        QCOMPARE(t.Count("users"), 4);
        QCOMPARE(Items().size(), 3);

        ui::testing::QueueAnswer(ui::Answer::Yes);
        usersetup->ToolButton2Click();
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QString("您是否要删除该条记录？"));
        QCOMPARE(boxes[1].caption, QString("提示"));
        QCOMPARE(boxes[1].icon, ui::Icon::Question);
        QCOMPARE(t.Count("users", "userno = 'z0701'"), 0);
        QCOMPARE(Items(), QStringList({"a0001 财务科", "m0801 机械系"}));
        QCOMPARE(usersetup->ListBox1->currentRow(), 0);
        QCOMPARE(usersetup->Edit1->text(), QString("a0001"));  // the selection and the boxes agree

        // the last item: nothing selected afterwards
        usersetup->ListBox1->setCurrentRow(1);
        usersetup->ToolButton2Click();
        QCOMPARE(t.Count("users", "userno = 'm0801'"), 0);
        QCOMPARE(usersetup->ListBox1->currentRow(), -1);

        // sorted also at the next opening
        AddOperator(t.conn(), "b0001", "后加", "pb", {}, true);
        usersetup->FormShow();
        QCOMPARE(Items(), QStringList({"a0001 财务科", "b0001 后加"}));
    }

    void deletingWithoutOperatorsFails() {
        TestDb t;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        CreateProgramWindows(t.ProgramDir());
        Open("0", "a0001");  // lists every operator but admin: none
        QCOMPARE(Items(), QStringList());
        QCOMPARE(usersetup->Edit1->text(), QString());
        usersetup->ToolButton2Click();
        const auto boxes = testsupport::Messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QString("不能执行删除操作，请保存或放弃后重试。"));
        QCOMPARE(boxes[1].caption, QString("错误信息"));
        QCOMPARE(t.Count("users"), 1);
    }
};

VELDOR_TEST_MAIN(UsersetupTest)
#include "usersetup_test.moc"
