/*
 * Builds the "导出上传银行扣费信息" window. The query panel and the boxes pick one fee item and the row
 * conditions, and ListStatement turns them into one statement with its bound values. Query opens
 * that statement into ADOQuery1, and ShowColumns heads the columns and sets the footer.
 * ListStatement has three forms: accumulated over fee years, summed per student for grant
 * students, or one row per ledger row. Each form returns the same nine columns in the same order,
 * so ShowColumns and the deduction list written by "输出" can read them by position.
 */
#include "bank/Kfxx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include "bank/KfxxFile.h"
#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"

Tkfxx* kfxx = nullptr;

namespace {

// A fee item of the list: what a ledger row owes on it and what is due,
// the names of the two amounts and their headings.
struct FeeItem {
    // An SQL expression over ledger columns giving the amount due; Qualified puts a qualifier
    // before each of its column names.
    const char* due;
    // Due less what was paid and lent, plus the r_ columns (and refund for tuition); a list row
    // needs both this and due above 0.
    const char* owed;
    // The aliases the two amounts get in the list; ListStatement writes them in double quotes, so
    // their case is kept as written.
    const char* dueField;
    const char* owedField;
    // The headings ShowColumns puts on columns 6 and 7.
    const char* dueTitle;
    const char* owedTitle;
};
const FeeItem kTuition{"tuitionstandard", "tuitionstandard - tuition - tloan + r_tuition + refund",
                       "atuitionstandard", "Atuition", "应交学费", "欠交学费"};
const FeeItem kAccommodation{"accommodationstandard", "accommodationstandard - accommodation - aloan + r_accommodation",
                             "Aaccommodationstandard", "Aaccommodation", "应交住宿费", "欠交住宿费"};
// Books combine the textbook fee and military training, so due, owed and the loans add the columns
// of both.
const FeeItem kBooks{"bookfeestandard + Mitrainingstandard",
                     "bookfeestandard + Mitrainingstandard - bookfee - Mitraining - bloan - mloan + r_bookfee + "
                     "r_mitraining",
                     "abookfeestandard", "Abookfee", "应交教材费和军训费", "欠交教材费和军训费"};

// A student's balance over the four fee items.
const char* const kBalance =
    "tuitionstandard + accommodationstandard + bookfeestandard + Mitrainingstandard - tuition - accommodation - "
    "bookfee - Mitraining - tloan - aloan - bloan - mloan + r_tuition + r_accommodation + r_bookfee + r_mitraining + "
    "refund";

// Every column of the expression after the qualifier.
QString Qualified(const char* expression, const QString& qualifier) {
    // Each run of letters and underscores is taken as a column name, as these expressions hold
    // only names, + and -. For example, with "a.", "tuitionstandard - tuition" becomes
    // "a.tuitionstandard - a.tuition"; with an empty qualifier the text stays as it is.
    static const QRegularExpression column(QStringLiteral("([A-Za-z_]+)"));
    return QString::fromLatin1(expression).replace(column, qualifier + QStringLiteral("\\1"));
}

// The amount of an expression, rounded to the fen, as the columns of one row
// or summed over the rows of a group.
QString RowAmount(const char* expression, const QString& qualifier = QString()) {
    return db::MoneySql(Qualified(expression, qualifier));
}
QString SummedAmount(const char* expression, const QString& qualifier = QString()) {
    // Each row's amount is rounded before the SUM, and the sum goes through MoneySql again.
    return db::MoneySql("SUM(" + RowAmount(expression, qualifier) + ")");
}

// A fragment without values; fragments that hold a "?" are written as db::Statement literals with
// their value, so the values follow the placeholders in the order the fragments are joined.
db::Statement Sql(const QString& text) { return {text, {}}; }

// Headings by column position; 6 and 7 stay empty here and are set from the chosen item.
const QStringList kTitles = {QStringLiteral("级次"),     QStringLiteral("部系名称"), QStringLiteral("专业名称"),
                             QStringLiteral("班级名称"), QStringLiteral("银行卡号"), QStringLiteral("姓名"),
                             QString(),                  QString(),                  QStringLiteral("身份证号")};

}  // namespace

