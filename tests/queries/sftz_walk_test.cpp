// Random walks through 收费调账 (a look-up by each key box left by Tab, Enter
// or a click elsewhere, a box typed over and not left, a paste, the level,
// the fee year and the import dates, the out and in items, a row clicked in
// either grid, the out and in modes and the part amount, 调账) over four
// students who differ in every fact. After every 调账 either nothing changed,
// or every row it changed or added (withholding rows, ledger rows, the log)
// is one student's, the key boxes showed him at the click, and no other
// student's row changed.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSqlQuery>
#include <memory>

#include "QueryFixture.h"
#include "platform/db/Money.h"
#include "platform/ui/FocusLeave.h"
#include "queries/Sftz.h"
#include "schema/Withholding.h"
#include "support/TestSupport.h"
#include "support/Walk.h"
#include "support/WalkBoxes.h"

using namespace testsupport;
using namespace queries_test;

namespace {

// Examinee number, ID, card, name (the key boxes Edit1 to Edit4), then grade,
// department, major, class.
struct Student {
    QStringList facts;
    QString id() const { return facts[1]; }
    QString card() const { return facts[2]; }
    QString name() const { return facts[3]; }
};

// No fact shared: an ID ending in X, one without a card.
const Student kStudents[] = {
    {{"T1", "11010120000101123X", "6222001", "张三", "2023", "计算机系", "软件技术", "2023软件1班"}},
    {{"T2", "220101200001012222", "6222002", "李四", "2022", "外语系", "英语", "2022英语1班"}},
    {{"T3", "330101200001013333", "", "王五", "2021", "管理系", "会计", "2021会计1班"}},
    {{"T4", "440101200001014444", "6222004", "赵六", "2020", "艺术系", "美术", "2020美术1班"}},
};

const QDate kPaid(2024, 9, 2);

void Seed(Program& p) {
    p.Exec("insert into education (ecode, educationname) values ('01', '大学专科'), ('02', '大学本科')");
    p.Exec("insert into projectname (educationname, pcode, proname) values ('大学专科', '1', '学费'), "
           "('大学专科', '2', '住宿费'), ('大学专科', '3', '教材费'), ('大学专科', '4', '军训费'), "
           "('大学专科', '5', '代办费'), ('大学本科', '1', '学费')");
    int n = 0;
    for (const Student& s : kStudents) {
        ++n;
        const QMap<QString, QVariant> who = {{"stutestno", s.facts[0]},      {"idnum", s.id()},
                                             {"bankno", s.card()},           {"stuname", s.name()},
                                             {"admissiondate", s.facts[4]},  {"departname", s.facts[5]},
                                             {"professionname", s.facts[6]}, {"classname", s.facts[7]},
                                             {"Educationname", "大学专科"}};
        Register(p, who);
        for (const char* year : {"2023", "2024"}) {
            QMap<QString, QVariant> ledger = who;
            ledger.remove("stutestno");
            ledger.insert("schoolyear", year);
            ledger.insert("tuition", 1000 * n);
            ledger.insert("accommodation", 500 * n);
            ledger.insert("bookfee", 100 * n);
            ledger.insert("Mitraining", 300);
            Ledger(p, ledger);
            const QDate paid = QString(year) == "2024" ? kPaid : kPaid.addYears(-1);
            for (const auto& [table, column, amount] :
                 {std::tuple{"ktuition", "tuition", 1000 * n}, std::tuple{"kaccommodation", "accommodation", 500 * n},
                  std::tuple{"kbookfee", "bookfee", 100 * n}})
                p.Exec(QStringLiteral("insert into %1 (schoolyear, paydate, idnum, bankno, stuname, mode, %2, s_%2, "
                                      "a%2, rmark, dcmark, Educationname) values (?, ?, ?, ?, ?, '批量', ?, ?, ?, 1, "
                                      "?, '大学专科')")
                           .arg(QLatin1String(table), QLatin1String(column)),
                       {QString(year), paid, s.id(), s.card(), s.name(), amount, amount, amount, n % 2});
        }
    }
}

// Every row a move may write, by table and key: its student, its fee year and
// its amounts.
QMap<QString, QString> Rows(Program& p) {
    QMap<QString, QString> rows;
    for (const schema::FeeItem& item : schema::FeeItems()) {
        QSqlQuery q = p.t.conn().Exec("select xid, idnum, stuname, schoolyear, " + item.amount + ", " +
                                      item.MovedIn() + ", " + item.MovedOut() + ", " + item.Adjusted() + ", " +
                                      item.Paid() + " from " + item.table);
        while (q.next()) {
            QStringList v{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
            for (int i = 4; i < 9; ++i) v << db::Money::FromVariant(q.value(i)).ToFixed();
            rows.insert(item.table + "|" + q.value(0).toString(), v.join('|'));
        }
    }
    QSqlQuery q = p.t.conn().Exec(
        "select idno, idnum, stuname, schoolyear, tuition, accommodation, bookfee, Mitraining from costdata");
    while (q.next()) {
        QStringList v{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        for (int i = 4; i < 8; ++i) v << db::Money::FromVariant(q.value(i)).ToFixed();
        rows.insert("costdata|" + q.value(0).toString(), v.join('|'));
    }
    QSqlQuery a = p.t.conn().Exec("select xid, idnum, stuname, schoolyear, bankno, Vmoney from Account");
    while (a.next())
        rows.insert("Account|" + a.value(0).toString(),
                    QStringList{a.value(1).toString(), a.value(2).toString(), a.value(3).toString(),
                                a.value(4).toString(), db::Money::FromVariant(a.value(5)).ToFixed()}
                        .join('|'));
    return rows;
}

QLineEdit* BoxOf(int fact) {
    QLineEdit* boxes[] = {sftz->Edit1, sftz->Edit2, sftz->Edit3, sftz->Edit4,
                          sftz->Edit5, sftz->Edit6, sftz->Edit7, sftz->Edit8};
    return boxes[fact];
}

// The key boxes as compared: trimmed, the ID in capitals.
QStringList KeysShown() {
    QStringList keys;
    for (int f = 0; f < 4; ++f) keys << BoxOf(f)->text().trimmed();
    keys[1] = keys[1].toUpper();
    return keys;
}

}  // namespace

class SftzWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk() {
        std::unique_ptr<Program> p;
        Walk walk(300, 40);
        QMap<QString, int> moves;
        auto someFact = [](Walk& w, int fact) {
            const Student& s = kStudents[w.Pick(4)];
            QString v = s.facts[fact];
            if (fact == 1 && w.Chance(3)) v = v.toLower();
            w.Note(QStringLiteral("%1 ← %2's").arg(BoxOf(fact)->objectName(), s.name()));
            return v;
        };
        auto choose = [](Walk& w, QComboBox* list, ui::Grid* grid) {
            if (!list->isEnabled() || list->count() == 0) return w.Note("no items");
            const int item = w.Pick(list->count());
            w.Note(list->itemText(item));
            list->setCurrentIndex(item);
            ui::LeaveFor(list, grid->View());
        };
        auto clickRow = [](Walk& w, ui::Grid* grid) {
            if (!grid->DataSet()->Active() || grid->DataSet()->IsEmpty()) return w.Note("no rows");
            const int row = w.Pick(grid->DataSet()->RecordCount());
            w.Note(QString::number(row + 1));
            ClickRow(grid, row);
        };
        // 调账, checked
        auto adjust = [&](Walk& w) {
            const QMap<QString, QString> before = Rows(*p);
            const QStringList shown = KeysShown();
            const QString year = sftz->ComboBox1->currentText().trimmed();
            QString why;
            if (!TryClick(sftz, "ToolButton1", &why)) return w.Note(why);
            const QStringList boxes = Boxes();
            if (!boxes.isEmpty()) w.Note(boxes.join(" / "));
            const QMap<QString, QString> after = Rows(*p);
            if (before == after) {
                ++moves["nothing moved"];
                return;
            }
            QString id, name;
            for (auto it = after.begin(); it != after.end(); ++it) {
                if (before.value(it.key()) == it.value()) continue;
                const QStringList v = it.value().split('|');
                if (id.isEmpty()) {
                    id = v[0];
                    name = v[1];
                }
                w.Check(v[0] == id && v[1] == name, "rows of more than one student changed: " + it.key() + " " +
                                                         it.value() + " besides " + id + " " + name);
                w.Check(v[2] == year, "a row of another fee year than the one shown (" + year + ") changed: " + it.key() +
                                          " " + it.value());
            }
            w.Check(before.size() <= after.size(), "a row went");
            const Student* s = nullptr;
            for (const Student& st : kStudents)
                if (st.id() == id && st.name() == name) s = &st;
            if (!w.Check(s != nullptr, "the rows moved are no student's: " + id + " " + name)) return;
            ++moves[s->name()];
            w.Check(shown == s->facts.mid(0, 4),
                    "moved " + s->name() + "'s rows while the boxes showed " + shown.join(','));
        };
        const QList<Walk::Action> actions = {
            {"look-up", [&](Walk& w) {
                 const int fact = w.Pick(4);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, someFact(w, fact))) LeaveBox(w, box, sftz->Edit6);
             }},
            {"look-up", [&](Walk& w) {
                 const int fact = 1 + w.Pick(3);
                 QLineEdit* box = BoxOf(fact);
                 if (TypeInto(box, someFact(w, fact))) LeaveBox(w, box, sftz->Edit6);
             }},
            {"typed over, not left", [&](Walk& w) {
                 const int fact = w.Pick(8);
                 TypeInto(BoxOf(fact), someFact(w, fact));
             }},
            {"paste", [&](Walk& w) {
                 const int fact = w.Pick(8);
                 QLineEdit* box = BoxOf(fact);
                 if (PasteInto(w, box, someFact(w, fact)) && fact < 4 && w.Chance(2)) LeaveBox(w, box, sftz->Edit6);
             }},
            {"学历层次", [&](Walk& w) {
                 const QString level = w.PickOf(QStringList{"大学专科", "大学专科", "大学本科"});
                 w.Note(level);
                 sftz->ComboBox2->setEditText(level);
                 sftz->ComboBox2Change();
             }},
            {"缴费年份", [&](Walk& w) {
                 const QString year = w.PickOf(QStringList{"2024", "2024", "2023"});
                 w.Note(year);
                 sftz->ComboBox1->setEditText(year);
             }},
            {"导入日期", [&](Walk& w) {
                 const QDate from = w.Chance(2) ? QDate(2023, 1, 1) : QDate(2024, 1, 1);
                 const QDate to = w.Chance(3) ? QDate(2024, 9, 1) : QDate(2024, 12, 31);
                 w.Note(from.toString(Qt::ISODate) + " " + to.toString(Qt::ISODate));
                 sftz->DateTimePicker1->setDate(from);
                 sftz->DateTimePicker2->setDate(to);
             }},
            {"调出项目", [&](Walk& w) { choose(w, sftz->ComboBox3, sftz->DBGridEh1); }},
            {"调入项目", [&](Walk& w) { choose(w, sftz->ComboBox4, sftz->DBGridEh2); }},
            {"调出 row", [&](Walk& w) { clickRow(w, sftz->DBGridEh1); }},
            {"调入 row", [&](Walk& w) { clickRow(w, sftz->DBGridEh2); }},
            {"modes", [&](Walk& w) {
                 const bool part = w.Chance(2), modify = w.Chance(2);
                 const QString amount = QString::number(1 + w.Pick(1200));
                 w.Note(QStringLiteral("%1 %2, %3").arg(part ? "部分" : "整笔", part ? amount : "",
                                                        modify ? "修改方式" : "增行方式"));
                 (part ? sftz->RadioButton2 : sftz->RadioButton1)->click();
                 sftz->Edit9->setText(amount);
                 (modify ? sftz->RadioButton4 : sftz->RadioButton3)->click();
             }},
            {"调账", adjust},
            {"调出项目, 调入项目, 调账", [&](Walk& w) {
                 choose(w, sftz->ComboBox3, sftz->DBGridEh1);
                 choose(w, sftz->ComboBox4, sftz->DBGridEh2);
                 adjust(w);
             }},
        };
        const QList<Walk::Action> weighted = Weighted(
            actions, {{"look-up", 2}, {"调账", 2}, {"调出项目, 调入项目, 调账", 3}});
        const bool ok = walk.Run(
            [&] {
                p.reset();
                p = std::make_unique<Program>();
                Seed(*p);
                sftz->show();
                QVERIFY(QTest::qWaitForWindowActive(sftz));
                sftz->DateTimePicker3->setDate(QDate(2024, 10, 8));
                sftz->DateTimePicker1->setDate(QDate(2024, 1, 1));
                sftz->DateTimePicker2->setDate(QDate(2024, 12, 31));
                sftz->ComboBox1->setEditText("2024");
                sftz->ComboBox2->setEditText("大学专科");
                sftz->ComboBox2Change();
                // most walks start from a student looked up by his ID
                if (walk.Chance(4)) return;
                const Student& s = kStudents[walk.Pick(4)];
                walk.Note("start: " + s.name());
                sftz->Edit2->setText(s.id());
                sftz->Edit2Exit();
            },
            weighted, [&] { sftz->close(); });
        p.reset();
        qInfo("%d sequences on %s; moves: %s", walk.Sequences(), qPrintable(BackendName()),
              qPrintable(Tally(moves)));
        QVERIFY(ok);
    }
};

VELDOR_TEST_MAIN(SftzWalkTest)
#include "sftz_walk_test.moc"
