// The cash desk: opening, the payer lookup, "查询" on each tab, stepping
// through the vouchers, showing them on their forms, totals in figures and
// words, and the tab and level changes.
#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

#include "cashdesk/AmountInCapitals.h"
#include "cashdesk/Sfyw.h"
#include "common/Posting.h"
#include "common/Session.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineErrors.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"
#include "support/WholeDays.h"

using namespace testsupport;

// What the operator does in a case of a data-driven test.
using Steps = std::function<void()>;
// Registers the operator-step type with Qt's meta-type system. Without it the data-driven tests
// below could not put a lambda into a QTest column and QFETCH it back in the test function.
Q_DECLARE_METATYPE(Steps)

namespace {

// The fee year all seeded vouchers use. Taking it from today keeps every seeded date inside the
// year the desk preselects in ComboBox1, as the opening test expects, whenever the tests run.
const int kYear = QDate::currentDate().year();
// Builds a date in the current fee year. Day(3, 1) is the first seeded voucher's date, and Day(1,
// 1).addYears(-1) moves a date into the previous fee year.
QDate Day(int month, int day) { return QDate(kYear, month, day); }

// The 26 placeholders follow the value order in Add. A column added here needs its value added at
// the same position in Add, or every later value lands in the wrong column.
const char* kInsert =
    "insert into receipt (educationname, fcode, mocode, schoolyear, idnum, stuname, duedate, nontaxbillid, bankno, "
    "bank, tcode, tuition, nums1, row1, acode, accommodation, nums2, row2, bcode, bookfee, nums3, row3, mcode, "
    "Mitraining, sums, rmark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// One receipt row as a test writes it. Every field after the date has a default, so a designated
// initializer names only what a case needs. Amounts are texts parsed by db::Money. Each item's
// nums/row pair is its quantity and the form line it is shown on, with 0 meaning no line.
struct Voucher {
    QString level, fcode, mocode;
    int year;
    QVariant idnum;
    QString name;
    QDate date;
    QTime time = {};  // with a time of day, the voucher's date and time
    QString bill = {}, bankno = {}, bank = {};
    QString tcode = {}, tuition = "0";
    int nums1 = 0, row1 = 0;
    QString acode = {}, accommodation = "0";
    int nums2 = 0, row2 = 0;
    QString bcode = {}, bookfee = "0";
    int nums3 = 0, row3 = 0;
    // `other` is bound to the Mitraining column, the fourth item's amount, and its code goes into
    // mcode.
    QString mcode = {}, other = "0";
    // Bound into the rmark column. A value of 1 marks the voucher as already posted, which keeps
    // it out of the opening browse set and out of 记账.
    int posted = 0;
};

// Writes one voucher and computes sums from its four amounts, so the stored total always matches
// the items. For the first seeded voucher 3500 + 800 + 0 + 0 gives 4300, the total the tab-1 form
// later shows in Edit16.
void Add(Program& p, const Voucher& v) {
    const db::Money sum = db::Money::FromText(v.tuition) + db::Money::FromText(v.accommodation) +
                          db::Money::FromText(v.bookfee) + db::Money::FromText(v.other);
    // With a time of day the voucher is stored with both date and time, so queryTakesWholeDays can
    // place vouchers at moments inside and just outside a day. Otherwise only the date is bound.
    const QVariant at = v.time.isValid() ? QVariant(QDateTime(v.date, v.time)) : QVariant(v.date);
    // The year is bound as text, matching the QString::number(year) comparisons used elsewhere on
    // schoolyear. Each amount goes through ToBind, so the database receives money and not the
    // typed text.
    p.Exec(kInsert, {v.level, v.fcode, v.mocode, QString::number(v.year), v.idnum, v.name, at, v.bill, v.bankno,
                     v.bank, v.tcode, db::Money::FromText(v.tuition).ToBind(), v.nums1, v.row1, v.acode,
                     db::Money::FromText(v.accommodation).ToBind(), v.nums2, v.row2, v.bcode,
                     db::Money::FromText(v.bookfee).ToBind(), v.nums3, v.row3, v.mcode,
                     db::Money::FromText(v.other).ToBind(), sum.ToBind(), v.posted});
}

// Levels 大学专科 (items 学费 01, 住宿费 02, 教材费 03, 军训费 04), 大学本科
// (no items) and 其它 (资料费 11, 培训费 12, 教材费 13); the students 张三
// (A1), two of the name 李四 (B2, B1) and 王五, only in the ledger (C1);
// and the vouchers, by date:
//   1 张三's tab-1 voucher: accommodation 800 on line 1, tuition 3500 on line 2
//   2 李四 B1's tab-1 voucher: 12.50 tuition on line 1
//   3 张三's fund receipt: textbooks 120
//   4 李四 B1's fund receipt: military training 50
//   5 a company's tab-3 voucher by transfer: 资料费 100 on line 1, 教材费 30 on line 3
//   6 a person's tab-3 voucher in cash: 培训费 40 on line 1
//   7 a fund receipt of level 其它: textbooks 20
// and, not browsed at opening: 张三's posted voucher and one of last year.
void Seed(Program& p) {
    // 大学本科 gets no rows in projectname. That makes it the level without items in the query and
    // list tests.
    p.Exec("insert into education (ecode, educationname) values ('1', '大学专科'), ('2', '大学本科'), ('9', '其它')");
    // Items are keyed by level, and 教材费 appears under two levels with codes 03 and 13. The code
    // the form shows therefore depends on the level chosen, as tabsAndLevels checks with
    // FundItemCode.
    p.Exec("insert into projectname (educationname, proname, pcode) values ('大学专科', '学费', '01'), "
           "('大学专科', '住宿费', '02'), ('大学专科', '教材费', '03'), ('大学专科', '军训费', '04'), "
           "('其它', '资料费', '11'), ('其它', '培训费', '12'), ('其它', '教材费', '13')");
    // The unit-code key is stored twice, once padded with spaces. The opening test expects Label51
    // to show 222, the padded row's value trimmed, and not 111.
    p.Exec("insert into ucode (xmname, xmcode) values ('执收单位编码', '111'), ('执收单位名称', '澜岳学院'), "
           "('行政区划编码', '4401'), (' 执收单位编码 ', ' 222 ')");
    // All three students share department and level. They differ only by ID, numbers, card,
    // admission year and class, which the group and tooltip checks read.
    const char* student =
        "insert into student (idnum, stuname, stutestno, stuno, bankno, admissiondate, departname, professionname, "
        "classname, Educationname) values (?, ?, ?, ?, ?, ?, '计算机系', ?, ?, '大学专科')";
    // 张三 A1 has examinee number T1, student number S1, card 6222A1 and admission 2024. Most
    // lookups and saves in the tests go to him.
    p.Exec(student, {"A1", "张三", "T1", "S1", "6222A1", "2024", "软件技术", "软件1班"});
    // Two students named 李四 make a lookup by name ambiguous. B2 has no vouchers; B1 is the payer
    // of the seeded 李四 vouchers.
    p.Exec(student, {"B2", "李四", "T2", "S2", "6222B2", "2023", "英语", "英语1班"});
    p.Exec(student, {"B1", "李四", "T3", "S3", "6222B1", "2025", "英语", "英语2班"});
    // A payer held only in the costdata ledger, at a level missing from the education list. A
    // lookup of C1 has to be answered from this table.
    const char* ledger =
        "insert into costdata (idnum, stuname, stutestno, stuno, bankno, admissiondate, departname, professionname, "
        "classname, schoolyear, Educationname) values ('C1', '王五', 'T9', 'S9', ?, '2024', '机电系', '机电', ?, ?, "
        "'中专')";
    // C1 gets ledger rows for 2024 and 2025. The lookup test expects the 2025 row's class 机电2班 and
    // card 6222C1, so the newest year wins.
    p.Exec(ledger, {"6222C1-old", "机电1班", "2024"});
    p.Exec(ledger, {"6222C1", "机电2班", "2025"});

    Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear, .idnum = "A1", .name = "张三",
            .date = Day(3, 1), .bill = "B001", .tcode = "01", .tuition = "3500", .nums1 = 1, .row1 = 2,
            .acode = "02", .accommodation = "800", .nums2 = 1, .row2 = 1});
    Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear, .idnum = "B1", .name = "李四",
            .date = Day(3, 2), .tcode = "01", .tuition = "12.5", .nums1 = 1, .row1 = 1});
    // fcode 2 makes a fund receipt, the kind shown on tab 2. It carries item code 03 and an amount
    // but no quantity or line, since tab 2 holds one item.
    Add(p, {.level = "大学专科", .fcode = "2", .mocode = "2", .year = kYear, .idnum = "A1", .name = "张三",
            .date = Day(3, 3), .bcode = "03", .bookfee = "120"});
    // A fund receipt of 军训费 stores its amount in Mitraining under code 04. 李四's ledger later shows
    // it as the fourth posted amount, 50.00.
    Add(p, {.level = "大学专科", .fcode = "2", .mocode = "2", .year = kYear, .idnum = "B1", .name = "李四",
            .date = Day(3, 4), .mcode = "04", .other = "50"});
    Add(p, {.level = "其它", .fcode = "1", .mocode = "1", .year = kYear, .idnum = QVariant(QMetaType(QMetaType::QString)),
            .name = "某公司", .date = Day(3, 5), .bill = "Q9", .bankno = "ACC1", .bank = "icbc", .tcode = "11",
            .tuition = "100", .nums1 = 2, .row1 = 1, .bcode = "13", .bookfee = "30", .nums3 = 3, .row3 = 3});
    // This voucher stores an account and a bank although its mocode is 2. tabThreeVouchers expects
    // both boxes hidden and empty for it, so the mode, not the stored account, decides what the
    // form shows.
    Add(p, {.level = "其它", .fcode = "1", .mocode = "2", .year = kYear, .idnum = QVariant(QMetaType(QMetaType::QString)),
            .name = "个人", .date = Day(3, 6), .bankno = "ACC2", .bank = "boc", .tcode = "12", .tuition = "40",
            .nums1 = 1, .row1 = 1});
    // A fund receipt at level 其它 with code 13 and no quantity. Posting copies it into qtreceipt
    // with quantity 0.
    Add(p, {.level = "其它", .fcode = "2", .mocode = "2", .year = kYear, .idnum = QVariant(QMetaType(QMetaType::QString)),
            .name = "X单位", .date = Day(3, 7), .bcode = "13", .bookfee = "20"});
    // Dated before the others and already posted. It is absent from the opening browse set, but 查询
    // lists it first on tab 1 from 1 January.
    Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear, .idnum = "A1", .name = "已记账",
            .date = Day(2, 1), .tcode = "01", .tuition = "10", .nums1 = 1, .row1 = 1, .posted = 1});
    // The only voucher of fee year kYear - 1, dated 1 January of that year. Only switching
    // ComboBox1 to last year, or querying from last year, reaches it.
    Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear - 1, .idnum = "A1", .name = "去年",
            .date = Day(1, 1).addYears(-1), .tcode = "01", .tuition = "10", .nums1 = 1, .row1 = 1});
}

// Seeds before showing the window, because the browse set opened on show must already hold the
// seeded vouchers. The query dates are widened to the whole fee year only after showing.
void Open(Program& p) {
    Seed(p);
    sfyw->show();
    // From 1 January, 查询 on tab 1 also finds the posted voucher of 1 February, which the query
    // rows expect.
    sfyw->DateTimePicker4->setDate(Day(1, 1));
    sfyw->DateTimePicker5->setDate(Day(12, 31));
}

// The payers of the browse set, in its order.
QStringList Browsed() {
    // Reads the payer names straight from the browse data set rather than from the form. It
    // reports every row the query returned, in order.
    QStringList names;
    const db::DataSet* ds = sfyw->ADOQuery2;
    for (int r = 0; r < ds->RecordCount(); ++r) names << ds->Value(r, ds->FieldIndex("stuname")).toString();
    return names;
}

QStringList Group() {
    // The eight payer boxes in the lookup's column order: examinee number, ID, student number,
    // name, admission year, department, profession, class.
    QStringList texts;
    for (QLineEdit* box : {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4, sfyw->Edit5, sfyw->Edit6, sfyw->Edit7,
                           sfyw->Edit8})
        texts << box->text();
    return texts;
}

