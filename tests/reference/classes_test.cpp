// The classes window: the level → department → major cascade, the save
// rules, and the import of a new grade's classes from a workbook.
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/xls/XlsWriter.h"
#include "reference/Szclasss.h"
#include "common/Jd.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

const QString kSaved = QStringLiteral("提示信息|exclamation|保存成功。");
const QString kDuplicate = QStringLiteral("提示信息|error|编号重复，不能保存。");
const QString kImported = QStringLiteral("提示信息|exclamation|导入成功。");

// Two departments, two levels and four majors. M2 goes in before M1, so a list that shows "M1"
// first is sorted by number. B1 is the only 本科 major, and E1 is the only major of department 02.
void Seed(Program& p) {
    p.Exec("insert into department (departno, departname) values ('01', '计算机系'), ('02', '外语系')");
    p.Exec("insert into education (ecode, educationname) values ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("insert into profession (professionno, professionname, departno, educationname) values "
           "('M2', '网络技术', '01', '大学专科'), ('M1', '软件技术', '01', '大学专科'), "
           "('B1', '计算机科学', '01', '大学本科'), ('E1', '商务英语', '02', '大学专科')");
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The operator picks an item of a list, or types a text into it.
void Pick(QComboBox* box, const QString& item) {
    // setCurrentIndex alone does not emit textActivated, so the signal is emitted by hand to run
    // the cascade handlers as a real pick would.
    box->setCurrentIndex(box->findText(item));
    emit box->textActivated(item);
}
void TypeInto(QComboBox* box, const QString& text) {
    // Focus comes first so the typed keys reach the combo's line edit, and the clear makes them
    // replace the old text rather than add to it.
    box->setFocus();
    box->lineEdit()->clear();
    Type(text);
}

void Fill(const QString& level, const QString& number, const QString& name, const QString& department,
          const QString& major, const QString& grade) {
    // setEditText only writes the text and chooses no item, so no cascade handler runs and the
    // lists keep whatever they held.
    classsz->ComboBox3->setEditText(level);
    classsz->Edit1->setText(number);
    classsz->Edit2->setText(name);
    classsz->ComboBox1->setEditText(department);
    classsz->ComboBox2->setEditText(major);
    classsz->Edit4->setText(grade);
}

void Save() {
    // One answer is queued before the click because each save shows exactly one box.
    Reply();
    Click(classsz, "ToolButton3");
}

QStringList Classes(Program& p) {
    // Rows come in xid order, the order they were stored. coalesce makes a NULL level and an empty
    // one both end the row with an empty cell.
    QSqlQuery q = p.t.conn().Exec(
        "select classno, classname, departno, professionno, admissiondate, coalesce(Educationname, '') from class "
        "order by xid");
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i) cells << q.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

// A workbook file of one sheet; the first row holds the headings. Numbers
// go in as number cells.
QString WriteBook(const QTemporaryDir& dir, const QString& sheetName, const QList<QVariantList>& rows,
                  const QString& name = "classes.xls") {
    xls::Workbook book;
    // A notes sheet goes first, so the class rows are never on the workbook's first sheet.
    book.AddSheet("说明").SetText(0, 0, "各学院新生班级");
    xls::Sheet& sheet = book.AddSheet(sheetName);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // Int values become number cells. Empty strings leave the cell blank, which is how an
            // all-empty row becomes a blank row.
            if (v.typeId() == QMetaType::Int) sheet.SetNumber(r, c, v.toInt());
            else if (!v.toString().isEmpty()) sheet.SetText(r, c, v.toString());
        }
    const QString path = dir.filePath(name);
    xls::SaveWorkbook(book, path);
    return path;
}

QByteArray Digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // A SHA-256 of the file's bytes, taken before and after the import to show the workbook was
    // not written to.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void Import(const QString& path, int boxes) {
    // The queued path answers the file dialog, and the count says how many boxes get an Ok.
    QueuePath(path);
    Reply(ui::Answer::Ok, boxes);
    Click(classsz, "Button1");
}

}  // namespace

