// The student import window: the admission files and the three student
// workbooks imported as an operator does it, with its messages, progress,
// result list and export, on each back end.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include "StudentFiles.h"
#include "support/DbfWriter.h"
#include "support/ProgressPaints.h"
#include "support/Python.h"
#include "platform/ui/Grid.h"
#include "platform/xls/XlsWriter.h"
#include "common/Jd.h"
#include "shell/Windows.h"
#include "students/Newxx.h"

using namespace testsupport;
using namespace studentfiles;
using testsupport::WriteDbf;

namespace {

const QString kConfirm = QStringLiteral("提示|question|确定要导入数据吗？");
QString Result(const QString& text) { return QStringLiteral("提示信息|exclamation|") + text; }
QString Failure(const QString& text) { return QStringLiteral("错误信息|error|") + text; }

const QStringList kRegistrationHeadings = {"▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号",
                                           "学生类别", "层次", "学院", "专业代码", "专业名称", "入学日期"};
const QStringList kTitleRows[2] = {{"学生基本信息表"}, {"2013级"}};

// What the operator saw of the progress while an import ran: the status
// bar's bar (its value and maximum, and how often it was painted), the
// progress window's texts as they were painted, and whether the import
// window took input meanwhile.
class ProgressLog : public QObject {
public:
    ProgressLog() {
        newstuinfo->StatusBar1->installEventFilter(this);
        jd->Label1->installEventFilter(this);
    }
    ~ProgressLog() override {
        if (newstuinfo) newstuinfo->StatusBar1->removeEventFilter(this);
        if (jd) jd->Label1->removeEventFilter(this);
    }
    QList<QPair<int, int>> bar;  // value, maximum
    ProgressPaints barPaints{newstuinfo->StatusBar1};
    QStringList texts;           // progress window texts, each once in a row
    QList<bool> enabled;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* b = qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(event)->child()))
                connect(b, &QProgressBar::valueChanged, this, [this, b](int v) {
                    bar << qMakePair(v, b->maximum());
                    enabled << newstuinfo->isEnabled();
                });
        } else if (watched == jd->Label1 && event->type() == QEvent::Paint && jd->isVisible()) {
            if (texts.isEmpty() || texts.last() != jd->Label1->text()) texts << jd->Label1->text();
            enabled << newstuinfo->isEnabled();
        }
        return false;
    }
};

// Chooses the kind and the fee year, picks the file, answers Yes and takes
// note of the message that follows.
void Import(QRadioButton* kind, const QString& path, const QString& year = QStringLiteral("2013")) {
    kind->click();
    newstuinfo->ComboBox1->setEditText(year);
    QueuePath(path);
    Reply(ui::Answer::Yes);
    Reply();
    Click(newstuinfo, "Button1");
}

void Codes(Program& p) {
    p.Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
    p.Exec("INSERT INTO profession (professionno, professionname, educationname) VALUES "
           "('M01', '计算机应用', '大学专科'), ('M02', '计算机应用（蒙授）', '大学专科')");
}

QStringList Admitted(const QString& id, const QString& name, const QString& ksh) {
    return {id, ksh, name, "1", "01", "T1", "5", "1"};
}

void SaveBook(const QList<QStringList>& rows, const QString& path) { xls::SaveWorkbook(Book(rows), path); }

bool NoProgressLeft() { return !newstuinfo->ProgressBar1 && !newstuinfo->StatusBar1->findChild<QProgressBar*>() && !jd->isVisible(); }

// The progress window's texts of a workbook import, painted while the
// import window took no input; nothing of them left afterwards.
void CheckWorkbookProgress(const ProgressLog& log) {
    QCOMPARE(log.texts.value(0), QString("正在进行导入准备,请稍候...."));
    QCOMPARE(log.texts.value(1), QString("开始导入数据到原始表。"));
    QVERIFY(log.texts.contains("导入第1条记录"));
    QCOMPARE(log.texts.last(), QString("正在添加和更新信息..."));
    QVERIFY(!log.enabled.isEmpty() && !log.enabled.contains(true));
    QVERIFY(newstuinfo->isEnabled());
    QVERIFY(NoProgressLeft());
}


}  // namespace