Tkfxx::Tkfxx(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("导出上传银行扣费信息"));
    Place(ui::Placement::CentreOnScreen, {980, 640});
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{.majorsOnEnter = true});
    // the fee year, the department and the major give conditions of their
    // own (ListStatement)
    ComboBox1 = Conditions->FeeYear("ComboBox1", QString()).OnShow(Shown::ThisYear);
    ComboBox2 = Conditions->Grade("ComboBox2", "admissiondate").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Level("ComboBox3", "educationname").AtMost(20).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Department("ComboBox4", QString()).OnShow(Shown::Emptied);
    ComboBox5 = Conditions->Major("ComboBox5", QString())
                    .From(QStringLiteral("profession"), {QStringLiteral("professionno")})
                    .OnShow(Shown::Emptied);
    ComboBox6 = Conditions->Category("ComboBox6", "sclassname").OnShow(Shown::Emptied);
    QGridLayout* grid = Conditions->LayOut(3);

    auto check = [this](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, GroupBox1);
        box->setObjectName(name);
        return box;
    };
    auto radio = [this](const char* name, const QString& text) {
        auto* button = new QRadioButton(text, GroupBox1);
        button->setObjectName(name);
        return button;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("学费"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("住宿费"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("教材费"));
    CheckBox8 = check("CheckBox8", QStringLiteral("部系非"));
    CheckBox9 = check("CheckBox9", QStringLiteral("专业非"));
    CheckBox2 = check("CheckBox2", QStringLiteral("输出时取消身份证号列"));
    CheckBox1 = check("CheckBox1", QStringLiteral("累计欠费汇总"));
    CheckBox3 = check("CheckBox3", QStringLiteral("包含贷款学生"));
    CheckBox4 = check("CheckBox4", QStringLiteral("包含退休学学生"));
    CheckBox6 = check("CheckBox6", QStringLiteral("包含已毕业学生"));
    CheckBox7 = check("CheckBox7", QStringLiteral("贷款学生"));
    CheckBox5 = check("CheckBox5", QStringLiteral("奖助学金学生扣费"));
    auto* fee = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, CheckBox8, CheckBox9})
        fee->addWidget(w);
    fee->addStretch();
    auto* divider = new QFrame(GroupBox1);
    divider->setFrameShape(QFrame::HLine);
    auto* checks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox2, CheckBox1, CheckBox3, CheckBox4, CheckBox6, CheckBox7})
        checks->addWidget(w);
    auto* grants = new QGroupBox(GroupBox1);
    auto* grantsBox = new QHBoxLayout(grants);
    grantsBox->addWidget(CheckBox5);
    checks->addWidget(grants);
    checks->addStretch();
    // The fee radios, a divider and the check boxes take the three rows under the panel's boxes,
    // each spanning every column of the grid.
    const int row = grid->rowCount();
    grid->addLayout(fee, row, 0, 1, grid->columnCount());
    grid->addWidget(divider, row + 1, 0, 1, grid->columnCount());
    grid->addLayout(checks, row + 2, 0, 1, grid->columnCount());

    GroupBox2 = new QGroupBox(this);
    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGroupGrid(GroupBox2, ADOQuery1);
    QFont bold = DBGridEh1->font();
    bold.setBold(true);
    DBGridEh1->setFont(bold);
    QFont rows = font();  // the footer is bold, the rows are not
    rows.setBold(false);
    DBGridEh1->View()->setFont(rows);

    StatusBar1 = ui::NewStatusBar(this);
    auto* body = new QVBoxLayout;
    body->addWidget(GroupBox1);
    body->addWidget(GroupBox2, 1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tkfxx::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tkfxx::ToolButton2Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tkfxx::ToolButton10Click);
}

// --- showing and closing

