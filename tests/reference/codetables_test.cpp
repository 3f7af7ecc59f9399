// The five code-table windows: the shared edit cycle, driven as an operator,
// and keys that are unique whatever their letter case.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "common/CodeTableWindow.h"
#include "schema/Catalogue.h"
#include "schema/Schema.h"
#include "shell/Windows.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

CodeTableWindow* Window(const QString& name) { return qobject_cast<CodeTableWindow*>(shell::FindWindow(name)); }

const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");
const QString kDuplicate = QStringLiteral("提示信息|error|编号重复，不能保存。");
const QString kDeleteQuestion = QStringLiteral("提示|question|您是否要删除该条记录？");
const QString kDeleteFailed = QStringLiteral("错误信息|error|不能执行删除操作，请保存或放弃后重试。");
QString Refused(const QString& text) { return QStringLiteral("提示信息|error|") + text; }

// "增加", the two boxes, "保存", which always shows one box.
void Add(CodeTableWindow* w, const QString& key, const QString& second) {
    Click(w, "ToolButton1");
    w->Edit1->setText(key);
    w->Edit2->setText(second);
    Reply();
    Click(w, "ToolButton3");
}

void Delete(CodeTableWindow* w, ui::Answer answer) {
    Reply(answer);
    Click(w, "ToolButton2");
}