class ClassesTest : public QObject {
    Q_OBJECT
private slots:
    void cascadeOfLevelDepartmentAndMajor() {
        Program p;
        Seed(p);
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate, Educationname) values "
               "('C2', '2013网络1班', '01', 'M2', '2013', '大学专科'), ('C1', '2012软件1班', '01', 'M1', '2012', '')");
        for (int showing = 0; showing < 2; ++showing) {  // a second opening lists each item once
            // A stale grade is typed first, so the check after show() proves each opening resets
            // it to the current year.
            classsz->Edit3->setText("1999");
            classsz->show();
            QCOMPARE(Items(classsz->ComboBox2), (QStringList{"B1 计算机科学", "M1 软件技术", "M2 网络技术", "E1 商务英语"}));
            QCOMPARE(Items(classsz->ComboBox3), (QStringList{"01 大学本科", "02 大学专科"}));
            QCOMPARE(classsz->Edit3->text(), QString::number(QDate::currentDate().year()));
            if (showing == 0) classsz->close();
        }
        QVERIFY(ShowActive(classsz));
        // The header row, then C1 before C2. C1's empty level shows as an empty first cell.
        QCOMPARE(GridRows(classsz->DBGridEh1),
                 (QStringList{"学历层次|班级编号|部系编号|专业编号|班级名称|级次", "|C1|01|M1|2012软件1班|2012",
                              "大学专科|C2|01|M2|2013网络1班|2013"}));
        // While browsing, the department list and the grade box are locked, but the grade filter
        // Edit3 stays open.
        QVERIFY(!classsz->ComboBox1->isEnabled() && !classsz->Edit4->isEnabled() && classsz->Edit3->isEnabled());

        ClickRow(classsz->DBGridEh1, "classno", "C2");
        QCOMPARE(classsz->ComboBox3->currentText(), QString("02 大学专科"));
        QCOMPARE(classsz->ComboBox1->currentText(), QString("01 计算机系"));
        QCOMPARE(classsz->ComboBox2->currentText(), QString("M2 网络技术"));
        QCOMPARE(Items(classsz->ComboBox2).size(), 4);  // showing a row refills nothing

        // 增加 moves focus to the level list, the first step of the cascade.
        Click(classsz, "ToolButton1");
        QCOMPARE(FocusName(), QString("ComboBox3"));
        // no level yet: no major fits
        Pick(classsz->ComboBox1, "01 计算机系");
        QCOMPARE(Items(classsz->ComboBox2), QStringList());
        // the level, then the department: its majors of that level, by number
        Pick(classsz->ComboBox3, "02 大学专科");
        Pick(classsz->ComboBox1, "01 计算机系");
        // Only the department's 专科 majors, by number: M1 before M2 although M2 was stored first,
        // and B1 (本科) left out.
        QCOMPARE(Items(classsz->ComboBox2), (QStringList{"M1 软件技术", "M2 网络技术"}));
        QVERIFY(classsz->ComboBox2->currentText().isEmpty());
        // another department, typed: the list is replaced
        TypeInto(classsz->ComboBox1, "02 外语系");
        QCOMPARE(Items(classsz->ComboBox2), QStringList{"E1 商务英语"});
        Pick(classsz->ComboBox2, "E1 商务英语");
        classsz->Edit1->setText("E13");
        classsz->Edit2->setText("2013英语1班");
        classsz->Edit4->setText("2013");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        // The match on Educationname = '大学专科' shows that the level is stored without its "02 "
        // code.
        QCOMPARE(p.t.Count("class", "classno = 'E13' and departno = '02' and professionno = 'E1' and "
                                    "Educationname = '大学专科' and admissiondate = '2013'"),
                 1);
        classsz->close();
    }

    void saveRules() {
        Program p;
        Seed(p);
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate, Educationname) values "
               "('C01', '甲', '01', 'M1', '2013', '大学专科'), ('C02', '乙', '01', 'M1', '2013', '大学专科')");
        QVERIFY(ShowActive(classsz));

        // the same number in other letter case; an empty number; an over-long name
        Click(classsz, "ToolButton1");
        // The number is trimmed and compared with C01 whatever its case, so this save is refused
        // as a duplicate.
        Fill("02 大学专科", " c01 ", "丙", "01 计算机系", "M1 软件技术", "2013");
        Save();
        Click(classsz, "ToolButton1");
        Fill("02 大学专科", "   ", "丙", "01 计算机系", "M1 软件技术", "2013");
        Save();
        Click(classsz, "ToolButton1");
        // 61 characters, one over the limit the message names.
        Fill("02 大学专科", "C09", QString(61, QChar(u'班')), "01 计算机系", "M1 软件技术", "2013");
        Save();
        QCOMPARE(Boxes(), (QStringList{kDuplicate, "提示信息|error|班级编号不允许空。",
                                       "提示信息|error|班级名称太长，不能超过60个字。"}));
        // None of the three refused saves wrote a row.
        QCOMPARE(p.t.Count("class"), 2);

        // quotes are text; a level name is cut at 30 GBK bytes, then trimmed
        Click(classsz, "ToolButton1");
        // The "09 " code goes and the rest is cut at 30 GBK bytes. The 14 Chinese characters take
        // 28 bytes and the space makes 29; 业 would reach 31, so the cut falls after the space and
        // the trim drops it. The number and the grade are trimmed too.
        Fill("09 成人教育高等专科函授学历教育 业余", " C'9 ", " 2013'软件 ", "01 计算机系", "M1 软件技术", " 2013 ");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("class", "classno = ? and classname = ? and Educationname = ? and admissiondate = '2013'",
                           {"C'9", "2013'软件", "成人教育高等专科函授学历教育"}),
                 1);

        // renumbering onto another class's number is refused, a new number taken
        ClickRow(classsz->DBGridEh1, "classno", "C01");
        Click(classsz, "ToolButton4");
        QVERIFY(classsz->Edit1->isEnabled());
        QCOMPARE(FocusName(), QString("ComboBox3"));
        // c02 matches the stored C02 whatever its case, so the modify is refused and both rows
        // keep their names.
        classsz->Edit1->setText("c02");
        classsz->Edit2->setText("丁");
        Save();
        QCOMPARE(Boxes(), QStringList{kDuplicate});
        QCOMPARE(p.Scalar("select classname from class where classno = 'C01'"), QString("甲"));
        QCOMPARE(p.Scalar("select classname from class where classno = 'C02'"), QString("乙"));
        ClickRow(classsz->DBGridEh1, "classno", "C01");
        Click(classsz, "ToolButton4");
        classsz->Edit1->setText("C03");
        Save();
        QCOMPARE(Boxes(), QStringList{kSaved});
        QCOMPARE(p.t.Count("class", "classno = 'C03' and classname = '甲'"), 1);
        // Two seeded rows plus C'9 make three; renumbering C01 to C03 replaces a row and adds
        // none.
        QCOMPARE(p.t.Count("class"), 3);

        // the grid is read-only and the import waits while a class is edited
        QCOMPARE(classsz->DBGridEh1->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The first click starts a modify and disables the import button (Button1). The second
        // click is 放弃 and brings it back.
        Click(classsz, "ToolButton4");
        QVERIFY(!classsz->Button1->isEnabled());
        Click(classsz, "ToolButton4");
        QVERIFY(classsz->Button1->isEnabled());
        classsz->close();
    }

    // Blank rows, repeated and known numbers stay out and are listed; the
    // levels come from the majors; the workbook is left as it was.
    void importOfANewGrade() {
        Program p;
        Seed(p);
        // K01 has an empty level and its major M1 is 专科. K02's stored level differs from its
        // major's. K03 has a NULL level and a major X9 that no row of profession has. The expected
        // rows show that only K01's level is filled.
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate, Educationname) values "
               "('K01', '2012软件1班', '01', 'M1', '2012', ''), ('K02', '2012网络1班', '01', 'M2', '2012', '大学本科'), "
               "('K03', '2012其他1班', '01', 'X9', '2012', NULL)");
        QTemporaryDir dir;
        // The headings are in a different order from the other workbooks, so columns are found by
        // heading. Row 2's " A01 " is trimmed; row 5's a01 repeats it in other case; row 6's k02
        // matches the stored K02; rows 7 and 10 name unknown majors; row 9's name is 61
        // characters.
        const QString path = WriteBook(
            dir, "新生班级",
            {{"年级", "备注", "行政班代码", "学院代码", "所属专业代码", "行政班名称"},
             {2013, "", " A01 ", "01", "M1", "2013软件1班"},
             {"", "", "", "", "", ""},
             {2013, "x", "", "01", "M1", "2013软件2班"},
             {2013, "", "a01", "01", "M1", "2013软件重复"},
             {2013, "", "k02", "01", "M2", "2013网络旧号"},
             {2013, "", "A02", "02", "X1", "2013未知专业"},
             {2013, "", "A03", "01", "M2", "2013网络1班"},
             {2013, "", "A04", "01", "M2", QString(61, QChar(u'班'))},
             // the major number 0101 typed as a number
             {2013, "", "A05", "01", 101, "2013数字专业"}});
        const QByteArray before = Digest(path);
        classsz->show();
        Import(path, 1);
        const QList<ui::RecordedDialog> dialogs = Dialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].caption, QString("选择班级信息表"));
        // Rows with unknown majors are imported but get a warning line each, and those lines come
        // first. Then the count of rows left out, and one line for each of them, by sheet row.
        QCOMPARE(Boxes(), (QStringList{kImported + "\n第7行：专业代码“X1”不存在\n第10行：专业代码“101”不存在\n以下5行没有导入：\n"
                                                  "第3行：空行\n"
                                                  "第4行：行政班代码为空\n"
                                                  "第5行：班级编号“a01”与第2行重复\n"
                                                  "第6行：班级编号“k02”已存在\n"
                                                  "第9行：行政班名称超过60个字"}));
        // The new rows follow the seeded ones. A02 and A05 get no level because their majors have
        // no row in profession. The number 101 is stored as "101".
        QCOMPARE(Classes(p), (QStringList{"K01|2012软件1班|01|M1|2012|大学专科", "K02|2012网络1班|01|M2|2012|大学本科",
                                          "K03|2012其他1班|01|X9|2012|", "A01|2013软件1班|01|M1|2013|大学专科",
                                          "A02|2013未知专业|02|X1|2013|", "A03|2013网络1班|01|M2|2013|大学专科",
                                          "A05|2013数字专业|01|101|2013|"}));
        QCOMPARE(Digest(path), before);
        // The grid reads the table again and shows all seven classes.
        QCOMPARE(classsz->DBGridEh1->DataSet()->RecordCount(), 7);
        QVERIFY(classsz->isEnabled());
        // After the import the window is enabled again and the progress window is hidden.
        QVERIFY(!jd->isVisible());
        QCOMPARE(jd->Label1->text(), QString("正在更新信息..."));
        classsz->close();
    }

    // Letter case is that of a to z, as the class table's unique index has
    // it on every server: numbers that differ in a full-width letter's case
    // are two, from the file as beside a stored one.
    void importFullWidthLettersAreOtherNumbers() {
        Program p;
        Seed(p);
        // The stored number begins with a full-width capital.
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
               "('Ｋ01', '甲', '01', 'M1', '2012')");
        QTemporaryDir dir;
        // Each number differs from another only in a full-width letter's case, so all three go in
        // next to Ｋ01, four rows in all.
        const QString path = WriteBook(dir, "Sheet1",
                                       {{"行政班代码", "行政班名称", "所属专业代码", "年级", "学院代码"},
                                        {"ｋ01", "乙", "M1", 2013, "01"},
                                        {"Ａ02", "丙", "M1", 2013, "01"},
                                        {"ａ02", "丁", "M1", 2013, "01"}});
        classsz->show();
        Import(path, 1);
        QCOMPARE(Boxes(), QStringList{kImported});
        QCOMPARE(p.t.Count("class"), 4);
        classsz->close();
    }

    // Nothing is written when the workbook cannot be read as the classes of
    // a grade, nor when the database fails half-way.
    void importRefusals() {
        Program p;
        Seed(p);
        p.Exec("insert into class (classno, classname, departno, professionno, admissiondate) values "
               "('K01', '甲', '01', 'M1', '2012')");
        QTemporaryDir dir;
        const QList<QVariantList> good = {{"行政班代码", "行政班名称", "所属专业代码", "年级", "学院代码"},
                                          {"A01", "2013软件1班", "M1", 2013, "01"}};
        // Every column except 年级.
        const QString missing = WriteBook(dir, "Sheet1", {{"行政班代码", "行政班名称", "所属专业代码", "学院代码"},
                                                          {"A01", "2013软件1班", "M1", "01"}},
                                          "missing.xls");
        // A Sheet1 with no rows at all.
        const QString empty = WriteBook(dir, "Sheet1", {}, "empty.xls");
        const QString damaged = dir.filePath("damaged.xls");
        {
            QFile f(damaged);
            f.open(QIODevice::WriteOnly);
            // Plain text under an .xls name, so the workbook reader cannot open it.
            f.write("not a workbook at all");
        }
        const QString fine = WriteBook(dir, "Sheet1", good, "fine.xls");
        classsz->show();

        // An empty path is a dialog closed without a file, and its box is the only result.
        QueuePath("");
        Reply();
        Click(classsz, "Button1");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|没有选定源数据文件，请重新选定。"});

        Import(missing, 1);
        QCOMPARE(MessageTexts(), QStringList{"工作表的第一行中没有列“年级”。"});
        Import(empty, 1);
        QCOMPARE(MessageTexts(), QStringList{"工作表“Sheet1”中没有班级记录。"});
        Import(damaged, 1);
        QVERIFY(MessageTexts().value(0).startsWith("不能读取Excel文件“" + damaged + "”"));
        // the level fill fails after the rows went in: all of it is undone
        p.Exec("drop table profession");
        Import(fine, 1);
        QCOMPARE(Messages().size(), 1);
        // One error box, and the class table still holds only K01, so the rows inserted before the
        // failure were undone as well.
        QCOMPARE(Classes(p), QStringList{"K01|甲|01|M1|2012|"});
        QVERIFY(classsz->isEnabled());
        // A failed import leaves the window enabled again and the progress window hidden.
        QVERIFY(!jd->isVisible());
        classsz->close();
    }
};

VELDOR_TEST_MAIN(ClassesTest)
#include "classes_test.moc"
