// The operators window: listing by rights level, adding, modifying and
// deleting with their refusals, and passwords that are never shown.
#include <QListWidget>

#include "common/PasswordHash.h"
#include "common/Session.h"
#include "shell/Usersetup1.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Collects every item text in display order so a test can compare the whole listing at once. Each
// item is the number, one blank, then the name, which is why tests take `section(' ', 0, 0)` to
// get the number.
QStringList Items() {
    QStringList items;
    for (int i = 0; i < usersetup->ListBox1->count(); ++i) items << usersetup->ListBox1->item(i)->text();
    return items;
}

// Reads the password column straight from the users table rather than from the window. The window
// never shows it, so this is the only way to check hashing and to check that an untouched password
// is kept byte for byte.
QString StoredPassword(TestDb& t, const QString& number) {
    return t.conn().Scalar("SELECT password FROM users WHERE userno = ?", {number}).toString();
}

// The three operators an Office is built from. Their order here differs from the order of their
// numbers' text, which is what lets the deletion tests show that the list gets sorted. Only a0001
// carries j1, and listingFollowsTheLogin expects full rights for a0001 and admin alone.
const QList<Program::Operator> kOperators = {{"z0701", "电子工程系", {"j5"}},
                                             {"a0001", "财务科", {"j1"}},
                                             {"m0801", "机械系", {"j4", "j9"}}};

// The office: admin, then three operators in an order that is not the order
// of their text, older ones with Base64 passwords; the program logged in as
// `number`, whose row comes right after admin's.
struct Office {
    // The logged-in program. Its test database `t` is where the other operators are added and
    // where every check reads.
    Program p;
    // Logs in first, so the login's row is inserted right after admin's. Then it adds the two
    // other kOperators entries, so the table holds four rows: admin plus three.
    explicit Office(const QString& number) : p(Login(number)) {
        for (const Program::Operator& op : kOperators)
            if (op.number != number) AddOperator(p.t.conn(), op.number, op.name, "p" + op.number, op.flags, true);
        // Shown only after the inserts, so the window's listing includes every added operator.
        usersetup->show();
    }
    // Closing here lets the next Office, including the second one in onlyAdminSetsUnlock, open the
    // window again and list anew.
    ~Office() { usersetup->close(); }
    // Returns the kOperators entry with that number. For any other number, such as admin, it
    // returns a default-constructed Operator.
    static Program::Operator Login(const QString& number) {
        for (const Program::Operator& op : kOperators)
            if (op.number == number) return op;
        return {};
    }
};

// A save always ends in one message box, success or error. The default reply is queued before the
// click so that box is answered and the click returns.
void Save() {
    Reply();
    Click(usersetup, "ToolButton3");
}

}  // namespace

