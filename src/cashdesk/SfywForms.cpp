// The cash desk's search group and its three payment forms, each declared
// control by control in its place on the form.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cashdesk/Sfyw.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/KeyNavigation.h"

using common::PayerFact;

// Sets both WindowText and Text, so one call colours a label's caption as well as a line edit's
// typed text. The rest of the palette stays as the widget had it.
void Tsfyw::Colour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

namespace {

// A centred label parented to the form. The caller places it in a layout.
QLabel* Caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Gives the label the object name passed in. The text defaults to empty, for labels filled later.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The paper of a form: a white sheet with ruled cells.
QFrame* Sheet(QWidget* tab) {
    // The object name scopes the style sheet. Only this frame gets the white background and
    // border, and only labels inside it whose ruled property is true get the cell border.
    auto* sheet = new QFrame(tab);
    sheet->setObjectName("sheet");
    sheet->setStyleSheet(QStringLiteral(
        "QFrame#sheet { background: white; border: 2px solid #b22222; }"
        "QFrame#sheet QLabel[ruled=\"true\"] { border: 1px solid #b22222; padding: 2px; }"));
    // The layout is installed on the tab itself, so the sheet fills the tab less an 8-pixel margin
    // on each side. A widget holds one layout, so each tab goes through Sheet once.
    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(sheet);
    return sheet;
}

// A cell of a form's ruling that carries its caption only.
QLabel* Cell(QWidget* parent, const QString& text) {
    // The property is set before the label is shown, so the sheet's ruled="true" selector matches
    // it when the style is applied. A label without it gets no border.
    QLabel* label = Caption(parent, text);
    label->setProperty("ruled", true);
    return label;
}

// The new label is stored through the reference as well as returned. A form can pass the result
// straight into a layout call and still keep its member.
QLabel* Title(QWidget* parent, const char* name, QLabel*& title, const QString& text) {
    title = NamedLabel(parent, name, text);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #b22222;"));
    return title;
}

// Links each widget to the next. For {a, b, c}, Tab goes from a to b and from b to c. A list of
// fewer than two widgets sets nothing.
void ChainTabs(const QList<QWidget*>& order) {
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// The boxes of a non-tax payment voucher (tabs 1 and 3), in their places on
// the form: a box left empty carries its ruling only.
struct NonTaxVoucher {
    QLabel* title;
    QDateEdit* date;
    QWidget* unitCode;
    QLineEdit* bill;
    QWidget* unitName;
    // Exactly three entries are read, by index 0 to 2. A null entry is drawn as an empty ruled
    // cell.
    QList<QWidget*> payer;  // name, account, bank
    QList<QWidget*> payee;  // name, account, bank
    // Each line fills columns 0, 1, 3 and 5 of its row in the lines grid, so the third and fifth
    // headings get no control.
    QList<VoucherLine> lines;
    QWidget* words;
    QWidget* figures;
};

// The grid has six columns. Columns 0 and 3 hold the vertical captions spanning rows 3 to 5,
// columns 1 and 4 the row captions, and columns 2 and 5 the boxes. The grid is installed on the
// sheet s.
void LayOut(QFrame* s, const NonTaxVoucher& v) {
    auto* g = new QGridLayout(s);
    g->setSpacing(0);
    g->addWidget(v.title, 0, 0, 1, 6);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("填制日期："), s));
    head->addWidget(v.date);
    head->addStretch();
    head->addWidget(v.unitCode);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("编号："), s));
    head->addWidget(v.bill);
    g->addLayout(head, 1, 0, 1, 6);
    auto* unit = new QHBoxLayout;
    unit->addWidget(v.unitName);
    unit->addStretch();
    unit->addWidget(new QLabel(QStringLiteral("组织机构代码："), s));
    unit->addStretch();
    unit->addWidget(new QLabel(QStringLiteral("币种：人民币"), s));
    g->addLayout(unit, 2, 0, 1, 6);
    g->addWidget(Cell(s, QStringLiteral("缴\n款\n人")), 3, 0, 3, 1);
    g->addWidget(Cell(s, QStringLiteral("收\n款\n人")), 3, 3, 3, 1);
    // The payer side uses the captions as written, while the payee side uses trimmed copies, so
    // there the first caption loses its leading space.
    const QStringList captions = {QStringLiteral(" 全      称"), QStringLiteral("账      号"), QStringLiteral("开户银行")};
    for (int r = 0; r < 3; ++r) {
        g->addWidget(Cell(s, captions[r]), 3 + r, 1);
        g->addWidget(v.payer[r] ? v.payer[r] : Cell(s, QString()), 3 + r, 2);
        g->addWidget(Cell(s, captions[r].trimmed()), 3 + r, 4);
        g->addWidget(v.payee[r] ? v.payee[r] : Cell(s, QString()), 3 + r, 5);
    }
    // The lines sit in a nested grid so that their six columns are independent of the outer grid's
    // six.
    auto* lines = new QGridLayout;
    lines->setSpacing(2);
    const QStringList heads = {"项目编码", "收入项目名称", "单位", "数量", "收缴标准", "金          额"};
    for (int c = 0; c < heads.size(); ++c) {
        lines->addWidget(Cell(s, heads[c]), 0, c);
        lines->setColumnStretch(c, 1);  // the six columns keep their width whatever the lines hold
    }
    // Line r goes in row r + 1, under the heading row. Two lines fill rows 1 and 2; three fill
    // rows 1 to 3.
    for (int r = 0; r < v.lines.size(); ++r) {
        lines->addWidget(v.lines[r].code, r + 1, 0);
        lines->addWidget(v.lines[r].item, r + 1, 1);
        lines->addWidget(v.lines[r].quantity, r + 1, 3);
        lines->addWidget(v.lines[r].amount, r + 1, 5);
    }
    g->addLayout(lines, 6, 0, 1, 6);
    g->addWidget(Cell(s, QStringLiteral("金额（大写）")), 7, 0, 1, 2);
    g->addWidget(v.words, 7, 2, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("（小写）")), 7, 4);
    g->addWidget(v.figures, 7, 5);
    g->addWidget(Cell(s, QStringLiteral("执收单位（盖章）")), 8, 0, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("经办人（盖章）")), 8, 2, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("备注")), 8, 4, 1, 2);
    // Row 9 stretches, so any extra height of the tab collects below the form instead of spreading
    // its rows apart.
    g->setRowStretch(9, 1);
    g->setColumnStretch(2, 1);  // payer and payee halves alike
    g->setColumnStretch(5, 1);
}

