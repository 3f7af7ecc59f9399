// The fee items window: the level cut from its pick list, no look-up on
// saving, modifying every field of the clicked row.
#include <QComboBox>
#include <QLineEdit>

#include "common/Session.h"
#include "reference/Czxm.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Each message box is recorded as title, icon and text joined by bars; this is the box that a
// successful save shows.
const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");
// Builds a box with the same title and the error icon, for a save that the window refuses with the
// given text.
QString Refused(const QString& text) { return QStringLiteral("提示信息|error|") + text; }

// Collects every entry of a combo box in order, so that a test can compare a whole pick list in
// one check.
QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Seeds three education levels; the level pick list shows each one as its code, a blank and its
// name, such as "01 大学本科".
void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科'), ('09', '其它')");
}

// Presses ToolButton1 to start a new item, fills in the level, name and code, queues an answer,
// then presses ToolButton3 to save.
void Add(const QString& level, const QString& name, const QString& code) {
    Click(xmsz, "ToolButton1");
    xmsz->ComboBox1->setEditText(level);
    xmsz->Edit1->setText(name);
    xmsz->Edit2->setText(code);
    Reply();
    Click(xmsz, "ToolButton3");
}

}  // namespace

class FeeItemsTest : public QObject {
    Q_OBJECT
private slots:
    // The stored level is the text after the first blank, or the whole text if there is none: "03
    // 成人 夜校" stores "成人 夜校".
    void levelIsCutFromThePickList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("level");
        QTest::newRow("chosen item") << "01 大学本科" << "大学本科";
        QTest::newRow("typed without a blank") << "其它" << "其它";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("several blanks") << "03 成人 夜校" << "成人 夜校";
    }
    void levelIsCutFromThePickList() {
        QFETCH(QString, text);
        QFETCH(QString, level);
        Program p;
        Seed(p);
        xmsz->show();
        QCOMPARE(Items(xmsz->ComboBox1), (QStringList{"01 大学本科", "02 大学专科", "09 其它"}));
        // Before any add, no level is chosen and the box stays disabled.
        QCOMPARE(xmsz->ComboBox1->currentIndex(), -1);
        QVERIFY(xmsz->ComboBox1->currentText().isEmpty() && !xmsz->ComboBox1->isEnabled());
        // The name and code are padded with blanks, and the query below matches the trimmed
        // values, so the save trims them.
        Add(text, " 学费 ", " 1001 ");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.Scalar("select educationname from projectname where pcode = '1001' and proname = '学费'"), level);
        xmsz->close();
    }

    // Saving the same name and code twice stores two rows and an empty name is accepted, but a
    // blank code or one over 30 characters is refused.
    void savesWithoutLookUp() {
        Program p;
        Seed(p);
        xmsz->show();
        Add("01 大学本科", "学费", "1001");
        Add("01 大学本科", "学费", "1001");
        Add("01 大学本科", "", "1002");
        QCOMPARE(Boxes(), (QStringList{kSaved, kSaved, kSaved}));
        QCOMPARE(p.t.Count("projectname", "pcode = '1001' and proname = '学费'"), 2);
        QCOMPARE(p.t.Count("projectname", "pcode = '1002' and proname = ''"), 1);
        QVERIFY(p.Scalar("select max(eid) from projectname").toInt() > 0);
        Add("01 大学本科", "书费", "");
        Add("01 大学本科", "书费", "  ");
        QCOMPARE(Boxes(), (QStringList{Refused("项目编号不允许空。"), Refused("项目编号不允许空。")}));
        // Thirty-one characters, one over the limit.
        Add("01 大学本科", "住宿费", QString(31, '9'));
        QCOMPARE(Boxes(), QStringList{Refused("收费项目编号太长，不能超过30个字。")});
        // The count is still three, so the refused saves wrote nothing.
        QCOMPARE(p.t.Count("projectname"), 3);
        QCOMPARE(xmsz->EditMode(), ui::EditMode::Browse);
        // After a refused save the window is back in browse mode with its fields locked.
        QVERIFY(!xmsz->Edit1->isEnabled() && !xmsz->ComboBox1->isEnabled());
        xmsz->close();
    }

    void modifyingChangesEveryFieldOfTheClickedRow() {
        Program p;
        Seed(p);
        // The rows are inserted out of code order, so the checks below show that the query sorts
        // them.
        p.Exec("insert into projectname (educationname, proname, pcode) values ('大学专科', '学费', '2001'), "
               "('大学本科', '住宿费', '1002'), ('大学本科', '学费', '1001'), ('夜大', '学费', '3001')");
        xmsz->show();
        // within a level the items go by code
        QVERIFY(xmsz->ADOQuery1->Locate("pcode", "1001"));
        const int first = xmsz->ADOQuery1->Row();
        QVERIFY(xmsz->ADOQuery1->Locate("pcode", "1002"));
        QCOMPARE(xmsz->ADOQuery1->Row(), first + 1);

        ClickRow(xmsz->DBGridEh1, "pcode", "1002");
        QCOMPARE(xmsz->Edit1->text(), QString("住宿费"));
        QCOMPARE(xmsz->Edit2->text(), QString("1002"));
        QCOMPARE(xmsz->ComboBox1->currentText(), QString("01 大学本科"));
        // ToolButton4 opens the clicked row for change and unlocks all three fields.
        Click(xmsz, "ToolButton4");
        QVERIFY(xmsz->Edit1->isEnabled() && xmsz->Edit2->isEnabled() && xmsz->ComboBox1->isEnabled());
        xmsz->ComboBox1->setEditText("02 大学专科");
        xmsz->Edit1->setText("教材费");
        xmsz->Edit2->setText("2003");
        Reply();
        Click(xmsz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("projectname", "educationname = '大学专科' and proname = '教材费' and pcode = '2003'"), 1);
        // The old code is gone and the total is unchanged, so the change updated the row rather
        // than adding one.
        QCOMPARE(p.t.Count("projectname", "pcode = '1002'"), 0);
        QCOMPARE(p.t.Count("projectname"), 4);

        // a level that education does not hold: the click shows a lone blank,
        // "修改" the row's own level, which a save keeps
        ClickRow(xmsz->DBGridEh1, "pcode", "3001");
        // 夜大 is not in the education table, so the box shows only a blank; after ToolButton4 it
        // shows an empty code, a blank and the row's level.
        QCOMPARE(xmsz->ComboBox1->currentText(), QString(" "));
        Click(xmsz, "ToolButton4");
        QCOMPARE(xmsz->ComboBox1->currentText(), QString(" 夜大"));
        Reply();
        Click(xmsz, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("projectname", "educationname = '夜大' and pcode = '3001'"), 1);

        // deleting every row leaves the fields empty
        for (int i = 0; i < 4; ++i) {
            // The Yes answer is queued before each delete click; four rounds remove all four rows
            // and record four boxes.
            Reply(ui::Answer::Yes);
            Click(xmsz, "ToolButton2");
        }
        QCOMPARE(Boxes().size(), 4);
        QCOMPARE(p.t.Count("projectname"), 0);
        QVERIFY(xmsz->Edit1->text().isEmpty() && xmsz->Edit2->text().isEmpty());
        QCOMPARE(xmsz->ComboBox1->currentText().trimmed(), QString());
        xmsz->close();
    }

    void showingWithoutTheLoginsLevelsReportsAnError() {
        Program p;
        // With the session's education query emptied, showing the window raises exactly one box
        // with the error title and icon.
        Session::Current().EducationSql = {};
        Reply();
        xmsz->show();
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|"), qPrintable(boxes[0]));
        xmsz->close();
    }
};

VELDOR_TEST_MAIN(FeeItemsTest)
#include "feeitems_test.moc"
