// The five code-table windows: the shared edit cycle, driven as an operator.
#include <QLineEdit>

#include "Program.h"
#include "reference/CodeTableWindow.h"
#include "shell/Windows.h"

using reference::CodeTableWindow;

namespace {

CodeTableWindow* Window(const QString& name) { return qobject_cast<CodeTableWindow*>(shell::FindWindow(name)); }

void Add(CodeTableWindow* w, const QString& key, const QString& second) {
    w->ToolButton1Click();
    w->Edit1->setText(key);
    w->Edit2->setText(second);
    w->ToolButton3Click();
}

void VerifyBrowsing(CodeTableWindow* w) {
    QCOMPARE(w->EditMode, 0);
    QCOMPARE(w->ToolButton1->text(), QString("增加"));
    QCOMPARE(w->ToolButton4->text(), QString("修改"));
    QVERIFY(w->ToolButton1->isEnabled() && w->ToolButton4->isEnabled() && w->ToolButton2->isEnabled());
    QVERIFY(!w->ToolButton3->isEnabled());
    QVERIFY(!w->Edit1->isEnabled() && !w->Edit2->isEnabled());
}

}  // namespace

class CodeTablesTest : public QObject {
    Q_OBJECT
private slots:
    void editCycle_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("emptyMessage");
        QTest::addColumn<bool>("uniqueKey");
        QTest::newRow("bm") << "bm" << "N6" << "学院部系设置" << "department" << "departno" << "departname"
                            << QStringList{"部系编号", "部系名称"} << "部系编号不允许空。" << true;
        QTest::newRow("xjcc") << "xjcc" << "N16" << "收费类别设置" << "education" << "ecode" << "educationname"
                              << QStringList{"类别编号", "类别名称"} << "层次编号不允许空。" << true;
        QTest::newRow("dwbhsz") << "dwbhsz" << "N26" << "单位编码和区划编码设置" << "ucode" << "xmname" << "xmcode"
                                << QStringList{"设置项目名称", "设置项目编号"} << "设置项目名称不允许空。" << false;
        QTest::newRow("stucls") << "stucls" << "N27" << "学生类别设置" << "stuclass" << "sclassno" << "sclassname"
                                << QStringList{"类别编号", "类别名称"} << "类别编号不允许空。" << true;
        QTest::newRow("xxzt") << "xxzt" << "N29" << "学习状态设置" << "stustate" << "lno" << "state"
                              << QStringList{"状态编号", "状态名称"} << "状态编号不允许空。" << true;
    }
    void editCycle() {
        QFETCH(QString, window);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, second);
        QFETCH(QStringList, titles);
        QFETCH(QString, emptyMessage);
        QFETCH(bool, uniqueKey);
        Program p;
        auto secondOf = [&](const QString& k) {
            return p.Scalar("select " + second + " from " + table + " where " + key + " = ?", {k});
        };
        CodeTableWindow* w = Window(window);
        QVERIFY(w);
        QVERIFY(sfcl->Item(menu)->isEnabled());
        QCOMPARE(w->windowTitle(), caption);
        w->show();
        QVERIFY(w->ADOQuery1->Active());
        QStringList shown;
        for (int c : w->DBGridEh1->VisibleColumns()) shown << w->DBGridEh1->ColumnCaption(c);
        QCOMPARE(shown, titles);
        QVERIFY(!w->ToolButton3->isEnabled());

        // adding: stored trimmed, a quote is just a character
        w->ToolButton1Click();
        QCOMPARE(w->EditMode, 1);
        QCOMPARE(w->ToolButton1->text(), QString("放弃"));
        QVERIFY(w->ToolButton3->isEnabled() && !w->ToolButton4->isEnabled() && !w->ToolButton2->isEnabled());
        QVERIFY(w->Edit1->isEnabled() && w->Edit2->isEnabled());
        w->Edit1->setText(" K'1 ");
        w->Edit2->setText(" 名称'一 ");
        w->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Saved()});
        QCOMPARE(secondOf("K'1"), QString("名称'一"));
        VerifyBrowsing(w);
        Add(w, "K2", "名称二");
        QCOMPARE(Boxes(), QStringList{Saved()});

        // the same key in other letter case is refused; the grid moves to the row
        Add(w, "k'1", "x");
        QCOMPARE(Boxes(), QStringList{Duplicate()});
        QCOMPARE(p.t.Count(table), 2);
        QCOMPARE(w->ADOQuery1->AsString(key), QString("K'1"));
        QCOMPARE(w->Edit1->text(), QString("k'1"));
        VerifyBrowsing(w);

        // an empty or blank key gets the table's message; a name longer than
        // its column a message of its own
        Add(w, "", "x");
        QCOMPARE(Boxes(), QStringList{Refused(emptyMessage)});
        Add(w, "   ", "x");
        QCOMPARE(Boxes(), QStringList{Refused(emptyMessage)});
        Add(w, "K3", QString(300, QChar(0x540d)));
        const QStringList tooLong = Boxes();
        QCOMPARE(tooLong.size(), 1);
        QVERIFY2(tooLong[0].startsWith("提示信息|error|" + titles[1] + "太长"), qPrintable(tooLong[0]));
        QCOMPARE(p.t.Count(table), 2);
        QCOMPARE(w->ADOQuery1->RecordCount(), 2);

        // modifying rewrites the row's second column; its key box is locked
        ClickRow(w, key, "K'1");
        QCOMPARE(w->Edit1->text(), QString("K'1"));
        w->ToolButton4Click();
        QCOMPARE(w->EditMode, 2);
        QCOMPARE(w->ToolButton4->text(), QString("放弃"));
        QVERIFY(!w->Edit1->isEnabled() && w->Edit2->isEnabled());
        QVERIFY(!w->ToolButton1->isEnabled() && !w->ToolButton2->isEnabled());
        w->Edit2->setText("改名");
        w->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Saved()});
        QCOMPARE(secondOf("K'1"), QString("改名"));
        QCOMPARE(p.t.Count(table), 2);
        VerifyBrowsing(w);

        // a key another workstation saved since the window read the table
        p.Exec("insert into " + table + " (" + key + ", " + second + ") values ('K4', 'y')");
        Add(w, "K4", "z");
        if (uniqueKey) {
            QCOMPARE(Boxes(), QStringList{Duplicate()});
            QCOMPARE(p.t.Count(table), 3);
            // the failed save read the table again: the grid shows the other row
            QCOMPARE(w->ADOQuery1->RecordCount(), 3);
            VerifyBrowsing(w);
        } else {
            QCOMPARE(Boxes(), QStringList{Saved()});
            QCOMPARE(p.t.Count(table), 4);
            ClickRow(w, key, "K4");
            ui::testing::QueueAnswer(ui::Answer::Yes);
            w->ToolButton2Click();
            QCOMPARE(Boxes(), QStringList{DeleteQuestion()});
        }
        p.Exec("delete from " + table + " where " + key + " = 'K4'");
        w->ADOQuery1->Requery();  // as the window's next showing reads the table

        // deleting: No keeps the row, Yes deletes it and shows the next one
        ClickRow(w, key, "K2");
        ui::testing::QueueAnswer(ui::Answer::No);
        w->ToolButton2Click();
        QCOMPARE(Boxes(), QStringList{DeleteQuestion()});
        QCOMPARE(p.t.Count(table), 2);
        ui::testing::QueueAnswer(ui::Answer::Yes);
        w->ToolButton2Click();
        QCOMPARE(Boxes(), QStringList{DeleteQuestion()});
        QCOMPARE(p.t.Count(table, key + " = ?", {"K2"}), 0);
        QCOMPARE(w->Edit1->text(), QString("K'1"));
        QCOMPARE(w->Edit2->text(), QString("改名"));
        ui::testing::QueueAnswer(ui::Answer::Yes);
        w->ToolButton2Click();
        QCOMPARE(Boxes(), QStringList{DeleteQuestion()});
        QCOMPARE(p.t.Count(table), 0);
        QVERIFY(w->Edit1->text().isEmpty() && w->Edit2->text().isEmpty());

        // deleting on an empty table fails with the window's message
        ui::testing::QueueAnswer(ui::Answer::Yes);
        w->ToolButton2Click();
        QCOMPARE(Boxes(), (QStringList{DeleteQuestion(), DeleteFailed()}));

        // closed while adding, it opens again in that mode with "保存" off
        w->ToolButton1Click();
        w->close();
        QVERIFY(!w->ADOQuery1->Active());
        w->show();
        QCOMPARE(w->ToolButton1->text(), QString("放弃"));
        QVERIFY(!w->ToolButton3->isEnabled());
        w->ToolButton1Click();
        VerifyBrowsing(w);
        w->close();
        QVERIFY(Boxes().isEmpty());
    }

    // Two keys that differ only in letter case (typed at other workstations):
    // saving the second may not overwrite the first.
    void modifyingNeverRewritesAnotherRow() {
        Program p;
        p.Exec("insert into department (departno, departname) values ('ab', '甲'), ('AB', '乙')");
        CodeTableWindow* w = Window("bm");
        w->show();
        ClickRow(w, "departno", "AB");
        w->ToolButton4Click();
        w->Edit2->setText("丙");
        w->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Duplicate()});
        QCOMPARE(p.Scalar("select departname from department where departno = 'ab'"), QString("甲"));
        QCOMPARE(p.Scalar("select departname from department where departno = 'AB'"), QString("乙"));
        w->close();
    }
};

VELDOR_TEST_MAIN(CodeTablesTest)
#include "codetables_test.moc"