// A control of a form, named as the member it goes into.
QLineEdit* Named(QWidget* parent, const char* name, QLineEdit*& box) { return box = ui::NewNamedEdit(parent, name); }
// Each overload stores the control it makes in the member passed by reference and returns it. One
// designated initializer thus both fills a NonTaxVoucher field and sets the window's member.
QComboBox* Named(QWidget* parent, const char* name, QComboBox*& list) { return list = ui::NewNamedPickList(parent, name); }
QDateEdit* Named(QWidget* parent, const char* name, QDateEdit*& date) { return date = ui::NewNamedDate(parent, name); }
QLabel* Named(QWidget* parent, const char* name, QLabel*& label, const QString& text = QString()) {
    return label = NamedLabel(parent, name, text);
}

// A line of a form: its code label, item list, quantity and amount boxes.
VoucherLine NamedLine(QWidget* parent, const char* const (&names)[4], QLabel*& code, QComboBox*& item,
                      QLineEdit*& quantity, QLineEdit*& amount) {
    // A braced list is evaluated left to right, so the four controls are made in the order code,
    // item, quantity, amount, matching the order of names.
    return {Named(parent, names[0], code), Named(parent, names[1], item), Named(parent, names[2], quantity),
            Named(parent, names[3], amount)};
}

// A tab of the page control, named as the window names it.
QWidget* NewTab(QTabWidget* pages, const char* name, const QString& caption, QWidget*& tab) {
    // Created without a parent, since addTab reparents it to the page control. The tab is stored
    // in the member before it is returned.
    tab = new QWidget;
    tab->setObjectName(name);
    pages->addTab(tab, caption);
    return tab;
}

// Quantity and amount boxes: right-aligned; with a validator, digits, "-"
// and "." only.
void Figures(const QList<QLineEdit*>& boxes, QValidator* digits) {
    // One validator object is shared by every box in the list. It belongs to the owner passed to
    // Digits, not to the boxes.
    for (QLineEdit* box : boxes) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (digits) box->setValidator(digits);
    }
}

QValidator* Digits(QObject* owner) {
    // Checks characters only, not their order or count. "12.50", "-3" and an empty box all pass,
    // and reading the figure is left to the code that uses it.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), owner);
}

}  // namespace