// Each slot drives the one shared usersetup window through its list, boxes and buttons. It then
// checks both the widgets and the users table.
class UsersetupTest : public QObject {
    Q_OBJECT
private slots:
    // Columns: the login number, the expected items and the caption. Full-rights logins see the
    // operators in insertion order. Every other login sees only himself and gets the
    // password-change caption.
    void listingFollowsTheLogin_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all rights") << "a0001" << QStringList{"a0001 财务科", "z0701 电子工程系", "m0801 机械系"}
                                    << "操作员及权限设置";
        // Admin's own row is listed only when admin is logged in. The "all rights" row shows
        // a0001's listing leaves it out.
        QTest::newRow("admin sees himself") << "admin" << QStringList{"admin 系统管理员"} << "操作员及权限设置";
        QTest::newRow("query everything") << "m0801" << QStringList{"m0801 机械系"} << "修改密码";
        QTest::newRow("restricted") << "z0701" << QStringList{"z0701 电子工程系"} << "修改密码";
    }
    void listingFollowsTheLogin() {
        QFETCH(QString, number);
        QFETCH(QStringList, items);
        QFETCH(QString, caption);
        Office o(number);
        // The session's full-rights flag is pinned to the login number first, so every visibility
        // check below that uses `all` is tied to the right case.
        const bool all = Session::Current().FullRights();
        QCOMPARE(all, number == "a0001" || number == "admin");
        QCOMPARE(Items(), items);
        QCOMPARE(usersetup->windowTitle(), caption);
        // On opening, the first item is highlighted, and the number box holds the text before that
        // item's first blank.
        QCOMPARE(usersetup->ListBox1->currentRow(), 0);
        QCOMPARE(usersetup->Edit1->text(), items[0].section(' ', 0, 0));
        QCOMPARE(usersetup->Edit3->text(), QString());  // a stored password is never shown
        // Add and delete are visible only with full rights. Save stays disabled while browsing.
        QCOMPARE(usersetup->ToolButton1->isVisible(), all);
        QCOMPARE(usersetup->ToolButton2->isVisible(), all);
        QVERIFY(!usersetup->ToolButton3->isEnabled());
        QCOMPARE(usersetup->GroupBox3->isVisible(), all);
        // The unlock box CheckBox8 is visible to admin alone, even among full-rights logins.
        QCOMPARE(usersetup->CheckBox8->isVisible(), number == "admin");
        QVERIFY(!usersetup->Edit1->isEnabled() && !usersetup->Edit2->isEnabled() && !usersetup->Edit3->isEnabled());
        // the tool bar has pictures like every other tool bar
        for (QToolButton* b : {usersetup->ToolButton1, usersetup->ToolButton4, usersetup->ToolButton3,
                               usersetup->ToolButton10})
            QVERIFY(!b->icon().isNull() && b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon);
        // The password box masks what is typed into it as well.
        QCOMPARE(usersetup->Edit3->echoMode(), QLineEdit::Password);
    }

    // The number is compared ignoring a to z letter case, so Z0701 clashes with z0701. Admin
    // clashes even though his row is not listed. A number of blanks only is trimmed to empty and
    // refused with the empty-number message.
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
        Office o("a0001");
        // Taken before the add so the "unlisted admin row" case can prove admin's row was not
        // overwritten.
        const QString adminPassword = StoredPassword(o.p.t, "admin");
        // ToolButton1 starts an add. Its text turns to the cancel label, save becomes enabled and
        // modify (ToolButton4) disabled.
        Click(usersetup, "ToolButton1");
        QCOMPARE(usersetup->ToolButton1->text(), QString("放弃"));
        QVERIFY(usersetup->ToolButton3->isEnabled() && !usersetup->ToolButton4->isEnabled());
        usersetup->Edit1->setText(number);
        usersetup->Edit2->setText("冒名");
        usersetup->Edit3->setText("x");
        Save();
        // Exactly one box, the error. No success box follows it.
        QCOMPARE(Boxes(), QStringList{"提示信息|error|" + message});
        // Still the four rows, admin's password unchanged and no row with the typed name: the
        // refused save wrote nothing.
        QCOMPARE(o.p.t.Count("users"), 4);
        QCOMPARE(StoredPassword(o.p.t, "admin"), adminPassword);
        QCOMPARE(o.p.t.Count("users", "username = ?", {"冒名"}), 0);
        // back to browsing whatever the outcome
        QCOMPARE(usersetup->EditMode(), ui::EditMode::Browse);
        QCOMPARE(usersetup->ToolButton1->text(), QString("增加"));
        QVERIFY(!usersetup->ToolButton3->isEnabled() && usersetup->ToolButton4->isEnabled());
        QVERIFY(!usersetup->Edit1->isEnabled());

        // the list and the boxes show one operator, the one highlighted;
        // while he is modified a click on another leaves the list on him,
        // and 修改 changes him and no other
        const int highlighted = usersetup->ListBox1->currentRow();
        const QString his = usersetup->ListBox1->currentItem()->text().section(' ', 0, 0);
        QCOMPARE(usersetup->Edit1->text(), his);
        Click(usersetup, "ToolButton4");
        QCOMPARE(usersetup->Edit1->text(), his);
        usersetup->Edit2->setText("改名");
        QListWidget* list = usersetup->ListBox1;
        // `other` is row 1 when row 0 is highlighted, otherwise row 0, so the click always lands
        // on a different item.
        const int other = highlighted == 0 ? 1 : 0;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(other)).center());
        // During a modify a click on another item is ignored: the highlight stays and the edited
        // name survives.
        QCOMPARE(list->currentRow(), highlighted);
        QCOMPARE(usersetup->Edit2->text(), QString("改名"));
        Save();
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        // One row carries the new name and it is the highlighted operator's, so the save went to
        // him and no one else.
        QCOMPARE(o.p.t.Count("users", "username = '改名'"), 1);
        QCOMPARE(o.p.t.Count("users", "username = '改名' and userno = ?", {his}), 1);
    }

    // Letter case is that of a to z, on every server: a number that differs
    // from one taken in a full-width letter's case is another number,
    // whether the list shows the taken one or another workstation saved it
    // meanwhile.
    void fullWidthLettersMakeAnotherNumber_data() {
        // meanwhile false reopens the window so the list shows Ａ1. Meanwhile true inserts it after
        // opening, so only the database knows about it when the save checks for a clash.
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("listed") << false;
        QTest::newRow("saved meanwhile") << true;
    }
    void fullWidthLettersMakeAnotherNumber() {
        QFETCH(bool, meanwhile);
        Office o("a0001");
        // The number uses a full-width capital letter. The number typed below differs from it only
        // in that letter's case.
        AddOperator(o.p.t.conn(), "Ａ1", "甲", "p", {}, false);
        if (!meanwhile) {
            // Close and show again to re-list, so the inserted row appears as the last item.
            usersetup->close();
            usersetup->show();
            QCOMPARE(Items().last(), QString("Ａ1 甲"));
        }
        Click(usersetup, "ToolButton1");
        usersetup->Edit1->setText("ａ1");
        usersetup->Edit2->setText("乙");
        usersetup->Edit3->setText("x");
        Save();
        QCOMPARE(MessageTexts(), QStringList{"保存成功。"});
        // Both rows exist side by side: the new number was not taken as a duplicate of the
        // full-width one.
        QCOMPARE(o.p.t.Count("users", "userno = ? AND username = ?", {"ａ1", "乙"}), 1);
        QCOMPARE(o.p.t.Count("users", "userno = ? AND username = ?", {"Ａ1", "甲"}), 1);
    }

    void addingStoresAHashedOperator() {
        Office o("a0001");
        Click(usersetup, "ToolButton1");
        // Even with full rights the unlock box is disabled in add mode when the login is not
        // admin.
        QVERIFY(!usersetup->CheckBox8->isEnabled());
        // Every box is padded with blanks. The query below and the hash check show that number,
        // name and password are stored trimmed.
        usersetup->Edit1->setText(" d1501 ");
        usersetup->Edit2->setText(" 中专部 ");
        usersetup->Edit3->setText(" 口令 ");
        // CheckBox3 and CheckBox9 land in columns j3 and j9. The unchecked j1 and j8 are stored
        // false.
        usersetup->CheckBox3->setChecked(true);
        usersetup->CheckBox9->setChecked(true);
        Save();
        QCOMPARE(MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(o.p.t.Count("users", "userno = 'd1501' AND username = '中专部' AND j3 = ? AND j9 = ? AND j1 = ? AND "
                                      "j8 = ?",
                             {true, true, false, false}),
                 1);
        const QString stored = StoredPassword(o.p.t, "d1501");
        // The new password is stored as a hash, and it verifies only against the trimmed text.
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPasswordHash(stored, "口令"));  // trimmed
        // A new operator is appended as the last item, not sorted in, and it is the one
        // highlighted.
        QCOMPARE(Items().last(), QString("d1501 中专部"));
        // the list highlights the operator the card shows
        QCOMPARE(usersetup->ListBox1->currentItem()->text(), QString("d1501 中专部"));
    }

    void modifyingKeepsAnUntouchedPassword() {
        Office o("a0001");
        // Kept so the save with an empty password box can be checked for leaving the stored value
        // exactly as it was.
        const QString before = StoredPassword(o.p.t, "m0801");
        // Row 2 is m0801, following the kOperators order.
        usersetup->ListBox1->setCurrentRow(2);
        QCOMPARE(usersetup->Edit1->text(), QString("m0801"));
        Click(usersetup, "ToolButton4");
        QCOMPARE(usersetup->ToolButton4->text(), QString("放弃"));
        // In modify mode the number stays locked while name and password open. The password box
        // starts empty.
        QVERIFY(!usersetup->Edit1->isEnabled() && usersetup->Edit2->isEnabled() && usersetup->Edit3->isEnabled());
        QCOMPARE(usersetup->Edit3->text(), QString());
        // m0801's rights j4 and j9 are shown in CheckBox4 and CheckBox9.
        QVERIFY(usersetup->CheckBox4->isChecked() && usersetup->CheckBox9->isChecked());
        usersetup->Edit2->setText("机电系");
        usersetup->CheckBox9->setChecked(false);
        Save();
        QCOMPARE(MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(o.p.t.Count("users", "userno = 'm0801' AND username = '机电系' AND j4 = ? AND j9 = ?", {true, false}),
                 1);
        // An empty password box means the stored password is kept, not replaced by a hash of an
        // empty text.
        QCOMPARE(StoredPassword(o.p.t, "m0801"), before);

        // A second modify with a password typed replaces the stored value with a hash of the new
        // text.
        Click(usersetup, "ToolButton4");
        usersetup->Edit3->setText("新口令");
        Save();
        // Only consumes the success box, so it does not spill into later checks.
        MessageTexts();
        QVERIFY(VerifyPasswordHash(StoredPassword(o.p.t, "m0801"), "新口令"));
        // The item keeps the name from when the list was filled; the saved name from earlier shows
        // only after a reopen.
        QCOMPARE(Items()[2], QString("m0801 机械系"));  // the list shows a new name from the next opening
    }

    // A save the database refuses leaves the window usable: browsing again.
    void failedSaveLeavesTheWindowUsable() {
        Office o("a0001");
        usersetup->ListBox1->setCurrentRow(2);
        Click(usersetup, "ToolButton4");
        usersetup->Edit2->setText("机电系");
        // The row is removed behind the window, so the update matches nothing and the save is
        // refused.
        o.p.Exec("DELETE FROM users WHERE userno = 'm0801'");
        Save();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        // Only the prefix is fixed, since the box may carry more text. QVERIFY2 prints the whole
        // box if the check fails.
        QVERIFY2(boxes[0].startsWith("错误信息|error|该记录已被其他用户修改或删除"), qPrintable(boxes[0]));
        QCOMPARE(usersetup->EditMode(), ui::EditMode::Browse);
        QCOMPARE(usersetup->ToolButton4->text(), QString("修改"));
        QVERIFY(usersetup->ToolButton1->isEnabled() && !usersetup->ToolButton3->isEnabled());
        QVERIFY(!usersetup->Edit2->isEnabled());
    }

    void otherLevelsChangeOnlyTheirPassword() {
        // z0701 lacks full rights, so only his own row is listed and the modify acts on him.
        Office o("z0701");
        Click(usersetup, "ToolButton4");
        QVERIFY(!usersetup->Edit2->isEnabled() && usersetup->Edit3->isEnabled());
        // Name and a rights box are set in code even though the name box is locked. The query
        // below shows the save ignores both: the name, j1 false and j5 true are all kept.
        usersetup->Edit2->setText("改名");
        usersetup->CheckBox1->setChecked(true);
        usersetup->Edit3->setText("pz2");
        Save();
        QCOMPARE(MessageTexts(), QStringList{"保存成功。"});
        QCOMPARE(o.p.t.Count("users", "userno = 'z0701' AND username = '电子工程系' AND j1 = ? AND j5 = ?",
                             {false, true}),
                 1);
        QVERIFY(VerifyPasswordHash(StoredPassword(o.p.t, "z0701"), "pz2"));
    }

    void onlyAdminSetsUnlock() {
        {
            // The inner scope destroys this Office, closing the window, before the second Office
            // is built.
            Office o("admin");
            const QString password = StoredPassword(o.p.t, "admin");
            Click(usersetup, "ToolButton4");
            // Only for admin is the unlock box both visible and enabled in modify mode. It starts
            // unchecked.
            QVERIFY(usersetup->CheckBox8->isVisible() && usersetup->CheckBox8->isEnabled());
            QVERIFY(!usersetup->CheckBox8->isChecked());
            usersetup->CheckBox8->setChecked(true);
            Save();
            MessageTexts();
            // j8 is saved for admin, and his j1 stays set.
            QCOMPARE(o.p.t.Count("users", "userno = 'admin' AND j8 = ? AND j1 = ?", {true, true}), 1);
            // After the save the window browses again, so the unlock box is disabled once more.
            QVERIFY(!usersetup->CheckBox8->isEnabled());
            // The password box was left empty, so admin's password is kept.
            QCOMPARE(StoredPassword(o.p.t, "admin"), password);
        }
        Office o("a0001");
        // Admin's j8 is set directly in the database. The modify below acts on the highlighted
        // a0001 row.
        o.p.Exec("UPDATE users SET j8 = ? WHERE userno = 'admin'", {true});
        Click(usersetup, "ToolButton4");
        QVERIFY(!usersetup->CheckBox8->isVisible());
        // Unchecking the hidden box and saving a0001 leaves admin's j8 untouched.
        usersetup->CheckBox8->setChecked(false);
        Save();
        MessageTexts();
        QCOMPARE(o.p.t.Count("users", "userno = 'admin' AND j8 = ?", {true}), 1);
    }

    void deletingTheSelectedOperatorSortsTheList() {
        Office o("a0001");
        usersetup->ListBox1->setCurrentRow(1);  // z0701
        // The first answer is No: nothing is deleted, still four rows and three items.
        Reply(ui::Answer::No);
        Click(usersetup, "ToolButton2");
        QCOMPARE(o.p.t.Count("users"), 4);
        QCOMPARE(Items().size(), 3);

        Reply(ui::Answer::Yes);
        Click(usersetup, "ToolButton2");
        // One confirmation question per click, two in all.
        QCOMPARE(Boxes(), (QStringList{"提示|question|您是否要删除该条记录？", "提示|question|您是否要删除该条记录？"}));
        QCOMPARE(o.p.t.Count("users", "userno = 'z0701'"), 0);
        // z0701 is gone and the remaining items are sorted by text, so a0001 comes before m0801.
        QCOMPARE(Items(), QStringList({"a0001 财务科", "m0801 机械系"}));
        // Row 1 is the item that took the deleted one's place, and the number box shows that same
        // operator.
        QCOMPARE(usersetup->ListBox1->currentRow(), 1);
        QCOMPARE(usersetup->Edit1->text(), QString("m0801"));  // the selection and the boxes agree

        // the last item: the new last one is highlighted and shown
        Reply(ui::Answer::Yes);
        Click(usersetup, "ToolButton2");
        MessageTexts();
        QCOMPARE(o.p.t.Count("users", "userno = 'm0801'"), 0);
        QCOMPARE(usersetup->ListBox1->currentRow(), 0);
        QCOMPARE(usersetup->Edit1->text(), QString("a0001"));

        // sorted also at the next opening
        AddOperator(o.p.t.conn(), "0b001", "后加", "pb", {}, true);
        usersetup->close();
        usersetup->show();
        QCOMPARE(Items(), QStringList({"0b001 后加", "a0001 财务科"}));
    }

    // After a delete the list highlights the item that took the deleted
    // one's place, or the new last item; the data set and the boxes are on
    // the same operator, and 修改 changes him and no other. With the last
    // one gone nothing is highlighted and nothing shown.
    void deletingLeavesOneOperatorShown_data() {
        // Row indexes deleted one after another, each taken in the list as it stands at that
        // moment.
        QTest::addColumn<QList<int>>("rows");  // deleted in turn
        QTest::addColumn<QStringList>("items");
        // -1 when the list ends empty.
        QTest::addColumn<int>("highlighted");
        // listed a0001, z0701, m0801; sorted after the first delete
        QTest::newRow("first") << QList<int>{0} << QStringList{"m0801 机械系", "z0701 电子工程系"} << 0;
        QTest::newRow("in the middle") << QList<int>{1} << QStringList{"a0001 财务科", "m0801 机械系"} << 1;
        QTest::newRow("last") << QList<int>{2} << QStringList{"a0001 财务科", "z0701 电子工程系"} << 1;
        // Row 2 (m0801) goes first, leaving row 1 (z0701) highlighted. Deleting that row leaves
        // a0001, the new last item, at row 0.
        QTest::newRow("last, twice") << QList<int>{2, 1} << QStringList{"a0001 财务科"} << 0;
        QTest::newRow("every one") << QList<int>{2, 1, 0} << QStringList{} << -1;
    }
    void deletingLeavesOneOperatorShown() {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, items);
        QFETCH(int, highlighted);
        Office o("a0001");
        // Each delete is answered Yes and its confirmation box consumed before checking that the
        // row is gone.
        for (int row : rows) {
            usersetup->ListBox1->setCurrentRow(row);
            const QString deleted = usersetup->ListBox1->currentItem()->text().section(' ', 0, 0);
            Reply(ui::Answer::Yes);
            Click(usersetup, "ToolButton2");
            MessageTexts();
            QCOMPARE(o.p.t.Count("users", "userno = ?", {deleted}), 0);
        }
        QCOMPARE(Items(), items);
        QCOMPARE(usersetup->ListBox1->currentRow(), highlighted);
        // With nothing left, both boxes are blank and there is no operator to modify, so the test
        // stops.
        if (highlighted < 0) {
            QCOMPARE(usersetup->Edit1->text(), QString());
            QCOMPARE(usersetup->Edit2->text(), QString());
            return;
        }
        const QString shown = items[highlighted].section(' ', 0, 0);
        QCOMPARE(usersetup->Edit1->text(), shown);
        QCOMPARE(usersetup->Edit2->text(), items[highlighted].section(' ', 1));
        // The query's current record sits on the same operator the boxes show.
        QCOMPARE(usersetup->ADOQuery1->AsString("userno"), shown);

        // The modify must change exactly the shown operator.
        Click(usersetup, "ToolButton4");
        QCOMPARE(usersetup->Edit1->text(), shown);
        usersetup->Edit2->setText("改名");
        Save();
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        QCOMPARE(o.p.t.Count("users", "username = '改名'"), 1);
        QCOMPARE(o.p.t.Count("users", "username = '改名' AND userno = ?", {shown}), 1);
    }

    // Another workstation changes the operator while the question is open:
    // he is not deleted and stays in the list, selected.
    void aFailedDeleteKeepsTheOperatorListed() {
        Office o("a0001");
        usersetup->ListBox1->setCurrentRow(1);  // z0701
        // A second connection with the same settings plays the other workstation.
        db::Connection other;
        other.Open(o.p.t.settings());
        // ReplyAfter runs the update while the question is open and then answers Yes. The
        // following Reply answers the error box that comes next.
        ReplyAfter([&] { other.Exec("UPDATE users SET username = '改名' WHERE userno = 'z0701'"); }, ui::Answer::Yes);
        Reply();
        Click(usersetup, "ToolButton2");
        // value(1) returns an empty string when fewer than two boxes appeared, so the comparison
        // fails instead of indexing past the end.
        QCOMPARE(Boxes().value(1), QString("错误信息|error|不能执行删除操作，请保存或放弃后重试。"));
        QCOMPARE(o.p.t.Count("users", "userno = 'z0701'"), 1);
        QCOMPARE(Items().size(), 3);
        QCOMPARE(usersetup->ListBox1->currentRow(), 1);
        QVERIFY(usersetup->ListBox1->currentItem()->text().startsWith("z0701"));
    }

    void deletingWithoutOperatorsFails() {
        // Built without Office, so only a0001 and admin exist. Deleting a0001 leaves just admin,
        // who is never listed.
        Program p({"a0001", "财务科", {"j1"}});
        p.Exec("DELETE FROM users WHERE userno = 'a0001'");
        usersetup->show();  // lists every operator but admin: none
        QCOMPARE(Items(), QStringList());
        QCOMPARE(usersetup->Edit1->text(), QString());
        // Yes to the question, then the default reply for the error box that follows.
        Reply(ui::Answer::Yes);
        Reply();
        Click(usersetup, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{"提示|question|您是否要删除该条记录？",
                                      "错误信息|error|不能执行删除操作，请保存或放弃后重试。"}));
        // Admin's row is the one left and it stays.
        QCOMPARE(p.t.Count("users"), 1);
        usersetup->close();
    }
};

VELDOR_TEST_MAIN(UsersetupTest)
#include "usersetup_test.moc"