// A line as "item|code|quantity|amount", or "-" when it is not shown.
QString Line(const VoucherLine& line) {
    // A hidden line compares as "-" whatever its boxes still hold. A shown line with an empty
    // amount ends in "|", as anEnterAfterAnItemGoesToItsQuantity expects.
    if (!line.Shown()) return "-";
    return line.item->currentText() + "|" + line.code->text() + "|" + line.quantity->text() + "|" + line.amount->text();
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// With VELDOR_SHOTS set to a folder, the window as the operator sees it.
void Shot(const QString& name) {
    // Without the variable set nothing is grabbed or written, so the shots cost nothing in
    // ordinary runs.
    const QString dir = qEnvironmentVariable("VELDOR_SHOTS");
    if (!dir.isEmpty()) sfyw->grab().save(dir + "/" + name + ".png");
}

// The tests change tabs through the page index, which has to reach the desk's own tab handling. A
// refused change leaves the index where it was, as onePayerPerSave checks.
void ChooseTab(int index) { sfyw->PageControl1->setCurrentIndex(index); }
// Sets the level as typed text, not by list index. Texts outside the list, such as 大专 or 其他, can
// be entered, and "" empties the level.
void Level(const QString& level) { sfyw->ComboBox2->setEditText(level); }
// The message every tab gives when 查询 or stepping finds no voucher; several tests compare against
// it.
const QString kNotFound = "错误信息|error|没有找到相关的交费信息。";

// The newest voucher's columns, "|" between them; amounts with two decimals.
QString Saved(Program& p, const QString& columns, const QString& table = "receipt") {
    // the rows are read to the end, so that the reading holds no lock
    QSqlQuery q = p.t.conn().Exec("select " + columns + " from " + table + " order by idno desc limit 1");
    // An empty table gives "none" instead of failing, so a test can tell that nothing was written.
    if (!q.next()) return "none";
    QStringList values;
    // Splitting on ", " ties each value back to its column name. Callers must therefore separate
    // columns by exactly a comma and a space, or a money column would not be recognised.
    const QStringList names = columns.split(", ");
    // Money columns are normalised to two decimals, so 3500 and 3500.00 compare alike on any
    // backend. Other columns keep NULL apart from an empty text, which the saving test needs to
    // tell a NULL bank from an empty item code.
    static const QStringList money = {"tuition", "accommodation", "bookfee", "Mitraining", "sums", "moneys"};
    for (int i = 0; i < names.size(); ++i)
        values << (money.contains(names[i]) ? db::Money::FromVariant(q.value(i)).ToFixed()
                                            : q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
    q.finish();
    return values.join("|");
}

void FillLine(const VoucherLine& line, const QString& item, const QString& count, const QString& amount) {
    // The item is set by its edit text, not by a list pick. The form has to derive the item's code
    // from the text, and a text outside the list is refused at 保存.
    line.item->setEditText(item);
    line.quantity->setText(count);
    line.amount->setText(amount);
}

// Tab 3: one line of 资料费 5 for a payer of the name, account and bank of
// these lengths.
void FillOtherPayer(int name, int account, int bank) {
    Click(sfyw, "ToolButton11");
    FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
    sfyw->Edit18->setText(QString(name, u'名'));
    // The saving test accepts lengths 60, 40 and 60 for name, account and bank, and refuses one
    // character more in each.
    sfyw->Edit25->setText(QString(account, u'8'));
    sfyw->Edit26->setText(QString(bank, u'b'));
}

// "增加" for the payer of the ID number, on the tab, at the level.
void StartAdding(int tab, const QString& level, const QString& idnum = "A1") {
    // The tab is chosen before the level because choosing tab 3 sets the level to 其它, which would
    // overwrite a level set first.
    ChooseTab(tab);
    Level(level);
    // An empty ID skips the lookup. This is for payers at level 其它, who are typed rather than
    // looked up.
    if (!idnum.isEmpty()) {
        sfyw->Edit2->setText(idnum);
        // Leaving the ID box runs the lookup. 增加 then starts a voucher for the student found.
        Leave(sfyw->Edit2);
    }
    Click(sfyw, "ToolButton5");
}

// A payer box typed into as the operator types, the focus left in it.
void TypeInto(QLineEdit* box, const QString& text) {
    // The focus stays in the box, so no leave-time lookup runs yet. The next focus change or 保存
    // decides what happens to the typed text, which is what several rows test.
    box->setFocus();
    box->selectAll();
    Type(text);
}

// The payer a voucher holds: "stutestno|stuno|bankno|idnum|stuname|year|sums",
// "none" when no voucher is so.
QString PayerOf(Program& p, const QString& where) {
    // The condition is pasted into the SQL. Callers pass fixed conditions written in this file,
    // such as the B001 bill number or the newest idno.
    QSqlQuery q = p.t.conn().Exec(
        "select stutestno, stuno, bankno, idnum, stuname, schoolyear, sums from receipt where " + where);
    if (!q.next()) return "none";
    QStringList values;
    // The first six columns are read as text, so a NULL number comes out empty. B1's seeded tab-1
    // voucher reads "|||B1|李四|" plus the year and "|12.50".
    for (int i = 0; i < 6; ++i) values << q.value(i).toString();
    values << db::Money::FromVariant(q.value(6)).ToFixed();
    q.finish();
    return values.join("|");
}

// Each box's first line (a question's own words, without the facts it names).
QStringList FirstLines(const QStringList& boxes) {
    QStringList first;
    // Questions that list a voucher's bill, date, payer and amount on the following lines are
    // compared by their first line only. The test then need not rebuild those facts.
    for (const QString& box : boxes) first << box.section(u'\n', 0, 0);
    return first;
}

// 张三's and 李四 B1's ledger rows of the fee year, of nothing collected.
// A payer typed at level 其它 pays an item of 其它.
void AddOtherTuition(Program& p) {
    // Without this row 学费 is missing from the 其它 list. A tab-1 voucher for a typed payer at that
    // level could not be saved with a 学费 line, as onePayerPerSave and eachTabItsOwnVouchers do.
    p.Exec("insert into projectname (educationname, proname, pcode) values ('其它', '学费', '14')");
}

// Zero ledger rows for A1 and B1 make each ledger after 记账 equal to what was posted. Without B1's
// row, posting reports 李四 instead of posting his vouchers, as the posting test shows.
void AddLedgerRows(Program& p) {
    for (const char* idnum : {"A1", "B1"})
        p.Exec("insert into costdata (idnum, stuname, schoolyear, tuition, bookfee) values (?, ?, ?, 0, 0)",
               {idnum, idnum == QString("A1") ? "张三" : "李四", QString::number(kYear)});
}

// Returns the four posted amounts of the student's row for the year with two decimals, or "none"
// when there is no such row.
QString Ledger(Program& p, const QString& idnum, int year) {
    QSqlQuery q = p.t.conn().Exec(
        "select tuition, accommodation, bookfee, Mitraining from costdata where idnum = ? and schoolyear = ?",
        {idnum, QString::number(year)});
    if (!q.next()) return "none";
    QStringList v;
    for (int i = 0; i < 4; ++i) v << db::Money::FromVariant(q.value(i)).ToFixed();
    q.finish();
    return v.join("|");
}

// Over Seed: a second 张三, A0, of the lower ID; A1's register card changed
// to 6222A9 after his vouchers were written with 6222A1 (and his numbers);
// G0 and G1 sharing the student number S7 and the examinee number K9; a
// ledger row of the year for each of them.
void SeedNamesakes(Program& p) {
    // Builds on the normal seed, so every voucher and date of Seed still holds in the lookup
    // tests.
    Seed(p);
    const char* student =
        "insert into student (idnum, stuname, stutestno, stuno, bankno, admissiondate, departname, professionname, "
        "classname, Educationname) values (?, ?, ?, ?, ?, '2024', '计算机系', '软件技术', '软件1班', '大学专科')";
    // A0 shares the name 张三 with A1, so a lookup by the name 张三 finds two students.
    p.Exec(student, {"A0", "张三", "T0", "S0", "6222A0"});
    // G0 and G1 share both examinee number K9 and student number S7, so only their IDs tell them
    // apart.
    p.Exec(student, {"G0", "赵六", "K9", "S7", "6222G0"});
    p.Exec(student, {"G1", "钱七", "K9", "S7", "6222G1"});
    // The register now gives A1 card 6222A9, while the next statement gives his vouchers the old
    // card. A test can then tell whether a save took the card from the voucher or from a fresh
    // lookup.
    p.Exec("update student set bankno = '6222A9' where idnum = 'A1'");
    p.Exec("update receipt set stutestno = 'T1', stuno = 'S1', bankno = '6222A1' where idnum = 'A1'");
    // Ledger rows with empty names and zero amounts. After 记账, A0's and G0's rows must still be
    // all zero.
    for (const char* id : {"A0", "A1", "G0", "G1"})
        p.Exec("insert into costdata (idnum, stuname, schoolyear, tuition, bookfee) values (?, '', ?, 0, 0)",
               {id, QString::number(kYear)});
}

// The message of a key that several students share.
QString SharedKey(const QString& box, const QString& key) {
    // The count is fixed at 2 because each shared key in SeedNamesakes belongs to exactly two
    // students.
    return "错误信息|error|有2名同学的" + box + "都是“" + key + "”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。";
}

}  // namespace

// Each test function creates its own Program and seeds it before it touches sfyw, the cash-desk
// window driven through its named buttons and boxes.
class CashDeskTest : public QObject {
    Q_OBJECT
private slots:
    // Init runs once before the first test function.
    void initTestCase() { Init(); }

    // The window, its lists, the collecting unit, the fee year's unposted
    // vouchers by date, the focus and the tool bar; another fee year reads
    // its vouchers; closing goes back to tab 1 and closes the data sets.
    void opening() {
        Program p;
        Seed(p);
        // The desk is reached from the main window's N12 entry and must open modally. RunModal's
        // second function inspects the window that opened and closes it, so the test can go on.
        RunModal([] { Click(sfcl, "N12"); },
                 [](QWidget* w) {
                     QCOMPARE(w, static_cast<QWidget*>(sfyw));
                     QCOMPARE(w->windowTitle(), QString("收费业务"));
                     // The fixed size is checked together with minimum size equal to maximum size,
                     // so the operator cannot resize the window.
                     QCOMPARE(w->size(), QSize(933, 685));
                     QCOMPARE(w->minimumSize(), w->maximumSize());
                     w->close();
                 });
        // The main window's ToolButton7 also opens a modal window, which is closed at once.
        RunModal([] { Click(sfcl, "ToolButton7"); }, [](QWidget* w) { w->close(); });
        // The page is moved to tab 3 before showing. The check after show expects tab 1, so
        // showing the desk starts on the first tab.
        sfyw->PageControl1->setCurrentIndex(2);
        sfyw->show();
        QCOMPARE(sfyw->PageControl1->currentIndex(), 0);
        // The list holds 92 fee years, 2008 to 2099 inclusive (2099 − 2008 + 1 = 92), with the
        // current year preselected.
        QCOMPARE(sfyw->ComboBox1->count(), 92);
        QCOMPARE(sfyw->ComboBox1->itemText(0), QString("2008"));
        QCOMPARE(sfyw->ComboBox1->itemText(91), QString("2099"));
        QCOMPARE(sfyw->ComboBox1->currentText(), QString::number(kYear));
        // The level list follows the education table in its seeded order. No level is chosen at
        // opening, so 查询 right away is refused.
        QCOMPARE(Items(sfyw->ComboBox2), (QStringList{"大学专科", "大学本科", "其它"}));
        QCOMPARE(sfyw->ComboBox2->currentText(), QString());
        QCOMPARE(Items(sfyw->ComboBox3), (QStringList{"军训费", "资料费", "培训费"}));
        QCOMPARE(sfyw->Label51->text(), QString("执收单位编码：222"));
        QCOMPARE(sfyw->Label59->text(), QString("执收单位：澜岳学院"));
        QCOMPARE(sfyw->Label95->text(), QString("澜岳学院"));
        // The opening browse set holds the fee year's unposted vouchers in date order, 1 to 7
        // March. The posted voucher of 1 February and last year's voucher are left out.
        QCOMPARE(Browsed(), (QStringList{"张三", "李四", "张三", "李四", "某公司", "个人", "X单位"}));
        QCOMPARE(sfyw->focusWidget(), static_cast<QWidget*>(sfyw->Edit1));
        // At opening nothing is being entered, so 保存, 增行 and 删行 are disabled while the browsing,
        // query and posting buttons are enabled.
        for (QToolButton* b : {sfyw->ToolButton3, sfyw->ToolButton11, sfyw->ToolButton12}) QVERIFY(!b->isEnabled());
        for (QToolButton* b : {sfyw->ToolButton1, sfyw->ToolButton5, sfyw->ToolButton4, sfyw->ToolButton2,
                               sfyw->ToolButton8, sfyw->ToolButton10, sfyw->ToolButton6, sfyw->ToolButton7})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(sfyw->ToolButton9->isHidden());
        QCOMPARE(sfyw->ToolButton5->text(), QString("增加"));
        // The voucher forms' boxes start hidden. The read-only amount and the disabled item list
        // check that the form is not editable before 增加 or 修改.
        for (QWidget* w : QList<QWidget*>{sfyw->Edit9, sfyw->Edit10, sfyw->Edit12, sfyw->Edit16, sfyw->Edit29,
                                          sfyw->ComboBox8, sfyw->ComboBox10, sfyw->Label56, sfyw->Label11})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(!sfyw->Edit17->isHidden());
        QVERIFY(sfyw->Edit10->isReadOnly() && !sfyw->ComboBox8->isEnabled());

        // another fee year: its vouchers, the first shown
        sfyw->ComboBox1->setCurrentText(QString::number(kYear - 1));
        // Changing the fee year requeries at once. Last year holds only the 去年 voucher, and its
        // payer name is put into the name box.
        QCOMPARE(Browsed(), QStringList{"去年"});
        QCOMPARE(sfyw->Edit4->text(), QString("去年"));
        // Closing resets the tab and closes the browse data set. The checks show that nothing
        // stays open for the next opening.
        sfyw->close();
        QCOMPARE(sfyw->PageControl1->currentIndex(), 0);
        QVERIFY(!sfyw->ADOQuery2->Active());
        QVERIFY(Boxes().isEmpty());
    }

    // Below full rights the desk does not open, whatever reaches the entry.
    void onlyAtFullRights() {
        // A Program for a user below full rights, given in the form the test support expects.
        Program p({"a0701", "电子工程系", {"j5"}});
        // The refusal box is answered in advance, so triggering the entry does not block the test.
        Reply();
        // Triggering the action directly reaches the entry the menu would. The desk must stay
        // hidden after the refusal.
        sfcl->Item("N12")->trigger();
        QCOMPARE(Boxes(), QStringList{"错误信息|error|您没有使用该功能的权限。"});
        QVERIFY(!sfyw->isVisible());
    }

    void lookup_data() {
        QTest::addColumn<QString>("level");
        // The box is 1-based: 1 examinee number, 2 ID, 3 student number, 4 name. It is the box
        // that receives the key and is then left.
        QTest::addColumn<int>("box");  // 1 to 4
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("group");  // Edit1 … Edit8 after leaving
        QTest::addColumn<QString>("card");       // the card number of the student held
        QTest::addColumn<QStringList>("boxes");
        // Every box starts with a placeholder, so a row's expected group shows which boxes a
        // lookup overwrote. A failed lookup leaves all of them and the typed key as they were.
        const QStringList before = {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"};
        const QStringList zhang = {"T1", "A1", "S1", "张三", "2024", "计算机系", "软件技术", "软件1班"};
        const QString notFound = "错误信息|error|您查询的同学没有找到，请输入正确的查询条件。";
        // The key is padded with spaces. A match for A1 shows the key is trimmed before the
        // lookup.
        QTest::newRow("ID in the register") << "大学专科" << 2 << " A1 " << zhang << "6222A1" << QStringList();
        QTest::newRow("examinee number") << "大学专科" << 1 << "T1" << zhang << "6222A1" << QStringList();
        // An empty level still looks students up in the register; only level 其它 skips the lookup.
        QTest::newRow("student number") << "" << 3 << "S1" << zhang << "6222A1" << QStringList();
        QTest::newRow("only in the ledger: its newest year")
            << "中专" << 2 << "C1" << QStringList{"T9", "C1", "S9", "王五", "2024", "机电系", "机电", "机电2班"}
            << "6222C1" << QStringList();
        QStringList typed = before;
        typed[3] = "李四";
        // Neither 李四 is taken. The other boxes keep their placeholders, no card is held, and the
        // message asks for a distinguishing key.
        QTest::newRow("two of one name: neither, said")
            << "大学专科" << 4 << "李四" << typed << ""
            << QStringList{"错误信息|error|有2名同学的姓名都是“李四”，没有查到哪一位，请输入身份证号等能区分他们的条件再查询。"};
        typed = before;
        typed[2] = "nobody";
        QTest::newRow("not found") << "大学专科" << 3 << "nobody" << typed << "" << QStringList{notFound};
        typed = before;
        // A quote and a percent sign in the key must match nothing, neither breaking the query nor
        // acting as a wildcard, and give only the not-found message.
        typed[3] = "O'Neil%";
        QTest::newRow("quote and percent") << "大学专科" << 4 << "O'Neil%" << typed << "" << QStringList{notFound};
        typed = before;
        typed[0] = "";
        // An empty key looks nothing up and raises no message. Only the emptied box changes.
        QTest::newRow("empty key") << "大学专科" << 1 << "" << typed << "" << QStringList();
        typed = before;
        typed[1] = "A1";
        // At level 其它 payers are typed, not looked up. The ID stays as typed and the held card
        // stays empty.
        QTest::newRow("level 其它 looks nothing up") << "其它" << 2 << "A1" << typed << "" << QStringList();
    }

    void lookup() {
        QFETCH(QString, level);
        QFETCH(int, box);
        QFETCH(QString, key);
        QFETCH(QStringList, group);
        QFETCH(QString, card);
        QFETCH(QStringList, boxes);
        Program p;
        Open(p);
        const QList<QLineEdit*> edits = {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4,
                                         sfyw->Edit5, sfyw->Edit6, sfyw->Edit7, sfyw->Edit8};
        // The level is set first because it decides whether leaving a box looks anything up.
        Level(level);
        for (int i = 0; i < edits.size(); ++i) edits[i]->setText(QString("x%1").arg(i + 1));
        // Both focused-line marks are set to 2 before the lookup. The last checks expect them
        // reset to 0 when no message was shown and kept at 2 when one was.
        sfyw->FocusedSlipLine = sfyw->FocusedOtherLine = 2;
        edits[box - 1]->setText(key);
        // One answer is prepared for each expected box, so the modal messages do not block the
        // test.
        Reply(ui::Answer::Ok, int(boxes.size()));
        Leave(edits[box - 1]);
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(Group(), group);
        // Payer.Held reports the card of the student the desk holds for later saves. It stays
        // empty when no student was taken.
        QCOMPARE(sfyw->Payer.Held(common::PayerFact::BankCard), card);
        QCOMPARE(sfyw->FocusedSlipLine, boxes.isEmpty() ? 0 : 2);
        QCOMPARE(sfyw->FocusedOtherLine, boxes.isEmpty() ? 0 : 2);
    }

    void query_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("payer");  // Edit1 … Edit4
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("boxes");
        // The date span runs from 1 January, set by Open, to 31 December, unless a row narrows its
        // end.
        const QDate all = Day(12, 31);
        // posted vouchers too: "查询" finds the vouchers of the dates whatever their marks
        QTest::newRow("tab 1") << 0 << "大学专科" << QStringList() << all << QStringList{"已记账", "张三", "李四"}
                               << QStringList();
        // The name is padded with spaces and matched trimmed. Only B1 of the two 李四 has a tab-1
        // voucher, so one row comes back.
        QTest::newRow("tab 1, a name") << 0 << "大学专科" << QStringList{"", "", "", " 李四 "} << all
                                       << QStringList{"李四"} << QStringList();
        // " a1 " is trimmed and upper-cased to A1. Both 张三's posted and unposted tab-1 vouchers
        // are found.
        QTest::newRow("tab 1, an ID in small letters: as stored, in capitals")
            << 0 << "大学专科" << QStringList{"", " a1 "} << all << QStringList{"已记账", "张三"} << QStringList();
        // The keys combine: ID B1 with the name 张三 matches no voucher, so nothing is found.
        QTest::newRow("tab 1, ID and name") << 0 << "大学专科" << QStringList{"", "B1", "", "张三"} << all
                                            << QStringList() << QStringList{kNotFound};
        // With the end date 1 March, only the vouchers of 1 February and 1 March fall inside the
        // span.
        QTest::newRow("tab 1, up to the first") << 0 << "大学专科" << QStringList() << Day(3, 1)
                                                << QStringList{"已记账", "张三"} << QStringList();
        // Quote, percent and comment texts in every payer box find nothing and raise only the
        // not-found message.
        QTest::newRow("tab 1, a quote") << 0 << "大学专科" << QStringList{"'", "%", "'--", "O'Neil"} << all
                                        << QStringList() << QStringList{kNotFound};
        // A level without items has no tab-1 vouchers, so the query finds nothing.
        QTest::newRow("tab 1, a level without items")
            << 0 << "大学本科" << QStringList() << all << QStringList() << QStringList{kNotFound};
        // Without a level 查询 is refused, and the browse set keeps the seven opening vouchers.
        QTest::newRow("tab 1, no level: the set as it was")
            << 0 << "" << QStringList() << all
            << QStringList{"张三", "李四", "张三", "李四", "某公司", "个人", "X单位"}
            << QStringList{"错误信息|error|必须选择学历层次。"};
        // Tab 2 lists the fund receipts (fcode 2) of the level: 张三's textbooks and 李四's military
        // training.
        QTest::newRow("tab 2") << 1 << "大学专科" << QStringList() << all << QStringList{"张三", "李四"} << QStringList();
        QTest::newRow("tab 2, ID") << 1 << "大学专科" << QStringList{"", "A1"} << all << QStringList{"张三"}
                                   << QStringList();
        // At 其它, tab 2 finds that level's only fund receipt.
        QTest::newRow("tab 2, level 其它: textbooks") << 1 << "其它" << QStringList() << all << QStringList{"X单位"}
                                                    << QStringList();
        QTest::newRow("tab 2, a level without vouchers")
            << 1 << "大学本科" << QStringList() << all << QStringList() << QStringList{kNotFound};
        // On tab 3 the payer boxes do not filter. 'nobody' typed as the name still finds the two
        // tab-3 vouchers of level 其它.
        QTest::newRow("tab 3: no payer filter") << 2 << "其它" << QStringList{"", "", "", "nobody"} << all
                                                << QStringList{"某公司", "个人"} << QStringList();
        QTest::newRow("tab 3, a level without items")
            << 2 << "大学本科" << QStringList() << all << QStringList() << QStringList{kNotFound};
        // Tab 3 with the level emptied after the tab change is refused like tab 1, and the browse
        // set stays as it was.
        QTest::newRow("tab 3, no level") << 2 << "" << QStringList() << all << QStringList{"张三", "李四", "张三", "李四", "某公司", "个人", "X单位"}
                                         << QStringList{"错误信息|error|必须选择学历层次。"};
    }

    void query() {
        QFETCH(int, tab);
        QFETCH(QString, level);
        QFETCH(QStringList, payer);
        QFETCH(QDate, to);
        QFETCH(QStringList, found);
        QFETCH(QStringList, boxes);
        Program p;
        Open(p);
        // The tab is chosen before the level, so tab 3's own switch to 其它 does not override the
        // row's level.
        ChooseTab(tab);
        Level(level);
        sfyw->DateTimePicker5->setDate(to);
        const QList<QLineEdit*> keys = {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4};
        // payer.value(i) gives an empty text for boxes a row does not list, so every box is set on
        // each row.
        for (int i = 0; i < keys.size(); ++i) keys[i]->setText(payer.value(i));
        Reply(ui::Answer::Ok, int(boxes.size()));
        Click(sfyw, "ToolButton1");
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(Browsed(), found);
        if (found.isEmpty() && tab == 0) QVERIFY(sfyw->Edit9->isHidden() && !sfyw->SlipLines()[0].Shown());
        if (found.isEmpty() && tab == 2) QVERIFY(sfyw->Edit18->isHidden() && sfyw->Edit25->isHidden());
    }

    // "查询" takes the dates' whole days: a voucher at any time of the first
    // or the last day, none of the days around them; the last day alone
    // likewise.
    void queryTakesWholeDays() {
        Program p;
        Open(p);
        // The seeded vouchers are removed, so only the moments written below can be found.
        p.Exec("delete from receipt");
        const QDate first = Day(9, 1), last = Day(9, 30);
        // MomentsAround gives moments inside the span of whole days and moments just outside it.
        // MomentName names each voucher after its moment, so the browse set shows which were
        // found.
        const WholeDays moments = MomentsAround(first, last);
        for (const QDateTime& at : moments.inside + moments.outside)
            Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear, .idnum = "A1",
                    .name = MomentName(at), .date = at.date(), .time = at.time(), .tcode = "01", .tuition = "1",
                    .nums1 = 1, .row1 = 1});
        QStringList all, lastDay;
        for (const QDateTime& at : moments.inside) {
            all << MomentName(at);
            // lastDay keeps only the inside moments on the last day: the result expected when the
            // span is that one day.
            if (at.date() == last) lastDay << MomentName(at);
        }
        ChooseTab(0);
        Level("大学专科");
        // Two spans are queried, first to last and then last to last. Both must take every time of
        // the last day and none of the days around.
        for (const auto& [from, found] : {std::pair{first, all}, std::pair{last, lastDay}}) {
            // The payer boxes are cleared each time, so no payer filter narrows the query.
            for (QLineEdit* payer : {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4}) payer->clear();
            sfyw->DateTimePicker4->setDate(from);
            sfyw->DateTimePicker5->setDate(last);
            Click(sfyw, "ToolButton1");
            QCOMPARE(Browsed(), found);
        }
        QVERIFY(Boxes().isEmpty());
    }

    // Tab 1: the voucher with tuition on line 2, then the one with 12.50 on
    // line 1; stepping stops at both ends and shows read-only.
    void tabOneVouchers() {
        Program p;
        Open(p);
        Level("大学专科");
        // Starting from 1 March leaves out the posted voucher of 1 February, so the first voucher
        // shown is 张三's.
        sfyw->DateTimePicker4->setDate(Day(3, 1));
        Click(sfyw, "ToolButton1");
        QCOMPARE(Line(sfyw->SlipLines()[0]), QString("住宿费|02|1|800.00"));
        QCOMPARE(Line(sfyw->SlipLines()[1]), QString("学费|01|1|3500.00"));
        QCOMPARE(sfyw->Edit16->text(), QString("4300.00"));
        // The total in words starts with a space; 4300 reads 肆仟叁佰元整.
        QCOMPARE(sfyw->Label56->text(), QString(" 肆仟叁佰元整"));
        QCOMPARE(sfyw->Edit9->text(), QString("张三"));
        QCOMPARE(sfyw->Edit17->text(), QString("B001"));
        QCOMPARE(sfyw->DateTimePicker1->date(), Day(3, 1));
        QCOMPARE(sfyw->Edit2->text(), QString("A1"));
        QCOMPARE(sfyw->Edit4->text(), QString("张三"));
        // The name box's tooltip carries the register facts of the payer of the voucher shown: ID,
        // admission year, profession and class.
        QCOMPARE(sfyw->Edit9->toolTip(), QString("身份证号:A1 级次:2024年 专业:软件技术 班级:软件1班"));
        QVERIFY(!sfyw->Edit9->isHidden() && !sfyw->Edit16->isHidden() && !sfyw->Label56->isHidden());
        Shot("tab1");

        Click(sfyw, "ToolButton7");
        const QStringList second = {Line(sfyw->SlipLines()[0]), Line(sfyw->SlipLines()[1]), sfyw->Edit16->text(),
                                    sfyw->Label56->text(), sfyw->Edit4->text()};
        QCOMPARE(second, (QStringList{"学费|01|1|12.50", "-", "12.50", " 壹拾贰元伍角整", "李四"}));
        QCOMPARE(sfyw->Edit9->toolTip(), QString("身份证号:B1 级次:2025年 专业:英语 班级:英语2班"));
        for (QLineEdit* box : {sfyw->Edit9, sfyw->Edit10, sfyw->Edit13, sfyw->Edit16, sfyw->Edit17})
            QVERIFY(box->isReadOnly());
        QVERIFY(!sfyw->ComboBox8->isEnabled());
        // Stepping past the last voucher keeps the last one shown, and stepping before the first
        // keeps the first.
        Click(sfyw, "ToolButton7");  // past the end: the same voucher
        QCOMPARE(sfyw->Edit16->text(), QString("12.50"));
        Click(sfyw, "ToolButton6");
        Click(sfyw, "ToolButton6");  // before the start: the first
        QCOMPARE(sfyw->Edit16->text(), QString("4300.00"));

        // tab 2 steps through the same set on its form: a fund receipt shows
        // its amount, a tab-1 voucher shows nothing
        ChooseTab(1);
        // 清除 empties the payer boxes, so 查询 on tab 2 is not narrowed to the payer of the voucher
        // shown on tab 1.
        Click(sfyw, "ToolButton13");  // 清除: no payer
        Click(sfyw, "ToolButton1");
        // Tab 2 shows the fund receipt's item from its stored code: 03 is 教材费 at 大学专科.
        QCOMPARE(sfyw->ComboBox10->currentText(), QString("教材费"));
        QCOMPARE(sfyw->Edit12->text(), QString("120.00"));
        QCOMPARE(sfyw->Label11->text(), QString(" 壹佰贰拾元整"));
        Click(sfyw, "ToolButton7");
        QCOMPARE(sfyw->ComboBox10->currentText(), QString("军训费"));
        // On tab 2 the payer's name is shown in Edit29, the form's own copy of the name.
        QCOMPARE(sfyw->Edit29->text(), QString("李四"));
        QCOMPARE(sfyw->Edit12->text(), QString("50.00"));
        Shot("tab2");

        // an empty browse set shows an empty form and empties ID and name
        Reply();
        sfyw->Edit4->setText("nobody");
        Click(sfyw, "ToolButton1");
        // ▼ on an empty browse set empties ID, name and amount rather than leaving the previous
        // voucher's texts.
        Click(sfyw, "ToolButton7");
        QCOMPARE(sfyw->Edit2->text(), QString());
        QCOMPARE(sfyw->Edit4->text(), QString());
        QCOMPARE(sfyw->Edit12->text(), QString());
        QCOMPARE(Boxes(), QStringList{kNotFound});
    }

    // Tab 3: a voucher by transfer shows its account and bank, one in cash
    // hides them; lines 1 and 3 of the first.
    void tabThreeVouchers() {
        Program p;
        Open(p);
        ChooseTab(2);
        // Choosing tab 3 alone sets the level to 其它, before any query.
        QCOMPARE(sfyw->ComboBox2->currentText(), QString("其它"));
        Click(sfyw, "ToolButton1");
        const QList<VoucherLine> lines = sfyw->OtherLines();
        QCOMPARE(Line(lines[0]), QString("资料费|11|2|100.00"));
        QCOMPARE(Line(lines[1]), QString("-"));
        QCOMPARE(Line(lines[2]), QString("教材费|13|3|30.00"));
        // The total is 100 + 30 = 130, shown with two decimals.
        QCOMPARE(sfyw->Edit19->text(), QString("130.00"));
        QCOMPARE(sfyw->Label35->text(), QString(" 壹佰叁拾元整"));
        QCOMPARE(sfyw->Edit18->text(), QString("某公司"));
        QCOMPARE(sfyw->Edit24->text(), QString("Q9"));
        // mocode 1 shows the account and bank boxes with their stored texts.
        QVERIFY(!sfyw->Edit25->isHidden() && !sfyw->Edit26->isHidden());
        QCOMPARE(sfyw->Edit25->text(), QString("ACC1"));
        QCOMPARE(sfyw->Edit26->text(), QString("icbc"));
        // A voucher shown by 查询 is read-only, and its item list disabled.
        QVERIFY(sfyw->Edit20->isReadOnly() && !sfyw->ComboBox3->isEnabled());
        Shot("tab3");
        Click(sfyw, "ToolButton7");
        // The mocode-2 voucher hides and empties the account boxes, although its row stores an
        // account.
        QVERIFY(sfyw->Edit25->isHidden() && sfyw->Edit26->isHidden());
        QCOMPARE(sfyw->Edit25->text(), QString());
        QCOMPARE(Line(sfyw->OtherLines()[0]), QString("培训费|12|1|40.00"));
        QCOMPARE(sfyw->Edit19->text(), QString("40.00"));
        // another fee year: its first voucher on this form, the payer boxes
        // left alone
        sfyw->ComboBox1->setCurrentText(QString::number(kYear - 1));
        QCOMPARE(sfyw->Edit18->text() + "|" + sfyw->Edit19->text() + "|" + Line(sfyw->OtherLines()[0]),
                 QString("去年|10.00|学费|01|1|10.00"));
        // On tab 3 the payer boxes are locked, so the switch leaves ID and name empty.
        QCOMPARE(sfyw->Edit2->text() + sfyw->Edit4->text(), QString());
    }

    // "放弃" of a change shows the voucher as stored again: its amounts, its
    // total in figures and words, on each tab.
    void givingUpAChangeShowsTheStoredVoucher_data() {
        // For each tab, what its form should show after 放弃.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("shown");  // "line 1|figures|words" afterwards
        // The expected words are computed with AmountInCapitals itself. Only the amount the form
        // chooses to put into words is tested here, not the wording.
        QTest::newRow("学费、住宿费") << 0 << "大学专科" << "住宿费|02|1|800.00|4300.00|" + AmountInCapitals(db::Money::FromText("4300"));
        QTest::newRow("教材费及其它") << 1 << "大学专科" << "-|120.00|" + AmountInCapitals(db::Money::FromText("120"));
        QTest::newRow("其它收费") << 2 << "其它" << "资料费|11|2|100.00|130.00|" + AmountInCapitals(db::Money::FromText("130"));
    }
    void givingUpAChangeShowsTheStoredVoucher() {
        QFETCH(int, tab);
        QFETCH(QString, level);
        QFETCH(QString, shown);
        Program p;
        Open(p);
        // ShowActive makes the window active, so focus changes act as they would for an operator.
        QVERIFY(ShowActive(sfyw));
        ChooseTab(tab);
        Level(level);
        // From 1 March, the first voucher on each tab is 张三's tab-1 voucher, his fund receipt, or
        // 某公司's tab-3 voucher.
        sfyw->DateTimePicker4->setDate(Day(3, 1));
        Click(sfyw, "ToolButton1");
        // ToolButton4 is 修改. Pressed again while modifying, it is 放弃.
        Click(sfyw, "ToolButton4");
        // The first line's amount box on each tab: 3000 replaces 800, 120 or 100.
        QLineEdit* amount = tab == 0 ? sfyw->Edit10 : tab == 1 ? sfyw->Edit12 : sfyw->Edit20;
        amount->setFocus();
        amount->setText("3000");
        // Leaving recomputes the total from 3000. The checks after 放弃 then show that both the
        // amounts and the totals return to the stored ones.
        Leave(amount);
        Click(sfyw, "ToolButton4");
        // After 放弃 the bar is back in browse mode.
        QCOMPARE(sfyw->Bar->Mode(), ui::EditMode::Browse);
        const QString line = tab == 0 ? Line(sfyw->SlipLines()[0]) : tab == 2 ? Line(sfyw->OtherLines()[0]) : "-";
        const QString figures = tab == 0 ? sfyw->Edit16->text() : tab == 1 ? sfyw->Edit12->text() : sfyw->Edit19->text();
        const QString words = tab == 0 ? sfyw->Label56->text() : tab == 1 ? sfyw->Label11->text() : sfyw->Label35->text();
        QCOMPARE(line + "|" + figures + "|" + words, shown);
        QVERIFY(Boxes().isEmpty());
    }

    // Totals: tab 1 over its shown lines, tab 3 over its three, tab 2's
    // words in red or blue; a text that is no amount leaves them as they were.
    void totals() {
        Program p;
        Open(p);
        // The lines are shown directly, without 增行, so totals can be checked outside adding.
        sfyw->SlipLines()[0].SetShown(true);
        sfyw->SlipLines()[1].SetShown(true);
        sfyw->Edit10->setText("100");
        sfyw->Edit11->setText("0.7");
        Leave(sfyw->Edit11);
        QCOMPARE(sfyw->Edit16->text(), QString("100.70"));
        QCOMPARE(sfyw->Label56->text(), QString(" 壹佰元零柒角整"));
        sfyw->SlipLines()[1].SetShown(false);
        Leave(sfyw->Edit10);
        QCOMPARE(sfyw->Edit16->text(), QString("100.00"));

        // Each bad text raises one message naming it and leaves the total at 100.00; "-" alone is
        // not an amount.
        for (const QString bad : {"abc", "-", "1.2.3"}) {
            sfyw->Edit10->setText(bad);
            Reply();
            Leave(sfyw->Edit10);
            QCOMPARE(sfyw->Edit16->text(), QString("100.00"));
            const QStringList boxes = Boxes();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].contains(QString("金额“%1”不正确").arg(bad)), qPrintable(boxes[0]));
        }

        // The fund amount's words drop the sign. The colour is red at or below zero and blue above
        // it.
        const struct {
            QString text, words;
            bool shown;
            QColor colour;
        } fund[] = {{"-25.5", " 贰拾伍元伍角整", true, Qt::red},
                    {"0", " 整", true, Qt::red},
                    {"36", " 叁拾陆元整", true, Qt::blue},
                    {"-00001234.56", " 壹仟贰佰叁拾肆元伍角陆分", true, Qt::red}};
        // The words label is hidden first, so each row checks that a valid amount makes it
        // visible.
        sfyw->Label11->hide();
        for (const auto& f : fund) {
            sfyw->Edit12->setText(f.text);
            Leave(sfyw->Edit12);
            QCOMPARE(sfyw->Label11->text(), f.words);
            QCOMPARE(!sfyw->Label11->isHidden(), f.shown);
            QCOMPARE(sfyw->Label11->palette().color(QPalette::WindowText), f.colour);
        }
        // An invalid fund amount leaves the words of the last valid amount, −1234.56.
        sfyw->Edit12->setText("1.2.3");
        Reply();
        Leave(sfyw->Edit12);
        QCOMPARE(Boxes().size(), 1);
        QCOMPARE(sfyw->Label11->text(), QString(" 壹仟贰佰叁拾肆元伍角陆分"));

        // tab 3: line 3 takes any character, and its amount is checked on leaving
        for (const VoucherLine& line : sfyw->OtherLines()) line.SetShown(true);
        sfyw->Edit20->setText("10");
        sfyw->Edit21->setText("20");
        sfyw->Edit28->setText("30");
        Leave(sfyw->Edit28);
        QCOMPARE(sfyw->Edit19->text(), QString("60.00"));
        QCOMPARE(sfyw->Label35->text(), QString(" 陆拾元整"));
        sfyw->Edit28->setText("3o");
        Reply();
        Leave(sfyw->Edit28);
        QCOMPARE(Boxes().size(), 1);
        QCOMPARE(sfyw->Edit19->text(), QString("60.00"));
        // A quantity that is not an integer is refused with its own message.
        sfyw->Edit27->setText("x");
        Reply();
        Leave(sfyw->Edit27);
        QCOMPARE(Boxes(), QStringList{"错误信息|error|数量“x”不正确，请输入整数。"});
    }

    // Keys: the amount boxes take figures only, line 3 of tab 3 anything; the
    // bank turns small; Enter and the arrows move the focus.
    void typing() {
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        for (const VoucherLine& line : sfyw->OtherLines()) line.SetShown(true);
        sfyw->SlipLines()[0].SetShown(true);
        // Edit10 is made writable directly, since no voucher is being entered.
        sfyw->Edit10->setReadOnly(false);
        sfyw->Edit10->setFocus();
        // The key filter drops the letter and keeps digits, point and minus, giving 12.5-. Whether
        // that text is an amount is checked later, on leaving.
        Type("1a2.5-");
        QCOMPARE(sfyw->Edit10->text(), QString("12.5-"));
        QCOMPARE(sfyw->Edit10->alignment() & Qt::AlignRight, Qt::AlignRight);
        sfyw->Edit10->clear();
        ChooseTab(2);
        // The boxes are shown directly so they can take the focus.
        for (QWidget* w : QList<QWidget*>{sfyw->Edit26, sfyw->Edit28}) w->show();
        sfyw->Edit28->setFocus();
        Type("3o");
        QCOMPARE(sfyw->Edit28->text(), QString("3o"));
        sfyw->Edit28->clear();
        sfyw->Edit26->setFocus();
        // The bank box turns typed capitals small, as the expected text shows.
        Type("ICBC Bank");
        QCOMPARE(sfyw->Edit26->text(), QString("icbc bank"));
        ChooseTab(0);
        sfyw->Edit1->setFocus();
        // Return moves the focus forward from the examinee box to the ID box, and Up moves it
        // back.
        QTest::keyClick(sfyw->Edit1, Qt::Key_Return);
        QCOMPARE(FocusName(), QString("Edit2"));
        QTest::keyClick(sfyw->Edit2, Qt::Key_Up);
        QCOMPARE(FocusName(), QString("Edit1"));
    }

    // On tab 2 an Enter that picks the item from its open list only picks
    // it; the next Enter moves on to the amount. The ID box shows all 18
    // characters of a number.
    void anEnterPicksTheNextMovesOn() {
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        // StartAdding on tab 2 looks up A1 and presses 增加, which puts the focus into the item
        // list.
        StartAdding(1, "大学专科");
        QCOMPARE(FocusName(), QString("ComboBox10"));
        // Alt+Down opens the item list's popup.
        QTest::keyClick(sfyw->ComboBox10, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = sfyw->ComboBox10->view();
        QVERIFY(list->isVisible());
        // Index 2 of the 大学专科 items is 教材费, code 03.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(sfyw->ComboBox10->currentText(), QString("教材费"));
        QCOMPARE(sfyw->FundItemCode, QString("03"));
        // The Return that picks from the open list keeps the focus in the item box; only the next
        // Return moves on to the amount.
        QCOMPARE(FocusName(), QString("ComboBox10"));
        QTest::keyClick(sfyw->ComboBox10, Qt::Key_Return);
        QCOMPARE(FocusName(), QString("Edit12"));
        QVERIFY(Boxes().isEmpty());
        // Checks that the ID box is wide enough to show an 18-character number whole.
        QVERIFY(ShowsWhole(sfyw->Edit2, "11010519491231002X"));
    }

    // On tab 1, whose item lists come last in the tab order, the Enter after
    // an item picked from its list moves on to the line's quantity, not
    // round to the payer boxes: the quantity typed goes into its line.
    void anEnterAfterAnItemGoesToItsQuantity() {
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        StartAdding(0, "大学专科");
        Click(sfyw, "ToolButton11");
        Click(sfyw, "ToolButton11");
        const QList<VoucherLine> slip = sfyw->SlipLines();
        for (int i = 0; i < slip.size(); ++i) {
            slip[i].item->setFocus();
            QVERIFY(Press(slip[i].item, Qt::Key_Down, Qt::AltModifier));
            QAbstractItemView* list = slip[i].item->view();
            // The QTRY checks wait for the popup to show and for the focus to settle after each
            // key.
            QTRY_VERIFY(list->isVisible());
            list->setCurrentIndex(list->model()->index(i, 0));
            QVERIFY(Press(list, Qt::Key_Return));
            QTRY_COMPARE(FocusName(), slip[i].item->objectName());
            QVERIFY(Press(slip[i].item, Qt::Key_Return));
            QTRY_COMPARE(FocusName(), slip[i].quantity->objectName());
            Type(QString::number(i + 2));
        }
        // No amounts were typed, so each line ends in "|".
        QCOMPARE(Line(slip[0]), QString("学费|01|2|"));
        QCOMPARE(Line(slip[1]), QString("住宿费|02|3|"));
        // The focus never went round to the payer boxes: they still show 张三's lookup.
        QCOMPARE(Group().mid(0, 4), (QStringList{"T1", "A1", "S1", "张三"}));
        QVERIFY(Boxes().isEmpty());
    }

    // Tab from 学历层次 goes through the voucher dates (a date box's year,
    // month and day first) and the tab bar on into the voucher shown, never
    // round the dates again; Enter follows the same order. 增行 puts the
    // focus into the new line's item box.
    void keysFromTheSearchIntoTheVoucher_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("idnum");
        QTest::addColumn<QString>("first");       // the voucher's first box
        QTest::addColumn<QStringList>("items");  // the item boxes of the lines 增行 adds
        // Tab 1's voucher starts at DateTimePicker1, and 增行 adds the lines with ComboBox8 and
        // ComboBox9.
        QTest::newRow("学费、住宿费") << 0 << "大学专科" << "A1" << "DateTimePicker1"
                                    << QStringList{"ComboBox8", "ComboBox9"};
        // Tab 2 has one item box and no lines to add, so its list is empty.
        QTest::newRow("教材费及其它") << 1 << "大学专科" << "A1" << "DateTimePicker2" << QStringList{};
        // Tab 3 needs no lookup, hence the empty ID. Its three lines use ComboBox3 to ComboBox5.
        QTest::newRow("其它收费") << 2 << "其它" << "" << "DateTimePicker3"
                                << QStringList{"ComboBox3", "ComboBox4", "ComboBox5"};
    }
    void keysFromTheSearchIntoTheVoucher() {
        QFETCH(int, tab);
        QFETCH(QString, level);
        QFETCH(QString, idnum);
        QFETCH(QString, first);
        QFETCH(QStringList, items);
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        StartAdding(tab, level, idnum);
        // The expected path from the level box: the two query dates, the tab bar, then the
        // voucher's first box.
        const QStringList order = {"DateTimePicker4", "DateTimePicker5", "PageControl1", first};
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            sfyw->ComboBox2->setFocus();
            QStringList passed;  // the controls the focus went through, each once
            // At most 20 presses, so a focus cycle that never reaches the first box ends the loop
            // and fails the comparison.
            for (int presses = 0; presses < 20 && FocusName() != first; ++presses) {
                QVERIFY(Press(QApplication::focusWidget(), key));
                // A date box takes several presses for year, month and day. Consecutive repeats
                // are recorded once.
                if (passed.isEmpty() || passed.last() != FocusName()) passed << FocusName();
            }
            QCOMPARE(passed, order);
        }
        for (const QString& item : items) {
            Click(sfyw, "ToolButton11");
            // Each 增行 moves the focus into the new line's item box.
            QTRY_COMPARE(FocusName(), item);
        }
        QVERIFY(Boxes().isEmpty());
    }

    // A payer number typed over after the payer was found: the save is
    // refused until a lookup shows the student of that number, so that a
    // voucher never holds another number than its student's.
    void aNumberTypedAfterTheLookup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leave");  // the focus leaves the box: the lookup runs
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("saved");  // the voucher's student; "" when none is saved
        // The refusal names the typed examinee number 1.
        const QString refused = "错误信息|error|考生号“1”与查到的学生不符，没有保存，请重新查询学生后再保存。";
        // The lookup never ran, so the save is refused.
        QTest::newRow("still in the box") << "1" << false << QStringList{refused} << "";
        // The lookup runs and finds nobody; its message comes first, then the save is refused.
        QTest::newRow("not found")
            << "1" << true << QStringList{"错误信息|error|您查询的同学没有找到，请输入正确的查询条件。", refused}
            << "";
        // T3 is 李四 B1's examinee number. The lookup takes him, and the voucher is written for him.
        QTest::newRow("another student's")
            << "T3" << true << QStringList{"提示|question|保存成功。您是否继续收交教材费？"} << "T3|B1|李四";
        // T1 typed again is 张三's own number, so the save writes for him without a new lookup.
        QTest::newRow("the same again")
            << "T1" << false << QStringList{"提示|question|保存成功。您是否继续收交教材费？"} << "T1|A1|张三";
    }
    void aNumberTypedAfterTheLookup() {
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QStringList, boxes);
        QFETCH(QString, saved);
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        StartAdding(0, "大学专科");
        Click(sfyw, "ToolButton11");
        FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
        const int before = p.t.Count("receipt");
        sfyw->Edit1->setFocus();
        // selectAll makes the typed text replace T1 instead of being added to it.
        sfyw->Edit1->selectAll();
        Type(typed);
        // Questions are answered 否 (not continuing with textbooks); errors get Ok.
        for (const QString& box : boxes) Reply(box.contains("|question|") ? ui::Answer::No : ui::Answer::Ok);
        if (leave) Leave(sfyw->Edit1);
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(p.t.Count("receipt"), before + (saved.isEmpty() ? 0 : 1));
        // Saved reads the newest voucher, the one the save just wrote.
        if (!saved.isEmpty()) QCOMPARE(Saved(p, "stutestno, idnum, stuname"), saved);
    }

    // The student a save writes for. "修改" keeps the voucher's student, his
    // numbers and card, whatever the payer boxes show, unless the operator
    // looks a student up while changing it; a number or name typed over is
    // held against that student; "清除" forgets the student found; another
    // fee year keeps the student found, and a save goes to him.
    void theStudentASaveWritesFor_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("voucher");  // which voucher PayerOf reads afterwards
        QTest::addColumn<QString>("payer");
        const QString y = QString::number(kYear);
        // first picks 张三's B001 voucher; newest picks the voucher written last.
        const QString first = "nontaxbillid = 'B001'", newest = "idno = (select max(idno) from receipt)";
        const QString saved = "提示|question|保存成功。您是否继续收交教材费？";
        // 张三 as the B001 voucher holds him after the update in the test function.
        const QString zhang = "T1|S1|6222A1|A1|张三|" + y;
        // 张三's voucher of 3 月 1 日 on tab 1, changed to 900 of accommodation
        const Steps change = [] {
            sfyw->DateTimePicker4->setDate(Day(3, 1));
            Click(sfyw, "ToolButton1");
            Click(sfyw, "ToolButton4");
            sfyw->Edit10->setText("900");
        };
        // 增加 with one line of 学费 100 for the student held.
        const Steps addTuition = [] {
            Click(sfyw, "ToolButton5");
            Click(sfyw, "ToolButton11");
            FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
        };
        // A lookup before 查询 does not replace the voucher's own student. The save keeps T1, S1 and
        // 6222A1.
        QTest::newRow("looked up, 查询, 修改: the voucher's numbers and card")
            << Steps([=] {
                   sfyw->Edit2->setText("A1");
                   Leave(sfyw->Edit2);
                   change();
               })
            << QStringList{saved} << first << zhang + "|4400.00";
        // 清除 forgets any student found, and 修改 still writes for the voucher's own payer.
        QTest::newRow("清除, 查询, 修改: the voucher's numbers and card")
            << Steps([=] {
                   Click(sfyw, "ToolButton13");
                   change();
               })
            << QStringList{saved} << first << zhang + "|4400.00";
        // 李四 found, then 清除, then his examinee number typed over the voucher's payer without
        // leaving. The save is refused and the total stays 4300.
        QTest::newRow("李四 looked up, 清除, 查询, 修改, his examinee number typed")
            << Steps([=] {
                   sfyw->Edit1->setText("T3");
                   Leave(sfyw->Edit1);
                   Click(sfyw, "ToolButton13");
                   change();
                   TypeInto(sfyw->Edit1, "T3");
               })
            << QStringList{"错误信息|error|考生号“T3”与查到的学生不符，没有保存，请重新查询学生后再保存。"} << first
            << zhang + "|4300.00";
        // A name typed over the voucher's payer is checked against him and refused.
        QTest::newRow("修改, another name typed")
            << Steps([=] {
                   change();
                   TypeInto(sfyw->Edit4, "王五");
               })
            << QStringList{"错误信息|error|姓名“王五”与查到的学生不符，没有保存，请重新查询学生后再保存。"} << first
            << zhang + "|4300.00";
        // Looking up another student while changing asks first. 是 moves the voucher to 李四 with his
        // numbers and card and the changed total 4400.
        QTest::newRow("修改, another student looked up and taken: his")
            << Steps([=] {
                   change();
                   sfyw->Edit2->setText("B1");
                   Reply(ui::Answer::Yes);
                   Leave(sfyw->Edit2);
               })
            << QStringList{"提示|question|该单据的缴款人是张三（A1），查到的是李四（B1）。您是否要把该单据改为李四（B1）的？",
                           saved}
            << first << "T3|S3|6222B1|B1|李四|" + y + "|4400.00";
        // Under 增加 a typed name must match the student found. Nothing is written, so no voucher
        // carries that name.
        QTest::newRow("looked up, 增加, another name typed")
            << Steps([=] {
                   sfyw->Edit2->setText("A1");
                   Leave(sfyw->Edit2);
                   addTuition();
                   TypeInto(sfyw->Edit4, "张三丰");
               })
            << QStringList{"错误信息|error|姓名“张三丰”与查到的学生不符，没有保存，请重新查询学生后再保存。"}
            << "stuname = '张三丰'" << "none";
        // The fee year is switched after the lookup, to a year of no vouchers and to last year.
        // The new voucher carries that year and 张三's numbers.
        for (const int year : {kYear + 1, kYear - 1})
            QTest::addRow("looked up, the fee year %d%s", year, year > kYear ? ", of no voucher" : "")
                << Steps([=] {
                       sfyw->Edit2->setText("A1");
                       Leave(sfyw->Edit2);
                       const QStringList found = Group();
                       sfyw->ComboBox1->setCurrentText(QString::number(year));
                       QCOMPARE(Group(), found);
                       addTuition();
                   })
                << QStringList{saved} << newest << "T1|S1|6222A1|A1|张三|" + QString::number(year) + "|100.00";
    }
    void theStudentASaveWritesFor() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, voucher);
        QFETCH(QString, payer);
        Program p;
        Open(p);
        // Seed leaves the vouchers' numbers and card unset. The B001 voucher is given 张三's, so a
        // save can be seen to keep or replace them.
        p.Exec("update receipt set stutestno = 'T1', stuno = 'S1', bankno = '6222A1' where nontaxbillid = 'B001'");
        QVERIFY(ShowActive(sfyw));
        ChooseTab(0);
        Level("大学专科");
        steps();
        const int before = p.t.Count("receipt");
        // The first expected box decides the answer: a question gets 否, an error gets Ok.
        Reply(boxes.value(0).contains("|question|") ? ui::Answer::No : ui::Answer::Ok);
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(PayerOf(p, voucher), payer);
        // Only rows that read the newest voucher expect a new row. The others change an existing
        // voucher or write nothing.
        QCOMPARE(p.t.Count("receipt"), before + (voucher.startsWith("idno") ? 1 : 0));
    }

    // Every path that changes what the payer boxes show changes the student
    // a save writes for with them: a lookup, a voucher shown (▲/▼, 查询,
    // 删除 showing the next, 放弃), 清除, the level 其它; 修改 changes the
    // voucher on screen, whole, or is refused when none is shown; a tab or
    // fee year or level change waits until a voucher being changed is saved
    // or given up; a voucher shown shows its own level, and a level chosen
    // takes a voucher of another off the form; a change keeps the voucher's
    // fee year. 删除 takes the voucher every payer box shows, or is refused
    // naming the box, and its question names the voucher. After each: the
    // voucher's payer, and the ledger rows of both students after 记账.
    void onePayerPerSave_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("voucher");  // which voucher PayerOf reads afterwards
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("zhang");  // 张三's ledger row after 记账
        QTest::addColumn<QString>("li");     // 李四 B1's
        const QString y = QString::number(kYear);
        // newest picks the last voucher written; hers picks 李四's tab-1 voucher.
        const QString newest = "idno = (select max(idno) from receipt)";
        const QString hers = "stuname = '李四' and fcode = '1'";
        const QString saved = "提示|question|保存成功。您是否继续收交教材费？";
        const QString fundSaved = "提示信息|exclamation|保存成功。";
        const QString noneShown = "错误信息|error|没有显示要修改的单据，请先查询或选择单据。";
        const QString zhang = "T1|S1|6222A1|A1|张三|" + y, li = "T3|S3|6222B1|B1|李四|" + y;
        // The ledgers after 记账 when only the seeded vouchers are posted. 张三 gets 3500 tuition, 800
        // accommodation and 120 textbooks; 李四 B1 gets 12.50 tuition and 50 training.
        const QString zhangLedger = "3500.00|800.00|120.00|0.00", liLedger = "12.50|0.00|0.00|50.00";
        // A lookup: the key typed into the box and the box left.
        const auto lookUp = [](QLineEdit* box, const QString& key) {
            box->setText(key);
            Leave(box);
        };
        const auto addTuition = [] {
            Click(sfyw, "ToolButton5");
            Click(sfyw, "ToolButton11");
            FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
        };
        // 增加 on tab 2 with 教材费 50.
        const auto addTextbooks = [] {
            Click(sfyw, "ToolButton5");
            sfyw->ComboBox10->setEditText("教材费");
            sfyw->Edit12->setText("50");
        };
        // level 其它: a payer typed, 增加, a line of 5
        const auto addOther = [] {
            // At 其它 nothing is looked up; the typed ID and name become the payer.
            Level("其它");
            TypeInto(sfyw->Edit2, "x9");
            TypeInto(sfyw->Edit4, "某人");
            Click(sfyw, "ToolButton5");
            Click(sfyw, "ToolButton11");
            // The 学费 line relies on AddOtherTuition having listed 学费 at 其它.
            FillLine(sfyw->SlipLines()[0], "学费", "1", "5");
        };
        // 查询 of tab 1 from 3 月 1 日: 张三's voucher, then 李四's
        const auto query = [] {
            // From 1 March, 查询 on tab 1 shows 张三's voucher first and 李四's next.
            sfyw->DateTimePicker4->setDate(Day(3, 1));
            Click(sfyw, "ToolButton1");
        };
        // After 放弃, the voucher shown next sets the payer. The new voucher goes to 李四, whose
        // ledger gains 100: 12.50 + 100 = 112.50.
        QTest::newRow("查询, 修改, 放弃, ▼ to 李四's voucher, 增加")
            << Steps([=] {
                   Click(sfyw, "ToolButton13");
                   query();
                   Click(sfyw, "ToolButton4");
                   Click(sfyw, "ToolButton4");
                   Click(sfyw, "ToolButton7");
                   addTuition();
               })
            << QStringList{saved} << newest << li + "|100.00" << zhangLedger << "112.50|0.00|0.00|50.00";
        // Deleting 张三's voucher leaves his ledger only the 120 of textbooks. The new voucher goes
        // to 李四, whose voucher is shown next.
        QTest::newRow("查询, 修改, 放弃, 删除 showing 李四's voucher next, 增加")
            << Steps([=] {
                   Click(sfyw, "ToolButton13");
                   query();
                   Click(sfyw, "ToolButton4");
                   Click(sfyw, "ToolButton4");
                   Reply(ui::Answer::Yes);
                   Click(sfyw, "ToolButton2");
                   addTuition();
               })
            << QStringList{"提示|question|您是否要删除该条记录？\n票据号：B001\n日期：" + Day(3, 1).toString("yyyy-MM-dd") +
                               "\n缴款人：张三（A1）\n金额：4300.00",
                           saved}
            << newest << li + "|100.00" << "0.00|0.00|120.00|0.00" << "112.50|0.00|0.00|50.00";
        // ▲ after 李四's lookup shows 张三's voucher, and 增加 writes for 张三: 3500 + 100 = 3600 tuition.
        QTest::newRow("李四 looked up, ▲ to 张三's voucher, 增加")
            << Steps([=] {
                   lookUp(sfyw->Edit2, "B1");
                   Click(sfyw, "ToolButton6");
                   addTuition();
               })
            << QStringList{saved} << newest << zhang + "|100.00" << "3600.00|800.00|120.00|0.00" << liLedger;
        // The same on tab 2 with 50 of textbooks: 120 + 50 = 170.
        QTest::newRow("tab 2: 李四 looked up, ▲ to 张三's voucher, 增加")
            << Steps([=] {
                   ChooseTab(1);
                   lookUp(sfyw->Edit2, "B1");
                   Click(sfyw, "ToolButton6");
                   addTextbooks();
               })
            << QStringList{fundSaved} << newest << zhang + "|50.00" << "3500.00|800.00|170.00|0.00" << liLedger;
        // After 清除, the voucher shown still supplies 张三 as the payer.
        QTest::newRow("李四 looked up, 清除, ▲ to 张三's voucher, 增加: his card")
            << Steps([=] {
                   lookUp(sfyw->Edit2, "B1");
                   Click(sfyw, "ToolButton13");
                   Click(sfyw, "ToolButton6");
                   addTuition();
               })
            << QStringList{saved} << newest << zhang + "|100.00" << "3600.00|800.00|120.00|0.00" << liLedger;
        QTest::newRow("tab 2: 李四 looked up, 清除, ▲ to 张三's voucher, 增加")
            << Steps([=] {
                   ChooseTab(1);
                   lookUp(sfyw->Edit2, "B1");
                   Click(sfyw, "ToolButton13");
                   Click(sfyw, "ToolButton6");
                   addTextbooks();
               })
            << QStringList{fundSaved} << newest << zhang + "|50.00" << "3500.00|800.00|170.00|0.00" << liLedger;
        // With no lookup, the voucher shown supplies the student, and his numbers and card come
        // from the register.
        QTest::newRow("清除, 查询, 增加 without a lookup: the register's numbers and card")
            << Steps([=] {
                   Click(sfyw, "ToolButton13");
                   query();
                   addTuition();
               })
            << QStringList{saved} << newest << zhang + "|100.00" << "3600.00|800.00|120.00|0.00" << liLedger;
        // At 其它 the typed payer replaces the student found: no numbers or card, and the ID
        // upper-cased to X9. No student's ledger changes.
        QTest::newRow("李四 looked up, level 其它: the payer typed, the ID in capitals")
            << Steps([=] {
                   lookUp(sfyw->Edit1, "T3");
                   addOther();
               })
            << QStringList{saved} << newest << "|||X9|某人|" + y + "|5.00" << zhangLedger << liLedger;
        // A name typed over after 增加 at 其它 becomes the stored payer.
        QTest::newRow("level 其它: 缴款人 follows the name typed over")
            << Steps([=] {
                   addOther();
                   TypeInto(sfyw->Edit4, "另一人");
               })
            << QStringList{saved} << newest << "|||X9|另一人|" + y + "|5.00" << zhangLedger << liLedger;
        // 李四's voucher is saved under 修改, answered 是 to continue, and a new voucher follows. It
        // takes his numbers and card, T3, S3 and 6222B1.
        QTest::newRow("▼ to 李四's voucher of no numbers, 修改, 保存, on to textbooks, 增加: his numbers")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton4");
                   Reply(ui::Answer::Yes);
                   Click(sfyw, "ToolButton3");
                   addTuition();
               })
            << QStringList{saved, saved} << newest << li + "|100.00" << zhangLedger << "112.50|0.00|0.00|50.00";
        // 修改 with no voucher shown is refused. The B001 voucher keeps no numbers, as seeded.
        QTest::newRow("from opening, 李四 looked up, 修改: no voucher shown")
            << Steps([=] {
                   lookUp(sfyw->Edit2, "B1");
                   Reply();
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{noneShown} << "nontaxbillid = 'B001'" << "|||A1|张三|" + y + "|4300.00" << zhangLedger
            << liLedger;
        // The second 增加 press is 放弃. Afterwards no voucher is shown, so 修改 is refused.
        QTest::newRow("▼, 增加, 放弃, 修改: no voucher shown")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton5");
                   Click(sfyw, "ToolButton5");
                   Reply();
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{noneShown} << hers << "|||B1|李四|" + y + "|12.50" << zhangLedger << liLedger;
        // A tab change away and back leaves no voucher shown.
        QTest::newRow("▼, tab 2, tab 1, 修改: no voucher shown")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   ChooseTab(1);
                   ChooseTab(0);
                   Reply();
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{noneShown} << hers << "|||B1|李四|" + y + "|12.50" << zhangLedger << liLedger;
        // The tab change is refused while modifying, so the page stays on tab 1. A 住宿费 line of 100
        // is added to 李四's voucher: 12.50 + 100 = 112.50.
        QTest::newRow("▼, 修改, tab 3 refused, a line added: the voucher's own payer")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton4");
                   Reply();
                   ChooseTab(2);
                   QCOMPARE(sfyw->PageControl1->currentIndex(), 0);
                   Click(sfyw, "ToolButton11");
                   FillLine(sfyw->SlipLines()[1], "住宿费", "1", "100");
               })
            << QStringList{"错误信息|error|正在修改单据，请先保存或放弃。", saved} << hers
            << "|||B1|李四|" + y + "|112.50" << zhangLedger << "12.50|100.00|0.00|50.00";
        // The fee-year change is refused while modifying. ComboBox1 keeps the year, and the
        // voucher is saved at 99.
        QTest::newRow("▼, 修改, another fee year refused")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton4");
                   sfyw->Edit10->setText("99");
                   Reply();
                   sfyw->ComboBox1->setCurrentText(QString::number(kYear - 1));
                   QCOMPARE(sfyw->ComboBox1->currentText(), y);
               })
            << QStringList{"错误信息|error|正在修改单据，请先保存或放弃。", saved} << hers
            << "|||B1|李四|" + y + "|99.00" << zhangLedger << "99.00|0.00|0.00|50.00";
        // A voucher with no line is saved for 李四 with sums 0. 删除 of it is then refused because it
        // is not in the query result.
        QTest::newRow("查询, 增加 with no line, 保存, 删除: the voucher is no more in the set")
            << Steps([=] {
                   query();
                   lookUp(sfyw->Edit2, "B1");
                   Click(sfyw, "ToolButton5");
                   Reply(ui::Answer::No);
                   Click(sfyw, "ToolButton3");
                   Reply();
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{saved, "错误信息|error|该单据已不在查询结果中，不能删除，请重新查询。"}
            << hers + " and tuition > 0" << "|||B1|李四|" + y + "|12.50" << zhangLedger << liLedger;
        // 修改 of the amount keeps bcode 03. 130 replaces 120 in 张三's textbook ledger.
        QTest::newRow("tab 2: 查询, 修改 of the amount keeps the item's code")
            << Steps([=] {
                   ChooseTab(1);
                   Click(sfyw, "ToolButton1");
                   Click(sfyw, "ToolButton4");
                   sfyw->Edit12->setText("130");
               })
            << QStringList{fundSaved} << "stuname = '张三' and fcode = '2' and bcode = '03'"
            << "|||A1|张三|" + y + "|130.00" << "3500.00|800.00|130.00|0.00" << liLedger;
        // the level is the voucher's own: shown with it, never changed under
        // 修改; a level chosen takes the voucher of another off the form
        const QString refusedWhileChanging = "错误信息|error|正在修改单据，请先保存或放弃。";
        const QString noneToDelete = "错误信息|error|没有显示要删除的单据，请先查询或选择单据。";
        const QString herVoucher = "|||B1|李四|" + y + "|12.50", hisVoucher = "|||A1|张三|" + y + "|4300.00";
        const QString his = "nontaxbillid = 'B001'", hisTextbooks = "stuname = '张三' and fcode = '2'";
        // Checks that the level box still shows 大学专科.
        const auto levelStays = [] { QCOMPARE(sfyw->ComboBox2->currentText(), QString("大学专科")); };
        // The level shown follows the voucher. 其它 is chosen, then ▼ shows 李四's voucher and puts
        // its level 大学专科 back.
        QTest::newRow("level 其它, ▼ to 李四's voucher: its level, 修改, 保存")
            << Steps([=] {
                   Level("其它");
                   Click(sfyw, "ToolButton7");
                   levelStays();
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{saved} << hers << herVoucher << zhangLedger << liLedger;
        // ▼▼ on tab 2 from 张三's tab-1 voucher reaches his fund receipt, the third in the browse
        // set.
        QTest::newRow("tab 2: level 其它, ▼▼ to 张三's textbooks: its level, 修改, 保存")
            << Steps([=] {
                   ChooseTab(1);
                   Level("其它");
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton7");
                   levelStays();
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{fundSaved} << hisTextbooks << "|||A1|张三|" + y + "|120.00" << zhangLedger << liLedger;
        // The level change is refused while modifying, and a name typed over the voucher's payer
        // is refused at save.
        QTest::newRow("查询, 修改, level 其它 refused, 姓名 某人: refused")
            << Steps([=] {
                   query();
                   Click(sfyw, "ToolButton4");
                   Reply();
                   Level("其它");
                   levelStays();
                   TypeInto(sfyw->Edit4, "某人");
               })
            << QStringList{refusedWhileChanging,
                           "错误信息|error|姓名“某人”与查到的学生不符，没有保存，请重新查询学生后再保存。"}
            << his << hisVoucher << zhangLedger << liLedger;
        // Choosing 其它 takes 李四's voucher off the form, so 修改 is refused and the later lookup
        // changes no voucher.
        QTest::newRow("▼ to 李四's voucher, level 其它, 修改 refused, 身份证号 C1")
            << Steps([=] {
                   Click(sfyw, "ToolButton7");
                   Level("其它");
                   Reply();
                   Click(sfyw, "ToolButton4");
                   lookUp(sfyw->Edit2, "C1");
               })
            << QStringList{noneShown} << hers << herVoucher << zhangLedger << liLedger;
        // The level change is refused, and the save stores the fund receipt as it was.
        QTest::newRow("tab 2: ▼▼ to 张三's textbooks, 修改, level 其它 refused, 保存")
            << Steps([=] {
                   ChooseTab(1);
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton4");
                   Reply();
                   Level("其它");
                   levelStays();
               })
            << QStringList{refusedWhileChanging, fundSaved} << hisTextbooks << "|||A1|张三|" + y + "|120.00"
            << zhangLedger << liLedger;
        // S3 is 李四 B1's student number. Answering 是 moves the fund receipt to him, and its 120
        // goes from 张三's textbooks to 李四's.
        QTest::newRow("tab 2: ▼▼ to 张三's textbooks, 修改, 学号 S3, level 其它 refused, 保存: 李四's")
            << Steps([=] {
                   ChooseTab(1);
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton7");
                   Click(sfyw, "ToolButton4");
                   Reply(ui::Answer::Yes);
                   lookUp(sfyw->Edit3, "S3");
                   Reply();
                   Level("其它");
                   levelStays();
               })
            << QStringList{"提示|question|该单据的缴款人是张三（A1），查到的是李四（B1）。您是否要把该单据改为李四（B1）的？",
                           refusedWhileChanging, fundSaved} << "stuname = '李四' and fcode = '2' and bcode = '03'"
            << li + "|120.00" << "3500.00|800.00|0.00|0.00" << "12.50|0.00|120.00|50.00";
        // Querying from last year's first day shows the 去年 voucher, and the change keeps fee year
        // kYear − 1.
        QTest::newRow("查询 from last year, 修改 of its voucher: its own fee year")
            << Steps([=] {
                   sfyw->DateTimePicker4->setDate(Day(1, 1).addYears(-1));
                   Click(sfyw, "ToolButton1");
                   Click(sfyw, "ToolButton4");
                   sfyw->Edit10->setText("20");
               })
            << QStringList{saved} << "stuname = '去年'" << "|||A1|去年|" + QString::number(kYear - 1) + "|20.00"
            << zhangLedger << liLedger;
        // A voucher with no line, dated 2 January, is saved for 张三. After last year and back, it
        // is the first unposted voucher of the year, and it keeps its own date.
        QTest::newRow("a voucher of no amount, shown after last year's, 修改: its own date")
            << Steps([=] {
                   lookUp(sfyw->Edit2, "A1");
                   Click(sfyw, "ToolButton5");
                   sfyw->DateTimePicker1->setDate(Day(1, 2));
                   Reply(ui::Answer::No);
                   Click(sfyw, "ToolButton3");
                   sfyw->ComboBox1->setCurrentText(QString::number(kYear - 1));
                   Click(sfyw, "ToolButton13");
                   sfyw->ComboBox1->setCurrentText(y);
                   QCOMPARE(sfyw->DateTimePicker1->date(), Day(1, 2));
                   Click(sfyw, "ToolButton4");
               })
            << QStringList{saved, saved} << "sums = 0 and duedate >= '" + y + "-01-02'" << zhang + "|0.00"
            << zhangLedger << liLedger;
        // 删除 takes the voucher every payer box shows, or is refused naming
        // the box that shows another
        QTest::newRow("▼ to 李四's voucher, 学号 S1 looked up: 删除 refused")
            << Steps([=] {
                   // Looking up S1 fills the boxes with 张三's numbers over 李四's voucher. 删除 names
                   // the examinee box, which shows T1.
                   Click(sfyw, "ToolButton7");
                   lookUp(sfyw->Edit3, "S1");
                   Reply();
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{"错误信息|error|考生号“T1”与该单据的缴款人不符，没有删除，请重新查询或选择单据后再删除。"} << hers
            << herVoucher << zhangLedger << liLedger;
        QTest::newRow("▲, level 其它: 删除 refused")
            << Steps([=] {
                   // ▲ keeps 张三's voucher. Choosing 其它 then takes it off the form, so 删除 finds
                   // nothing shown.
                   Click(sfyw, "ToolButton6");
                   Level("其它");
                   Reply();
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{noneToDelete} << his << hisVoucher << zhangLedger << liLedger;
        QTest::newRow("查询, 清除: 删除 refused")
            << Steps([=] {
                   // 清除 empties the payer boxes, so 删除 has no payer to match.
                   query();
                   Click(sfyw, "ToolButton13");
                   Reply();
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{"错误信息|error|没有显示该单据的缴款人，没有删除，请重新查询或选择单据后再删除。"} << his
            << hisVoucher << zhangLedger << liLedger;
        QTest::newRow("tab 2, ▼ to 李四's tab-1 voucher, level 其它: 删除 refused")
            << Steps([=] {
                   // On tab 2, 李四's tab-1 voucher may only be deleted on its own tab.
                   ChooseTab(1);
                   Click(sfyw, "ToolButton7");
                   Level("其它");
                   Reply();
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{"错误信息|error|该单据是在“学费、住宿费”页填写的，请在该页删除。"} << hers << herVoucher
            << zhangLedger << liLedger;
        QTest::newRow("▼ to 李四's voucher, 删除: the question names it")
            << Steps([=] {
                   // The question for a voucher without a bill number has no bill line. After
                   // deletion, 李四's ledger keeps only the 50 of training.
                   Click(sfyw, "ToolButton7");
                   Reply(ui::Answer::Yes);
                   Click(sfyw, "ToolButton2");
               })
            << QStringList{"提示|question|您是否要删除该条记录？\n日期：" + Day(3, 2).toString("yyyy-MM-dd") +
                           "\n缴款人：李四（B1）\n金额：12.50"}
            << hers << "none" << zhangLedger << "0.00|0.00|0.00|50.00";
    }
    void onePayerPerSave() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, voucher);
        QFETCH(QString, payer);
        QFETCH(QString, zhang);
        QFETCH(QString, li);
        Program p;
        Open(p);
        // 学费 at 其它 and zero ledger rows for both students, needed by the rows that add at 其它 and
        // by the ledger checks.
        AddOtherTuition(p);
        AddLedgerRows(p);
        QVERIFY(ShowActive(sfyw));
        ChooseTab(0);
        Level("大学专科");
        steps();
        // A voucher left under way by the steps is saved here. When 保存 is disabled, this block is
        // skipped.
        if (sfyw->ToolButton3->isEnabled()) {
            // what the boxes and the payer's name on the form show at the click
            QLineEdit* copy = sfyw->PageControl1->currentIndex() == 0 ? sfyw->Edit9 : sfyw->Edit29;
            // The ID is upper-cased as the desk stores it, so the comparison below matches a
            // correct save.
            const QString shown = sfyw->Edit1->text() + "|" + sfyw->Edit3->text() + "|" + sfyw->Edit2->text().toUpper() + "|" +
                                  sfyw->Edit4->text() + "|" + copy->text();
            Reply(boxes.last().contains("|question|") ? ui::Answer::No : ui::Answer::Ok);
            Click(sfyw, "ToolButton3");
            const QStringList stored = PayerOf(p, voucher).split('|');
            // Only a successful save is compared: examinee number, student number, ID and name
            // against the stored row, and the form's name copy against the stored name.
            if (stored.size() > 4 && !boxes.last().startsWith("错误"))
                QCOMPARE(shown, stored[0] + "|" + stored[1] + "|" + stored[3] + "|" + stored[4] + "|" + stored[4]);
            // a save refused leaves the voucher under way: given up
            if (sfyw->Bar->Mode() == ui::EditMode::Modifying) Click(sfyw, "ToolButton4");
            // Under 增加, 放弃 is the 增加 button pressed again.
            if (sfyw->Bar->Mode() == ui::EditMode::Adding) Click(sfyw, "ToolButton5");
        }
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(PayerOf(p, voucher), payer);
        // 记账 shows two messages, both answered in advance.
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        QCOMPARE(MessageTexts().size(), 2);
        // The ledger rows show which student each saved voucher was posted to.
        QCOMPARE(Ledger(p, "A1", kYear), zhang);
        QCOMPARE(Ledger(p, "B1", kYear), li);
    }

    // Tab 3 sets the level to 其它, locks the payer boxes and hides its
    // entries; back on tab 1 the lists hold the items of 其它. A level change
    // on tab 3 empties every list; an unknown item has no code.
    void tabsAndLevels() {
        Program p;
        Open(p);
        Level("大学专科");
        // Tab 1's and tab 2's lists hold the 大学专科 items in stored order.
        QCOMPARE(Items(sfyw->ComboBox8), (QStringList{"学费", "住宿费", "教材费", "军训费"}));
        QCOMPARE(Items(sfyw->ComboBox10), Items(sfyw->ComboBox8));
        ChooseTab(2);
        QCOMPARE(sfyw->ComboBox2->currentText(), QString("其它"));
        // Tab 3 disables these payer boxes, since its payer is typed on its own form. The fee year
        // stays changeable.
        for (QLineEdit* box : {sfyw->Edit1, sfyw->Edit4, sfyw->Edit8}) QVERIFY(!box->isEnabled());
        QVERIFY(sfyw->ComboBox1->isEnabled());
        // Tab 3's form stays hidden until 增加 or a voucher shown.
        for (QWidget* w : QList<QWidget*>{sfyw->Edit18, sfyw->Edit20, sfyw->Edit28, sfyw->ComboBox3, sfyw->ComboBox7,
                                          sfyw->Label35, sfyw->DateTimePicker3})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // The level change to 其它 does not refill tab 1's list while tab 3 is current.
        QCOMPARE(Items(sfyw->ComboBox8), (QStringList{"学费", "住宿费", "教材费", "军训费"}));  // left as they were
        ChooseTab(0);
        for (QLineEdit* box : {sfyw->Edit1, sfyw->Edit4, sfyw->Edit8}) QVERIFY(box->isEnabled());
        // Back on tab 1, the lists hold the items of 其它, the level tab 3 set.
        QCOMPARE(Items(sfyw->ComboBox8), (QStringList{"资料费", "培训费", "教材费"}));
        QCOMPARE(Items(sfyw->ComboBox3), Items(sfyw->ComboBox8));

        // The code label follows the item text: 培训费 at 其它 is 12, and the amount becomes editable.
        sfyw->ComboBox8->setEditText("培训费");
        QCOMPARE(sfyw->Label19->text(), QString("12"));
        QVERIFY(!sfyw->Edit10->isReadOnly());
        // A text outside the list, even one with a quote, clears the code.
        sfyw->ComboBox8->setEditText("没有的'项目");
        QCOMPARE(sfyw->Label19->text(), QString());
        sfyw->ComboBox10->setEditText("教材费");
        // 教材费 at 其它 has code 13, not the 03 it has at 大学专科.
        QCOMPARE(sfyw->FundItemCode, QString("13"));

        ChooseTab(2);
        // A level change on tab 3 to 大学专科 empties the item lists of every tab.
        Level("大学专科");
        for (QComboBox* list : {sfyw->ComboBox3, sfyw->ComboBox4, sfyw->ComboBox5, sfyw->ComboBox8, sfyw->ComboBox9,
                                sfyw->ComboBox10})
            QCOMPARE(list->count(), 0);
        QVERIFY(Boxes().isEmpty());
    }

    // "增行" up to the form's lines; "删行" removes the focused line, moves
    // the lines under it up and keeps the total right.
    void lines() {
        Program p;
        Open(p);
        StartAdding(0, "大学专科");
        // The third 增行 press does nothing, because tab 1 has two lines.
        for (int i = 0; i < 3; ++i) Click(sfyw, "ToolButton11");
        QCOMPARE(sfyw->SlipLineCount, 2);
        const QList<VoucherLine> slip = sfyw->SlipLines();
        const struct {
            int focused;
            QStringList lines;
            QString total;
            int count;
        } tab1[] = {{1, {"住宿费|02|1|50", "-"}, "50.00", 1},
                    {2, {"学费|01|1|100", "-"}, "100.00", 1},
                    {0, {"学费|01|1|100", "住宿费|02|1|50"}, "150.00", 2}};
        for (const auto& c : tab1) {
            for (const VoucherLine& line : slip) line.SetShown(true);
            sfyw->SlipLineCount = 2;
            FillLine(slip[0], "学费", "1", "100");
            FillLine(slip[1], "住宿费", "1", "50");
            sfyw->FocusedSlipLine = c.focused;
            Click(sfyw, "ToolButton12");
            QCOMPARE((QStringList{Line(slip[0]), Line(slip[1])}), c.lines);
            QCOMPARE(sfyw->Edit16->text(), c.total);
            // SlipLineCount follows the number of lines shown.
            QCOMPARE(sfyw->SlipLineCount, c.count);
        }
        // the focus in a line's box marks it; leaving its amount keeps the mark
        QVERIFY(ShowActive(sfyw));
        sfyw->Edit11->setFocus();
        QCOMPARE(sfyw->FocusedSlipLine, 2);
        // Moving on to the name box keeps the mark, so a 删行 pressed afterwards still knows the
        // line.
        sfyw->Edit9->setFocus();
        QCOMPARE(sfyw->FocusedSlipLine, 2);
        // After Edit13 held the focus, the mark is 0.
        sfyw->Edit13->setFocus();
        sfyw->Edit9->setFocus();
        QCOMPARE(sfyw->FocusedSlipLine, 0);
        // 增加 pressed again gives the voucher up before the tab-3 cases.
        Click(sfyw, "ToolButton5");  // 放弃

        // Tab 3 at 其它, without a lookup.
        StartAdding(2, "其它", "");
        const QList<VoucherLine> other = sfyw->OtherLines();
        const struct {
            int focused;
            QStringList lines;
            QString total;
        } tab3[] = {{1, {"培训费|12|1|20", "教材费|13|1|30", "-"}, "50.00"},
                    {2, {"资料费|11|1|10", "教材费|13|1|30", "-"}, "40.00"},
                    {3, {"资料费|11|1|10", "培训费|12|1|20", "-"}, "30.00"}};
        for (const auto& c : tab3) {
            for (int i = 0; i < 3; ++i) Click(sfyw, "ToolButton11");
            QCOMPARE(sfyw->OtherLineCount, 3);
            FillLine(other[0], "资料费", "1", "10");
            FillLine(other[1], "培训费", "1", "20");
            FillLine(other[2], "教材费", "1", "30");
            sfyw->FocusedOtherLine = c.focused;
            Click(sfyw, "ToolButton12");
            QCOMPARE((QStringList{Line(other[0]), Line(other[1]), Line(other[2])}), c.lines);
            QCOMPARE(sfyw->Edit19->text(), c.total);
            QCOMPARE(sfyw->OtherLineCount, 2);
            // The lines are reset by hand for the next case, and the count is set back to 0.
            for (const VoucherLine& line : other) line.SetShown(false);
            sfyw->OtherLineCount = 0;
        }
        QVERIFY(Boxes().isEmpty());
    }

    // What "保存" writes on each tab, and what it refuses before writing.
    void saving() {
        Program p;
        Open(p);
        // The columns compared after each save, in the order the expected strings list them.
        const QString columns = "fcode, mocode, educationname, schoolyear, idnum, stuname, bankno, bank, tuition, "
                                "nums1, tcode, row1, accommodation, nums2, acode, row2, bookfee, bcode, nums3, row3, "
                                "Mitraining, mcode, sums";
        const QString y = QString::number(kYear);
        // All cases run in turn on one window. A refused case gives its voucher up before the next
        // one starts.
        struct Case {
            const char* name;
            int tab;
            QString level;
            std::function<void()> fill;
            QString saved;   // the newest row after the save
            QStringList boxes;
        };
        const QString refused = "错误信息|error|";
        const QList<Case> cases = {
            {"tab 1: tuition, accommodation", 0, "大学专科",
             [] {
                 // 住宿费 with quantity 2 is stored on row 2, and the total is 3500 + 1200 = 4700.
                 // The bank and the codes of empty items stay NULL.
                 FillLine(sfyw->SlipLines()[0], "学费", "1", "3500");
                 FillLine(sfyw->SlipLines()[1], "住宿费", "2", "1200");
             },
             "1|2|大学专科|" + y + "|A1|张三|6222A1|NULL|3500.00|1|01|1|1200.00|2|02|2|0.00|NULL|0|0|0.00|NULL|4700.00",
             {"提示|question|保存成功。您是否继续收交教材费？"}},
            {"tab 1: the other order", 0, "大学专科",
             [] {
                 FillLine(sfyw->SlipLines()[0], "住宿费", "1", "850.3");
                 FillLine(sfyw->SlipLines()[1], "学费", "", "");
             },
             "1|2|大学专科|" + y + "|A1|张三|6222A1|NULL|0.00|0|01|2|850.30|1|02|1|0.00|NULL|0|0|0.00|NULL|850.30",
             {"提示|question|保存成功。您是否继续收交教材费？"}},
            {"tab 1: another item is refused", 0, "大学专科",
             [] { FillLine(sfyw->SlipLines()[1], "军训费", "1", "60"); }, "",
             {refused + "第2行的项目“军训费”不是学费或住宿费，不能保存。"}},
            {"tab 1: one item twice is refused", 0, "大学专科",
             [] {
                 // The same item on both lines is refused, naming both lines.
                 FillLine(sfyw->SlipLines()[0], "学费", "1", "10");
                 FillLine(sfyw->SlipLines()[1], "学费", "1", "20");
             },
             "", {refused + "第2行与第1行都是“学费”，不能保存。"}},
            {"tab 1: a letter in the amount", 0, "大学专科",
             [] { FillLine(sfyw->SlipLines()[0], "学费", "1", "1.2.3"); }, "",
             {refused + "金额“1.2.3”不正确，请输入最多两位小数的数字。"}},
            {"tab 2: textbooks", 1, "大学专科",
             [] {
                 // A fund receipt saves with fcode 2, bookfee 120 and code 03, and mcode is stored
                 // empty, not NULL.
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->Edit12->setText("120");
             },
             "2|2|大学专科|" + y + "|A1|张三|6222A1|NULL|0.00|0|NULL|0|0.00|0|NULL|0|120.00|03|0|0|0.00||120.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 2: another item, below 0", 1, "大学专科",
             [] {
                 // A negative fund amount is accepted. −50 goes into Mitraining with code 04, and
                 // the bookfee code stays empty.
                 sfyw->ComboBox10->setEditText("军训费");
                 sfyw->Edit12->setText("-50");
             },
             "2|2|大学专科|" + y + "|A1|张三|6222A1|NULL|0.00|0|NULL|0|0.00|0|NULL|0|0.00||0|0|-50.00|04|-50.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 2: level 其它, the typed name", 2 - 1, "其它",
             [] {
                 // At 其它 the typed name is trimmed and stored with its quote. ID and card are
                 // stored empty.
                 sfyw->Edit29->setText(" O'Neil ");
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->Edit12->setText("20");
             },
             "2|2|其它|" + y + "||O'Neil||NULL|0.00|0|NULL|0|0.00|0|NULL|0|0.00||0|0|20.00|13|20.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 3: lines 1 and 3, account and bank", 2, "其它",
             [] {
                 for (int i = 0; i < 3; ++i) Click(sfyw, "ToolButton11");
                 FillLine(sfyw->OtherLines()[0], "资料费", "2", "100");
                 FillLine(sfyw->OtherLines()[2], "教材费", "3", "30");
                 sfyw->OtherLines()[1].SetShown(false);
                 sfyw->Edit18->setText("某公司");
                 sfyw->Edit25->setText("ACC");
                 sfyw->Edit26->setText("icbc");
             },
             "1|1|其它|" + y + "|NULL|某公司|ACC|icbc|100.00|2|11|1|0.00|0||0|30.00|13|3|3|0.00|NULL|130.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 3: an account alone", 2, "其它",
             [] {
                 // An account without a bank stores neither, both NULL, with mocode 2.
                 Click(sfyw, "ToolButton11");
                 FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
                 sfyw->Edit18->setText("某人");
                 sfyw->Edit25->setText("ACC");
             },
             "1|2|其它|" + y + "|NULL|某人|NULL|NULL|5.00|1|11|1|0.00|0||0|0.00||0|0|0.00|NULL|5.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 3: an empty quantity", 2, "其它",
             [] {
                 Click(sfyw, "ToolButton11");
                 // A line with an amount but no quantity is refused.
                 FillLine(sfyw->OtherLines()[0], "资料费", "", "5");
                 sfyw->Edit18->setText("某人");
             },
             "", {refused + "第1行的数量不能为空。"}},
            // a line with an amount is stored only with its item, whatever
            // emptied the item box
            {"tab 1: an amount without its item", 0, "大学专科",
             [] {
                 FillLine(sfyw->SlipLines()[0], "学费", "1", "10");
                 // An item box holding only a space counts as empty.
                 FillLine(sfyw->SlipLines()[1], " ", "1", "60");
             },
             "", {refused + "第2行的项目不能为空。"}},
            {"tab 2: an amount without its item", 1, "大学专科",
             [] {
                 // Emptying the item after choosing it leaves no item, so the amount is refused.
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->ComboBox10->setEditText("");
                 sfyw->Edit12->setText("120");
             },
             "", {refused + "第1行的项目不能为空。"}},
            {"tab 2: level 其它, an amount without its item", 1, "其它",
             [] {
                 // At 其它 with no item chosen, the amount is refused the same way.
                 sfyw->Edit29->setText("某人");
                 sfyw->Edit12->setText("20");
             },
             "", {refused + "第1行的项目不能为空。"}},
            {"tab 3: a line without its item", 2, "其它",
             [] {
                 Click(sfyw, "ToolButton11");
                 Click(sfyw, "ToolButton11");
                 FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
                 FillLine(sfyw->OtherLines()[1], "", "1", "7");
                 sfyw->Edit18->setText("某人");
             },
             "", {refused + "第2行的项目不能为空。"}},
            {"tab 3: no payer", 2, "其它",
             [] {
                 Click(sfyw, "ToolButton11");
                 FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
                 // A payer of only spaces counts as empty.
                 sfyw->Edit18->setText("  ");
             },
             "", {refused + "缴款人不能为空，保存失败。"}},
            {"tab 2: level 其它 without a payer", 1, "其它",
             [] {
                 // At 其它, tab 2 needs a typed name.
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->Edit12->setText("20");
             },
             "", {refused + "姓名不能为空，保存失败。"}},
            // the words of the amount reach 99,999,999.99, either sign
            {"tab 2: the largest amount the words write", 1, "大学专科",
             [] {
                 // −99,999,999.99 is the largest amount the words can write, and it is stored.
                 sfyw->ComboBox10->setEditText("军训费");
                 sfyw->Edit12->setText("-99999999.99");
             },
             "2|2|大学专科|" + y + "|A1|张三|6222A1|NULL|0.00|0|NULL|0|0.00|0|NULL|0|0.00||0|0|-99999999.99|04|-99999999.99",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 2: an amount beyond its words", 1, "大学专科",
             [] {
                 // One cent more than 99,999,999.99 is refused.
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->Edit12->setText("100000000");
             },
             "", {refused + "金额100,000,000.00元超过大写金额能写的99,999,999.99元，保存失败。"}},
            {"tab 1: a total beyond its words", 0, "大学专科",
             [] {
                 // The limit applies to the total: two lines of 50,000,000 make 100,000,000.
                 FillLine(sfyw->SlipLines()[0], "学费", "1", "50000000");
                 FillLine(sfyw->SlipLines()[1], "住宿费", "1", "50000000");
             },
             "", {refused + "金额100,000,000.00元超过大写金额能写的99,999,999.99元，保存失败。"}},
            {"tab 3: a total beyond its words", 2, "其它",
             [] {
                 Click(sfyw, "ToolButton11");
                 Click(sfyw, "ToolButton11");
                 // 99,999,999.99 + 0.01 = 100,000,000.00, which is refused.
                 FillLine(sfyw->OtherLines()[0], "资料费", "1", "99999999.99");
                 FillLine(sfyw->OtherLines()[1], "培训费", "1", "0.01");
                 sfyw->Edit18->setText("某人");
             },
             "", {refused + "金额100,000,000.00元超过大写金额能写的99,999,999.99元，保存失败。"}},
            // the typed texts as long as their columns take, and one character more
            {"tab 3: name, account and bank as long as they may be", 2, "其它",
             [] { FillOtherPayer(60, 40, 60); },
             "1|1|其它|" + y + "|NULL|" + QString(60, u'名') + "|" + QString(40, u'8') + "|" + QString(60, u'b') +
                 "|5.00|1|11|1|0.00|0||0|0.00||0|0|0.00|NULL|5.00",
             {"提示信息|exclamation|保存成功。"}},
            {"tab 3: a name too long", 2, "其它", [] { FillOtherPayer(61, 40, 60); }, "",
             {refused + "缴款人太长，不能超过60个字。"}},
            {"tab 3: an account too long", 2, "其它", [] { FillOtherPayer(60, 41, 60); }, "",
             {refused + "银行账号太长，不能超过40个字。"}},
            {"tab 3: a bank too long", 2, "其它", [] { FillOtherPayer(60, 40, 61); }, "",
             {refused + "开户银行太长，不能超过60个字。"}},
            {"tab 2: a typed name too long", 1, "其它",
             [] {
                 // A 61-character typed name on tab 2 is refused as on tab 3.
                 sfyw->Edit29->setText(QString(61, u'名'));
                 sfyw->ComboBox10->setEditText("教材费");
                 sfyw->Edit12->setText("20");
             },
             "", {refused + "缴款人太长，不能超过60个字。"}},
            {"tab 1: a bill number too long", 0, "大学专科",
             [] {
                 // A 31-character bill number is refused; the message names 30 as the limit.
                 FillLine(sfyw->SlipLines()[0], "学费", "1", "10");
                 sfyw->Edit17->setText(QString(31, u'9'));
             },
             "", {refused + "票据编号太长，不能超过30个字。"}},
        };
        for (const Case& c : cases) {
            const int before = p.t.Count("receipt");
            // Cases at level 其它 skip the lookup; the others add for A1.
            StartAdding(c.tab, c.level, c.level == "其它" ? "" : "A1");
            // Tab 1 always gets both lines before a case fills them.
            if (c.tab == 0) {
                Click(sfyw, "ToolButton11");
                Click(sfyw, "ToolButton11");
            }
            c.fill();
            if (QString(c.name) == "tab 1: tuition, accommodation") {
                Leave(sfyw->Edit11);
                Shot("tab1-adding");
            }
            // A successful tab-1 save asks whether to go on to textbooks and is answered 否; every
            // other box gets Ok.
            Reply(c.tab == 0 && !c.saved.isEmpty() ? ui::Answer::No : ui::Answer::Ok);
            Click(sfyw, "ToolButton3");
            QCOMPARE(Boxes(), c.boxes);
            if (c.saved.isEmpty()) {
                QCOMPARE(p.t.Count("receipt"), before);
                // A refused save keeps the voucher in adding mode. Pressing 增加 again gives it up.
                QCOMPARE(sfyw->Bar->Mode(), ui::EditMode::Adding);  // still under way
                Click(sfyw, "ToolButton5");
                continue;
            }
            QCOMPARE(p.t.Count("receipt"), before + 1);
            // Saved reads the newest row, the one just written.
            QCOMPARE(Saved(p, columns), c.saved);
            QCOMPARE(sfyw->Bar->Mode(), ui::EditMode::Browse);
        }
    }

    // A fund receipt changed to another item keeps no money under the old
    // one; "修改" of a voucher of another tab, or of a posted or exported one,
    // changes nothing.
    void modifying() {
        Program p;
        Open(p);
        ChooseTab(1);
        Level("大学专科");
        // Tab 2's query at 大学专科 shows 张三's textbooks first.
        Click(sfyw, "ToolButton1");  // 张三's textbooks, 120
        Click(sfyw, "ToolButton4");
        // While modifying, the 修改 button reads 放弃.
        QCOMPARE(sfyw->ToolButton4->text(), QString("放弃"));
        sfyw->Edit12->setText("130");
        sfyw->Edit4->setText("张三");
        // the item emptied: the amount is not stored without it
        sfyw->ComboBox10->setEditText("");
        // The refusal for the empty item is answered in advance.
        Reply();
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|第1行的项目不能为空。"});
        QCOMPARE(sfyw->Bar->Mode(), ui::EditMode::Modifying);
        // Changing the item to 军训费 moves the 130 out of bookfee into Mitraining, with code 04.
        sfyw->ComboBox10->setEditText("军训费");
        Reply();
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
        // The condition requires bookfee 0 with an empty bcode, so the old item keeps no money.
        QCOMPARE(p.t.Count("receipt",
                           "fcode = '2' and stuname = ? and bookfee = 0 and bcode = '' and Mitraining = ? and "
                           "mcode = '04'",
                           {"张三", db::Money::FromText("130").ToBind()}),
                 1);

        // a tab-1 voucher is not changed on tab 3
        ChooseTab(0);
        Level("大学专科");
        sfyw->DateTimePicker4->setDate(Day(3, 1));
        Click(sfyw, "ToolButton1");
        ChooseTab(2);
        Reply();
        // 修改 on tab 3 of a tab-1 voucher is refused, naming the voucher's tab, and the bar stays
        // in browse mode.
        Click(sfyw, "ToolButton4");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|该单据是在“学费、住宿费”页填写的，请在该页修改。"});
        QCOMPARE(sfyw->Bar->Mode(), ui::EditMode::Browse);

        // posted meanwhile, or one line exported: neither changed nor deleted
        ChooseTab(0);
        Level("大学专科");
        Click(sfyw, "ToolButton13");
        Click(sfyw, "ToolButton1");
        // dcmark2 is set in the database after the query. 修改 and 删除 both read it at the click and
        // refuse.
        p.Exec("update receipt set dcmark2 = 1 where stuname = '张三' and fcode = '1'");
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton4");
        Click(sfyw, "ToolButton2");
        QCOMPARE(Boxes(), (QStringList{"错误信息|error|已经记账，不能修改。", "错误信息|error|已经记账，不能删除。"}));
        // modified, then posted by another workstation before the save
        Click(sfyw, "ToolButton7");  // 李四's 12.50
        Click(sfyw, "ToolButton4");
        sfyw->Edit10->setText("99");
        // Another session posts the voucher during the change. The save is refused, and 99 is
        // never stored.
        p.Exec("update receipt set rmark = 1 where stuname = '李四' and fcode = '1'");
        Reply();
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"提示信息|error|已经记账，不能修改。"});
        QCOMPARE(p.t.Count("receipt", "tuition = 99"), 0);
        // another workstation acts while the question is open: nothing is deleted
        p.Exec("update receipt set rmark = 0 where stuname = '李四' and fcode = '1'");
        // 李四's tab-1 voucher, the one the loop below tries to delete.
        const QString voucher = "stuname = '李四' and fcode = '1'";
        // Each case changes the voucher while the delete question is open and checks that the
        // voucher remains. The posted mark is restored afterwards; the changed tuition of 13
        // stays.
        struct Meanwhile {
            const char* name;
            const char* statement;
            const char* message;
            const char* restore;
        } meanwhile[] = {
            {"posted", "update receipt set rmark = 1 where %1", "已经记账，不能删除。",
             "update receipt set rmark = 0 where %1"},
            {"changed", "update receipt set tuition = 13 where %1", "该记录已被其他用户修改，没有删除。", nullptr},
        };
        for (const Meanwhile& m : meanwhile) {
            // ReplyAfter runs the statement before answering 是, so the change falls between the
            // question and the deletion.
            ReplyAfter([&] { p.Exec(QString(m.statement).arg(voucher)); }, ui::Answer::Yes);
            Reply();
            Click(sfyw, "ToolButton2");
            // The question lists the voucher's facts after its first line, hence FirstLines.
            QCOMPARE(FirstLines(Boxes()), (QStringList{"提示|question|您是否要删除该条记录？", QString("提示信息|error|") + m.message}));
            QCOMPARE(p.t.Count("receipt", voucher), 1);
            if (m.restore) p.Exec(QString(m.restore).arg(voucher));
        }
        // deleted by another workstation meanwhile
        const int before = p.t.Count("receipt");
        // Another session deletes the voucher meanwhile, so the count drops by that deletion only.
        ReplyAfter([&] { p.Exec("delete from receipt where " + voucher); }, ui::Answer::Yes);
        Reply();
        Click(sfyw, "ToolButton2");
        QCOMPARE(FirstLines(Boxes()), (QStringList{"提示|question|您是否要删除该条记录？", "提示信息|error|该记录已被其他用户删除。"}));
        QCOMPARE(p.t.Count("receipt"), before - 1);
        // no voucher in its place: the operator steps to one
        QVERIFY(!sfyw->ADOQuery2->HasCurrentRow());
        QCOMPARE(sfyw->Edit10->text(), QString());
        Click(sfyw, "ToolButton7");
        // unchanged: deleted (the voucher now shown, unposted first)
        const QVariant shown = sfyw->ADOQuery2->Value("idno");
        // Clearing every mark on the voucher now shown makes it deletable, whatever marks it had.
        p.Exec("update receipt set rmark = 0, dcmark1 = 0, dcmark2 = 0, dcmark3 = 0 where idno = ?", {shown});
        Reply(ui::Answer::Yes);
        Click(sfyw, "ToolButton2");
        QCOMPARE(FirstLines(Boxes()), QStringList{"提示|question|您是否要删除该条记录？"});
        // Two fewer than before: the voucher deleted meanwhile and this one.
        QCOMPARE(p.t.Count("receipt"), before - 2);
        QCOMPARE(p.t.Count("receipt", "idno = ?", {shown}), 0);
    }

    // "记账": students' vouchers into their ledger row of the year, once;
    // other payers' lines into qtreceipt, once; the rest reported.
    void posting() {
        Program p;
        Seed(p);
        // 张三 gets ledger rows of 100 tuition this year and zero last year.
        const char* ledger = "insert into costdata (idnum, stuname, schoolyear, tuition, bookfee) values (?, ?, ?, ?, 0)";
        p.Exec(ledger, {"A1", "张三", QString::number(kYear), db::Money::FromText("100").ToBind()});
        p.Exec(ledger, {"A1", "张三", QString::number(kYear - 1), db::Money::FromText("0").ToBind()});
        // A payer at 其它 with an ID of empty text, posted as an other payer into qtreceipt.
        Add(p, {.level = "其它", .fcode = "1", .mocode = "2", .year = kYear, .idnum = "", .name = "其它的学生",
                .date = Day(3, 8), .tcode = "11", .tuition = "7", .nums1 = 1, .row1 = 1});
        // A negative amount is posted as it is.
        Add(p, {.level = "其它", .fcode = "1", .mocode = "2", .year = kYear, .idnum = QVariant(QMetaType(QMetaType::QString)),
                .name = "负数", .date = Day(3, 9), .tcode = "11", .tuition = "-20", .nums1 = 1, .row1 = 1});
        // Shown without Open: posting works by fee year, not by the query dates.
        sfyw->show();
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        const QStringList boxes = MessageTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0], QString("本次记账完成。"));
        // Seven vouchers are posted: 张三's tab-1 voucher and fund receipt into his ledger, and five
        // other-payer vouchers into qtreceipt. 李四 B1 is reported because he has no ledger row for
        // the year.
        QVERIFY2(boxes[1].startsWith(QString("%1年记账7张单据。").arg(kYear)), qPrintable(boxes[1]));
        QVERIFY2(boxes[1].contains("李四 B1：没有该年份的收费记录"), qPrintable(boxes[1]));
        // 3500 tuition and 800 accommodation, 120 textbooks; last year's row untouched
        QCOMPARE(Ledger(p, "A1", kYear), QString("3600.00|800.00|120.00|0.00"));
        QCOMPARE(Ledger(p, "A1", kYear - 1), QString("0.00|0.00|0.00|0.00"));
        // 李四 B1's two vouchers stay unposted, and last year's one is not touched.
        QCOMPARE(p.t.Count("receipt", "rmark = 0 and schoolyear = ?", {QString::number(kYear)}), 2);
        QCOMPARE(p.t.Count("receipt", "rmark = 0 and schoolyear = ?", {QString::number(kYear - 1)}), 1);
        QStringList copied;
        {
            // One qtreceipt row per item line, in insertion order. The tuition-column lines of the
            // other payers come first, then the textbook lines; X单位's fund receipt has quantity 0.
            QSqlQuery q = p.t.conn().Exec("select name, pcode, nums, moneys from qtreceipt order by idno");
            while (q.next())
                copied << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString() + " " +
                              db::Money::FromVariant(q.value(3)).ToFixed();
        }
        QCOMPARE(copied, (QStringList{"某公司 11 2 100.00", "个人 12 1 40.00", "其它的学生 11 1 7.00",
                                      "负数 11 1 -20.00", "某公司 13 3 30.00", "X单位 13 0 20.00"}));

        // again: nothing more for the year
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        QCOMPARE(MessageTexts().value(1).section('\n', 0, 0), QString("%1年没有可记账的单据。").arg(kYear));
        // A second posting adds nothing: qtreceipt keeps its 6 rows and the ledger is unchanged.
        QCOMPARE(p.t.Count("qtreceipt"), 6);
        QCOMPARE(Ledger(p, "A1", kYear), QString("3600.00|800.00|120.00|0.00"));

        // a failure after the ledger update leaves everything as it was
        p.Exec("update receipt set rmark = 0");
        p.Exec("drop table qtreceipt");
        Reply();
        Click(sfyw, "ToolButton8");
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Ledger(p, "A1", kYear), QString("3600.00|800.00|120.00|0.00"));
        QCOMPARE(p.t.Count("receipt", "rmark = 1"), 0);

        // no fee year
        sfyw->ComboBox1->setCurrentIndex(-1);
        Reply();
        Click(sfyw, "ToolButton8");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|请选择收费年份。"});
    }

    // Two workstations post one fee year at once: each voucher counts once
    // in the ledger and in qtreceipt; the second is told (the claim's or the
    // database's busy message) or, having waited, posts nothing.
    void twoWorkstationsPostOnce() {
        Program p;
        Seed(p);
        const char* ledger = "insert into costdata (idnum, stuname, schoolyear, tuition, bookfee) values (?, ?, ?, ?, 0)";
        p.Exec(ledger, {"A1", "张三", QString::number(kYear), db::Money::FromText("100").ToBind()});
        const QString year = QString::number(kYear);
        // The first workstation posts inside an open transaction, so its claims stay held until
        // Commit.
        p.t.conn().Begin();
        const CashPosting first = PostCashVouchers(p.t.conn(), year);
        // Five vouchers: 张三's two and the three other-payer vouchers of the year.
        QCOMPARE(first.students + first.others, 5);
        QString otherMessage;
        CashPosting second;
        std::atomic<bool> ended = false;
        // The second workstation posts on its own connection in a thread and catches a database
        // error to check its message.
        std::thread other([&] {
            db::Connection c;
            c.Open(p.t.settings());
            try {
                second = PostCashVouchers(c, year);
            } catch (const db::DbError& e) {
                otherMessage = e.message();
            }
            // Lets the wait below stop as soon as the thread has finished.
            ended = true;
        });
        // PostgreSQL: the other waits on the claimed vouchers, or was told at once;
        // SQLite shows no waiting session: a while
        if (p.t.conn().IsPostgres())
            (void)QTest::qWaitFor([&] { return ended || BlocksAnother(p.t.conn()); }, 60000);
        else
            QThread::msleep(300);
        // Commit releases the first workstation's claims, so the thread can end whichever way it
        // went.
        p.t.conn().Commit();
        other.join();
        // Three outcomes are accepted: the claim's busy message, the database's busy message, or a
        // posting that waited and then found nothing.
        QVERIFY2(otherMessage == kPostingBusy || otherMessage.contains(QStringLiteral("正被其他用户使用")) ||
                     (otherMessage.isEmpty() && second.students + second.others == 0),
                 qPrintable(otherMessage));
        // The ledger shows 3600 tuition and qtreceipt 4 rows, so each voucher was counted once.
        QCOMPARE(Ledger(p, "A1", kYear), QString("3600.00|800.00|120.00|0.00"));
        QCOMPARE(p.t.Count("qtreceipt"), 4);
        // Only 李四 B1's two vouchers remain unposted.
        QCOMPARE(p.t.Count("receipt", "rmark = 0 and schoolyear = ?", {year}), 2);

        // the window of the second workstation afterwards: nothing more
        sfyw->show();
        // 记账 in the window afterwards finds nothing more for the year.
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        QCOMPARE(MessageTexts().value(1).section('\n', 0, 0), QString("%1年没有可记账的单据。").arg(kYear));
        QCOMPARE(Ledger(p, "A1", kYear), QString("3600.00|800.00|120.00|0.00"));
        QCOMPARE(p.t.Count("qtreceipt"), 4);
    }

    // A look-up runs when the operator asks for one: leaving a key box he
    // did not change looks nothing up, under 修改 too, where the voucher
    // keeps its own student, numbers and card; a key that several students
    // share (a name, a student or examinee number) takes none of them and
    // says so; under 修改 a look-up of another student asks first. On tabs
    // 1 and 2. After each: the voucher, and 记账 gives A0 and G0 nothing.
    void aLookUpRunsWhenTheOperatorAsks_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("voucher");  // which voucher PayerOf reads
        QTest::addColumn<QString>("payer");
        const QString y = QString::number(kYear);
        const QString slip = "nontaxbillid = 'B001'", fund = "fcode = '2' and stuname = '张三'";
        const QString newest = "idno = (select max(idno) from receipt)";
        const QString saved = "提示|question|保存成功。您是否继续收交教材费？";
        const QString fundSaved = "提示信息|exclamation|保存成功。";
        // A1 as his vouchers hold him, with the old card 6222A1 rather than the register's 6222A9.
        const QString a1 = "T1|S1|6222A1|A1|张三|" + y;  // as his vouchers hold him
        // The question a lookup of A0 raises under 修改 of A1's voucher.
        const QString toA0 = "提示|question|该单据的缴款人是张三（A1），查到的是张三（A0）。您是否要把该单据改为张三（A0）的？";
        // 姓名 张三 typed, the focus left in it; 查询 and 修改 of A1's voucher
        // on the tab
        const auto change = [](int tab) {
            // The name typed into Edit4 keeps the focus, so 查询 runs filtered by 张三 with no lookup,
            // and A1's voucher is shown.
            ChooseTab(tab);
            Level("大学专科");
            TypeInto(sfyw->Edit4, "张三");
            Click(sfyw, "ToolButton1");
            Click(sfyw, "ToolButton4");
        };
        // a click into the tab's first amount, 99.99 typed, 保存
        const auto saveAmount = [](int tab) {
            // The mouse focus into the amount leaves the name box; since it is unchanged, nothing
            // is looked up.
            QLineEdit* amount = tab == 0 ? sfyw->Edit10 : sfyw->Edit12;
            amount->setFocus(Qt::MouseFocusReason);
            amount->setText("99.99");
            Reply(tab == 0 ? ui::Answer::No : ui::Answer::Ok);
            Click(sfyw, "ToolButton3");
        };
        // a key typed and left by Tab (a box about it answered)
        const auto typeKey = [](QLineEdit* box, const QString& key) {
            // TypeInto leaves the focus in the box; the Tab that follows is what ends the typing
            // there.
            TypeInto(box, key);
            Reply(ui::Answer::Ok);
            Press(box, Qt::Key_Tab);
        };
        // 增加 of 学费 100 on tab 1, or 教材费 50 on tab 2, saved
        const auto addAndSave = [](int tab) {
            Click(sfyw, "ToolButton5");
            if (tab == 0) {
                Click(sfyw, "ToolButton11");
                FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
            } else {
                sfyw->ComboBox10->setEditText("教材费");
                sfyw->Edit12->setText("50");
            }
            Reply(tab == 0 ? ui::Answer::No : ui::Answer::Ok);
            Click(sfyw, "ToolButton3");
        };
        // between 修改 and 保存: what the operator does, and the boxes it brings
        const QList<std::tuple<const char*, Steps, QStringList>> changes = {
            {"a click from 姓名 into 金额", [] {}, {}},
            {"张三 typed again",
             [] {
                 TypeInto(sfyw->Edit4, "张三");
                 Reply();
             },
             {SharedKey("姓名", "张三")}},
            {"each key box left by Tab or Enter",
             [] {
                 // Tab or Return out of each key box, with nothing changed, looks nothing up.
                 for (QLineEdit* box : {sfyw->Edit1, sfyw->Edit2, sfyw->Edit3, sfyw->Edit4}) {
                     box->setFocus();
                     Press(box, box == sfyw->Edit3 ? Qt::Key_Return : Qt::Key_Tab);
                 }
             },
             {}},
            {"考生号 left by a click: his own card", [] { sfyw->Edit1->setFocus(); }, {}},
            {"his own ID typed again: his own card", [] { TypeInto(sfyw->Edit2, "a1"); }, {}},
            {"A0's ID typed, 否: the boxes back",
             [] {
                 // Typing A0 over the ID asks before taking him. 否 restores the voucher's payer in
                 // the boxes.
                 TypeInto(sfyw->Edit2, "A0");
                 Reply(ui::Answer::No);
                 sfyw->Edit1->setFocus(Qt::MouseFocusReason);
                 QCOMPARE(Group().mid(0, 4), (QStringList{"T1", "A1", "S1", "张三"}));
             },
             {toA0}},
        };
        // Each change runs on tab 1 and tab 2. On tab 1, 99.99 replaces the 800 of accommodation:
        // 3500 + 99.99 = 3599.99.
        for (const int tab : {0, 1}) {
            const QString where = tab == 0 ? slip : fund, was = tab == 0 ? "|3599.99" : "|99.99";
            const QString ok = tab == 0 ? saved : fundSaved;
            for (const auto& [name, middle, asked] : changes)
                QTest::addRow("tab %d: 修改 of A1's, %s", tab + 1, name)
                    << Steps([=] {
                           change(tab);
                           middle();
                           saveAmount(tab);
                       })
                    << asked + QStringList{ok} << where << a1 + was;
            // Three Returns leave the ID box and go on. The lookup runs once, and the new voucher
            // takes the register's card 6222A9.
            QTest::addRow("tab %d: A1's ID, Enter three times, 增加", tab + 1)
                << Steps([=] {
                       ChooseTab(tab);
                       Level("大学专科");
                       TypeInto(sfyw->Edit2, "A1");
                       for (int i = 0; i < 3; ++i) Press(QApplication::focusWidget(), Qt::Key_Return);
                       addAndSave(tab);
                   })
                << QStringList{ok} << newest << "T1|S1|6222A9|A1|张三|" + y + (tab == 0 ? "|100.00" : "|50.00");
            // S7 is shared by G0 and G1. The shared-key message appears, no student is taken, and
            // the save is refused with the tab's own message.
            QTest::addRow("tab %d: 学号 S7, 增加: refused", tab + 1)
                << Steps([=] {
                       ChooseTab(tab);
                       Level("大学专科");
                       typeKey(sfyw->Edit3, "S7");
                       QCOMPARE(Group(), (QStringList{"", "", "S7", "", "", "", "", ""}));
                       addAndSave(tab);
                       Click(sfyw, "ToolButton5");  // 放弃
                   })
                << QStringList{SharedKey("学号", "S7"), tab == 0 ? "错误信息|error|身份证号或姓名不能为空，保存失败。"
                                                               : "错误信息|error|姓名不能为空，保存失败。"}
                << "stuno = 'S7'" << "none";
            // K9 is shared, so no one is taken. The ID G1 then takes 钱七, whose examinee number K9
            // and student number S7 are stored.
            QTest::addRow("tab %d: 考生号 K9, then G1's ID, 增加: G1's", tab + 1)
                << Steps([=] {
                       ChooseTab(tab);
                       Level("大学专科");
                       typeKey(sfyw->Edit1, "K9");
                       TypeInto(sfyw->Edit2, "G1");
                       Press(sfyw->Edit2, Qt::Key_Tab);
                       addAndSave(tab);
                   })
                << QStringList{SharedKey("考生号", "K9"), ok} << newest
                << "K9|S7|6222G1|G1|钱七|" + y + (tab == 0 ? "|100.00" : "|50.00");
        }
    }
    void aLookUpRunsWhenTheOperatorAsks() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, voucher);
        QFETCH(QString, payer);
        Program p;
        // SeedNamesakes instead of Open, so the query dates are set here.
        SeedNamesakes(p);
        QVERIFY(ShowActive(sfyw));
        sfyw->DateTimePicker4->setDate(Day(1, 1));
        sfyw->DateTimePicker5->setDate(Day(12, 31));
        steps();
        Shot(QStringLiteral("lookup ") + QString::fromUtf8(QTest::currentDataTag()));
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(PayerOf(p, voucher), payer);
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        QCOMPARE(MessageTexts().size(), 2);
        // Every voucher of the four students for the year ends posted.
        QCOMPARE(p.t.Count("receipt", "rmark = 0 and idnum in ('A0', 'A1', 'G0', 'G1') and schoolyear = ?",
                           {QString::number(kYear)}),
                 0);
        // Nothing was saved under A0 or G0, so their ledger rows stay zero.
        for (const char* id : {"A0", "G0"}) QCOMPARE(Ledger(p, id, kYear), QString("0.00|0.00|0.00|0.00"));
    }

    // 删行 of a line of a student's voucher being changed holds every payer
    // box to the voucher's payer as 删除 does: after 清除 or another
    // student's look-up it is refused and the line stays; shown as 修改 shows
    // it, the line goes. 放弃 leaves the voucher as stored.
    void deletingALineOfTheVoucherChanged_data() {
        QTest::addColumn<QString>("key");  // typed into 身份证号 and left; "清除" for that button
        QTest::addColumn<QString>("refused");
        QTest::newRow("清除") << "清除" << "没有显示该单据的缴款人，没有删除，请重新查询或选择单据后再删除。";
        QTest::newRow("李四's ID and Tab") << "B1" << "考生号“T3”与该单据的缴款人不符，没有删除，请重新查询或选择单据后再删除。";
        QTest::newRow("as 修改 shows it") << "" << "";
    }
    void deletingALineOfTheVoucherChanged() {
        QFETCH(QString, key);
        QFETCH(QString, refused);
        Program p;
        Open(p);
        ChooseTab(0);
        Level("大学专科");
        sfyw->DateTimePicker4->setDate(Day(3, 1));
        Click(sfyw, "ToolButton1");  // 张三's: 住宿费 800 on line 1, 学费 3500 on line 2
        Click(sfyw, "ToolButton4");
        // 清除 empties the payer boxes while the voucher is being changed.
        if (key == "清除") {
            Click(sfyw, "ToolButton13");
        } else if (!key.isEmpty()) {
            sfyw->Edit2->setText(key);
            Reply(ui::Answer::Yes);  // 修改 asks before he takes the voucher
            Leave(sfyw->Edit2);
            QCOMPARE(FirstLines(Boxes()),
                     QStringList{"提示|question|该单据的缴款人是张三（A1），查到的是李四（B1）。您是否要把该单据改为李四（B1）的？"});
        }
        QVERIFY(Boxes().isEmpty());
        const QList<VoucherLine> slip = sfyw->SlipLines();
        const QStringList before = {Line(slip[0]), Line(slip[1])};
        QVERIFY(before[0].startsWith("住宿费|") && before[1].startsWith("学费|"));
        sfyw->FocusedSlipLine = 1;
        if (!refused.isEmpty()) Reply();
        Click(sfyw, "ToolButton12");
        if (refused.isEmpty()) {
            QVERIFY(Boxes().isEmpty());
            QCOMPARE((QStringList{Line(slip[0]), Line(slip[1])}), (QStringList{before[1], "-"}));
        } else {
            QCOMPARE(Boxes(), QStringList{"错误信息|error|" + refused});
            QCOMPARE((QStringList{Line(slip[0]), Line(slip[1])}), before);
        }
        Click(sfyw, "ToolButton4");  // 放弃
        // After 放弃 the stored voucher is unchanged, with rows 2 and 1 as seeded.
        QCOMPARE(p.t.Count("receipt", "idnum = 'A1' and fcode = '1' and accommodation = 800 and tuition = 3500 and "
                                      "row1 = 2 and row2 = 1"),
                 1);
    }

    // Each tab acts on its own vouchers and stores its own kind: 删除 of a
    // voucher written on another tab is refused as 修改 is; 增加 takes the
    // tab's level (tab 3 其它, tabs 1 and 2 the level chosen), not the level a
    // voucher shown put into the box; no save stores a voucher that 记账
    // cannot post: tab 3 at another level than 其它, a student's voucher
    // without an ID number, a student's ID number under another payer's name.
    // After each: the newest voucher, the vouchers' count, and 记账 posting
    // every voucher the steps stored.
    void eachTabItsOwnVouchers_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("newest");  // educationname|fcode|idnum|stuname|sums
        QTest::addColumn<int>("added");       // vouchers more than before the steps
        // The voucher of no ID the test function adds is the newest row whenever the steps store
        // nothing.
        const QString legacy = "大学专科|1|NULL|旧单位|9.00";
        const auto otherTab = [](const QString& tab) {
            return "错误信息|error|该单据是在“" + tab + "”页填写的，请在该页删除。";
        };
        const auto step = [](const char* button, int times = 1) {
            for (int i = 0; i < times; ++i) Click(sfyw, button);
        };
        const auto deleting = [] {
            Reply(ui::Answer::Yes);
            Click(sfyw, "ToolButton2");
        };
        const auto save = [](ui::Answer answer = ui::Answer::Ok) {
            Reply(answer);
            Click(sfyw, "ToolButton3");
        };
        const auto tuition = [] {
            Click(sfyw, "ToolButton11");
            FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
        };
        const auto otherLine = [] {
            Click(sfyw, "ToolButton11");
            FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
            sfyw->Edit18->setText("某公司");
        };
        const auto levelIs = [](const QString& level) { QCOMPARE(sfyw->ComboBox2->currentText(), level); };
        const QString saved = "提示信息|exclamation|保存成功。";
        // The refusal when a student's ID is typed under another payer's name.
        const QString notHis = "错误信息|error|身份证号“A1”是学生“张三”的身份证号，不能记在缴款人“某公司”名下，没有保存。";

        // 删除 of a voucher shown on another tab than its own
        const struct {
            const char* row;
            int tab;
            const char* button;  // ▲ or ▼, so many times
            int times;
            QString written;  // the voucher's own tab
        } elsewhere[] = {
            {"tab 3, ▲ to 张三's tab-1 voucher, 删除: refused", 2, "ToolButton6", 1, "学费、住宿费"},
            {"tab 2, ▼ to 李四's tab-1 voucher, 删除: refused", 1, "ToolButton7", 1, "学费、住宿费"},
            {"tab 1, ▼▼ to 张三's fund receipt, 删除: refused", 0, "ToolButton7", 2, "教材费及其它"},
        };
        // Each case steps on its tab to a voucher written on another tab, and 删除 is refused,
        // naming that tab.
        for (const auto& e : elsewhere)
            QTest::newRow(e.row) << Steps([=] {
                ChooseTab(e.tab);
                step(e.button, e.times);
                deleting();
            }) << QStringList{otherTab(e.written)} << legacy << 0;
        QTest::newRow("tab 1, ▼ to 某公司's tab-3 voucher, A1 typed, 增加 at the level chosen: refused")
            << Steps([=] {
                   // Four ▼ presses from 张三's first voucher reach 某公司's tab-3 voucher, whose level
                   // 其它 is shown.
                   step("ToolButton7", 4);
                   levelIs("其它");
                   TypeInto(sfyw->Edit2, "A1");
                   Press(sfyw->Edit2, Qt::Key_Tab);
                   // 增加 puts back the level chosen on tab 1. A1 was typed at 其它, so no lookup ran,
                   // and the save is refused.
                   Click(sfyw, "ToolButton5");
                   levelIs("大学专科");
                   tuition();
                   save();
               })
            << QStringList{"错误信息|error|身份证号“A1”与查到的学生不符，没有保存，请重新查询学生后再保存。"} << legacy << 0;
        // tab 1 at level 其它: the payer's ID number and name typed, a line of 100
        const auto otherPayer = [=](const QString& id, const QString& name, ui::Answer answer = ui::Answer::Ok) {
            return Steps([=] {
                Level("其它");
                TypeInto(sfyw->Edit2, id);
                if (!name.isEmpty()) TypeInto(sfyw->Edit4, name);
                Click(sfyw, "ToolButton5");
                tuition();
                save(answer);
            });
        };
        QTest::newRow("tab 1, level 其它, 张三's ID under 某公司: refused")
            << otherPayer("A1", "某公司") << QStringList{notHis} << legacy << 0;
        // A student's ID under his own name is stored at level 其它, with the ID upper-cased.
        QTest::newRow("tab 1, level 其它, 张三's ID under his own name: stored at 其它")
            << otherPayer("a1", "张三", ui::Answer::No) << QStringList{"提示|question|保存成功。您是否继续收交教材费？"}
            << "其它|1|A1|张三|100.00" << 1;
        // A typed ID without a name is refused.
        QTest::newRow("tab 1, level 其它, an ID and no name: refused")
            << otherPayer("X9", "") << QStringList{"错误信息|error|缴款人不能为空，保存失败。"} << legacy << 0;
        QTest::newRow("tab 2, level 其它, 张三's ID under 某公司: refused")
            << Steps([=] {
                   ChooseTab(1);
                   Level("其它");
                   TypeInto(sfyw->Edit2, "A1");
                   Click(sfyw, "ToolButton5");
                   sfyw->Edit29->setText("某公司");
                   sfyw->ComboBox10->setEditText("教材费");
                   sfyw->Edit12->setText("50");
                   save();
               })
            << QStringList{notHis} << legacy << 0;
        // ▲ on tab 3 keeps 张三's tab-1 voucher at 大学专科. 增加 on tab 3 sets the level to 其它.
        QTest::newRow("tab 3, ▲ to 张三's tab-1 voucher, 增加: level 其它")
            << Steps([=] {
                   ChooseTab(2);
                   step("ToolButton6");
                   levelIs("大学专科");
                   Click(sfyw, "ToolButton5");
                   levelIs("其它");
                   otherLine();
                   save();
               })
            << QStringList{saved} << "其它|1|NULL|某公司|5.00" << 1;
        // Texts close to 其它 typed on tab 3 are replaced by 其它 at 增加.
        for (const char* typed : {"其他", "其 它"})
            QTest::newRow(qPrintable(QString("tab 3, “%1” typed into 学历层次, 增加: level 其它").arg(typed)))
                << Steps([=] {
                       ChooseTab(2);
                       Level(typed);
                       Click(sfyw, "ToolButton5");
                       levelIs("其它");
                       otherLine();
                       save();
                   })
                << QStringList{saved} << "其它|1|NULL|某公司|5.00" << 1;
        QTest::newRow("tab 3, ▼ to a voucher of no ID at 大学专科, 修改, 保存: refused")
            << Steps([=] {
                   ChooseTab(2);
                   // Seven ▼ presses reach the voucher of no ID at 大学专科, the eighth in the browse
                   // set.
                   step("ToolButton7", 7);
                   QCOMPARE(sfyw->Edit18->text(), QString("旧单位"));
                   Click(sfyw, "ToolButton4");
                   save();
               })
            << QStringList{"错误信息|error|“其它收费”页只收学历层次为“其它”的缴款人的款项，学历层次“大学专科”的单据没有保存。"}
            << legacy << 0;
        QTest::newRow("tab 1, a student of no ID number looked up, 增加: refused")
            << Steps([=] {
                   // 赵七 is found by examinee number T7 but has no ID, so the save is refused.
                   TypeInto(sfyw->Edit1, "T7");
                   Press(sfyw->Edit1, Qt::Key_Tab);
                   QCOMPARE(sfyw->Edit4->text(), QString("赵七"));
                   Click(sfyw, "ToolButton5");
                   tuition();
                   save();
               })
            << QStringList{"错误信息|error|该学生没有身份证号，单据无法记账，没有保存。"} << legacy << 0;
    }
    void eachTabItsOwnVouchers() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, newest);
        QFETCH(int, added);
        Program p;
        Seed(p);
        AddOtherTuition(p);
        AddLedgerRows(p);
        // a student the register holds without an ID number, and a voucher of
        // no ID number stored at a student's level (by an earlier version)
        p.Exec("insert into student (idnum, stuname, stutestno, Educationname) values (NULL, '赵七', 'T7', '大学专科')");
        // A voucher of no ID at 大学专科, dated 8 March, making it the newest row before the steps.
        Add(p, {.level = "大学专科", .fcode = "1", .mocode = "2", .year = kYear,
                .idnum = QVariant(QMetaType(QMetaType::QString)), .name = "旧单位", .date = Day(3, 8), .tcode = "11",
                .tuition = "9", .nums1 = 1, .row1 = 1});
        sfyw->show();
        sfyw->DateTimePicker4->setDate(Day(1, 1));
        sfyw->DateTimePicker5->setDate(Day(12, 31));
        QVERIFY(ShowActive(sfyw));
        const int before = p.t.Count("receipt");
        // The highest id before the steps. Every voucher with a higher id was written by the
        // steps.
        const int last = p.Scalar("select max(idno) from receipt").toInt();
        ChooseTab(0);
        Level("大学专科");
        steps();
        // A voucher left under way is given up, so the checks and 记账 see stored data only.
        if (sfyw->Bar->Mode() == ui::EditMode::Modifying) Click(sfyw, "ToolButton4");
        if (sfyw->Bar->Mode() == ui::EditMode::Adding) Click(sfyw, "ToolButton5");
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(Saved(p, "educationname, fcode, idnum, stuname, sums"), newest);
        QCOMPARE(p.t.Count("receipt"), before + added);
        // 记账 posts every voucher the steps stored
        Reply(ui::Answer::Ok, 2);
        Click(sfyw, "ToolButton8");
        QCOMPARE(MessageTexts().size(), 2);
        // Every voucher the steps stored must now be posted.
        QCOMPARE(p.t.Count("receipt", "idno > ? and rmark = 0", {last}), 0);
    }

    // 删除 right after 保存: the save empties the payer boxes (a tab-1 save
    // answered 否, a tab-2 save), and 删除 says that no payer is shown instead
    // of naming an empty box; a tab-1 save answered 是 keeps the payer shown,
    // and 删除 takes the voucher saved.
    void deletingRightAfterSaving_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("boxes");  // their first lines
        QTest::addColumn<int>("added");
        const QString noPayer = "错误信息|error|没有显示该单据的缴款人，没有删除，请重新查询或选择单据后再删除。";
        const QString saved = "提示信息|exclamation|保存成功。", more = "提示|question|保存成功。您是否继续收交教材费？";
        const auto tuition = [](ui::Answer answer) {
            TypeInto(sfyw->Edit2, "A1");
            Press(sfyw->Edit2, Qt::Key_Tab);
            Click(sfyw, "ToolButton5");
            Click(sfyw, "ToolButton11");
            FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
            Reply(answer);
            Click(sfyw, "ToolButton3");
        };
        const auto textbooks = [](bool other) {
            ChooseTab(1);
            // At 其它 there is no lookup; the payer's name is typed on the form.
            if (other) Level("其它");
            else {
                TypeInto(sfyw->Edit2, "A1");
                Press(sfyw->Edit2, Qt::Key_Tab);
            }
            Click(sfyw, "ToolButton5");
            if (other) sfyw->Edit29->setText("某人");
            sfyw->ComboBox10->setEditText("教材费");
            sfyw->Edit12->setText("50");
            Reply();
            Click(sfyw, "ToolButton3");
        };
        const auto deleting = [] {
            Reply(ui::Answer::Yes);
            Click(sfyw, "ToolButton2");
        };
        // Answering 否 empties the payer boxes, so 删除 finds no payer.
        QTest::newRow("tab 1, 保存, 否, 删除") << Steps([=] {
            tuition(ui::Answer::No);
            deleting();
        }) << QStringList{more, noPayer} << 1;
        QTest::newRow("tab 2, 保存, 删除") << Steps([=] {
            textbooks(false);
            deleting();
        }) << QStringList{saved, noPayer} << 1;
        QTest::newRow("tab 2 at 其它, 保存, 删除") << Steps([=] {
            textbooks(true);
            deleting();
        }) << QStringList{saved, noPayer} << 1;
        // Answering 是 keeps the payer, and the voucher just saved is deleted, leaving no new row.
        QTest::newRow("tab 1, 保存, 是, 删除: deleted") << Steps([=] {
            tuition(ui::Answer::Yes);
            deleting();
        }) << QStringList{more, "提示|question|您是否要删除该条记录？"} << 0;
    }
    void deletingRightAfterSaving() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, boxes);
        QFETCH(int, added);
        Program p;
        Open(p);
        QVERIFY(ShowActive(sfyw));
        const int before = p.t.Count("receipt");
        ChooseTab(0);
        Level("大学专科");
        steps();
        QCOMPARE(FirstLines(Boxes()), boxes);
        QCOMPARE(p.t.Count("receipt"), before + added);
    }

    // An item is stored with its code and posted by it, and the level is
    // counted by the reports: each only as its list offers it. A text typed
    // over an item on any tab, or over the level, is refused at 保存, naming
    // the box and the line, and nothing is stored; the voucher stays under
    // way. A tab-3 voucher changed keeps the items of 其它 it was added with.
    void aListBoxTakesWhatItsListHolds_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("box");  // "" when the save stores the voucher
        // Builds the refusal that names the box and line of a text not in its list.
        const auto unlisted = [](const QString& what) {
            return "错误信息|error|" + what + "不在列表中，请从列表中选择，不能保存。";
        };
        // 教材 is only part of the item 教材费, and it is not in the list.
        QTest::newRow("tab 2: 教材 typed for a student")
            << Steps([] {
                   StartAdding(1, "大学专科");
                   sfyw->ComboBox10->setEditText("教材");
                   sfyw->Edit12->setText("120");
               })
            << unlisted("第1行的项目“教材”");
        QTest::newRow("tab 2 at 其它: an item typed")
            << Steps([] {
                   StartAdding(1, "其它", "");
                   sfyw->Edit29->setText("某人");
                   sfyw->ComboBox10->setEditText("资料");
                   sfyw->Edit12->setText("5");
               })
            << unlisted("第1行的项目“资料”");
        QTest::newRow("tab 3: line 2 typed over")
            << Steps([] {
                   StartAdding(2, "其它", "");
                   Click(sfyw, "ToolButton11");
                   Click(sfyw, "ToolButton11");
                   FillLine(sfyw->OtherLines()[0], "资料费", "1", "5");
                   FillLine(sfyw->OtherLines()[1], "资料", "1", "7");
                   sfyw->Edit18->setText("某公司");
               })
            << unlisted("第2行的项目“资料”");
        // 学费 is listed at 大学专科, but 大学本科 has no items.
        QTest::newRow("tab 1: 学费 at a level without it")
            << Steps([] {
                   StartAdding(0, "大学本科");
                   Click(sfyw, "ToolButton11");
                   FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
               })
            << unlisted("第1行的项目“学费”");
        // A level typed that is not in the level list.
        QTest::newRow("tab 1: the level typed over")
            << Steps([] {
                   StartAdding(0, "大专");
                   Click(sfyw, "ToolButton11");
                   FillLine(sfyw->SlipLines()[0], "学费", "1", "100");
               })
            << unlisted("学历层次“大专”");
        // 某公司's voucher of 资料费 100 and 教材费 30, changed
        const auto changeOther = [] {
            // Tab 3's query shows 某公司's voucher first.
            ChooseTab(2);
            Click(sfyw, "ToolButton1");
            Click(sfyw, "ToolButton4");
        };
        QTest::newRow("tab 3 changed: an item typed over")
            << Steps([=] {
                   changeOther();
                   sfyw->OtherLines()[0].item->setEditText("资料X");
               })
            << unlisted("第1行的项目“资料X”");
        // Only the amount changes: tuition 90, textbooks 30 kept, total 120.
        QTest::newRow("tab 3 changed: its items kept")
            << Steps([=] {
                   changeOther();
                   sfyw->OtherLines()[0].amount->setText("90");
               })
            << QString();
    }
    void aListBoxTakesWhatItsListHolds() {
        QFETCH(Steps, steps);
        QFETCH(QString, box);
        Program p;
        Open(p);
        // Reads every receipt row, so a refusal can be shown to have written nothing.
        const auto stored = [&p] {
            QStringList rows;
            QSqlQuery q = p.t.conn().Exec("select educationname, fcode, idnum, stuname, tcode, tuition, acode, "
                                          "accommodation, bcode, bookfee, mcode, Mitraining, sums from receipt "
                                          "order by idno");
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < 13; ++i) row << q.value(i).toString();
                rows << row.join('|');
            }
            return rows;
        };
        const QStringList before = stored();
        // The mode after the steps, adding or modifying, must be the same after a refused save.
        const ui::EditMode mode = (steps(), sfyw->Bar->Mode());
        Reply();
        Click(sfyw, "ToolButton3");
        if (box.isEmpty()) {
            QCOMPARE(Boxes(), QStringList{"提示信息|exclamation|保存成功。"});
            QCOMPARE(p.t.Count("receipt", "stuname = '某公司' and tuition = 90 and tcode = '11' and bookfee = 30 and "
                                          "bcode = '13' and sums = 120"),
                     1);
            return;
        }
        QCOMPARE(Boxes(), QStringList{box});
        QCOMPARE(sfyw->Bar->Mode(), mode);  // still under way
        QCOMPARE(stored(), before);
    }

    // PostgreSQL: another workstation deletes or changes 张三's voucher
    // while it is being modified, and the program's server session ends.
    // 保存 writes nothing and says that the connection was made again; 李四's
    // voucher, next in the browse set, keeps its amount.
    void aSaveAfterAReconnectionWritesNothing_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("deleted") << "delete from receipt where stuname = '张三' and fcode = '1'";
        QTest::newRow("changed") << "update receipt set tuition = 3600 where stuname = '张三' and fcode = '1'";
    }
    void aSaveAfterAReconnectionWritesNothing() {
        // Only PostgreSQL has a server session that can end.
        if (Backend() != db::Backend::PostgreSQL) QSKIP("a SQLite file has no server session");
        QFETCH(QString, meanwhile);
        Program p;
        Open(p);
        ChooseTab(0);
        Level("大学专科");
        Click(sfyw, "ToolButton1");
        // 查询 from 1 January shows the posted voucher of 1 February first, so the loop steps on to
        // 张三's voucher.
        for (int i = 0; i < 5 && sfyw->ADOQuery2->AsString("stuname") != QStringLiteral("张三"); ++i)
            Click(sfyw, "ToolButton7");
        QCOMPARE(sfyw->ADOQuery2->AsString("stuname"), QString("张三"));
        Click(sfyw, "ToolButton4");
        sfyw->Edit10->setText("99");
        // ChangedAndRestarted runs the statement as another workstation and ends the program's
        // session.
        ChangedAndRestarted(p, meanwhile);
        Reply();
        Click(sfyw, "ToolButton3");
        QCOMPARE(Boxes(), QStringList{"错误信息|error|保存失败。" + db::ReconnectedLine()});
        QCOMPARE(p.t.Count("receipt", "tuition = 99"), 0);
        // 李四's voucher, next in the browse set, keeps its 12.5.
        QCOMPARE(p.t.Count("receipt", "stuname = ? and fcode = '1' and tuition = 12.5", {QStringLiteral("李四")}), 1);
    }
};

VELDOR_TEST_MAIN(CashDeskTest)
#include "sfyw_test.moc"