// The lists filled again, the fee year this year, the other boxes empty;
// "部系非" and "专业非" keep their state.
void Tkfxx::FormShow() {
    Conditions->Fill();
    FormActivate();
}

void Tkfxx::FormActivate() {
    // Tuition is chosen again and the seven option boxes are cleared, so each showing starts from
    // the plain per-row tuition list; the footer stays hidden until a query sets it.
    RadioButton1->setChecked(true);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        box->setChecked(false);
    DBGridEh1->SetFooterRowCount(0);
}

void Tkfxx::FormClose() { ui::CloseDataSets(this); }

void Tkfxx::ToolButton10Click() { close(); }

// --- the query

void Tkfxx::ToolButton1Click() {
    // Every form of ListStatement binds this text as the year and compares years as text, so a
    // malformed year stops here.
    if (!IsFourDigitYear(ComboBox1->currentText())) {
        Error(QStringLiteral("收费年份不正确。"));
        return;
    }
    Run([&] { Query(); });
}

db::Statement Tkfxx::RowConditions(const QString& qualifier) const {
    const db::Backend backend = WindowConnection()->backend();
    // The panel's conditions come first, then the fixed ones; every column gets the qualifier, so
    // the accumulated form can put the same conditions on both its a and m rows.
    db::Statement where = Conditions->And(backend, qualifier);
    where += Sql(CheckBox4->isChecked() ? " and " + qualifier + "gradmark = 0"
                                        : " and " + qualifier + "state in ('在读', '复读')");
    // With the line above: if 包含退休学学生 is checked, any state passes but gradmark must be 0. If it
    // is unchecked, only 在读 and 复读 rows pass, and rows whose gradmark is not 0 are also left out
    // unless 包含已毕业学生 is checked.
    if (!CheckBox6->isChecked()) where += Sql(" and " + qualifier + "gradmark = 0");
    // 贷款学生 keeps only rows with loanbz = 1; it also keeps the per-row form of ListStatement from
    // adding loanbz = 0.
    if (CheckBox7->isChecked()) where += Sql(" and " + qualifier + "loanbz = 1");
    auto code = [&](QComboBox* box, const QString& column, QCheckBox* negated) {
        const QString value = QueryPanel::Taken(box->currentText(), QueryPanel::Take::Code);
        // An empty box adds no condition. With 部系非 or 专业非 checked the row must not have the code;
        // since "not col = ?" is unknown when the column is NULL, rows without a code are left out
        // either way.
        if (value.isEmpty()) return;
        where += negated->isChecked() ? db::Statement{" and (not " + qualifier + column + " = ?)", {value}}
                                      : db::Statement{" and " + qualifier + column + " = ?", {value}};
    };
    code(ComboBox4, QStringLiteral("departno"), CheckBox8);
    code(ComboBox5, QStringLiteral("professionno"), CheckBox9);
    return where;
}