class NewxxTest : public QObject {
    Q_OBJECT
private slots:
    void eachShowingStartsAfresh() {
        Program p;
        QCOMPARE(shell::FindWindow("newstuinfo"), static_cast<QWidget*>(newstuinfo));
        newstuinfo->show();
        QCOMPARE(newstuinfo->windowTitle(), QString("学生信息导入"));
        QCOMPARE(newstuinfo->size(), QSize(696, 527));
        QCOMPARE(newstuinfo->ComboBox1->count(), 92);
        QCOMPARE(newstuinfo->ComboBox1->itemText(0) + newstuinfo->ComboBox1->itemText(91), QString("20082099"));
        QCOMPARE(newstuinfo->ComboBox1->currentIndex(), -1);
        QCOMPARE(newstuinfo->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QVERIFY(newstuinfo->RadioButton1->isChecked() && newstuinfo->RadioButton3->isChecked());
        QCOMPARE(newstuinfo->PanelText(0), QString("导入新生录取信息，选择T_TDD.DBF文件。新生报到及其它信息选择.XLS文件。"));
        QCOMPARE(newstuinfo->Button1->text() + newstuinfo->Button4->text() + newstuinfo->Button3->text(),
                 QString("导入学生信息  输出表格信息   退           出"));

        // a result list, other choices: closing and showing again forgets them
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), {Admitted(Id(1), "张三", "13150101")});
        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"), "2012");
        QCOMPARE(GridRows(newstuinfo->DBGridEh1).size(), 1);  // titles only: the student has his row
        newstuinfo->RadioButton6->click();
        newstuinfo->RadioButton4->click();
        Click(newstuinfo, "Button3");
        QVERIFY(!newstuinfo->isVisible());
        QVERIFY(!newstuinfo->ADOQuery1->Active());
        newstuinfo->show();
        QVERIFY(newstuinfo->RadioButton1->isChecked() && newstuinfo->RadioButton3->isChecked());
        QCOMPARE(newstuinfo->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(newstuinfo->ADOQuery1->RecordCount(), 0);
        Boxes();
        newstuinfo->close();
    }