void VerifyBrowsing(CodeTableWindow* w) {
    QCOMPARE(w->EditMode(), ui::EditMode::Browse);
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
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("emptyMessage");
        QTest::addColumn<bool>("onMain");
        QTest::newRow("bm") << "bm" << "学院部系设置" << "department" << "departno" << "departname"
                            << QStringList{"部系编号", "部系名称"} << "部系编号不允许空。" << true;
        QTest::newRow("xjcc") << "xjcc" << "收费类别设置" << "education" << "ecode" << "educationname"
                              << QStringList{"类别编号", "类别名称"} << "层次编号不允许空。" << false;
        QTest::newRow("dwbhsz") << "dwbhsz" << "单位编码和区划编码设置" << "ucode" << "xmname" << "xmcode"
                                << QStringList{"设置项目名称", "设置项目编号"} << "设置项目名称不允许空。" << false;
        QTest::newRow("stucls") << "stucls" << "学生类别设置" << "stuclass" << "sclassno" << "sclassname"
                                << QStringList{"类别编号", "类别名称"} << "类别编号不允许空。" << false;
        QTest::newRow("xxzt") << "xxzt" << "学习状态设置" << "stustate" << "lno" << "state"
                              << QStringList{"状态编号", "状态名称"} << "状态编号不允许空。" << false;
    }
    void editCycle() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, second);
        QFETCH(QStringList, titles);
        QFETCH(QString, emptyMessage);
        QFETCH(bool, onMain);
        Program p;
        auto secondOf = [&](const QString& k) {
            return p.Scalar("select " + second + " from " + table + " where " + key + " = ?", {k});
        };
        CodeTableWindow* w = Window(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->placement(), onMain ? ui::Placement::CentreOnMain : ui::Placement::CentreOnScreen);
        QCOMPARE(w->minimumSize(), w->maximumSize());
        w->show();
        QVERIFY(w->ADOQuery1->Active());
        QCOMPARE(GridRows(w->DBGridEh1), QStringList{titles.join("|")});
        // titles, widths and limits are the table's catalogue's
        for (const QString& column : {key, second}) {
            const schema::Field& f = schema::Catalogue(table).At(column);
            QCOMPARE(w->DBGridEh1->View()->columnWidth(w->ADOQuery1->FieldIndex(column)), f.GridWidth());
            QCOMPARE(f.Title(), titles[column == key ? 0 : 1]);
        }
        QCOMPARE(titles[1] + "太长，不能超过" + QString::number(schema::Catalogue(table).Width(second)) + "个字。",
                 schema::Catalogue(table).TooLong(second, QString(300, QChar(0x540d))));
        QVERIFY(!w->ToolButton3->isEnabled());

        // adding: stored trimmed, a quote is just a character
        Click(w, "ToolButton1");
        QCOMPARE(w->EditMode(), ui::EditMode::Adding);
        QCOMPARE(w->ToolButton1->text(), QString("放弃"));
        QVERIFY(w->ToolButton3->isEnabled() && !w->ToolButton4->isEnabled() && !w->ToolButton2->isEnabled());
        QVERIFY(w->Edit1->isEnabled() && w->Edit2->isEnabled());
        w->Edit1->setText(" K'1 ");
        w->Edit2->setText(" 名称'一 ");
        Reply();
        Click(w, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(secondOf("K'1"), QString("名称'一"));
        VerifyBrowsing(w);
        Add(w, "K2", "名称二");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(GridRows(w->DBGridEh1), (QStringList{titles.join("|"), "K'1|名称'一", "K2|名称二"}));

        // the same key in other letter case is refused; the grid moves to the row
        Add(w, "k'1", "x");
        QCOMPARE(Boxes(), QStringList{kDuplicate});
        QCOMPARE(p.t.Count(table), 2);
        QCOMPARE(w->ADOQuery1->AsString(key), QString("K'1"));
        QCOMPARE(w->Edit1->text(), QString("K'1"));  // and the card shows it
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
        ClickRow(w->DBGridEh1, key, "K'1");
        QCOMPARE(w->Edit1->text(), QString("K'1"));
        Click(w, "ToolButton4");
        QCOMPARE(w->EditMode(), ui::EditMode::Modifying);
        QCOMPARE(w->ToolButton4->text(), QString("放弃"));
        QVERIFY(!w->Edit1->isEnabled() && w->Edit2->isEnabled());
        QVERIFY(!w->ToolButton1->isEnabled() && !w->ToolButton2->isEnabled());
        w->Edit2->setText("改名");
        Reply();
        Click(w, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(secondOf("K'1"), QString("改名"));
        QCOMPARE(p.t.Count(table), 2);
        VerifyBrowsing(w);

        // a key another workstation saved since the window read the table
        p.Exec("insert into " + table + " (" + key + ", " + second + ") values ('K4', 'y')");
        Add(w, "k4", "z");
        QCOMPARE(Boxes(), QStringList{kDuplicate});
        QCOMPARE(p.t.Count(table), 3);
        // the failed save read the table again: the grid shows the other row
        QCOMPARE(w->ADOQuery1->RecordCount(), 3);
        VerifyBrowsing(w);
        p.Exec("delete from " + table + " where " + key + " = 'K4'");
        w->ADOQuery1->Requery();  // as the window's next showing reads the table

        // deleting: No keeps the row, and the grid keeps it marked; Yes
        // deletes it and shows the next one
        ClickRow(w->DBGridEh1, key, "K2");
        Delete(w, ui::Answer::No);
        QCOMPARE(Boxes(), QStringList{kDeleteQuestion});
        QCOMPARE(p.t.Count(table), 2);
        QTableView* view = w->DBGridEh1->View();
        QCOMPARE(view->currentIndex().row(), w->ADOQuery1->Row());
        QVERIFY(view->selectionModel()->isRowSelected(w->ADOQuery1->Row(), QModelIndex()));
        // another workstation renames the row while the question is open:
        // it stays, and the grid shows the new name
        db::Connection other;
        other.Open(p.t.settings());
        ReplyAfter([&] { other.Exec("update " + table + " set " + second + " = '他名' where " + key + " = 'K2'"); },
                   ui::Answer::Yes);
        Reply();
        Click(w, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{kDeleteQuestion, "提示信息|error|该记录已被其他用户修改或删除，没有删除。"}));
        QCOMPARE(secondOf("K2"), QString("他名"));
        QCOMPARE(w->ADOQuery1->AsString(key), QString("K2"));
        QCOMPARE(w->Edit2->text(), QString("他名"));
        Delete(w, ui::Answer::Yes);
        QCOMPARE(Boxes(), QStringList{kDeleteQuestion});
        QCOMPARE(p.t.Count(table, key + " = ?", {"K2"}), 0);
        QCOMPARE(w->Edit1->text(), QString("K'1"));
        QCOMPARE(w->Edit2->text(), QString("改名"));
        Delete(w, ui::Answer::Yes);
        QCOMPARE(Boxes(), QStringList{kDeleteQuestion});
        QCOMPARE(p.t.Count(table), 0);
        QVERIFY(w->Edit1->text().isEmpty() && w->Edit2->text().isEmpty());

        // deleting on an empty table fails with the window's message
        Reply(ui::Answer::Yes);
        Reply();
        Click(w, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{kDeleteQuestion, kDeleteFailed}));

        // closed while adding, it opens again in that mode with "保存" off
        Click(w, "ToolButton1");
        Click(w, "ToolButton10");
        QVERIFY(!w->isVisible());
        QVERIFY(!w->ADOQuery1->Active());
        w->show();
        QCOMPARE(w->ToolButton1->text(), QString("放弃"));
        QVERIFY(!w->ToolButton3->isEnabled());
        Click(w, "ToolButton1");
        VerifyBrowsing(w);
        w->close();
    }

    // While a card is being added or modified the grid stays on its row: a
    // click on another row or an arrow key neither moves it nor drops what
    // was typed; the save writes what the card shows, and browsing again,
    // also after 放弃, the card shows the grid's row.
    void theGridStaysOnTheRowBeingChanged_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("adding");
        const char* const windows[][4] = {{"bm", "department", "departno", "departname"},
                                          {"xjcc", "education", "ecode", "educationname"},
                                          {"dwbhsz", "ucode", "xmname", "xmcode"},
                                          {"stucls", "stuclass", "sclassno", "sclassname"},
                                          {"xxzt", "stustate", "lno", "state"}};
        for (const auto& w : windows)
            for (bool adding : {false, true})
                QTest::addRow("%s, %s", w[0], adding ? "adding" : "modifying") << w[0] << w[1] << w[2] << w[3] << adding;
    }
    void theGridStaysOnTheRowBeingChanged() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, second);
        QFETCH(bool, adding);
        Program p;
        p.Exec("insert into " + table + " (" + key + ", " + second + ") values ('K1', '一'), ('K2', '二')");
        auto secondOf = [&](const QString& k) {
            return p.Scalar("select " + second + " from " + table + " where " + key + " = ?", {k});
        };
        CodeTableWindow* w = Window(window);
        w->show();
        ClickRow(w->DBGridEh1, key, "K1");
        // given up: the card shows the row again
        Click(w, adding ? "ToolButton1" : "ToolButton4");
        w->Edit2->setText("弃");
        Click(w, adding ? "ToolButton1" : "ToolButton4");
        QCOMPARE(w->Edit1->text(), QString("K1"));
        QCOMPARE(w->Edit2->text(), QString("一"));

        Click(w, adding ? "ToolButton1" : "ToolButton4");
        if (adding) w->Edit1->setText("K3");
        w->Edit2->setText("三");
        ClickRow(w->DBGridEh1, key, "K2");
        QTest::keyClick(w->DBGridEh1->View(), Qt::Key_Down);
        QCOMPARE(w->ADOQuery1->AsString(key), QString("K1"));
        QCOMPARE(w->Edit2->text(), QString("三"));
        Reply();
        Click(w, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(secondOf("K1"), adding ? QString("一") : QString("三"));
        QCOMPARE(secondOf("K2"), QString("二"));
        QCOMPARE(p.t.Count(table), adding ? 3 : 2);
        VerifyBrowsing(w);
        QCOMPARE(w->Edit1->text(), w->ADOQuery1->AsString(key));
        QCOMPARE(w->Edit2->text(), w->ADOQuery1->AsString(second));
        w->close();
    }

    // A save the database refuses (the row went at another workstation)
    // leaves the window browsing, also at its next opening.
    void failedSaveLeavesTheWindowUsable() {
        Program p;
        p.Exec("insert into department (departno, departname) values ('01', '甲'), ('02', '乙')");
        CodeTableWindow* w = Window("bm");
        w->show();
        ClickRow(w->DBGridEh1, "departno", "02");
        Click(w, "ToolButton4");
        w->Edit2->setText("丙");
        p.Exec("delete from department where departno = '02'");
        Reply();
        Click(w, "ToolButton3");
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("错误信息|error|该记录已被其他用户修改或删除"), qPrintable(boxes[0]));
        VerifyBrowsing(w);
        w->close();
        w->show();
        VerifyBrowsing(w);
        QCOMPARE(GridRows(w->DBGridEh1), (QStringList{"部系编号|部系名称", "01|甲"}));
        Click(w, "ToolButton1");  // the operator goes on from there
        QCOMPARE(w->EditMode(), ui::EditMode::Adding);
        Click(w, "ToolButton1");
        w->close();
    }

    // Each opening shows the row the grid marks, the first, on the card:
    // every box of it, the lists' too. A box is "name=text".
    void opensShowingTheMarkedRow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("seed");
        QTest::addColumn<QStringList>("boxes");
        const QString codes = "insert into department (departno, departname) values ('01', '计算机系'); "
                              "insert into education (ecode, educationname) values ('02', '大学专科'); "
                              "insert into profession (professionno, professionname, departno, educationname) "
                              "values ('M1', '软件技术', '01', '大学专科')";
        QTest::newRow("学院部系设置") << "bm" << QStringList{"insert into department (departno, departname) values "
                                                         "('02', '外语系'), ('01', '计算机系')"}
                                      << QStringList{"Edit1=01", "Edit2=计算机系"};
        QTest::newRow("学习状态设置") << "xxzt" << QStringList{"insert into stustate (lno, state) values ('1', '在读')"}
                                      << QStringList{"Edit1=1", "Edit2=在读"};
        QTest::newRow("专业设置") << "zysz"
                                  << (codes.split("; ") + QStringList{"update profession set countrycode = '510201'"})
                                  << QStringList{"ComboBox2=02 大学专科", "Edit1=M1", "Edit2=软件技术",
                                                 "ComboBox1=01 计算机系", "Edit3=510201"};
        QTest::newRow("收费项目设置") << "xmsz"
                                      << QStringList{"insert into education (ecode, educationname) values ('02', '大学专科')",
                                                     "insert into projectname (educationname, proname, pcode) values "
                                                     "('大学专科', '学费', '1001'), ('大学专科', '住宿费', '1002')"}
                                      << QStringList{"ComboBox1=02 大学专科", "Edit1=学费", "Edit2=1001"};
        QTest::newRow("班级设置") << "classsz"
                                  << (codes.split("; ") +
                                      QStringList{"insert into class (classno, classname, departno, professionno, "
                                                  "admissiondate, Educationname) values ('C2', '2013软件1班', '01', "
                                                  "'M1', '2013', '大学专科'), ('C1', '2012软件1班', '01', 'M1', "
                                                  "'2012', '大学专科')"})
                                  << QStringList{"ComboBox3=02 大学专科", "Edit1=C1", "Edit2=2012软件1班",
                                                 "ComboBox1=01 计算机系", "ComboBox2=M1 软件技术", "Edit4=2012"};
    }
    void opensShowingTheMarkedRow() {
        QFETCH(QString, window);
        QFETCH(QStringList, seed);
        QFETCH(QStringList, boxes);
        Program p;
        for (const QString& sql : seed) p.Exec(sql);
        CodeTableWindow* w = Window(window);
        for (int opening = 0; opening < 2; ++opening) {
            w->show();
            QCOMPARE(w->ADOQuery1->Row(), 0);
            QCOMPARE(w->DBGridEh1->View()->currentIndex().row(), 0);
            for (const QString& box : boxes) {
                QWidget* control = w->findChild<QWidget*>(box.section('=', 0, 0));
                QVERIFY2(control, qPrintable(box));
                const auto* list = qobject_cast<QComboBox*>(control);
                const QString shown = list ? list->currentText() : qobject_cast<QLineEdit*>(control)->text();
                QCOMPARE(box.section('=', 0, 0) + '=' + shown, box);
            }
            // the next opening starts from the first row again
            if (opening == 0 && w->ADOQuery1->RecordCount() > 1) ClickRow(w->DBGridEh1, 1);
            w->close();
        }
    }

    void listedByTheirCode_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");   // of 名1, 名2, … as written
        QTest::addColumn<QStringList>("listed");  // the names in the grid's order
        const QStringList codes = {"a", "10", "B", "9"};
        const QStringList listed = {"名2", "名4", "名3", "名1"};
        QTest::newRow("bm") << "bm" << "department" << "departno" << "departname" << codes << listed;
        QTest::newRow("xjcc") << "xjcc" << "education" << "ecode" << "educationname" << codes << listed;
        QTest::newRow("dwbhsz, a code twice") << "dwbhsz" << "ucode" << "xmcode" << "xmname"
                                              << QStringList{"B", "10", "a", "9", "B"}
                                              << QStringList{"名2", "名4", "名1", "名5", "名3"};
    }
    // The grid lists the rows by their code, each by its code points (upper
    // case before lower, "10" before "9"), rows of one code as they were
    // added, on both back ends: the first row, changed since, keeps its place.
    void listedByTheirCode() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, listed);
        Program p;
        for (int i = 0; i < codes.size(); ++i)
            p.Exec("insert into " + table + " (" + code + ", " + name + ") values (?, ?)",
                   {codes[i], "名" + QString::number(i + 1)});
        p.Exec("update " + table + " set " + code + " = " + code + " where " + name + " = '名1'");
        CodeTableWindow* w = Window(window);
        w->show();
        QStringList names;
        for (const QVariant& v : w->ADOQuery1->Values(name)) names << v.toString();
        QCOMPARE(names, listed);
        w->close();
    }

    // Letter case there is that of a to z, on every server: a key that
    // differs from one stored in a full-width letter's case is another key,
    // whether the grid shows the stored one or another workstation saved it
    // meanwhile.
    void fullWidthLettersMakeAnotherKey_data() {
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("shown") << false;
        QTest::newRow("saved meanwhile") << true;
    }
    void fullWidthLettersMakeAnotherKey() {
        QFETCH(bool, meanwhile);
        Program p;
        CodeTableWindow* w = Window("xxzt");
        if (!meanwhile) p.Exec("insert into stustate (lno, state) values ('Ａ1', '在读')");
        w->show();
        if (meanwhile) p.Exec("insert into stustate (lno, state) values ('Ａ1', '在读')");
        Add(w, "ａ1", "休学");
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("stustate"), 2);
        QCOMPARE(p.Scalar("select state from stustate where lno = ?", {"ａ1"}), QString("休学"));
        // and "ab" beside "AB" stays one key
        Add(w, "ｂ1", "x");
        p.Exec("insert into stustate (lno, state) values ('AB', '毕业')");
        Add(w, "ab", "y");
        QCOMPARE(Boxes(), (QStringList{kSaved, kDuplicate}));
        QCOMPARE(p.t.Count("stustate"), 4);
        w->close();
    }

    // Two workstations cannot store keys that differ only in letter case.
    void keysAreUniqueWhateverTheirCase_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        for (const auto& [table, key] : QList<QPair<QString, QString>>{{"department", "departno"},
                                                                        {"education", "ecode"},
                                                                        {"ucode", "xmname"},
                                                                        {"stuclass", "sclassno"},
                                                                        {"stustate", "lno"},
                                                                        {"profession", "professionno"},
                                                                        {"class", "classno"}})
            QTest::newRow(qPrintable(table)) << table << key;
    }
    void keysAreUniqueWhateverTheirCase() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        TestDb t;
        t.conn().Exec("insert into " + table + " (" + key + ") values ('ab')");
        QVERIFY_THROWS_EXCEPTION(db::DbError, t.conn().Exec("insert into " + table + " (" + key + ") values ('AB')"));
        t.conn().Exec("insert into " + table + " (" + key + ") values ('ab1')");
        // the case of a to z alone, on every server: full-width letters
        // ("Ａ1", "ａ1") are two keys
        t.conn().Exec("insert into " + table + " (" + key + ") values ('Ａ1')");
        t.conn().Exec("insert into " + table + " (" + key + ") values ('ａ1')");
        QCOMPARE(t.Count(table), 4);
    }

    // A database that holds "Ａ1" and "ａ1" upgrades, from before the keys
    // ignored letter case; one made since (on PostgreSQL with keys that
    // upper() folded whatever the letter) takes both afterwards.
    void olderDatabaseWithFullWidthKeysUpgrades() {
        for (const int version : {22, 126}) {
            TestDb t(false);
            QList<schema::Step> before;
            for (const schema::Step& s : schema::AllSteps())
                if (s.version <= version) before << s;
            schema::Migrate(t.conn(), before);
            if (version == 126) {
                // the index as the builds before made it
                t.conn().Exec("drop index ux_stustate_lno");
                t.conn().Exec("create unique index ux_stustate_lno on stustate (upper(lno))");
            }
            t.conn().Exec("insert into stustate (lno, state) values ('Ａ1', '在读')");
            if (version == 22) t.conn().Exec("insert into stustate (lno, state) values ('ａ1', '在读')");
            schema::Ensure(t.conn());
            QCOMPARE(schema::CurrentVersion(t.conn()), schema::AllSteps().last().version);
            if (version == 126) t.conn().Exec("insert into stustate (lno, state) values ('ａ1', '在读')");
            QCOMPARE(t.Count("stustate"), 2);
            QVERIFY_THROWS_EXCEPTION(db::DbError, t.conn().Exec("insert into stustate (lno) values ('Ａ1')"));
        }
    }

    // A database that already holds such keys is refused, naming them, and
    // stays as it was.
    void olderDatabaseWithKeysDifferingInCaseIsRefused() {
        TestDb t(false);
        QList<schema::Step> before;
        for (const schema::Step& s : schema::AllSteps())
            if (s.version <= 22) before << s;
        schema::Migrate(t.conn(), before);
        t.conn().Exec("insert into stustate (lno, state) values ('zd', '在读'), ('ZD', '在读')");
        bool refused = false;
        try {
            schema::Ensure(t.conn());
        } catch (const db::DbError& e) {
            refused = true;
            QVERIFY2(e.message().contains("stustate") && e.message().contains("ZD"), qPrintable(e.message()));
        }
        QVERIFY(refused);
        QCOMPARE(schema::CurrentVersion(t.conn()), 22);
        QCOMPARE(t.Count("stustate"), 2);
        t.conn().Exec("delete from stustate where lno = 'zd'");
        schema::Ensure(t.conn());
        QVERIFY(schema::CurrentVersion(t.conn()) > 22);
    }

    // The same for class numbers: "C2" stored twice, or as "c2", by two
    // workstations before the unique index.
    void olderDatabaseWithRepeatedClassNumbersIsRefused() {
        TestDb t(false);
        QList<schema::Step> before;
        for (const schema::Step& s : schema::AllSteps())
            if (s.version <= 51) before << s;
        schema::Migrate(t.conn(), before);
        t.conn().Exec("insert into class (classno, classname) values ('C2', '甲'), ('C2', '甲'), ('c3', '乙'), "
                      "('C3', '乙'), ('C4', '丙')");
        try {
            schema::Ensure(t.conn());
            QFAIL("upgraded");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("表 class 中有重复的编号（只差字母大小写的也算重复）：C2、C2、C3、c3，"
                                          "请先改正后再启动程序。"));
        }
        QCOMPARE(schema::CurrentVersion(t.conn()), 51);
        QCOMPARE(t.Count("class"), 5);
        t.conn().Exec("delete from class where classname <> '丙'");
        schema::Ensure(t.conn());
        QVERIFY(schema::CurrentVersion(t.conn()) > 51);
    }

    // PostgreSQL: another workstation deletes or renames the row shown and
    // the program's server session ends. The next 删除, or 保存 of a 修改,
    // writes nothing and says that the connection was made again; the next
    // code keeps its row.
    void aWriteAfterAReconnectionWritesNothing_data() {
        QTest::addColumn<bool>("modifying");
        QTest::addColumn<QString>("meanwhile");
        for (bool modifying : {false, true})
            for (const char* sql : {"delete from department where departno = '01'",
                                    "update department set departname = '丁' where departno = '01'"})
                QTest::addRow("%s, %s", modifying ? "修改" : "删除", sql) << modifying << QString(sql);
    }
    void aWriteAfterAReconnectionWritesNothing() {
        if (Backend() != db::Backend::PostgreSQL) QSKIP("a SQLite file has no server session");
        QFETCH(bool, modifying);
        QFETCH(QString, meanwhile);
        Program p;
        p.Exec("insert into department (departno, departname) values ('01', '甲'), ('02', '乙')");
        CodeTableWindow* w = Window("bm");
        w->show();
        ClickRow(w->DBGridEh1, "departno", "01");
        if (modifying) {
            Click(w, "ToolButton4");
            w->Edit2->setText("丙");
        }
        ChangedAndRestarted(p, meanwhile);
        if (modifying) {
            Reply();
            Click(w, "ToolButton3");
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + db::ReconnectedLine()});
        } else {
            Reply(ui::Answer::Yes);
            Reply();
            Click(w, "ToolButton2");
            QCOMPARE(Boxes(), (QStringList{kDeleteQuestion, kDeleteFailed + db::ReconnectedLine()}));
        }
        QCOMPARE(p.Scalar("select departname from department where departno = '02'"), QString("乙"));
        QCOMPARE(p.t.Count("department"), meanwhile.startsWith("delete") ? 1 : 2);
        QCOMPARE(p.t.Count("department", "departname = ?", {QStringLiteral("丙")}), 0);
        w->close();
    }
};

VELDOR_TEST_MAIN(CodeTablesTest)
#include "codetables_test.moc"