// Each form sorts down to single rows: within a class by the ID number, then
// by the rest of a row's group or by its fee year and key, so that the list
// and the bank's file hold the students in one order on either back end.
db::Statement Tkfxx::ListStatement() const {
    // 住宿费, else 教材费, else tuition, so the list is of tuition when no radio is checked.
    const FeeItem& item = RadioButton2->isChecked() ? kAccommodation : RadioButton3->isChecked() ? kBooks : kTuition;
    const QString year = ui::Trimmed(ComboBox1->currentText());
    // For tuition the amounts come out as "atuitionstandard" and "Atuition"; the trailing comma
    // lets the next column follow directly.
    const QString dueAs = QStringLiteral(" AS \"%1\", ").arg(QLatin1String(item.dueField));
    const QString owedAs = QStringLiteral(" AS \"%1\", ").arg(QLatin1String(item.owedField));
    const QString byCode = db::CodePointOrder(WindowConnection()->backend());
    // up to the fee year by code point, as SQLite compares the years
    const QString upTo = db::CodePointCollation(WindowConnection()->backend()) + " <= ?";

    // The NOT IN list is built from m: the same rows under the same conditions, grouped by ID
    // number and name. m.idnum <> '' also keeps NULL out of it; a single NULL would make NOT IN
    // unknown for every student and empty the list. For example, tuition standard 5000 with 5000
    // paid and accommodation standard 1200 with 1000 paid give a balance of 200, so that student
    // stays.
    if (CheckBox1->isChecked()) {
        // Accumulated: each student's rows up to the fee year summed, the card
        // of his row of that year; left out when his balance over the four
        // items and the same rows is not positive.
        const QString a = QStringLiteral("a.");
        // a holds every row of the student up to the fee year; b holds his row of that year, which
        // gives the card and, unless 包含贷款学生 is checked, must have loanbz = 0. Grouping by b.bankno
        // gives one list row per card found. The values follow the text: the year for b, the year
        // for a, a's conditions, the year for m, then m's conditions.
        return Sql("select a.admissiondate, a.departname, a.professionname, a.classname, b.bankno, a.stuname, " +
                   SummedAmount(item.due, a) + dueAs + SummedAmount(item.owed, a) + owedAs +
                   "a.idnum from costdata a, costdata b where a.idnum = b.idnum and a.stuname = b.stuname and "
                   "b.schoolyear = ? and (b.bankno <> '' and b.bankno is not null)") +
               db::Statement{QString(), {year}} +
               Sql(CheckBox3->isChecked() ? QString() : QStringLiteral(" and b.loanbz = 0")) +
               db::Statement{" and a.schoolyear" + upTo, {year}} + RowConditions(a) +
               db::Statement{" and a.idnum not in (select m.idnum from costdata m where m.idnum <> '' and "
                             "m.schoolyear" + upTo,
                             {year}} +
               RowConditions(QStringLiteral("m.")) +
               Sql(" group by m.idnum, m.stuname having " + SummedAmount(kBalance, QStringLiteral("m.")) +
                   " <= 0) group by a.idnum, a.stuname, a.admissiondate, a.departname, a.professionname, "
                   "a.classname, b.bankno having " +
                   SummedAmount(item.due, a) + " > 0 and " + SummedAmount(item.owed, a) +
                   QStringLiteral(" > 0 order by a.departname%1, a.professionname%1, a.classname%1, a.idnum%1, "
                                  "a.stuname%1, a.admissiondate%1, b.bankno%1")
                       .arg(byCode));
    }

    db::Statement filter = CheckBox5->isChecked() ? db::Statement{" and schoolyear" + upTo, {year}}
                                                  : db::Statement{QStringLiteral(" and schoolyear = ?"), {year}};
    filter += RowConditions(QString());
    // Grant students are those whose ID number has an AwardHelp row of the fee year with qfmark =
    // 1; their rows are taken from every year up to the fee year, not from the fee year only.
    if (CheckBox5->isChecked())
        filter += db::Statement{QStringLiteral(" and idnum in (select idnum from AwardHelp where qfmark = 1 and "
                                               "schoolyear = ?)"),
                                {year}};
    const QString columns = QStringLiteral("admissiondate, departname, professionname, classname, bankno, stuname, ");
    // This form is used only when 包含贷款学生 is unchecked. It adds no loanbz test of its own, and the
    // due and owed tests apply to the sums, not to each row.
    if (!CheckBox3->isChecked() && CheckBox5->isChecked()) {
        // per student, summed over the fee years the filter lets through
        return Sql("select " + columns + SummedAmount(item.due) + dueAs + SummedAmount(item.owed) + owedAs +
                   "idnum from costdata where (bankno <> '' and bankno is not null)") +
               filter +
               Sql(" group by idnum, stuname, admissiondate, departname, professionname, classname, bankno having " +
                   SummedAmount(item.due) + " > 0 and " + SummedAmount(item.owed) +
                   QStringLiteral(" > 0 order by departname%1, professionname%1, classname%1, idnum%1, stuname%1, "
                                  "admissiondate%1, bankno%1")
                       .arg(byCode));
    }
    // per ledger row; without either loan box students without a loan only
    const bool loans = CheckBox3->isChecked() || CheckBox7->isChecked();
    // Here due and owed must each be above 0 on the row itself. With 奖助学金学生扣费 and 包含贷款学生 both
    // checked, this form lists each qualifying row of every year up to the fee year separately.
    return Sql("select " + columns + RowAmount(item.due) + dueAs + RowAmount(item.owed) + owedAs +
               "idnum from costdata where " + (loans ? QString() : QStringLiteral("loanbz = 0 and ")) +
               "(bankno <> '' and bankno is not null) and " + RowAmount(item.due) + " > 0 and " +
               RowAmount(item.owed) + " > 0") +
           filter +
           Sql(QStringLiteral(" order by admissiondate%1, departname%1, professionname%1, classname%1, idnum%1, "
                              "schoolyear%1, idno")
                   .arg(byCode));
}