    // The admission files with a student already in the ledger and rows the
    // import leaves out; the status bar's progress; a re-run imports nothing.
    void admissionFiles() {
        Program p;
        Codes(p);
        const QString a = Id(1).left(17) + "X", b = Id(2), old = Id(3);
        p.Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname) VALUES (?, '2012', '2012', "
               "'大学专科')",
               {old});
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), {Admitted(a.toLower(), "张三", "13150101"), Admitted(b + "01", "李四", "13150102"),
                                         Admitted(a, "张三", "13150101"), Admitted("", "无证", "13150103"),
                                         Admitted(old, "老生", "13150104")});
        newstuinfo->show();
        ProgressLog log;
        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"));
        const QList<ui::RecordedDialog> dialogs = Dialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].caption, QString("查找T_TDD.DBF文件"));
        QCOMPARE(dialogs[0].filter, QString("*.dbf (*.dbf)"));
        // b's ID number mistyped with two more digits is left out, not cut to his
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("应导入5行，实际导入1行数据，未导入的学生信息已存在或有错误，请检查。")}));
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM costdata WHERE schoolyear = '2013' AND Educationname = '大学专科' AND "
                          "professionname = '计算机应用' AND idnum IN (?, ?)",
                          {a, b}),
                 QString("1"));
        QCOMPARE(GridRows(newstuinfo->DBGridEh1),
                 (QStringList{"身份证号|考生号|学生姓名|说明", old + "|13150104|老生|",
                              b + "01|13150102|李四|身份证号应是15位或18位", "|13150103|无证|没有身份证号"}));
        // the bar went through the students (a's second row, alike, counted once), the plan, then the
        // batches and the four statements, painted while the import ran (the window, shown a moment
        // before, put on screen first); the window stayed enabled; the bar is gone
        QList<int> maxima;
        for (const auto& [value, maximum] : log.bar)
            if (maxima.isEmpty() || maxima.last() != maximum) maxima << maximum;
        QCOMPARE(maxima, (QList<int>{4, 2, 5}));
        QCOMPARE(log.bar.last(), qMakePair(5, 5));
        QVERIFY(log.barPaints.count > 0);
        QVERIFY(!log.enabled.contains(false));
        QVERIFY(NoProgressLeft());

        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("应导入5行，实际导入0行数据，导入失败，请检查原因。")}));
        QCOMPARE(p.t.Count("costdata"), 2);
        QCOMPARE(GridRows(newstuinfo->DBGridEh1).size(), 4);
        newstuinfo->close();
    }

    void admissionMessages_data() {
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("ledger");  // level of a row of fee year 2013 already held for the first student
        QTest::addColumn<bool>("mongolian");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("major");  // of the first student's row of 2013
        QTest::newRow("all new") << 2 << "" << false << "应导入2行，实际导入2行数据，导入成功。" << "P01|计算机应用";
        QTest::newRow("蒙授") << 1 << "" << true << "应导入1行，实际导入1行数据，导入成功。" << "M02|计算机应用（蒙授）";
        QTest::newRow("no rows") << 0 << "" << false << "应导入0行，实际导入0行数据，导入失败，请检查原因。" << "";
        QTest::newRow("existing row changed") << 1 << "大学本科" << false << "应导入1行，实际导入0行数据，已有学生的收费信息已更新。"
                                              << "P01|计算机应用";
        QTest::newRow("existing row as it is") << 1 << "大学专科" << false
                                               << "应导入1行，实际导入0行数据，导入失败，请检查原因。" << "|计算机应用";
    }
    void admissionMessages() {
        QFETCH(int, students);
        QFETCH(QString, ledger);
        QFETCH(bool, mongolian);
        QFETCH(QString, message);
        QFETCH(QString, major);
        Program p;
        Codes(p);
        if (!ledger.isEmpty())
            p.Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, professionname) VALUES "
                   "(?, '2013', '2013', ?, ?)",
                   {Id(1), ledger, ledger == "大学专科" ? "计算机应用" : "01"});
        QList<QStringList> rows;
        for (int i = 1; i <= students; ++i) rows << Admitted(Id(i), "学生", "1315010" + QString::number(i));
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), rows);
        newstuinfo->show();
        if (mongolian) newstuinfo->RadioButton4->click();
        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result(message)}));
        QCOMPARE(Row(p.t, "costdata", "professionno, professionname", Id(1)), major);
        // nothing left out: the list has no column saying why
        QCOMPARE(GridRows(newstuinfo->DBGridEh1).value(0), QString("身份证号|考生号|学生姓名"));
        newstuinfo->close();
    }

    // Files the import cannot take, and the operator changing his mind:
    // one message each, nothing written.
    void admissionRefusals() {
        Program p;
        Codes(p);
        QTemporaryDir dir;
        const QString file = dir.filePath("T_TDD.DBF");
        newstuinfo->show();
        struct Case {
            const char* name;
            std::function<void()> prepare;
            QString year;
            QStringList boxes;  // the last one answered with OK
            bool dialog;
            bool yes;
        };
        auto fresh = [&] {
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
            WriteAdmissionFiles(dir.path(), {Admitted(Id(1), "张三", "13150101")});
        };
        auto startsWith = [](const QString& box, const QString& text) { return box.startsWith(text); };
        const QString shown = QDir::toNativeSeparators(dir.path());
        const QList<Case> cases = {
            {"year of two digits", fresh, "13", {Failure("收费数据年份应是四位数字，请重新选择。")}, false, false},
            {"year with letters", fresh, "2O13", {Failure("收费数据年份应是四位数字，请重新选择。")}, false, false},
            {"no file chosen", fresh, "2013", {Failure("没有选定源数据文件，请重新选定。")}, true, false},
            {"no at the question", fresh, "2013", {kConfirm}, true, false},
            {"no plan table",
             [&] {
                 fresh();
                 QFile::remove(dir.filePath("t_qbjhk.dbf"));
             },
             "2013", {kConfirm, Failure("找不到数据文件“" + shown + QDir::separator() + "T_QBJHK.dbf”。")}, true, true},
            {"a table of other fields",
             [&] {
                 fresh();
                 WriteDbf(file, {{"XH", 10}, {"XM", 10}}, {{"1", "张三"}});
             },
             "2013", {kConfirm, Failure("数据文件“" + QDir::toNativeSeparators(file) + "”中没有字段 sfzh。")}, true, true},
            {"a workbook",
             [&] {
                 fresh();
                 SaveBook({{"sfzh"}, {Id(1)}}, file);
             },
             "2013", {kConfirm, Failure("不能读取数据文件“" + QDir::toNativeSeparators(file) + "”")}, true, true},
            {"an empty file",
             [&] {
                 fresh();
                 QFile f(file);
                 QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             },
             "2013", {kConfirm, Failure("不能读取数据文件“" + QDir::toNativeSeparators(file) + "”")}, true, true},
        };
        for (const Case& c : cases) {
            c.prepare();
            newstuinfo->ComboBox1->setEditText(c.year);
            if (c.dialog) QueuePath(QString(c.name) == "no file chosen" ? QString() : file);
            if (c.boxes.size() > 1 || c.boxes.value(0) == kConfirm) Reply(c.yes ? ui::Answer::Yes : ui::Answer::No);
            if (c.boxes.value(0) != kConfirm || c.boxes.size() > 1) Reply();
            Click(newstuinfo, "Button1");
            const QStringList boxes = Boxes();
            QCOMPARE(boxes.size(), c.boxes.size());
            for (int i = 0; i < boxes.size(); ++i)
                QVERIFY2(startsWith(boxes[i], c.boxes[i]), qPrintable(QString(c.name) + ": " + boxes[i]));
            QCOMPARE(Dialogs().size(), c.dialog ? 1 : 0);
            QCOMPARE(p.t.Count("costdata"), 0);
            QVERIFY(newstuinfo->isEnabled());
            QVERIFY(NoProgressLeft());
        }
        newstuinfo->close();
    }

    // A registration workbook as xlwt writes it: title rows, "▲学号",
    // numbers and a date; the progress window's texts; the window disabled
    // while it runs.
    void registrationWorkbookByXlwt() {
        Program p;
        p.Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, Educationname, bankno) VALUES "
               "('110101199000000101', '2013', '2013', '大学专科', '6222')");
        p.Exec("INSERT INTO profession (professionno, professionname) VALUES ('M01', '计算机应用')");
        p.Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
        QTemporaryDir dir;
        const QString file = dir.filePath("新生报到.xls");
        QProcess py;
        py.start(PythonWith({"xlwt"}), {STUDENTS_TEST_DIR "/make_registration_xlwt.py", file});
        QVERIFY(py.waitForFinished(60000) && py.exitCode() == 0);
        newstuinfo->show();
        ProgressLog log;
        Import(newstuinfo->RadioButton2, file);
        QCOMPARE(Dialogs().value(0).caption, QString("查找XLS文档"));
        // a major number no major has is imported and noted (the file's row 5: two title rows above the headings)
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入2行数据，导入成功。\n第5行：专业代码“M02”不存在")}));
        QCOMPARE(Row(p.t, "student", "stuno, stutestno, admissiondate, Educationname, bankno, professionno", "110101199000000101"),
                 QString("2013001|13150101000001|2013|大学专科|6222|M01"));
        QCOMPARE(Row(p.t, "student", "stuno, Educationname, sclassname", "11010119900000010X"),
                 QString("2013002|大学本科|普通全日制"));
        QCOMPARE(GridRows(newstuinfo->DBGridEh1),
                 (QStringList{"身份证号|考生号|学号|学生姓名|专业编号|级次",
                              "110101199000000101|13150101000001|2013001|王一|M01|2013",
                              "11010119900000010X|13150101000002|2013002|王二|M02|2013"}));
        CheckWorkbookProgress(log);

        // again: nobody new and nothing changed (the blank category is not written blank and filled
        // again), so nothing was imported
        ProgressLog again;
        Import(newstuinfo->RadioButton2, file);
        CheckWorkbookProgress(again);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("未导入数据，导入失败，请检查原因。\n第5行：专业代码“M02”不存在")}));
        QCOMPARE(p.t.Count("student"), 2);
        // a changed name is an update
        p.Exec("UPDATE student SET stuname = '别名' WHERE stuno = '2013001'");
        Import(newstuinfo->RadioButton2, file);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("未导入新学生，已有学生的信息已更新。\n第5行：专业代码“M02”不存在")}));
        QCOMPARE(Row(p.t, "student", "stuname", "110101199000000101"), QString("王一"));
        newstuinfo->close();
    }

    // An ID number is 15 or 18 characters without a blank: any other row is
    // left out and listed with its reason, never cut to someone else's
    // number (the student whose number a 19-character one begins with stays
    // as he was); a final "x" is stored as "X".
    void idNumbersLeftOutNotCut() {
        Program p;
        p.Exec("INSERT INTO education (ecode, educationname) VALUES ('01', '大学本科'), ('02', '大学专科')");
        const QString known = Id(8);
        p.Exec("INSERT INTO student (idnum, stuname, stuno, Educationname, admissiondate) VALUES "
               "(?, '老生', 'OLD', '大学本科', '2013')",
               {known});
        const QString length = QStringLiteral("身份证号应是15位或18位");
        const struct {
            QString id, name, reason;  // reason empty: imported
        } cases[] = {
            {Id(1).left(14), "十四", length},
            {"110101900101123", "十五", ""},
            {Id(1).left(16), "十六", length},
            {Id(1).left(17), "十七", length},
            {Id(2), "十八", ""},
            {known + "9", "十九", length},
            {Id(3) + "12", "二十", length},
            {"110101 99001010004", "空格", "身份证号中间有空格"},
            {Id(5).left(17) + "x", "小写", ""},
        };
        QList<QStringList> rows = {kRegistrationHeadings};
        for (const auto& c : cases)
            rows << QStringList{"S-" + c.name, c.name, "男", "", "", "2013", c.id, "", "本科", "", "", "", ""};
        QTemporaryDir dir;
        SaveBook(rows, dir.filePath("reg.xls"));
        newstuinfo->show();
        Import(newstuinfo->RadioButton2, dir.filePath("reg.xls"));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入3行数据，导入成功。")}));
        for (const auto& c : cases) {
            const QString stored = c.id.toUpper();
            QCOMPARE(Row(p.t, "student", "stuname", stored), c.reason.isEmpty() ? c.name : QString());
        }
        QCOMPARE(Row(p.t, "student", "stuname, stuno", known), QString("老生|OLD"));
        QCOMPARE(p.t.Count("student"), 4);
        QStringList left;
        for (const auto& c : cases)
            if (!c.reason.isEmpty()) left << c.id + "||S-" + c.name + "|" + c.name + "||2013|" + c.reason;
        QCOMPARE(GridRows(newstuinfo->DBGridEh1).mid(4), left);
        newstuinfo->close();
    }

    // The transfer and secondary-school workbooks with their title rows and
    // an older ID card of 15 digits; the grid lists the whole register.
    void transferAndSecondaryWorkbooks() {
        Program p;
        const QString t1 = Id(1), t2 = Id(2), q1 = Id(21);
        p.Exec("INSERT INTO student (idnum, stuname, Educationname, stuno) VALUES (?, '转段生', '中专', 'A0')", {t1});
        p.Exec("INSERT INTO profession (professionno, professionname) VALUES ('Z1', '专业'), ('Z2', '专业'), ('Z3', '专业')");
        p.Exec("INSERT INTO costdata (idnum, schoolyear, admissiondate, stuno) VALUES (?, '2012', '2011', 'old'), "
               "(?, '2013', '2011', 'old')",
               {t1, t1});
        QTemporaryDir dir;
        SaveBook({kTitleRows[0], kTitleRows[1], {"xh", "xm", "sfzh", "xb", "xzb", "dqszj", "xslb", "cc", "xy", "zydm", "zymc"},
                  {"X1", "转段生", t1, "男", "班1", "2013", "三二分段", "", "学院", "Z1", "专业"},
                  {"X2", "新转段", t2, "女", "班1", "2013", "三二分段", "", "学院", "Z2", "专业"},
                  {"X3", "旧证", "110101900101123", "女", "班1", "2013", "三二分段", "", "学院", "Z3", "专业"}},
                 dir.filePath("transfer.xls"));
        newstuinfo->show();
        Import(newstuinfo->RadioButton5, dir.filePath("transfer.xls"));
        QCOMPARE(Dialogs().value(0).caption, QString("查找XLS文档"));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入2行数据，导入成功。")}));
        QCOMPARE(Row(p.t, "costdata", "stuno", t1, " AND schoolyear = '2013'"), QString("X1"));
        QCOMPARE(Row(p.t, "costdata", "stuno", t1, " AND schoolyear = '2012'"), QString("old"));
        QCOMPARE(GridRows(newstuinfo->DBGridEh1),
                 (QStringList{"身份证号|考生号|学号|学生姓名|专业编号|级次", t1 + "||X1|转段生|Z1|2013",
                              t2 + "||X2|新转段|Z2|2013", "110101900101123||X3|旧证|Z3|2013"}));

        SaveBook({kTitleRows[0], kTitleRows[1], {"xh", "xm", "yhkh", "bjmc", "jc", "sfzh", "xslb", "xlcc", "bxmc"},
                  {"Y1", "中专生", "6217", "中专1班", "2013", q1, "", "", "中专部"}},
                 dir.filePath("secondary.xls"));
        Import(newstuinfo->RadioButton6, dir.filePath("secondary.xls"));
        QCOMPARE(Dialogs().value(0).caption, QString("查找中专学生XLS文档"));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入1行数据，导入成功。")}));
        QCOMPARE(Row(p.t, "zstudent", "bankno, Educationname, sclassname, stuno", q1), QString("6217|中专|普通全日制|Y1"));
        QCOMPARE(GridRows(newstuinfo->DBGridEh1),
                 (QStringList{"身份证号|考生号|学号|学生姓名|专业编号|级次", q1 + "||Y1|中专生||2013"}));
        newstuinfo->close();
    }

    void workbookRefusals() {
        Program p;
        QTemporaryDir dir;
        const QString file = dir.filePath("students.xls");
        newstuinfo->show();
        const QList<std::pair<std::function<void()>, QString>> cases = {
            // the delivered heading without the title row above it stays "▲学号"
            // a first cell that is not exactly the title keeps the title rows
            {[&] { SaveBook({{"学生基本信息表 "}, {"2013级"}, kRegistrationHeadings, {"S1", "新生", "男"}}, file); },
             "工作表的第一行中没有列“学号”。"},
            {[&] { SaveBook({{"xh", "xm"}, {"S1", "新生"}}, file); }, "工作表的第一行中没有列“学号”。"},
            // an empty workbook says so
            {[&] { SaveBook({}, file); }, "工作表“Sheet1”是空的，没有可导入的数据。"},
            {[&] { WriteDbf(file, {{"XH", 10}}, {{"1"}}); }, "不能读取Excel文件“" + QDir::toNativeSeparators(file) + "”"},
            {[&] { QFile(file).resize(0); }, "不能读取Excel文件“" + QDir::toNativeSeparators(file) + "”"},
        };
        for (const auto& [prepare, message] : cases) {
            prepare();
            Import(newstuinfo->RadioButton2, file);
            const QStringList boxes = Boxes();
            QCOMPARE(boxes.size(), 2);
            QVERIFY2(boxes[1].startsWith(Failure(message)), qPrintable(boxes[1]));
            QCOMPARE(p.t.Count("student"), 0);
            QVERIFY(newstuinfo->isEnabled());
            QVERIFY(NoProgressLeft());
        }
        // every row left out: nothing imported, the rows listed
        SaveBook({{"xh", "xm", "yhkh", "bjmc", "jc", "sfzh", "xslb", "xlcc", "bxmc"},
                  {"Y1", "无证", "6217", "中专1班", "2013", "", "", "", ""}},
                 file);
        Import(newstuinfo->RadioButton6, file);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("未导入数据，导入失败，请检查原因。")}));
        QCOMPARE(GridRows(newstuinfo->DBGridEh1),
                 (QStringList{"身份证号|考生号|学号|学生姓名|专业编号|级次|说明", "||Y1|无证||2013|没有身份证号"}));
        newstuinfo->close();
    }

    // A statement the database refuses half-way: everything of that import
    // is rolled back and the window is usable again.
    void aFailedImportWritesNothing() {
        Program p;
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), {Admitted(Id(1), "张三", "13150101")});
        SaveBook({{"学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院", "专业代码",
                   "专业名称", "入学日期"},
                  {"S1", "新生", "男", "K1", "1班", "2013", Id(2), "", "专科", "学院", "", "专业", ""}},
                 dir.filePath("reg.xls"));
        p.Exec("DROP TABLE education");
        p.Exec("DROP TABLE class");
        newstuinfo->show();
        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"));
        Import(newstuinfo->RadioButton2, dir.filePath("reg.xls"));
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 4);
        QVERIFY2(boxes[1].startsWith(Failure("导入失败，没有导入任何数据。")) &&
                     boxes[3].startsWith(Failure("导入失败，没有导入任何数据。")),
                 qPrintable(boxes.join('\n')));
        QCOMPARE(p.t.Count("costdata") + p.t.Count("student"), 0);
        QVERIFY(newstuinfo->isEnabled());
        QVERIFY(NoProgressLeft());
        newstuinfo->close();
    }

    void exportTheResultList() {
        Program p;
        QTemporaryDir dir;
        WriteAdmissionFiles(dir.path(), {Admitted(Id(1), "张三", "13150101"), Admitted("", "无证", "13150103")});
        newstuinfo->show();
        Import(newstuinfo->RadioButton1, dir.filePath("T_TDD.DBF"));
        Boxes();
        // cancelled: nothing written
        QueuePath(QString());
        Reply();
        Click(newstuinfo, "Button4");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        // a name without an extension gets ".xls"
        QueuePath(dir.filePath("result"));
        Click(newstuinfo, "Button4");
        QCOMPARE(Dialogs().last().filter, QString("*.xls (*.xls)"));
        QVERIFY(Boxes().isEmpty());
        // as another program reads it
        QProcess py;
        py.start(PythonWith({"xlrd"}),
                 {"-c", "import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                        "print('\\n'.join('|'.join(str(v) for v in s.row_values(r)) for r in range(s.nrows)))",
                  dir.filePath("result.xls")});
        QVERIFY(py.waitForFinished(60000) && py.exitCode() == 0);
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n'),
                 (QStringList{"身份证号|考生号|学生姓名|说明", "|13150103|无证|没有身份证号"}));
        newstuinfo->close();
    }
};

VELDOR_TEST_MAIN(NewxxTest)
#include "newxx_test.moc"
