// The login: rights by flags, refused tries, the first start, old Base64
// passwords and numbers that carry quotes.
#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "LoginFixture.h"
#include "common/Base64Text.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/TextMatch.h"
#include "shell/FirstAdmin.h"
#include "shell/RestrictedControls.h"
#include "shell/Startup.h"
#include "shell/Users.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

using loginfixture::RunFirstShowing;
using namespace testsupport;

namespace {

// The unrestricted education statement; the test appends the back end's code-point ordering suffix
// before comparing.
const QString kFullEducation = "select * from education order by ecode";
// Names a restricted operator loses. Their order matters, because the expected hidden list is
// built from these lists and compared in order with Hidden().
const QStringList kRestrictedMenu = {"N1",  "N5",  "N21", "N22", "N24", "N25", "N28", "N33", "N51", "N56", "N45",
                                     "N6",  "N7",  "N11", "N16", "N17", "N20", "N26", "N27", "N29", "N60", "N48"};
const QStringList kRestrictedTools = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton7", "ToolButton9"};
// Names that stay visible in every row. They are checked too, so that hiding too much also fails.
const QStringList kKept = {"N2",  "N13", "N18", "N14", "N44", "N49", "N3",          "N50",         "N53",
                           "N54", "N55", "ToolButton5", "ToolButton6", "ToolButton10", "ToolButton4", "ToolButton8"};

Session& S() { return Session::Current(); }

// Collects the names that are not visible, in the order of the concatenated lists. N46 and N47
// come after kKept, and no kKept name is ever expected hidden, so a hidden N46 always ends the
// list, where the expected list puts it.
QStringList Hidden() {
    QStringList hidden;
    for (const QString& name : kRestrictedMenu + kRestrictedTools + kKept + QStringList{"N46", "N47"})
        if (!sfcl->Item(name)->isVisible()) hidden << name;
    return hidden;
}

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DestroyProgramWindows(); }

    // As the rows show, j1 gives level 0 and full rights unless j5 is also set. j4 gives level 4.
    // N46 is kept by j1's full rights or by j9. Levels come from the number's second and third
    // characters: "15" gives 中专, "22" and the short "a1" give 大学专科, "07", "03" and "02" give both.
    void rightsFollowTheFlags_data() {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("typed");        // the number as typed
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("educations");  // empty: the full pick lists
        QTest::addColumn<QString>("departNo");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("grants");  // N46 and N47 shown
        const QStringList both = {"大学本科", "大学专科"};
        QTest::newRow("j1 alone") << QStringList{"j1"} << "a0701" << "0" << QStringList() << "" << false << true;
        QTest::newRow("j1 with j2 and j8") << QStringList{"j1", "j2", "j8"} << "a0701" << "0" << QStringList() << ""
                                           << false << true;
        QTest::newRow("j4 with j3") << QStringList{"j3", "j4"} << "a0701" << "4" << QStringList() << "" << true
                                    << false;
        QTest::newRow("j4 with j9") << QStringList{"j4", "j9"} << "a0701" << "4" << QStringList() << "" << true
                                    << true;
        QTest::newRow("j9 alone") << QStringList{"j9"} << "a0701" << "6" << QStringList() << "" << true << true;
        QTest::newRow("j1 with j5 is restricted") << QStringList{"j1", "j5"} << "a0701" << "6" << both << "07"
                                                  << true << false;
        QTest::newRow("15 gives 中专") << QStringList{"j5"} << "x1501" << "6" << QStringList{"中专"} << "15" << true
                                     << false;
        // The levels come from the trimmed number ("10", both levels), but the bound department
        // code is taken from the number as typed: "  a1002" gives " a".
        QTest::newRow("department as typed, levels trimmed")
            << QStringList{"j6"} << "  a1002" << "6" << both << " a" << true << false;
        QTest::newRow("other codes give 大学专科") << QStringList{"j7"} << "a2201" << "6" << QStringList{"大学专科"}
                                              << "22" << true << false;
        QTest::newRow("short number") << QStringList{"j3"} << "a1" << "6" << QStringList{"大学专科"} << "1" << true
                                      << false;
        QTest::newRow("no flag at all is restricted") << QStringList() << "a0301" << "6" << both << "03" << true
                                                      << false;
        QTest::newRow("only j2 and j8") << QStringList{"j2", "j8"} << "a0201" << "6" << both << "02" << true << false;
    }
    // The stored number is trimmed while the typed one may carry blanks, so a successful login
    // shows that the number is trimmed before lookup.
    void rightsFollowTheFlags() {
        QFETCH(QStringList, flags);
        QFETCH(QString, typed);
        QFETCH(QString, level);
        QFETCH(QStringList, educations);
        QFETCH(QString, departNo);
        QFETCH(bool, restricted);
        QFETCH(bool, grants);
        TestDb t;
        StrictQueues strict;
        AddOperator(t.conn(), typed.trimmed(), "电子工程系", "pw", flags);
        CreateProgramWindows(t.ProgramDir());
        TypeLogin(typed, "pw");
        QCOMPARE(userReg->LoginDone, 1);
        QCOMPARE(userReg->result(), int(QDialog::Accepted));
        QCOMPARE(S().RightsLevel, level);
        QCOMPARE(S().OperatorNo, typed.trimmed());
        QCOMPARE(S().OperationDate, QDate::currentDate());
        QCOMPARE(sfcl->PanelText(0), QString("操作员：电子工程系"));
        QCOMPARE(sfcl->PanelText(1), "操作日期：" + QDate::currentDate().toString("yyyy-MM-dd"));

        // Full rights: each ordered column carries the same code-point suffix, so both back ends
        // sort the codes alike.
        if (educations.isEmpty()) {
            // the codes by code point on either back end
            const QString c = db::CodePointOrder(t.conn().backend());
            QCOMPARE(S().EducationSql, db::Statement{kFullEducation + c});
            QCOMPARE(S().DepartmentSql, db::Statement{"select * from department order by departno" + c});
            QCOMPARE(S().ProfessionSql,
                     db::Statement{QString("select * from profession order by departno%1,professionno%1").arg(c)});
            QCOMPARE(S().ClassSql,
                     db::Statement{QString("select * from class order by admissiondate%1,departno%1,professionno%1,"
                                           "classno%1")
                                       .arg(c)});
        } else {
            QVariantList levels;
            for (const QString& e : educations) levels << e;
            QVERIFY(S().EducationSql.text.contains("where educationname in ("));
            QCOMPARE(S().EducationSql.binds, levels);
            QCOMPARE(S().DepartmentSql.binds, QVariantList{"电子工程系"});
            QCOMPARE(S().ProfessionSql.binds, levels);
            QCOMPARE(S().ClassSql.binds, levels << departNo);
        }

        // N47 is never expected hidden in these rows; N46 goes only when rights are restricted and
        // not granted.
        QStringList expectHidden;
        if (restricted) expectHidden = kRestrictedMenu + kRestrictedTools;
        if (restricted && !grants) expectHidden << "N46";
        QCOMPARE(Hidden(), expectHidden);
        // The same menu item changes caption with the rights instead of being hidden.
        QCOMPARE(sfcl->Item("N50")->text(), QString(restricted ? "修改操作员密码" : "操作员和权限设置"));
    }

    // The restricted texts, with their bound values, pick the operator's own rows.
    void restrictedPickListsSelectTheirRows() {
        TestDb t;
        // scratch copies of the code tables, private to this session
        t.conn().Exec("CREATE TEMP TABLE education (ecode VARCHAR(10), educationname VARCHAR(20))");
        t.conn().Exec("CREATE TEMP TABLE department (departno VARCHAR(10), departname VARCHAR(40))");
        t.conn().Exec("CREATE TEMP TABLE profession (departno VARCHAR(10), professionno VARCHAR(10), "
                      "educationname VARCHAR(20))");
        t.conn().Exec("CREATE TEMP TABLE class (admissiondate VARCHAR(4), departno VARCHAR(10), "
                      "professionno VARCHAR(10), classno VARCHAR(10), educationname VARCHAR(20))");
        for (auto [code, name] : {std::pair{"1", "大学本科"}, {"2", "大学专科"}, {"3", "中专"}})
            t.conn().Exec("INSERT INTO education VALUES (?, ?)", {code, name});
        // The doubled quote stores "O'Neil系", which the rights bind as the department name to show
        // that a quote in a bound value matches.
        t.conn().Exec("INSERT INTO department VALUES ('07', 'O''Neil系'), ('08', '其它系')");
        t.conn().Exec("INSERT INTO profession VALUES ('07', 'p1', '中专'), ('07', 'p2', '大学本科')");
        t.conn().Exec("INSERT INTO class VALUES ('2024', '07', 'p2', 'c1', '大学本科'), "
                      "('2024', '08', 'p2', 'c2', '大学本科'), ('2024', '07', 'p1', 'c3', '中专')");
        // j5 with the number "a0701" gives both university levels and the department code "07".
        ApplyOperatorRights({.j5 = true}, OperatorEducationLevels("a0701"), "07", "O'Neil系", t.conn().backend());
        auto rows = [&](const db::Statement& s) {
            QStringList out;
            QSqlQuery q = t.conn().Exec(s.text, s.binds);
            while (q.next()) out << q.value(0).toString();
            return out;
        };
        // Education drops 中专. Only department 07 matches the bound name. Profession keeps only p2,
        // whose first column is "07". Class keeps c1: c2 lies in department 08 and c3 is 中专.
        QCOMPARE(rows(S().EducationSql), QStringList({"1", "2"}));
        QCOMPARE(rows(S().DepartmentSql), QStringList({"07"}));
        QCOMPARE(rows(S().ProfessionSql), QStringList({"07"}));
        // ClassSql's first column is admissiondate, so it is wrapped in a subquery to read
        // classno; adding Statements keeps the binds.
        QCOMPARE(rows("SELECT classno FROM (" + S().ClassSql + db::Statement{") x"}), QStringList({"c1"}));
        // Clears the session this test filled directly, so later tests do not see its statements.
        S().Clear();
    }

    // Controls of later windows are hidden by the same table; names a window lacks are skipped.
    void controlsOfOtherWindowsAreHidden() {
        // HideControls finds controls by object name, both actions and widgets; ToolButton99 names
        // nothing in this window and must be skipped without error.
        QDialog window;
        auto* bar = new QToolBar(&window);
        QAction* print = bar->addAction("打印");
        print->setObjectName("ToolButton3");
        QAction* other = bar->addAction("输出");
        auto* card = new QPushButton("修改选定年份的收费标准", &window);
        card->setObjectName("Button1");
        auto* inBar = new QPushButton("整理");
        inBar->setObjectName("ToolButton7");
        bar->addWidget(inBar);
        window.show();
        shell::HideControls(&window, {"ToolButton3", "Button1", "ToolButton7", "ToolButton99"});
        QVERIFY(!print->isVisible());
        QVERIFY(other->isVisible());
        QVERIFY(!card->isVisible());
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == inBar) QVERIFY(!a->isVisible());  // the bar drops the button
        // The last "sftj" row in the table decides the result, and it must list exactly
        // ToolButton3.
        bool listed = false;
        for (const auto& row : shell::RestrictedControlsTable())
            if (row.window == "sftj") listed = row.controls == QStringList{"ToolButton3"};
        QVERIFY(listed);
    }

    // Three queued Ok answers close the three error boxes. The refusals are a wrong password, an
    // unknown number and the right password under a number in the wrong letter case.
    void thirdRefusedTryEndsTheProgram() {
        TestDb t;
        StrictQueues strict;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        AddOperator(t.conn(), "b0701", "电子工程系", "口令", {"j5"});
        CreateProgramWindows(t.ProgramDir());
        Reply(ui::Answer::Ok, 3);
        QList<int> failures;
        QList<bool> focusOnNumber;
        RunFirstShowing([&] {
            for (const auto& [no, pw] : {std::pair{"b0701", "口令x"}, {"nobody", "口令"}, {"B0701", "口令"}}) {
                TypeLogin(no, pw);
                failures << userReg->LoginFailures;
                focusOnNumber << (userReg->focusWidget() == userReg->Edit1);
            }
        });
        // The counter reads 2 after the first refusal, so the third refusal leaves 4 and ends the
        // program.
        QCOMPARE(failures, QList<int>({2, 3, 4}));
        // Only the first two tries are checked for focus; after the third the window is gone.
        QCOMPARE(focusOnNumber.mid(0, 2), QList<bool>({true, true}));
        QCOMPARE(Boxes(), QStringList(3, "错误信息|error|操作员编号或口令错误。"));
        QVERIFY(!userReg->isVisible());
        QVERIFY(!sfcl->isVisible());  // the main window closed: the program ends
        QVERIFY(!sfcl->ADOConnection1->IsOpen());
        QCOMPARE(userReg->LoginDone, 0);
        // The session stays at its defaults and the status panel stays empty, since no login
        // completed.
        QVERIFY(S().RightsLevel == "0" && S().EducationSql.IsEmpty() && sfcl->PanelText(0).isEmpty());
    }

    // Two Ok answers close exactly the two error boxes; StrictQueues is in force here.
    void twoRefusalsThenAGoodLogin() {
        TestDb t;
        StrictQueues strict;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        CreateProgramWindows(t.ProgramDir());
        Reply(ui::Answer::Ok, 2);
        QString shownPassword;
        RunFirstShowing([&] {
            TypeLogin("admin", "Secret");  // letter case counts
            TypeLogin("admin", "secre");
            QVERIFY(userReg->isVisible());
            QCOMPARE(userReg->Edit3->text(), QString("secre"));  // texts stay as typed
            shownPassword = userReg->Edit3->displayText();
            TypeLogin("admin", "  secret ");  // the typed password is trimmed
        });
        // Five characters typed, five asterisks shown: the box echoes in password mode.
        QCOMPARE(shownPassword, QString("*****"));
        // Only the two refusals produced messages, so the trimmed third try was accepted.
        QCOMPARE(MessageTexts().size(), 2);
        QVERIFY(sfcl->isVisible());
        QVERIFY(!userReg->isVisible());
        QCOMPARE(S().RightsLevel, QString("0"));
        QCOMPARE(sfcl->PanelText(0), QString("操作员：系统管理员"));
        // the background picture lies under the tool bar's 61 pixels, the
        // screen's width less 2 and its height less 158
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(sfcl->Image1->size(), QSize(screen.width() - 2, screen.height() - 158));
        QCOMPARE(sfcl->ToolBar2->height(), 61);
        QCOMPARE(sfcl->Image1->mapTo(sfcl, QPoint(0, 0)),
                 QPoint(0, sfcl->ToolBar2->mapTo(sfcl, QPoint(0, 0)).y() + 61));
    }

    // The login window can be cancelled three ways: its 取消 button, its close box and the Esc key.
    void cancellingEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Esc") << "escape";
    }
    // No answers are queued, and none are needed: cancelling shows no message box and closes the
    // connection.
    void cancellingEndsTheProgram() {
        QFETCH(QString, how);
        TestDb t;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        CreateProgramWindows(t.ProgramDir());
        RunFirstShowing([&] {
            if (how == "cancel") userReg->Button2->click();
            else if (how == "close") userReg->close();
            else QTest::keyClick(userReg->Edit1, Qt::Key_Escape);
        });
        QVERIFY(!userReg->isVisible());
        QVERIFY(!sfcl->isVisible());
        QVERIFY(!sfcl->ADOConnection1->IsOpen());
        QVERIFY(Messages().isEmpty());
    }

    // In the program, the message loop ends with the main window.
    void theMessageLoopEndsWithTheRefusedLogin() {
        // Runs the real message loop rather than the test's modal helper, to show that exec()
        // returns once the main window closes.
        TestDb t;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        CreateProgramWindows(t.ProgramDir());
        QTimer poll, safety;
        // Polls every 5 ms until the login window is on screen, then refuses three times, which
        // ends the program.
        connect(&poll, &QTimer::timeout, [&] {
            if (!userReg->isVisible()) return;
            poll.stop();
            for (int i = 0; i < 3; ++i) TypeLogin("admin", "wrong");
        });
        // If the loop hangs, exit code 99 makes the comparison with 0 fail instead of blocking the
        // run.
        connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        poll.start(5);
        safety.start(10000);
        Reply(ui::Answer::Ok, 3);
        sfcl->show();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!sfcl->isVisible());
        QCOMPARE(MessageTexts().size(), 3);
    }

    // There is no users row, so the first showing asks for an admin password. The three queued
    // pairs are a mismatch, a blank pair and a pair equal once trimmed; the first two each raise
    // one message, closed by the two Ok answers.
    void firstStartAsksForTheAdminPassword() {
        TestDb t;
        CreateProgramWindows(t.ProgramDir());
        shell::testing::QueueAdminPasswords("新口令", "新口令x");
        shell::testing::QueueAdminPasswords("  ", "  ");
        shell::testing::QueueAdminPasswords(" 新口令 ", "新口令");
        Reply(ui::Answer::Ok, 2);
        RunFirstShowing([&] { TypeLogin("admin", "新口令"); });
        QCOMPARE(MessageTexts(), QStringList({"两次输入的口令不一致，请重新输入。", "口令不能为空。"}));
        QCOMPARE(S().RightsLevel, QString("0"));
        QVERIFY(sfcl->isVisible());
        // The password is stored as a hash that verifies, not as the old Base64 text.
        const QString stored = t.conn().Scalar("SELECT password FROM users WHERE userno = 'admin'").toString();
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPasswordHash(stored, "新口令"));
        QVERIFY(!stored.contains(EncodeBase64Text("新口令")));
        DestroyProgramWindows();

        // asked once: with an admin row nothing is asked
        CreateProgramWindows(t.ProgramDir());
        RunFirstShowing([&] { TypeLogin("admin", "新口令"); });
        QVERIFY(MessageTexts().isEmpty());
        QCOMPARE(t.Count("users"), 1);
        QVERIFY(sfcl->isVisible());
    }

    // Enter in the second box confirms, as the default button does.
    void enterInTheSecondPasswordBoxConfirms() {
        TestDb t;
        // Opens the first-admin dialog directly, with no program windows.
        TfirstAdmin dialog;
        dialog.show();
        dialog.Edit1->setText("口令");
        dialog.Edit2->setText("口令");
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);  // the first box moves on
        QVERIFY(dialog.isVisible());
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // No admin passwords are queued, so the question is cancelled: the login never appears, the
    // program ends and no row is written.
    void cancellingTheFirstQuestionEndsTheProgram() {
        TestDb t;
        CreateProgramWindows(t.ProgramDir());
        bool loginShown = false;
        RunFirstShowing([&] { loginShown = true; });  // nothing queued: the question is cancelled
        QVERIFY(!loginShown);
        QVERIFY(!sfcl->isVisible());
        QCOMPARE(t.Count("users"), 0);
    }

    // The last argument stores the password in the old form: the GBK Base64 of 口令, the same text
    // the codec test expects.
    void base64PasswordBecomesAHash() {
        TestDb t;
        AddOperator(t.conn(), "c1501", "中专部", "口令", {"j3"}, true);
        QCOMPARE(t.conn().Scalar("SELECT password FROM users").toString(), QString("v9rB7g=="));
        CreateProgramWindows(t.ProgramDir());
        // A refused try must not rewrite the stored password.
        TypeLogin("c1501", "口令x");  // a wrong password leaves the old row alone
        QCOMPARE(t.conn().Scalar("SELECT password FROM users").toString(), QString("v9rB7g=="));
        TypeLogin("c1501", "口令");
        QCOMPARE(userReg->LoginDone, 1);
        const QString stored = t.conn().Scalar("SELECT password FROM users").toString();
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPasswordHash(stored, "口令"));
        DestroyProgramWindows();

        CreateProgramWindows(t.ProgramDir());  // the next run logs in against the hash
        TypeLogin("c1501", "口令");
        QCOMPARE(userReg->LoginDone, 1);
        // The new run logs in with the hash; its class binding "15" comes from the number c1501.
        QCOMPARE(S().ClassSql.binds.last(), QVariant("15"));
    }

    void quotesInTheNumberAreJustCharacters() {
        TestDb t;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        AddOperator(t.conn(), "o'7", "O'Neil系", "pw", {"j5"});
        CreateProgramWindows(t.ProgramDir());
        Reply(ui::Answer::Ok, 3);
        // Each crafted number is treated as an ordinary unknown number: it is refused, and the
        // department box stays empty.
        for (const QString& crafted : {QString("' or '1'='1"), QString("admin' --"), QString("x' OR userno='admin")}) {
            TypeLogin(crafted, "secret");
            QCOMPARE(userReg->Edit2->text(), QString());
        }
        QCOMPARE(MessageTexts(), QStringList(3, "操作员编号或口令错误。"));
        // Three refusals raise the counter from 1 to 4, and the program ends, so the connection is
        // closed.
        QCOMPARE(userReg->LoginFailures, 4);  // counted like any wrong number
        QVERIFY(!sfcl->ADOConnection1->IsOpen());
        DestroyProgramWindows();

        CreateProgramWindows(t.ProgramDir());
        // A number that really holds a quote logs in. Its second and third characters, "'7", are
        // bound, not put into the statement text.
        TypeLogin("o'7", "pw");
        QCOMPARE(userReg->Edit2->text(), QString("O'Neil系"));
        QCOMPARE(userReg->LoginDone, 1);
        QCOMPARE(S().OperatorNo, QString("o'7"));
        QCOMPARE(S().DepartmentSql.binds, QVariantList{"O'Neil系"});
        QCOMPARE(S().ClassSql.binds.last(), QVariant("'7"));
        QVERIFY(!S().ClassSql.text.contains("'7"));
    }

    // Down and Return move forward through the tab order and Up moves back; Down from Button2
    // wraps to Edit1.
    void keysMoveAlongTheTabOrder() {
        TestDb t;
        AddOperator(t.conn(), "admin", "系统管理员", "secret", {"j1"});
        CreateProgramWindows(t.ProgramDir());
        userReg->show();
        QVERIFY(QTest::qWaitForWindowActive(userReg));
        QCOMPARE(QApplication::focusWidget(), userReg->Edit1);
        QTest::keyClicks(userReg->Edit1, "admin");
        QStringList path;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            QVERIFY(Press(QApplication::focusWidget(), key));
            path << FocusName();
        }
        QCOMPARE(path, QStringList({"Edit3", "DateTimePicker1", "Button1", "Button2", "Edit1", "Button2"}));
        QCOMPARE(userReg->Edit2->text(), QString("系统管理员"));  // shown on leaving the number box
        userReg->hide();
    }
};

VELDOR_TEST_MAIN(LoginTest)
#include "login_test.moc"