// Close drops the previous list before the new one opens; ShowColumns must come after Open, as it
// reads the new fields.
void Tkfxx::Query() {
    const db::Statement select = ListStatement();
    ADOQuery1->Close();
    ADOQuery1->Open(select);
    ShowColumns();
}

// The nine headings, centred in green; the footer: "合计", the count and
// the sum owed.
void Tkfxx::ShowColumns() {
    // The same choice as in ListStatement, so the headings name the amounts the statement just
    // returned.
    const FeeItem& item = RadioButton2->isChecked() ? kAccommodation : RadioButton3->isChecked() ? kBooks : kTuition;
    QStringList titles = kTitles;
    titles[6] = QString::fromUtf8(item.dueTitle);
    titles[7] = QString::fromUtf8(item.owedTitle);
    // Headings stop at the fewer of the fields and the nine titles; columns 2, 3, 4 and 8 (major,
    // class, card and ID number) get the wider width.
    for (int c = 0; c < ADOQuery1->FieldCount() && c < titles.size(); ++c) {
        ADOQuery1->SetDisplayLabel(ADOQuery1->FieldName(c), titles[c]);
        const bool wide = c == 2 || c == 3 || c == 4 || c == 8;
        DBGridEh1->View()->setColumnWidth(c, wide ? 140 : 100);
    }
    DBGridEh1->ClearFooters();
    // Footers are set by the names of fields 1, 2 and 7: "合计" under the department, the row count
    // under the major and the sum under the owed amount. This holds because every form returns the
    // same column order.
    DBGridEh1->SetFooter(ADOQuery1->FieldName(1), ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    DBGridEh1->SetFooter(ADOQuery1->FieldName(2), ui::Grid::FooterKind::Count);
    DBGridEh1->SetFooter(ADOQuery1->FieldName(7), ui::Grid::FooterKind::Sum);
    DBGridEh1->SetFooterRowCount(1);
}

// --- the bank's file

void Tkfxx::ToolButton2Click() {
    // Only an opened list can be written, as its rows are read by column position.
    if (!ADOQuery1->Active()) {
        Info(QStringLiteral("没有可输出的数据，请先查询。"), ui::Icon::Information);
        return;
    }
    const QString path = AskXlsPath(this, QStringLiteral("保存为"));
    if (path.isEmpty()) return;
    // the footer is not written, and shows again whatever happens
    DBGridEh1->SetFooterRowCount(0);
    // repaint draws the grid without its footer at once, before the write begins.
    repaint();
    // The ID numbers go out unless 输出时取消身份证号列 is checked; the message below appears only when Run
    // returns true.
    const bool written = Run([&] { SaveDeductionList(*ADOQuery1, path, !CheckBox2->isChecked(), StatusBar1); });
    DBGridEh1->SetFooterRowCount(1);
    if (written)
        ui::Message(QStringLiteral("EXCEL文档输出完成。"), QStringLiteral("输出EXCEL文档"), ui::Icon::Information,
                    ui::Buttons::Ok, nullptr);
}