// "查找条件": the payer panel, the fee year after its four keys, the level
// and the voucher dates.
void Tsfyw::BuildSearchGroup(QWidget* panel) {
    GroupBox1 = new QGroupBox(QStringLiteral("查找条件"), panel);
    GroupBox1->setObjectName("GroupBox1");
    // Created before Payer.In, which takes the data set.
    ADOQuery1 = new db::DataSet(this);
    // The panel gets two key handlers, a look-up of the key box and a reset of both focused-line
    // markers. In Modifying mode it also gets a question put through Ask.
    Payer.In(GroupBox1, ADOQuery1)
        .Standard(*this, PayerFact::StudentNo)
        .OnKeyLeft([this](QLineEdit* key) { Lookup(key); },
                   [this](QLineEdit*) { FocusedSlipLine = FocusedOtherLine = 0; })
        .WhileChanging([this] { return Bar->Mode() == ui::EditMode::Modifying; },
                       [this](const QString& question) { return Ask(question); });
    ComboBox1 = new QComboBox(GroupBox1);  // chosen from the list, never typed
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = ui::NewNamedPickList(GroupBox1, "ComboBox2");
    DateTimePicker4 = ui::NewNamedDate(GroupBox1, "DateTimePicker4");
    DateTimePicker5 = ui::NewNamedDate(GroupBox1, "DateTimePicker5");
    using Labelled = QList<QPair<QString, QWidget*>>;
    const Labelled payer = Payer.Labelled();
    // The labelled list is spliced together: the panel's first four boxes, the year, the panel's
    // remaining boxes, the level, and one widget for the date range, laid out four to a row.
    ui::LayOutLabelledBoxes(GroupBox1,
                            payer.mid(0, 4) + Labelled{{QStringLiteral("缴费年份："), ComboBox1}} + payer.mid(4) +
                                Labelled{{QStringLiteral("学历层次："), ComboBox2},
                                         {QStringLiteral("开票日期："),
                                          ui::NewRange(GroupBox1, DateTimePicker4, DateTimePicker5)}},
                            4);
    // Tab order follows the layout's reading order: the four keys, the year, the next four keys,
    // the level, then both dates.
    ChainTabs({Edit1, Edit2, Edit3, Edit4, ComboBox1, Edit5, Edit6, Edit7, Edit8, ComboBox2, DateTimePicker4,
               DateTimePicker5});
}

// Tab 1: the non-tax payment voucher of tuition and accommodation.
void Tsfyw::BuildStudentVoucher() {
    // Sheet installs its layout on the new tab; LayOut then gives the sheet its grid.
    QFrame* s = Sheet(NewTab(PageControl1, "TabSheet1", QStringLiteral("学费、住宿费"), TabSheet1));
    // Designated initialisers run in field order, so slip_[0] and slip_[1] are filled while the
    // struct is built. Only the payer name box exists; the other five payer and payee places are
    // drawn empty.
    LayOut(s, {.title = Title(s, "Label45", Label45, QStringLiteral("非税收入一般缴款书")),
               .date = Named(s, "DateTimePicker1", DateTimePicker1),
               .unitCode = Named(s, "Label51", Label51, QStringLiteral("执收单位编码：")),
               .bill = Named(s, "Edit17", Edit17),
               .unitName = Named(s, "Label59", Label59, QStringLiteral("执收单位：")),
               .payer = {Named(s, "Edit9", Edit9), nullptr, nullptr},
               .payee = {nullptr, nullptr, nullptr},
               .lines = {slip_[0] = NamedLine(s, {"Label19", "ComboBox8", "Edit13", "Edit10"}, Label19, ComboBox8,
                                              Edit13, Edit10),
                         slip_[1] = NamedLine(s, {"Label20", "ComboBox9", "Edit14", "Edit11"}, Label20, ComboBox9,
                                              Edit14, Edit11)},
               .words = Named(s, "Label56", Label56),
               .figures = Named(s, "Edit16", Edit16)});
    // Edit16 holds the total in figures beside Label56's total in words. It takes no typing and
    // has no frame, so it reads as printed on the sheet.
    Edit16->setReadOnly(true);
    Edit16->setFrame(false);
    Colour(Label56, Qt::red);
    Colour(Edit16, Qt::red);
    // The two amount boxes (Edit10, Edit11) and the two quantity boxes (Edit13, Edit14) share one
    // validator owned by the window.
    Figures({Edit10, Edit11, Edit13, Edit14}, Digits(this));
    ChainTabs({DateTimePicker1, Edit17, Edit9, Edit13, Edit10, Edit14, Edit11, Edit16, ComboBox8, ComboBox9});
    // the item lists come last in that order: Enter after an item goes on to
    // its quantity, never round to the payer boxes
    ui::EnterMovesTo(ComboBox8, Edit13);
    ui::EnterMovesTo(ComboBox9, Edit14);
}

