// The two bank imports as an operator runs them: the batch result and the
// account statement of one fee item and year, completed from the students'
// records, each imported twice; strict reading; one transaction; two
// workstations importing one file.
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include "BankFixture.h"
#include "bank/Dbsfsj.h"
#include "bank/Plsf.h"
#include "bank/WithholdingImport.h"
#include "common/Jd.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Grid.h"
#include "platform/xls/SheetTable.h"
#include "platform/xls/XlsReader.h"
#include "support/Python.h"

using namespace testsupport;
using namespace bankfixture;

namespace {

const QString kConfirm = QStringLiteral("提示|question|确定要导入数据吗？");
QString Result(const QString& text) { return QStringLiteral("提示信息|exclamation|") + text; }
QString Failure(const QString& text) { return QStringLiteral("错误信息|error|") + text; }

// Picks the file, answers the confirmation and then the boxes given.
void Import(BankImportWindow* w, const QString& path, const QList<ui::Answer>& answers = {ui::Answer::Ok},
            const QString& year = QStringLiteral("2026")) {
    w->ComboBox1->setEditText(year);
    QueuePath(path);
    Reply(ui::Answer::Yes);
    for (ui::Answer a : answers) Reply(a);
    Click(w, "Button1");
}

// The withholding rows of a table as "card|ID|name|amount|s|a|department|class|level|mode|date|time".
QStringList Rows(TestDb& t, const QString& table = QStringLiteral("ktuition"), const QString& x = "tuition") {
    QStringList rows;
    QSqlQuery q = t.conn().Exec("SELECT bankno, idnum, stuname, " + x + ", s_" + x + ", a" + x +
                                ", departname, classname, Educationname, mode, paydate, paytime, schoolyear, rmark "
                                "FROM " + table + " ORDER BY xid");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 14; ++i) {
            const QVariant v = q.value(i);
            cells << (i >= 3 && i <= 5 ? db::Money::FromVariant(v).ToFixed()
                      : i == 10        ? v.toDate().toString("yyyy-MM-dd")
                                       : v.toString());
        }
        rows << cells.join('|');
    }
    return rows;
}

QString BatchFile(const QTemporaryDir& dir, const QList<QVariantList>& lines, const QString& name = "batch.xls") {
    const QString path = dir.filePath(name);
    SaveBook(BatchHeading() + lines, path);
    return path;
}

QString StatementFile(const QTemporaryDir& dir, const QList<QVariantList>& lines) {
    const QString path = dir.filePath("statement.xls");
    SaveBook(StatementHead() + lines, path);
    return path;
}

// Imports through the statement window, shown, a line of 10.00 of the first
// student and one of 20.00 of the second, on 2026-10-12 at 09:30:01 and
// 09:30:02.
void ImportFirstTwoStudents() {
    QTemporaryDir dir;
    dbsfsj->show();
    Import(dbsfsj, StatementFile(dir, {StatementRow(QDate(2026, 10, 12), QTime(9, 30, 1), 10.0, S(1).name, S(1).card),
                                       StatementRow(QDate(2026, 10, 12), QTime(9, 30, 2), 20.0, S(2).name, S(2).card)}));
}

// The first file of the batch tests: A's line (1234.56 as text, its memo
// "<ID number>学费", whose first 18 characters are the ID number), B's failed
// line, an account "0", an unknown card, C with no ledger row of 2026.
QVariantList With(QVariantList row, int column, const QVariant& value) {
    row[column] = value;
    return row;
}

QList<QVariantList> FirstBatch() {
    return {BatchRow(1, S(1).card, S(1).name, "1234.56", S(1).id.toLower() + "学费"),
            BatchRow(2, S(2).card, S(2).name, 500.0, S(2).id, "余额不足"),
            BatchRow(3, "0", "无卡", 100.0, "000"),
            BatchRow(4, " 6222999900000001 ", "外人", 200.0, "1101011999"),
            BatchRow(5, S(3).card, S(3).name, 0.1 + 0.2, S(3).id)};
}

}  // namespace

class ImportsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Init(); }

    // the window as each showing leaves it
    void showing() {
        Program p;
        plsf->show();
        QCOMPARE(plsf->windowTitle(), QString("批量收费数据导入"));
        QCOMPARE(plsf->ComboBox1->count(), 92);
        QCOMPARE(plsf->ComboBox1->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(plsf->Edit2->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        QVERIFY(plsf->RadioButton1->isChecked() && !plsf->RadioButton4->isVisible());
        plsf->RadioButton3->click();
        plsf->close();
        plsf->show();
        QVERIFY(plsf->RadioButton1->isChecked());
        plsf->close();
        dbsfsj->show();
        QCOMPARE(dbsfsj->windowTitle(), QString("单笔收费数据导入"));
        QVERIFY(!dbsfsj->RadioButton4->isVisible());
        dbsfsj->close();
    }

    // year, date and file are checked before anything is read
    void checkedFirst() {
        Program p;
        plsf->show();
        plsf->ComboBox1->setEditText("26");
        Reply();
        Click(plsf, "Button1");
        QCOMPARE(Boxes(), QStringList{Failure("数据导入年份应是四位数字，请重新选择。")});
        plsf->ComboBox1->setEditText("2026");
        plsf->Edit2->setText("2026-02-30");
        Reply();
        Click(plsf, "Button1");
        QCOMPARE(Boxes(), QStringList{Failure("数据导入日期“2026-02-30”不是正确的日期，请按2026-09-01的格式输入。")});
        plsf->Edit2->setText("2026/09/01");
        QueuePath("");
        Reply();
        Click(plsf, "Button1");
        QCOMPARE(Boxes(), QStringList{Failure("没有选定源数据文件，请重新选定。")});
        QVERIFY(Dialogs().size() == 1);
        plsf->close();
    }

    // a batch result with a title row, a failed line and an account "0";
    // exact totals; the grid of the students not found; then imported
    // again: No leaves the repeated lines out, Yes takes them
    void batchResult() {
        Program p;
        AddStudents(p.t);
        // a row of another year waiting for its department: only its own import's completion reaches it
        p.Exec("INSERT INTO ktuition (schoolyear, bankno, idnum, mode, tuition) VALUES ('2025', ?, ?, '批量', 10)",
               {S(2).card, S(2).id});
        QTemporaryDir dir;
        const QString path = BatchFile(dir, FirstBatch());
        plsf->show();
        plsf->Edit2->setText("2026-10-08");
        Import(plsf, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入3行数据，导入成功。")}));
        QCOMPARE(plsf->PanelText(0), QString("应导入银行代扣费金额为1434.86元。实际导入金额1434.86元"));
        const QString a = S(1).card + "|" + S(1).id + "|张一|1234.56|1234.56|1234.56|计算机系|计算1班|大学本科|批量|2026-10-08||2026|0";
        const QString x = "6222999900000001|1101011999|外人|200.00|200.00|200.00|待定|待定||批量|2026-10-08||2026|0";
        const QString c = S(3).card + "|" + S(3).id + "|李三|0.30|0.30|0.30|待定|待定|大学专科|批量|2026-10-08||2026|0";
        QCOMPARE(Rows(p.t), (QStringList{S(2).card + "|" + S(2).id + "||10.00|0.00|0.00|待定|待定||批量|||2025|0", a, x, c}));
        QCOMPARE(GridRows(plsf->DBGridEh1),
                 (QStringList{"收费年份|入账日期|银行卡号|身份证号|姓名|代扣学费|部系名称|班级名称",
                              "2026|2026-10-08|6222999900000001|1101011999|外人|200|待定|待定",
                              "2026|2026-10-08|" + S(3).card + "|" + S(3).id + "|李三|0.3|待定|待定"}));
        QVERIFY(plsf->isEnabled() && !jd->isVisible());

        // again, No: the three lines are left out and nothing is left
        Import(plsf, path, {ui::Answer::No, ui::Answer::Ok});
        QCOMPARE(Boxes(), (QStringList{kConfirm,
                                       "提示|question|其中3条与已导入的批量代扣记录相同（可能是同一结果文件再次导入，"
                                       "也可能是银行再次扣款），是否仍导入？",
                                       Result("未更新学生批量收费信息，可能要导入的数据已存在。导入失败。")}));
        QCOMPARE(p.t.Count("ktuition"), 4);
        // a file with one new line besides the old ones: No takes the new one only
        const QString more = BatchFile(dir, FirstBatch() + QList<QVariantList>{BatchRow(6, S(2).card, S(2).name, 99.0, S(2).id)},
                                       "more.xls");
        Import(plsf, more, {ui::Answer::No, ui::Answer::Ok});
        QCOMPARE(Boxes().last(), Result("共导入1行数据，导入成功。"));
        QCOMPARE(plsf->PanelText(0), QString("应导入银行代扣费金额为1533.86元。实际导入金额99元"));
        QCOMPARE(p.t.Count("ktuition", "idnum = ? AND schoolyear = '2026' AND departname = '计算机系'", {S(2).id}), 1);
        // Yes: all four again, the amounts twice
        Import(plsf, more, {ui::Answer::Yes, ui::Answer::Ok});
        QCOMPARE(Boxes().mid(1), (QStringList{"提示|question|其中4条与已导入的批量代扣记录相同（可能是同一结果文件再次导入，"
                                              "也可能是银行再次扣款），是否仍导入？",
                                              Result("共导入4行数据，导入成功。")}));
        QCOMPARE(p.t.Count("ktuition"), 9);
        QCOMPARE(p.t.conn().ScalarMoney("SELECT SUM(tuition) FROM ktuition WHERE schoolyear = '2026'"),
                 db::Money::FromFen(2 * 153386));
        plsf->close();
    }

    // the grid's export: a cancelled dialog writes nothing
    void exportingTheGrid() {
        Program p;
        AddStudents(p.t);
        QTemporaryDir dir;
        plsf->show();
        Import(plsf, BatchFile(dir, FirstBatch()));
        Boxes();
        QueuePath("");
        Reply();
        Click(plsf, "Button2");
        QCOMPARE(Boxes(), QStringList{"信息|error|没有正确的文件名。"});
        const QString out = dir.filePath("out.xls");
        QueuePath(out);
        Click(plsf, "Button2");
        const xls::Workbook book = xls::ReadWorkbook(out);  // the table reads it in place
        const xls::Table table = xls::ReadTable(book, "out$");
        QCOMPARE(table.RowCount(), 2);
        QCOMPARE(table.Text(0, 2), QString("6222999900000001"));
        plsf->close();
    }

    // a statement with its title block, a debit line, an unknown card and a
    // card of two ID numbers; imported twice
    void statement() {
        Program p;
        AddStudents(p.t);
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.xls");
        SaveBook(StatementHead() + QList<QVariantList>{
                     StatementRow(QDate(2026, 10, 12), QTime(9, 30, 5), 1234.56, S(1).name, S(1).card),
                     StatementRow("2026/10/13", "101112", QVariant(), "银行", S(2).card),
                     StatementRow("20261014", "10:11:12", "200", "外人", "6222999900000001"),
                     StatementRow("2026-10-15", "08:00:00", 50.0, "某人", kSharedCard),
                     StatementRow("2026-10-15", "08:00:00", 0.5, "", "")},
                 path);
        dbsfsj->show();
        dbsfsj->RadioButton2->click();
        Import(dbsfsj, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入3行数据，导入成功。")}));
        QCOMPARE(dbsfsj->PanelText(0), QString("应导入银行代扣费金额1484.56元。实际导入金额1484.56元"));
        QCOMPARE(Rows(p.t, "kaccommodation", "accommodation"),
                 (QStringList{S(1).card + "|" + S(1).id + "|张一|1234.56|1234.56|1234.56|计算机系|计算1班|大学本科|单笔|2026-10-12|09:30:05|2026|0",
                              "6222999900000001||外人|200.00|200.00|200.00|待定|待定||单笔|2026-10-14|10:11:12|2026|0",
                              kSharedCard + "||某人|50.00|50.00|50.00|待定|待定||单笔|2026-10-15|08:00:00|2026|0"}));
        QCOMPARE(GridRows(dbsfsj->DBGridEh1).size(), 3);
        QCOMPARE(p.t.Count("ktuition"), 0);

        Import(dbsfsj, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("未更新学生单笔收费信息，可能要导入的数据已存在。导入失败。")}));
        QCOMPARE(p.t.Count("kaccommodation"), 3);
        dbsfsj->close();
    }

    // the statement's completion also reaches the table's older rows still
    // waiting for their student, besides completing its own lines
    void statementCompletesWaitingRows() {
        Program p;
        AddStudents(p.t);
        p.Exec("INSERT INTO ktuition (schoolyear, bankno, stuname, mode, tuition, paydate) "
               "VALUES ('2026', ?, ?, '单笔', 10, '2026-09-30')",
               {S(1).card, S(1).name});
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.xls");
        SaveBook(StatementHead() + QList<QVariantList>{
                     StatementRow(QDate(2026, 10, 12), QTime(9, 30, 5), 20.0, S(2).name, S(2).card),
                     StatementRow(QDate(2026, 10, 12), QTime(9, 31, 0), 30.0, S(4).name, S(4).card)},
                 path);
        dbsfsj->show();
        Import(dbsfsj, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入2行数据，导入成功。")}));
        QCOMPARE(Rows(p.t),
                 (QStringList{S(1).card + "|" + S(1).id + "|张一|10.00|10.00|10.00|计算机系|计算1班|大学本科|单笔|2026-09-30||2026|0",
                              S(2).card + "|" + S(2).id + "|王二|20.00|20.00|20.00|计算机系|计算1班|大学本科|单笔|2026-10-12|09:30:05|2026|0",
                              S(4).card + "|" + S(4).id + "|赵四|30.00|30.00|30.00|待定|待定|大学本科|单笔|2026-10-12|09:31:00|2026|0"}));
        dbsfsj->close();
    }

    // a line is left out when a row of the table, of any year and mode,
    // holds its transfer (date, time, card, name and amount alike); a row
    // without a time holds none; lines alike within the file all come in
    void statementLeavesOutImportedTransfers() {
        Program p;
        AddStudents(p.t);
        auto row = [&](const QString& year, const QString& mode, const QString& date, const QVariant& time, int n,
                       qint64 fen) {
            p.Exec("INSERT INTO ktuition (schoolyear, mode, paydate, paytime, bankno, stuname, tuition, rmark) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                   {year, mode, QDate::fromString(date, Qt::ISODate), time, S(n).card, S(n).name,
                    db::Money::FromFen(fen).ToBind()});
        };
        row("2026", "单笔", "2026-10-12", "09:30:05", 1, 2000);
        row("2026", "批量", "2026-10-12", QVariant(), 2, 3000);
        row("2025", "批量", "2026-10-13", "10:00:00", 3, 4000);
        const QDate day(2026, 10, 12);
        const QTime at(9, 30, 5);
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.xls");
        SaveBook(StatementHead() + QList<QVariantList>{
                     StatementRow(day, at, 20.0, S(1).name, S(1).card),                        // held: left out
                     StatementRow(day, at, 20.01, S(1).name, S(1).card),                       // another amount
                     StatementRow(day, QTime(9, 30, 6), 20.0, S(1).name, S(1).card),           // another time
                     StatementRow(day, at, 20.0, S(2).name, S(1).card),                        // another name
                     StatementRow(QDate(2026, 10, 13), at, 20.0, S(1).name, S(1).card),        // another date
                     StatementRow(day, QTime(9, 0), 30.0, S(2).name, S(2).card),               // held without time
                     StatementRow(QDate(2026, 10, 13), QTime(10, 0), 40.0, S(3).name, S(3).card),  // held: left out
                     StatementRow(day, QTime(11, 0), 50.0, S(4).name, S(4).card),              // twice in the file
                     StatementRow(day, QTime(11, 0), 50.0, S(4).name, S(4).card)},
                 path);
        dbsfsj->show();
        Import(dbsfsj, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入7行数据，导入成功。")}));
        QCOMPARE(dbsfsj->PanelText(0), QString("应导入银行代扣费金额270.01元。实际导入金额210.01元"));
        QStringList added;
        QSqlQuery q = p.t.conn().Exec("SELECT paydate, paytime, stuname, tuition FROM ktuition WHERE xid > 3 ORDER BY xid");
        while (q.next())
            added << q.value(0).toDate().toString("MM-dd") + " " + q.value(1).toString() + " " + q.value(2).toString() +
                         " " + db::Money::FromVariant(q.value(3)).ToFixed();
        QCOMPARE(added, (QStringList{"10-12 09:30:05 张一 20.01", "10-12 09:30:06 张一 20.00", "10-12 09:30:05 王二 20.00",
                                     "10-13 09:30:05 张一 20.00", "10-12 09:00:00 王二 30.00", "10-12 11:00:00 赵四 50.00",
                                     "10-12 11:00:00 赵四 50.00"}));
        dbsfsj->close();
    }

    // a statement line's education level: the latest register row of its
    // card and ID number with a level, else the ledger's of the fee year,
    // else of the latest year with one; a card held by another ID number in
    // any year identifies no one
    void statementEducationLevel() {
        Program p;
        auto reg = [&](int n, const QVariant& level) {
            p.Exec("INSERT INTO student (idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?)",
                   {S(n).id, S(n).name, S(n).card, level});
        };
        auto ledger = [&](int n, const QString& year, const QVariant& level, const QString& card = QString()) {
            p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname, departname, classname) "
                   "VALUES (?, ?, ?, ?, ?, '计算机系', '计算1班')",
                   {year, S(n).id, S(n).name, card.isEmpty() ? S(n).card : card, level});
        };
        reg(1, "大学专科");
        reg(1, "大学本科");
        reg(2, "大学本科");
        reg(2, QVariant());
        reg(3, QVariant());
        ledger(3, "2025", "大学专科");
        ledger(3, "2026", "大学本科");
        ledger(4, "2024", "大学专科");
        ledger(4, "2025", "硕士研究生");
        // five fee years; the latest of them with a level decides
        ledger(5, "2022", "大学专科");
        ledger(5, "2023", "硕士研究生");
        ledger(5, "2024", "大学本科");
        ledger(5, "2025", QVariant());
        ledger(5, "2026", QVariant());
        ledger(6, "2024", "大学本科");
        ledger(6, "2026", "大学本科");
        ledger(2, "2022", "大学专科", S(6).card);
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.xls");
        QList<QVariantList> lines;
        for (int n = 1; n <= 6; ++n)
            lines << StatementRow(QDate(2026, 10, 12), QTime(9, 30, n), 10.0 * n, S(n).name, S(n).card);
        SaveBook(StatementHead() + lines, path);
        dbsfsj->show();
        Import(dbsfsj, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入6行数据，导入成功。")}));
        QCOMPARE(Rows(p.t),
                 (QStringList{S(1).card + "|" + S(1).id + "|张一|10.00|10.00|10.00|待定|待定|大学本科|单笔|2026-10-12|09:30:01|2026|0",
                              S(2).card + "|" + S(2).id + "|王二|20.00|20.00|20.00|待定|待定|大学本科|单笔|2026-10-12|09:30:02|2026|0",
                              S(3).card + "|" + S(3).id + "|李三|30.00|30.00|30.00|计算机系|计算1班|大学本科|单笔|2026-10-12|09:30:03|2026|0",
                              S(4).card + "|" + S(4).id + "|赵四|40.00|40.00|40.00|待定|待定|硕士研究生|单笔|2026-10-12|09:30:04|2026|0",
                              S(5).card + "|" + S(5).id + "|钱五|50.00|50.00|50.00|计算机系|计算1班|大学本科|单笔|2026-10-12|09:30:05|2026|0",
                              S(6).card + "||孙六|60.00|60.00|60.00|待定|待定||单笔|2026-10-12|09:30:06|2026|0"}));
        dbsfsj->close();
    }

    // the level of the latest other fee year: the years compared by code
    // point (full-width "２０２３" after 2024), a row without a year passed
    // over, alike on both back ends in both imports
    void levelOfTheLatestYearByCodePoint() {
        Program p;
        const QVariant noYear(QMetaType::fromType<QString>());
        for (const QVariantList& row : QList<QVariantList>{{"２０２３", "硕士研究生"}, {"2024", "大学专科"}, {noYear, "中专"}})
            p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?, ?)",
                   {row[0], S(1).id, S(1).name, S(1).card, row[1]});
        QTemporaryDir dir;
        plsf->show();
        Import(plsf, BatchFile(dir, {BatchRow(1, S(1).card, S(1).name, 10.0, S(1).id)}));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入1行数据，导入成功。")}));
        plsf->close();
        dbsfsj->show();
        Import(dbsfsj,
               StatementFile(dir, {StatementRow(QDate(2026, 10, 12), QTime(9, 30, 1), 20.0, S(1).name, S(1).card)}));
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入1行数据，导入成功。")}));
        dbsfsj->close();
        QCOMPARE(p.Scalar("SELECT COUNT(*) FROM ktuition WHERE idnum = ? AND Educationname = '硕士研究生'", {S(1).id}),
                 QString("2"));
    }

    // a ledger row of the fee year without a card, or without an ID number,
    // holds no card: the card's rows of the other years tell its holder and
    // level
    void statementFeeYearRowWithoutCardOrId() {
        Program p;
        // fee year, ID number, name, card, level
        for (const QVariantList& row : QList<QVariantList>{{"2026", S(1).id, S(1).name, QVariant(), "大学本科"},
                                                           {"2025", S(1).id, S(1).name, S(1).card, "大学专科"},
                                                           {"2026", QVariant(), S(2).name, S(2).card, "大学本科"},
                                                           {"2025", S(2).id, S(2).name, S(2).card, "大学专科"}})
            p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, ?, ?)",
                   row);
        ImportFirstTwoStudents();
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入2行数据，导入成功。")}));
        QCOMPARE(Rows(p.t),
                 (QStringList{S(1).card + "|" + S(1).id + "|张一|10.00|10.00|10.00|待定|待定|大学专科|单笔|2026-10-12|09:30:01|2026|0",
                              S(2).card + "|" + S(2).id + "|王二|20.00|20.00|20.00|待定|待定|大学专科|单笔|2026-10-12|09:30:02|2026|0"}));
        dbsfsj->close();
    }

    // a student who changed cards: his old card, now another student's, has
    // two holders, though his rows of the fee year name the new card and
    // their level
    void statementCardOfAnEarlierHolder() {
        Program p;
        auto ledger = [&](int n, const QString& year, const QString& card) {
            p.Exec("INSERT INTO costdata (schoolyear, idnum, stuname, bankno, Educationname, departname, classname) "
                   "VALUES (?, ?, ?, ?, '大学本科', '计算机系', '计算1班')",
                   {year, S(n).id, S(n).name, card});
        };
        for (int n = 1; n <= 2; ++n)
            p.Exec("INSERT INTO student (idnum, stuname, bankno, Educationname) VALUES (?, ?, ?, '大学本科')",
                   {S(n).id, S(n).name, S(n).card});
        ledger(1, "2025", S(2).card);
        ledger(1, "2026", S(1).card);
        ledger(2, "2026", S(2).card);
        ImportFirstTwoStudents();
        QCOMPARE(Boxes(), (QStringList{kConfirm, Result("共导入2行数据，导入成功。")}));
        QCOMPARE(Rows(p.t),
                 (QStringList{S(1).card + "|" + S(1).id + "|张一|10.00|10.00|10.00|计算机系|计算1班|大学本科|单笔|2026-10-12|09:30:01|2026|0",
                              S(2).card + "||王二|20.00|20.00|20.00|待定|待定||单笔|2026-10-12|09:30:02|2026|0"}));
        dbsfsj->close();
    }

    // values that cannot be read stop the import, naming the row; nothing is imported
    void strictReading_data() {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount text") << true << BatchRow(1, S(1).card, "张一", "12.345", S(1).id)
                                     << "第3行：金额“12.345”不是正确的金额（数字，最多两位小数）。文件没有导入。";
        QTest::newRow("amount word") << true << BatchRow(1, S(1).card, "张一", "壹佰", S(1).id)
                                     << "第3行：金额“壹佰”不是正确的金额（数字，最多两位小数）。文件没有导入。";
        QTest::newRow("negative amount") << true << BatchRow(1, S(1).card, "张一", -5.0, S(1).id)
                                         << "第3行：金额“-5”不是正确的金额（不能是负数）。文件没有导入。";
        QTest::newRow("negative amount text") << true << BatchRow(1, S(1).card, "张一", "-0.01", S(1).id)
                                              << "第3行：金额“-0.01”不是正确的金额（不能是负数）。文件没有导入。";
        QTest::newRow("no amount") << true << BatchRow(1, S(1).card, "张一", QVariant(), S(1).id)
                                   << "第3行：没有金额。文件没有导入。";
        QTest::newRow("card as number") << true << With(BatchRow(1, "", "张一", 1.0, S(1).id), 1, 6222000000000001.0)
                                        << "第3行：付款账号是数值格式，末几位已丢失，请将该列设为文本后重新导入。文件没有导入。";
        QTest::newRow("memo as number") << true << With(BatchRow(1, S(1).card, "张一", 1.0, ""), 4, 110101200001010011.0)
                                        << "第3行：摘要是数值格式，末几位已丢失，请将该列设为文本后重新导入。文件没有导入。";
        QTest::newRow("date") << false << StatementRow("2026-13-01", "10:00:00", 5.0, "张一", S(1).card)
                              << "第10行：交易日期“2026-13-01”不是正确的日期。文件没有导入。";
        QTest::newRow("time") << false << StatementRow("2026-10-01", "25:00", 5.0, "张一", S(1).card)
                              << "第10行：交易时间“25:00”不是正确的时间。文件没有导入。";
        QTest::newRow("credit") << false << StatementRow("2026-10-01", "10:00:00", "1,000", "张一", S(1).card)
                                << "第10行：贷方金额“1,000”不是正确的金额（数字，最多两位小数）。文件没有导入。";
    }
    void strictReading() {
        QFETCH(bool, batch);
        QFETCH(QVariantList, row);
        QFETCH(QString, message);
        Program p;
        AddStudents(p.t);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xls");
        SaveBook((batch ? BatchHeading() : StatementHead()) + QList<QVariantList>{row}, path);
        BankImportWindow* w = batch ? static_cast<BankImportWindow*>(plsf) : dbsfsj;
        w->show();
        Import(w, path);
        QCOMPARE(Boxes(), (QStringList{kConfirm, Failure(message)}));
        QCOMPARE(p.t.Count("ktuition"), 0);
        QVERIFY(w->isEnabled() && !jd->isVisible());
        w->close();
    }

    // files of another kind, empty or without the headings: one message
    void badFiles() {
        Program p;
        QTemporaryDir dir;
        const QString text = dir.filePath("text.xls");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("序号,付款账号\n1,2\n");
        f.close();
        const QString noHeading = dir.filePath("noheading.xls");
        SaveBook({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, BatchRow(1, S(1).card, "张一", 5.0, S(1).id)}, noHeading);
        const QString empty = dir.filePath("empty.xls");
        SaveBook({}, empty);
        plsf->show();
        for (const QString& path : {text, noHeading, empty}) {
            Import(plsf, path);
            const QStringList boxes = Boxes();
            QCOMPARE(boxes.size(), 2);
            QVERIFY2(boxes[1].startsWith("错误信息|error|"), qPrintable(boxes[1]));
        }
        Import(plsf, noHeading);
        QCOMPARE(Boxes().last(),
                 Failure("这不是网银批量代扣的结果文件：前五行中没有第一格为“序号”或“付款账号”的标题行。"));
        // no successful line
        Import(plsf, BatchFile(dir, {BatchRow(1, S(1).card, "张一", 5.0, S(1).id, "失败")}));
        QCOMPARE(Boxes().last(), Result("未更新学生批量收费信息，可能要导入的数据已存在。导入失败。"));
        QCOMPARE(p.t.Count("ktuition"), 0);
        plsf->close();
    }

    // a failure after the insert leaves the table as it was, the window enabled
    void failureAfterInsert() {
        Program p;
        AddStudents(p.t);
        QTemporaryDir dir;
        const QString path = BatchFile(dir, FirstBatch());
        plsf->show();
        Import(plsf, path);
        Boxes();
        p.Exec("ALTER TABLE student RENAME TO student_away");
        Import(plsf, path, {ui::Answer::Yes, ui::Answer::Ok});
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 3);
        QVERIFY2(boxes[2].startsWith("错误信息|error|"), qPrintable(boxes[2]));
        p.Exec("ALTER TABLE student_away RENAME TO student");
        QCOMPARE(p.t.Count("ktuition"), 3);
        QVERIFY(plsf->isEnabled() && !jd->isVisible());
        plsf->close();
    }

    // a failure in the completion that follows the insert (an unknown card
    // being marked 待定) leaves the table as it was too
    void failureInCompletion() {
        Program p;
        AddStudents(p.t);
        if (p.t.conn().IsPostgres()) {
            p.Exec("CREATE FUNCTION refuse_mark() RETURNS trigger LANGUAGE plpgsql AS "
                   "'BEGIN RAISE EXCEPTION ''refused''; END'");
            p.Exec("CREATE TRIGGER refuse_mark AFTER UPDATE OF departname ON ktuition FOR EACH ROW "
                   "EXECUTE FUNCTION refuse_mark()");
        } else {
            p.Exec("CREATE TRIGGER refuse_mark AFTER UPDATE OF departname ON ktuition "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        QTemporaryDir dir;
        plsf->show();
        Import(plsf, BatchFile(dir, FirstBatch()));
        const QStringList boxes = Boxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith("错误信息|error|"), qPrintable(boxes[1]));
        QCOMPARE(p.t.Count("ktuition"), 0);
        QVERIFY(plsf->isEnabled() && !jd->isVisible());
        plsf->close();
    }

    // two workstations with one file: the second, having counted before the
    // first imported, stops and imports nothing; counted afresh it asks
    void twoWorkstations() {
        TestDb t;
        AddStudents(t);
        db::Connection other;
        other.Open(t.settings());
        QTemporaryDir dir;
        const QString path = BatchFile(dir, FirstBatch());
        const schema::FeeItem& item = schema::FeeItemByCode("1");
        bank::BatchImport first(t.conn(), item, "2026", QDate(2026, 10, 8), bank::ReadBatchResult(path));
        bank::BatchImport second(other, item, "2026", QDate(2026, 10, 8), bank::ReadBatchResult(path));
        QCOMPARE(first.CountRepeated(), 0);
        QCOMPARE(second.CountRepeated(), 0);
        auto run = [](db::Connection& c, bank::BatchImport& import) {
            db::Transaction tx(&c);
            common::RunSteps(import.Steps());
            tx.Commit();
        };
        run(t.conn(), first);
        QCOMPARE(first.Outcome().added, 3);
        try {
            run(other, second);
            QFAIL("the second import went through");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), bank::kImportBusy);
        }
        QCOMPARE(t.Count("ktuition"), 3);
        bank::BatchImport again(other, item, "2026", QDate(2026, 10, 9), bank::ReadBatchResult(path));
        QCOMPARE(again.CountRepeated(), 3);
    }

    // a batch result as xlwt writes it (BIFF8 by another program)
    void writtenByXlwt() {
        TestDb t;
        QTemporaryDir dir;
        const QString path = dir.filePath("xlwt.xls");
        QProcess py;
        py.start(PythonWith({"xlwt"}), {BANK_TEST_DIR "/make_batch_xlwt.py", path});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
        const bank::BatchResult r = bank::ReadBatchResult(path);
        QCOMPARE(int(r.lines.size()), 2);
        QCOMPARE(r.lines[0].card, QString("6222000000000001"));
        QCOMPARE(r.lines[0].id, QString("11010120000101001X"));
        QCOMPARE(r.lines[0].amount, db::Money::FromFen(123456));
        QCOMPARE(r.lines[1].line, 6);
        QCOMPARE(r.expected, db::Money::FromFen(123456 + 5000));
    }
};

QTEST_MAIN(ImportsTest)
#include "imports_test.moc"
