// The majors window: pick lists from the login, the row shown with its
// department and level, the save rules and numbers.
#include <QLineEdit>

#include "Program.h"
#include "reference/Profession.h"

namespace {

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
        QVERIFY(sfcl->Item("N11")->isEnabled());
        zysz->show();
        QCOMPARE(Items(zysz->ComboBox1), (QStringList{"01 计算机系", "1 外语系"}));
        QCOMPARE(Items(zysz->ComboBox2), (QStringList{"01 大学本科", "02 大学专科"}));
        QVERIFY(zysz->ComboBox1->currentText().isEmpty() && zysz->ComboBox1->currentIndex() == -1);
        for (QWidget* c : QList<QWidget*>{zysz->ComboBox2, zysz->Edit1, zysz->Edit2, zysz->ComboBox1, zysz->Edit3,
                                          zysz->Edit4})
            QVERIFY(!c->isEnabled());
        QStringList titles;
        for (int c : zysz->DBGridEh1->VisibleColumns()) titles << zysz->DBGridEh1->ColumnCaption(c);
        QCOMPARE(titles, (QStringList{"学历层次", "专业编号", "专业名称", "部系编号", "国家统编专业代码",
                                      "国家统编专业名称"}));

        ClickRow(zysz, "professionno", "M1");
        QCOMPARE(zysz->Edit1->text(), QString("M1"));
        QCOMPARE(zysz->Edit2->text(), QString("软件技术"));
        QCOMPARE(zysz->ComboBox1->currentText(), QString("01 计算机系"));
        QCOMPARE(zysz->ComboBox2->currentText(), QString("02 大学专科"));
        QCOMPARE(zysz->Edit3->text(), QString("510201"));
        // a department and a level the code tables do not hold
        ClickRow(zysz, "professionno", "M2");
        QCOMPARE(zysz->ComboBox1->currentText(), QString("9 "));
        QCOMPARE(zysz->ComboBox2->currentText(), QString(" 夜大"));

        // deleting every row leaves the boxes empty and each list a lone blank
        for (int i = 0; i < 2; ++i) {
            ui::testing::QueueAnswer(ui::Answer::Yes);
            zysz->ToolButton2Click();
        }
        QCOMPARE(Boxes(), (QStringList{DeleteQuestion(), DeleteQuestion()}));
        QCOMPARE(p.t.Count("profession"), 0);
        QVERIFY(zysz->Edit1->text().isEmpty() && zysz->Edit4->text().isEmpty());
        QCOMPARE(zysz->ComboBox1->currentText(), QString(" "));
        QCOMPARE(zysz->ComboBox2->currentText(), QString(" "));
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
        zysz->ToolButton1Click();
        QVERIFY(zysz->Edit1->isEnabled() && zysz->ComboBox1->isEnabled());
        Fill(level, " m'9 ", " 软件'技术 ", department);
        zysz->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Saved()});
        QCOMPARE(p.t.Count("profession", "professionno = ? and professionname = ? and educationname = ? and departno = ? "
                                         "and countrycode = '510201' and countryname = '软件技术'",
                           {"m'9", "软件'技术", storedLevel, storedDepartment}),
                 1);
        zysz->close();
    }

    void numbersAreUniqueAndCanBeChanged() {
        Program p;
        Seed(p);
        p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
               "('AB01', '甲', '01', '大学本科'), ('AB02', '乙', '01', '大学本科')");
        zysz->show();

        // the same number in other letter case and with blanks
        zysz->ToolButton1Click();
        Fill("01 大学本科", " ab01 ", "丙", "01 计算机系");
        zysz->ToolButton3Click();
        // an empty or blank number
        zysz->ToolButton1Click();
        Fill("01 大学本科", "  ", "丙", "01 计算机系");
        zysz->ToolButton3Click();
        QCOMPARE(Boxes(), (QStringList{Duplicate(), Refused("专业编号不允许空。")}));
        QCOMPARE(p.t.Count("profession"), 2);

        // renumbering onto another major's number is refused
        ClickRow(zysz, "professionno", "AB01");
        zysz->ToolButton4Click();
        QVERIFY(zysz->Edit1->isEnabled());
        QCOMPARE(zysz->ComboBox2->currentText(), QString("01 大学本科"));
        zysz->Edit1->setText("ab02");
        zysz->Edit2->setText("丁");
        zysz->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Duplicate()});
        QCOMPARE(p.Scalar("select professionname from profession where professionno = 'AB01'"), QString("甲"));
        QCOMPARE(p.Scalar("select professionname from profession where professionno = 'AB02'"), QString("乙"));

        // a number no row has renumbers the major; a change of case is its own
        ClickRow(zysz, "professionno", "AB01");
        zysz->ToolButton4Click();
        zysz->Edit1->setText("AB09");
        zysz->ToolButton3Click();
        ClickRow(zysz, "professionno", "AB09");
        zysz->ToolButton4Click();
        zysz->Edit1->setText("ab09");
        zysz->ToolButton3Click();
        QCOMPARE(Boxes(), (QStringList{Saved(), Saved()}));
        QCOMPARE(p.t.Count("profession", "professionno = 'AB01'"), 0);
        QCOMPARE(p.t.Count("profession", "professionno = 'ab09' and professionname = '甲'"), 1);

        // a row clicked while adding is refused as a duplicate
        zysz->ToolButton1Click();
        ClickRow(zysz, "professionno", "AB02");
        zysz->ToolButton3Click();
        QCOMPARE(Boxes(), QStringList{Duplicate()});
        QCOMPARE(zysz->EditMode, 0);
        QCOMPARE(p.t.Count("profession"), 2);
        zysz->close();
    }
};

VELDOR_TEST_MAIN(MajorsTest)
#include "majors_test.moc"
