// The majors window: pick lists from the login, the row shown with its
// department and level, the save rules and numbers, the order of the card.
#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/PickList.h"
#include "reference/Profession.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");
const QString kDuplicate = QStringLiteral("提示信息|error|编号重复，不能保存。");
const QString kDeleteQuestion = QStringLiteral("提示|question|您是否要删除该条记录？");

void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('1', '外语系')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
}

void Fill(const QString& level, const QString& number, const QString& name, const QString& department) {
    zysz->ComboBox2->setEditText(level);
    zysz->Edit1->setText(number);
    zysz->Edit2->setText(name);
    zysz->ComboBox1->setEditText(department);
    zysz->Edit3->setText("510201");
    zysz->Edit4->setText("软件技术");
}

void Save() {
    Reply();
    Click(zysz, "ToolButton3");
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

class MajorsTest : public QObject {
    Q_OBJECT
private slots:
    void pickListsAndTheShownRow() {
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno, educationname, countrycode, "
               "countryname) values ('M1', '软件技术', '01', '大学专科', '510201', '软件技术'), "
               "('M2', '英语', '9', '夜大', '', '')");
        zysz->show();
        QCOMPARE(Items(zysz->ComboBox1), (QStringList{"01 计算机系", "1 外语系"}));
        QCOMPARE(Items(zysz->ComboBox2), (QStringList{"01 大学本科", "02 大学专科"}));
        // the card shows the grid's first row
        QCOMPARE(zysz->Edit1->text(), QString("M1"));
        QCOMPARE(zysz->ComboBox1->currentText(), QString("01 计算机系"));
        for (QWidget* c : QList<QWidget*>{zysz->ComboBox2, zysz->Edit1, zysz->Edit2, zysz->ComboBox1, zysz->Edit3,
                                          zysz->Edit4})
            QVERIFY(!c->isEnabled());
        QCOMPARE(GridRows(zysz->DBGridEh1),
                 (QStringList{"学历层次|专业编号|专业名称|部系编号|国家统编专业代码|国家统编专业名称",
                              "大学专科|M1|软件技术|01|510201|软件技术", "夜大|M2|英语|9||"}));

        ClickRow(zysz->DBGridEh1, "professionno", "M2");
        ClickRow(zysz->DBGridEh1, "professionno", "M1");
        QCOMPARE(zysz->Edit1->text(), QString("M1"));
        QCOMPARE(zysz->Edit2->text(), QString("软件技术"));
        QCOMPARE(zysz->ComboBox1->currentText(), QString("01 计算机系"));
        QCOMPARE(zysz->ComboBox2->currentText(), QString("02 大学专科"));
        QCOMPARE(zysz->Edit3->text(), QString("510201"));
        // a department and a level the code tables do not hold
        ClickRow(zysz->DBGridEh1, "professionno", "M2");
        QCOMPARE(zysz->ComboBox1->currentText(), QString("9 "));
        QCOMPARE(zysz->ComboBox2->currentText(), QString(" 夜大"));

        // deleting every row leaves the boxes empty and each list a lone blank
        for (int i = 0; i < 2; ++i) {
            Reply(ui::Answer::Yes);
            Click(zysz, "ToolButton2");
        }
        QCOMPARE(Boxes(), (QStringList{kDeleteQuestion, kDeleteQuestion}));
        QCOMPARE(p.t.Count("profession"), 0);
        QVERIFY(zysz->Edit1->text().isEmpty() && zysz->Edit4->text().isEmpty());
        QCOMPARE(zysz->ComboBox1->currentText().trimmed(), QString());
        QCOMPARE(zysz->ComboBox2->currentText().trimmed(), QString());
        zysz->close();
    }

    // One click on a row shows it once: two look-ups, not six.
    void aRowIsShownOncePerMove() {
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
               "('M1', '甲', '01', '大学本科'), ('M2', '乙', '1', '大学专科')");
        zysz->show();
        int opened = 0;
        QObject::connect(zysz->ADOQuery2, &db::DataSet::Opened, [&] { ++opened; });
        QObject::connect(zysz->ADOQuery3, &db::DataSet::Opened, [&] { ++opened; });
        ClickRow(zysz->DBGridEh1, "professionno", "M2");
        QCOMPARE(opened, 2);
        QCOMPARE(zysz->ComboBox1->currentText(), QString("1 外语系"));
        ClickRow(zysz->DBGridEh1, "professionno", "M2");  // the same row again: nothing moves
        QCOMPARE(opened, 2);
        zysz->close();
    }

    // Tab goes down the card in the order of its labels and never through
    // the grid, which stays on its row while a card is being changed.
    void tabFillsTheCardTopToBottom() {
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
               "('M1', '甲', '01', '大学本科')");
        QVERIFY(ShowActive(zysz));
        Click(zysz, "ToolButton1");
        QCOMPARE(FocusName(), QString("ComboBox2"));
        // the level of the row shown stays for the next major; another is typed
        QCOMPARE(zysz->ComboBox2->currentText(), QString("01 大学本科"));
        zysz->ComboBox2->clearEditText();
        QStringList path;
        const QStringList typed = {"02 大学专科", "M9", "网络技术", "01 计算机系", "510202", "计算机网络技术"};
        for (const QString& text : typed) {
            path << FocusName();
            Type(text);
            QVERIFY(Press(QApplication::focusWidget(), Qt::Key_Tab));
        }
        QCOMPARE(path, (QStringList{"ComboBox2", "Edit1", "Edit2", "ComboBox1", "Edit3", "Edit4"}));
        QCOMPARE(FocusName(), QString("ComboBox2"));  // round to the card's top
        // Enter moves the same way
        QVERIFY(Press(QApplication::focusWidget(), Qt::Key_Return));
        QCOMPARE(FocusName(), QString("Edit1"));
        // the tool bar takes no focus, so Enter never presses "放弃"
        for (QToolButton* b : {zysz->ToolButton1, zysz->ToolButton3, zysz->ToolButton10})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("profession", "professionno = 'M9' and professionname = '网络技术' and departno = '01' and "
                                         "educationname = '大学专科' and countrycode = '510202' and "
                                         "countryname = '计算机网络技术'"),
                 1);
        zysz->close();
    }

    void departmentAndLevelAreCutFromTheLists_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("storedLevel");
        QTest::addColumn<QString>("storedDepartment");
        QTest::newRow("chosen items") << "02 大学专科" << "1 外语系" << "大学专科" << "1";
        QTest::newRow("typed without a blank") << "大学本科" << "01" << "大学本科" << "";
        QTest::newRow("empty lists") << "" << "" << "" << "";
    }
    void departmentAndLevelAreCutFromTheLists() {
        QFETCH(QString, level);
        QFETCH(QString, department);
        QFETCH(QString, storedLevel);
        QFETCH(QString, storedDepartment);
        Program p;
        Seed(p);
        zysz->show();
        Click(zysz, "ToolButton1");
        QVERIFY(zysz->Edit1->isEnabled() && zysz->ComboBox1->isEnabled());
        Fill(level, " m'9 ", " 软件'技术 ", department);
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("profession", "professionno = ? and professionname = ? and educationname = ? and departno = ? "
                                         "and countrycode = '510201' and countryname = '软件技术'",
                           {"m'9", "软件'技术", storedLevel, storedDepartment}),
                 1);
        // the next major keeps the level of the one saved, which the card
        // then shows: only the other boxes are emptied
        Click(zysz, "ToolButton1");
        QCOMPARE(ui::SplitPicked(zysz->ComboBox2->currentText()).name, storedLevel);
        QVERIFY(zysz->Edit1->text().isEmpty() && zysz->ComboBox1->currentText().isEmpty());
        Click(zysz, "ToolButton1");
        zysz->close();
    }

    void numbersAreUniqueAndCanBeChanged() {
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
               "('AB01', '甲', '01', '大学本科'), ('AB02', '乙', '01', '大学本科')");
        zysz->show();

        // the same number in other letter case and with blanks
        Click(zysz, "ToolButton1");
        Fill("01 大学本科", " ab01 ", "丙", "01 计算机系");
        Save();
        // an empty or blank number
        Click(zysz, "ToolButton1");
        Fill("01 大学本科", "  ", "丙", "01 计算机系");
        Save();
        QCOMPARE(Boxes(), (QStringList{kDuplicate, "提示信息|error|专业编号不允许空。"}));
        QCOMPARE(p.t.Count("profession"), 2);

        // renumbering onto another major's number is refused
        ClickRow(zysz->DBGridEh1, "professionno", "AB01");
        Click(zysz, "ToolButton4");
        QVERIFY(zysz->Edit1->isEnabled());
        QCOMPARE(zysz->ComboBox2->currentText(), QString("01 大学本科"));
        zysz->Edit1->setText("ab02");
        zysz->Edit2->setText("丁");
        Save();
        QCOMPARE(Boxes(), QStringList{kDuplicate});
        QCOMPARE(p.Scalar("select professionname from profession where professionno = 'AB01'"), QString("甲"));
        QCOMPARE(p.Scalar("select professionname from profession where professionno = 'AB02'"), QString("乙"));

        // a number no row has renumbers the major; a change of case is its own
        ClickRow(zysz->DBGridEh1, "professionno", "AB01");
        Click(zysz, "ToolButton4");
        zysz->Edit1->setText("AB09");
        Save();
        ClickRow(zysz->DBGridEh1, "professionno", "AB02");
        ClickRow(zysz->DBGridEh1, "professionno", "AB09");
        Click(zysz, "ToolButton4");
        zysz->Edit1->setText("ab09");
        Save();
        QCOMPARE(Boxes(), (QStringList{kSaved, kSaved}));
        QCOMPARE(p.t.Count("profession", "professionno = 'AB01'"), 0);
        QCOMPARE(p.t.Count("profession", "professionno = 'ab09' and professionname = '甲'"), 1);

        // while adding, a click on a row leaves the grid and the card as
        // they are; a number taken is refused as a duplicate
        Click(zysz, "ToolButton1");
        zysz->Edit1->setText("AB03");
        ClickRow(zysz->DBGridEh1, "professionno", "AB02");
        QCOMPARE(zysz->Edit1->text(), QString("AB03"));
        zysz->Edit1->setText("AB02");
        Save();
        QCOMPARE(Boxes(), QStringList{kDuplicate});
        QCOMPARE(zysz->EditMode(), ui::EditMode::Browse);
        QCOMPARE(p.t.Count("profession"), 2);
        zysz->close();
    }
};

VELDOR_TEST_MAIN(MajorsTest)
#include "majors_test.moc"