// Tab 2: the unit fund receipt of textbooks and other fees.
void Tsfyw::BuildFundReceipt() {
    // This receipt has its own four-column grid rather than LayOut, with one amount (Edit12) and
    // its words in Label11.
    QFrame* s = Sheet(NewTab(PageControl1, "TabSheet2", QStringLiteral("教材费及其它"), TabSheet2));
    auto* g = new QGridLayout(s);
    g->addWidget(Title(s, "Label2", Label2, QStringLiteral("单位资金往来收据")), 0, 0, 1, 4);
    auto* date = new QHBoxLayout;
    date->addStretch();
    date->addWidget(Named(s, "DateTimePicker2", DateTimePicker2));
    date->addWidget(new QLabel(QStringLiteral("年    月    日"), s));
    date->addStretch();
    g->addLayout(date, 1, 0, 1, 4);
    g->addWidget(Cell(s, QStringLiteral("今收到")), 2, 0);
    g->addWidget(Named(s, "Edit29", Edit29), 2, 1, 1, 3);
    g->addWidget(Cell(s, QStringLiteral("交     来")), 3, 0);
    g->addWidget(Named(s, "ComboBox10", ComboBox10), 3, 1, 1, 3);
    g->addWidget(Cell(s, QStringLiteral("人民币（大写）")), 4, 0);
    g->addWidget(Named(s, "Label11", Label11), 4, 1);
    g->addWidget(Cell(s, QStringLiteral("￥")), 4, 2);
    g->addWidget(Named(s, "Edit12", Edit12), 4, 3);
    g->addWidget(Cell(s, QStringLiteral("收款单位（公章）")), 5, 0);
    g->addWidget(Cell(s, QStringLiteral("收款人：")), 5, 1, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("缴款人：")), 5, 3);
    g->setRowStretch(6, 1);
    Figures({Edit12}, Digits(this));
    ChainTabs({DateTimePicker2, Edit29, ComboBox10, Edit12});
}

// Tab 3: the non-tax payment voucher of payers who are not students.
void Tsfyw::BuildOtherVoucher() {
    // Same sheet and grid as the student voucher, but every payer and payee place has a control
    // and there are three lines.
    QFrame* s = Sheet(NewTab(PageControl1, "TabSheet3", QStringLiteral("其它收费"), TabSheet3));
    LayOut(s, {.title = Title(s, "Label21", Label21, QStringLiteral("非税收入一般缴款书")),
               .date = Named(s, "DateTimePicker3", DateTimePicker3),
               .unitCode = new QLabel(QStringLiteral("执收单位编码："), s),
               .bill = Named(s, "Edit24", Edit24),
               .unitName = new QLabel(QStringLiteral("执收单位："), s),
               .payer = {Named(s, "Edit18", Edit18), Named(s, "Edit25", Edit25), Named(s, "Edit26", Edit26)},
               .payee = {Named(s, "Label95", Label95), Named(s, "ComboBox6", ComboBox6), Named(s, "ComboBox7", ComboBox7)},
               .lines = {other_[0] = NamedLine(s, {"Label28", "ComboBox3", "Edit22", "Edit20"}, Label28, ComboBox3,
                                               Edit22, Edit20),
                         other_[1] = NamedLine(s, {"Label29", "ComboBox4", "Edit23", "Edit21"}, Label29, ComboBox4,
                                               Edit23, Edit21),
                         other_[2] = NamedLine(s, {"Label94", "ComboBox5", "Edit27", "Edit28"}, Label94, ComboBox5,
                                               Edit27, Edit28)},
               .words = Named(s, "Label35", Label35),
               .figures = Named(s, "Edit19", Edit19)});
    // Read-only like the student total, but it keeps its frame.
    Edit19->setReadOnly(true);
    // line 3 takes any character: its quantity is checked on leaving
    Figures({Edit20, Edit21, Edit22, Edit23}, Digits(this));
    Figures({Edit27, Edit28}, nullptr);
    // Edit27's text is checked by Quantity inside Run whenever the box loses focus.
    ui::OnFocusLeave(Edit27, [this] { Run([&] { Quantity(Edit27->text()); }); });
    // the payer's bank in small letters, however typed
    connect(Edit26, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString lower = text.toLower();
        // Text already in small letters is left alone, so setText does not run for it, and its
        // undo history and cursor are not disturbed.
        if (lower == text) return;
        // setText moves the cursor to the end, so its place is saved first and restored after.
        const int at = Edit26->cursorPosition();
        Edit26->setText(lower);
        Edit26->setCursorPosition(at);
    });
    // Tab runs through the payer, then the payee lists, then each line's item, quantity and amount
    // in turn, and ends on the bill number and the total.
    ChainTabs({DateTimePicker3, Edit18, Edit25, Edit26, ComboBox6, ComboBox7, ComboBox3, Edit22, Edit20, ComboBox4,
               Edit23, Edit21, ComboBox5, Edit27, Edit28, Edit24, Edit19});
}
