#include "cashdesk/Sfyw.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "cashdesk/AmountInCapitals.h"
#include "common/Session.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/ui/PickList.h"

Tsfyw* sfyw = nullptr;

namespace {

const QString kOtherLevel = QStringLiteral("其它");

QLabel* Caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The paper of a form: a white sheet with ruled cells.
QFrame* Sheet(QWidget* tab) {
    auto* sheet = new QFrame(tab);
    sheet->setObjectName("sheet");
    sheet->setStyleSheet(QStringLiteral(
        "QFrame#sheet { background: white; border: 2px solid #b22222; }"
        "QFrame#sheet QLabel[ruled=\"true\"] { border: 1px solid #b22222; padding: 2px; }"));
    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(sheet);
    return sheet;
}

// A cell of a form's ruling that carries its caption only.
QLabel* Cell(QWidget* parent, const QString& text) {
    QLabel* label = Caption(parent, text);
    label->setProperty("ruled", true);
    return label;
}

QLabel* Title(QWidget* parent, const char* name, const QString& text) {
    QLabel* title = NamedLabel(parent, name, text);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #b22222;"));
    return title;
}

void Colour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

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
    QList<QWidget*> payer;  // name, account, bank
    QList<QWidget*> payee;  // name, account, bank
    QList<QList<QWidget*>> lines;  // code, item, quantity, amount
    QWidget* words;
    QWidget* figures;
};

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
    const QStringList captions = {QStringLiteral(" 全      称"), QStringLiteral("账      号"), QStringLiteral("开户银行")};
    for (int r = 0; r < 3; ++r) {
        g->addWidget(Cell(s, captions[r]), 3 + r, 1);
        g->addWidget(v.payer[r] ? v.payer[r] : Cell(s, QString()), 3 + r, 2);
        g->addWidget(Cell(s, captions[r].trimmed()), 3 + r, 4);
        g->addWidget(v.payee[r] ? v.payee[r] : Cell(s, QString()), 3 + r, 5);
    }
    auto* lines = new QGridLayout;
    lines->setSpacing(2);
    const QStringList heads = {"项目编码", "收入项目名称", "单位", "数量", "收缴标准", "金          额"};
    for (int c = 0; c < heads.size(); ++c) {
        lines->addWidget(Cell(s, heads[c]), 0, c);
        lines->setColumnStretch(c, 1);  // the six columns keep their width whatever the lines hold
    }
    for (int r = 0; r < v.lines.size(); ++r)
        for (int c = 0; c < 4; ++c) lines->addWidget(v.lines[r][c], r + 1, QList<int>{0, 1, 3, 5}[c]);
    g->addLayout(lines, 6, 0, 1, 6);
    g->addWidget(Cell(s, QStringLiteral("金额（大写）")), 7, 0, 1, 2);
    g->addWidget(v.words, 7, 2, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("（小写）")), 7, 4);
    g->addWidget(v.figures, 7, 5);
    g->addWidget(Cell(s, QStringLiteral("执收单位（盖章）")), 8, 0, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("经办人（盖章）")), 8, 2, 1, 2);
    g->addWidget(Cell(s, QStringLiteral("备注")), 8, 4, 1, 2);
    g->setRowStretch(9, 1);
    g->setColumnStretch(2, 1);  // payer and payee halves alike
    g->setColumnStretch(5, 1);
}

}  // namespace

Tsfyw::Tsfyw(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费业务"));
    Place(ui::Placement::CentreOnScreen, {933, 685});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton13 = ui::AddToolButton(ToolBar1, "ToolButton13", QStringLiteral("清除"), QStyle::SP_DialogResetButton);
    ToolButton5 = ui::AddToolButton(ToolBar1, "ToolButton5", ui::EditBar::AddCaption, QStyle::SP_FileIcon);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", ui::EditBar::ModifyCaption, QStyle::SP_FileDialogDetailedView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton9 = ui::AddToolButton(ToolBar1, "ToolButton9", QStringLiteral("审核"), QStyle::SP_DialogApplyButton);
    ToolButton8 = ui::AddToolButton(ToolBar1, "ToolButton8", QStringLiteral("记账"), QStyle::SP_DialogApplyButton);
    ToolButton11 = ui::AddToolButton(ToolBar1, "ToolButton11", QStringLiteral("增行"), QStyle::SP_ArrowDown);
    ToolButton12 = ui::AddToolButton(ToolBar1, "ToolButton12", QStringLiteral("删行"), QStyle::SP_DialogDiscardButton);
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("向上"), QStyle::SP_ArrowUp);
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("向下"), QStyle::SP_ArrowDown);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    ui::SetToolButtonVisible(ToolButton9, false);

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");

    // --- "查找条件"
    GroupBox1 = new QGroupBox(QStringLiteral("查找条件"), Panel1);
    GroupBox1->setObjectName("GroupBox1");
    Edit1 = ui::NewNamedEdit(GroupBox1, "Edit1");
    Edit2 = ui::NewNamedEdit(GroupBox1, "Edit2");
    Edit3 = ui::NewNamedEdit(GroupBox1, "Edit3");
    Edit4 = ui::NewNamedEdit(GroupBox1, "Edit4");
    Edit5 = ui::NewNamedEdit(GroupBox1, "Edit5");
    Edit6 = ui::NewNamedEdit(GroupBox1, "Edit6");
    Edit7 = ui::NewNamedEdit(GroupBox1, "Edit7");
    Edit8 = ui::NewNamedEdit(GroupBox1, "Edit8");
    ComboBox1 = new QComboBox(GroupBox1);  // chosen from the list, never typed
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = ui::NewNamedPickList(GroupBox1, "ComboBox2");
    DateTimePicker4 = ui::NewNamedDate(GroupBox1, "DateTimePicker4");
    DateTimePicker5 = ui::NewNamedDate(GroupBox1, "DateTimePicker5");
    QWidget* dates = ui::NewRange(GroupBox1, DateTimePicker4, DateTimePicker5);
    ui::LayOutLabelledBoxes(GroupBox1,
                            {{QStringLiteral("考生号："), Edit1},
                             {QStringLiteral("身份证号："), Edit2},
                             {QStringLiteral("学号："), Edit3},
                             {QStringLiteral("姓名："), Edit4},
                             {QStringLiteral("缴费年份："), ComboBox1},
                             {QStringLiteral("级次："), Edit5},
                             {QStringLiteral("部系名称："), Edit6},
                             {QStringLiteral("专业名称："), Edit7},
                             {QStringLiteral("班级名称："), Edit8},
                             {QStringLiteral("学历层次："), ComboBox2},
                             {QStringLiteral("开票日期："), dates}},
                            4);
    ChainTabs({Edit1, Edit2, Edit3, Edit4, ComboBox1, Edit5, Edit6, Edit7, Edit8, ComboBox2, DateTimePicker4,
               DateTimePicker5});

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName("PageControl1");

    // --- tab 1: the non-tax payment voucher of tuition and accommodation
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    {
        QFrame* s = Sheet(TabSheet1);
        Label45 = Title(s, "Label45", QStringLiteral("非税收入一般缴款书"));
        DateTimePicker1 = ui::NewNamedDate(s, "DateTimePicker1");
        Label59 = NamedLabel(s, "Label59", QStringLiteral("执收单位："));
        Label51 = NamedLabel(s, "Label51", QStringLiteral("执收单位编码："));
        Edit17 = ui::NewNamedEdit(s, "Edit17");
        Edit9 = ui::NewNamedEdit(s, "Edit9");
        Label19 = NamedLabel(s, "Label19");
        ComboBox8 = ui::NewNamedPickList(s, "ComboBox8");
        Edit13 = ui::NewNamedEdit(s, "Edit13");
        Edit10 = ui::NewNamedEdit(s, "Edit10");
        Label20 = NamedLabel(s, "Label20");
        ComboBox9 = ui::NewNamedPickList(s, "ComboBox9");
        Edit14 = ui::NewNamedEdit(s, "Edit14");
        Edit11 = ui::NewNamedEdit(s, "Edit11");
        Label56 = NamedLabel(s, "Label56");
        Edit16 = ui::NewNamedEdit(s, "Edit16");
        Edit16->setReadOnly(true);
        Edit16->setFrame(false);
        Colour(Label56, Qt::red);
        Colour(Edit16, Qt::red);

        LayOut(s, {Label45, DateTimePicker1, Label51, Edit17, Label59, {Edit9, nullptr, nullptr}, {nullptr, nullptr, nullptr},
                   {{Label19, ComboBox8, Edit13, Edit10}, {Label20, ComboBox9, Edit14, Edit11}}, Label56, Edit16});
        ChainTabs({DateTimePicker1, Edit17, Edit9, Edit13, Edit10, Edit14, Edit11, Edit16, ComboBox8, ComboBox9});
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("学费、住宿费"));

    // --- tab 2: the unit fund receipt of textbooks and other fees
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    {
        QFrame* s = Sheet(TabSheet2);
        auto* g = new QGridLayout(s);
        Label2 = Title(s, "Label2", QStringLiteral("单位资金往来收据"));
        DateTimePicker2 = ui::NewNamedDate(s, "DateTimePicker2");
        Edit29 = ui::NewNamedEdit(s, "Edit29");
        ComboBox10 = ui::NewNamedPickList(s, "ComboBox10");
        Edit12 = ui::NewNamedEdit(s, "Edit12");
        Label11 = NamedLabel(s, "Label11");
        g->addWidget(Label2, 0, 0, 1, 4);
        auto* date = new QHBoxLayout;
        date->addStretch();
        date->addWidget(DateTimePicker2);
        date->addWidget(new QLabel(QStringLiteral("年    月    日"), s));
        date->addStretch();
        g->addLayout(date, 1, 0, 1, 4);
        g->addWidget(Cell(s, QStringLiteral("今收到")), 2, 0);
        g->addWidget(Edit29, 2, 1, 1, 3);
        g->addWidget(Cell(s, QStringLiteral("交     来")), 3, 0);
        g->addWidget(ComboBox10, 3, 1, 1, 3);
        g->addWidget(Cell(s, QStringLiteral("人民币（大写）")), 4, 0);
        g->addWidget(Label11, 4, 1);
        g->addWidget(Cell(s, QStringLiteral("￥")), 4, 2);
        g->addWidget(Edit12, 4, 3);
        g->addWidget(Cell(s, QStringLiteral("收款单位（公章）")), 5, 0);
        g->addWidget(Cell(s, QStringLiteral("收款人：")), 5, 1, 1, 2);
        g->addWidget(Cell(s, QStringLiteral("缴款人：")), 5, 3);
        g->setRowStretch(6, 1);
        ChainTabs({DateTimePicker2, Edit29, ComboBox10, Edit12});
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("教材费及其它"));

    // --- tab 3: the non-tax payment voucher of payers who are not students
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    {
        QFrame* s = Sheet(TabSheet3);
        Label21 = Title(s, "Label21", QStringLiteral("非税收入一般缴款书"));
        DateTimePicker3 = ui::NewNamedDate(s, "DateTimePicker3");
        Edit24 = ui::NewNamedEdit(s, "Edit24");
        Edit18 = ui::NewNamedEdit(s, "Edit18");
        Edit25 = ui::NewNamedEdit(s, "Edit25");
        Edit26 = ui::NewNamedEdit(s, "Edit26");
        Label95 = NamedLabel(s, "Label95");
        ComboBox6 = ui::NewNamedPickList(s, "ComboBox6");
        ComboBox7 = ui::NewNamedPickList(s, "ComboBox7");
        Label28 = NamedLabel(s, "Label28");
        ComboBox3 = ui::NewNamedPickList(s, "ComboBox3");
        Edit22 = ui::NewNamedEdit(s, "Edit22");
        Edit20 = ui::NewNamedEdit(s, "Edit20");
        Label29 = NamedLabel(s, "Label29");
        ComboBox4 = ui::NewNamedPickList(s, "ComboBox4");
        Edit23 = ui::NewNamedEdit(s, "Edit23");
        Edit21 = ui::NewNamedEdit(s, "Edit21");
        Label94 = NamedLabel(s, "Label94");
        ComboBox5 = ui::NewNamedPickList(s, "ComboBox5");
        Edit27 = ui::NewNamedEdit(s, "Edit27");
        Edit28 = ui::NewNamedEdit(s, "Edit28");
        Label35 = NamedLabel(s, "Label35");
        Edit19 = ui::NewNamedEdit(s, "Edit19");
        Edit19->setReadOnly(true);

        LayOut(s, {Label21, DateTimePicker3, new QLabel(QStringLiteral("执收单位编码："), s), Edit24,
                   new QLabel(QStringLiteral("执收单位："), s), {Edit18, Edit25, Edit26}, {Label95, ComboBox6, ComboBox7},
                   {{Label28, ComboBox3, Edit22, Edit20}, {Label29, ComboBox4, Edit23, Edit21}, {Label94, ComboBox5, Edit27, Edit28}},
                   Label35, Edit19});
        ChainTabs({DateTimePicker3, Edit18, Edit25, Edit26, ComboBox6, ComboBox7, ComboBox3, Edit22, Edit20, ComboBox4,
                   Edit23, Edit21, ComboBox5, Edit27, Edit28, Edit24, Edit19});
    }
    PageControl1->addTab(TabSheet3, QStringLiteral("其它收费"));

    slip_[0] = {Label19, ComboBox8, Edit13, Edit10};
    slip_[1] = {Label20, ComboBox9, Edit14, Edit11};
    other_[0] = {Label28, ComboBox3, Edit22, Edit20};
    other_[1] = {Label29, ComboBox4, Edit23, Edit21};
    other_[2] = {Label94, ComboBox5, Edit27, Edit28};

    auto* panelBox = new QVBoxLayout(Panel1);
    panelBox->setContentsMargins(4, 0, 4, 0);
    panelBox->addWidget(GroupBox1);
    panelBox->addWidget(PageControl1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto* body = new QVBoxLayout;
    body->addWidget(Panel1);
    ui::LayOutUnderToolBar(this, ToolBar1, body, StatusBar1);
    QWidget::setTabOrder(GroupBox1, PageControl1);

    // the quantity and amount boxes: right-aligned; all but those of line 3
    // of tab 3 take digits, "-" and "." only
    auto* figures = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this);
    for (QLineEdit* box : {Edit10, Edit11, Edit12, Edit13, Edit14, Edit20, Edit21, Edit22, Edit23, Edit27, Edit28}) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (box != Edit27 && box != Edit28) box->setValidator(figures);
    }

    ADOQuery1 = new db::DataSet(this);
    ADOQuery2 = new db::DataSet(this);
    ADOQuery2->SetBaseTable("receipt", {"idno"}, "idno");
    ADOQuery4 = new db::DataSet(this);
    ADOQuery5 = new db::DataSet(this);
    ADOQuery6 = new db::DataSet(this);
    ADOQuery7 = new db::DataSet(this);

    Bar = new ui::EditBar(this, ToolButton5, ToolButton4, ToolButton3, ToolButton2);
    Bar->SetCard({ToolButton11, ToolButton12});
    Bar->SetBrowseOnly({ToolButton1, ToolButton6, ToolButton7, ToolButton8, ToolButton9});

    connect(ToolButton10, &QToolButton::clicked, this, &Tsfyw::ToolButton10Click);
    connect(ToolButton13, &QToolButton::clicked, this, &Tsfyw::ToolButton13Click);
    connect(ToolButton1, &QToolButton::clicked, this, &Tsfyw::ToolButton1Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tsfyw::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tsfyw::ToolButton7Click);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tsfyw::ComboBox1Change);
    connect(ComboBox2, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox2Change);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!programTab_) PageControl1Change();
    });
    connect(ComboBox8, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox8Change);
    connect(ComboBox9, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox9Change);
    connect(ComboBox3, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox3Change);
    connect(ComboBox4, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox4Change);
    connect(ComboBox5, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox5Change);
    connect(ComboBox10, &QComboBox::editTextChanged, this, &Tsfyw::ComboBox10Change);
    // the bank of tab 3 in small letters, however typed
    connect(Edit26, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString lower = text.toLower();
        if (lower == text) return;
        const int at = Edit26->cursorPosition();
        Edit26->setText(lower);
        Edit26->setCursorPosition(at);
    });
    for (QLineEdit* box : {Edit10, Edit11}) ui::OnFocusLeave(box, [this] { Edit10Exit(); });
    for (QLineEdit* box : {Edit20, Edit21, Edit28}) ui::OnFocusLeave(box, [this] { Edit20Exit(); });
    ui::OnFocusLeave(Edit12, [this] { Edit12Exit(); });
    // line 3 of tab 3 takes any character: its quantity is checked on leaving
    ui::OnFocusLeave(Edit27, [this] { Run([&] { Quantity(Edit27->text()); }); });
    ui::OnFocusLeave(Edit1, [this] { Edit1Exit(); });
    ui::OnFocusLeave(Edit2, [this] { Edit2Exit(); });
    ui::OnFocusLeave(Edit3, [this] { Edit3Exit(); });
    ui::OnFocusLeave(Edit4, [this] { Edit4Exit(); });
    connect(ToolButton5, &QToolButton::clicked, this, &Tsfyw::ToolButton5Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tsfyw::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tsfyw::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tsfyw::ToolButton3Click);
    connect(ToolButton8, &QToolButton::clicked, this, &Tsfyw::ToolButton8Click);
    connect(ToolButton11, &QToolButton::clicked, this, &Tsfyw::ToolButton11Click);
    connect(ToolButton12, &QToolButton::clicked, this, &Tsfyw::ToolButton12Click);
    TrackLineFocus();
    ui::InstallKeyNavigation(this);
}

// --- opening and closing

void Tsfyw::FormShow() {
    Run([&] {
        const QDate today = QDate::currentDate();
        SetTab(0);
        const QString year = QString::number(today.year());
        {
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setEnabled(true);
            ComboBox1->clear();
            for (int y = 2008; y <= 2099; ++y) ComboBox1->addItem(QString::number(y));
            ComboBox1->setCurrentIndex(ComboBox1->findText(year));
        }
        {
            const QSignalBlocker block(ComboBox2);
            ComboBox2->clear();
        }

        // the collecting unit: a later row of the same name counts
        QString unitCode, unitName;
        ADOQuery6->Open("select xmname, xmcode from ucode order by xid");
        for (ADOQuery6->First(); !ADOQuery6->Eof(); ADOQuery6->Next()) {
            const QString name = ui::Trimmed(ADOQuery6->AsString("xmname"));
            const QString value = ui::Trimmed(ADOQuery6->AsString("xmcode"));
            if (name == QStringLiteral("执收单位编码")) unitCode = value;
            else if (name == QStringLiteral("执收单位名称")) unitName = value;
        }
        Label51->setText(QStringLiteral("执收单位编码：") + unitCode);
        Label59->setText(QStringLiteral("执收单位：") + unitName);
        Label95->setText(unitName);

        {
            const QSignalBlocker block(ComboBox2);
            ADOQuery5->Open(Session::Current().EducationSql);
            for (ADOQuery5->First(); !ADOQuery5->Eof(); ADOQuery5->Next())
                ComboBox2->addItem(ui::Trimmed(ADOQuery5->AsString("educationname")));
            ComboBox2->setCurrentIndex(-1);
            ComboBox2->setEditText(QString());
        }

        // tab 3's lists: the items of every level but the students' four
        ADOQuery5->Open("select proname from projectname where proname not in (?, ?, ?, ?) order by eid",
                        {QStringLiteral("学费"), QStringLiteral("住宿费"), QStringLiteral("教材费"), QStringLiteral("书费")});
        const QVariantList names = ADOQuery5->Values("proname");
        for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5}) {
            const QSignalBlocker block(list);
            const QString text = list->currentText();
            list->clear();
            for (const QVariant& n : names) list->addItem(ui::Trimmed(n.toString()));
            list->setEditText(text);
        }

        for (QLineEdit* box : {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit17}) box->setReadOnly(true);
        for (QWidget* w : QList<QWidget*>{ComboBox8, ComboBox9, DateTimePicker1, DateTimePicker2}) w->setEnabled(false);
        for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) {
            box->clear();
            box->setEnabled(true);
        }
        for (QDateEdit* date : {DateTimePicker1, DateTimePicker2, DateTimePicker4, DateTimePicker5}) date->setDate(today);
        Bar->Browse();
        OpenBrowseSet();
        HideStudentFormEntries();
    });
    Edit1->setFocus();
}

void Tsfyw::FormClose() {
    SetTab(0);
    ui::CloseDataSets(this);
}

void Tsfyw::ToolButton10Click() { close(); }

void Tsfyw::SetTab(int index) {
    programTab_ = true;
    PageControl1->setCurrentIndex(index);
    programTab_ = false;
}

// The fee year's unposted vouchers, by date.
void Tsfyw::OpenBrowseSet() {
    ADOQuery2->Open("select * from receipt where schoolyear = ? and rmark = 0 order by duedate, idno",
                    {ComboBox1->currentText()});
}

void Tsfyw::ComboBox1Change() {
    Run([&] {
        OpenBrowseSet();
        ShowStudentVoucher();
    });
}

// --- item lists and codes

QStringList Tsfyw::LevelItems(const QString& level) {
    ADOQuery5->Open("select proname from projectname where educationname = ? order by eid", {level});
    QStringList items;
    for (const QVariant& n : ADOQuery5->Values("proname")) items << ui::Trimmed(n.toString());
    return items;
}

void Tsfyw::FillItemLists() {
    const QStringList items = LevelItems(ui::Trimmed(ComboBox2->currentText()));
    for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5, ComboBox8, ComboBox9, ComboBox10}) {
        const QSignalBlocker block(list);
        const QString text = list->currentText();
        list->clear();
        list->addItems(items);
        list->setEditText(text);
    }
}

void Tsfyw::ComboBox2Change() {
    Run([&] {
        if (PageControl1->currentIndex() == 2) {
            for (QComboBox* list : {ComboBox3, ComboBox4, ComboBox5, ComboBox8, ComboBox9, ComboBox10}) {
                const QSignalBlocker block(list);
                const QString text = list->currentText();
                list->clear();
                list->setEditText(text);
            }
            return;
        }
        FillItemLists();
    });
}

void Tsfyw::PageControl1Change() {
    Run([&] {
        const bool students = PageControl1->currentIndex() != 2;
        for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) box->setEnabled(students);
        ComboBox1->setEnabled(true);
        if (students) {
            HideStudentFormEntries();
            FillItemLists();
            return;
        }
        {
            const QSignalBlocker block(ComboBox2);
            ComboBox2->setEditText(kOtherLevel);
        }
        for (QWidget* w : QList<QWidget*>{Edit18, Edit19, Edit20, Edit21, Edit22, Edit23, Edit25, Edit26, Edit27, Edit28,
                                          ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, Label28, Label29,
                                          Label35, Label94, DateTimePicker3})
            w->hide();
    });
}

QString Tsfyw::ItemCode(const QString& level, const QString& item) {
    ADOQuery5->Open("select pcode from projectname where educationname = ? and proname = ? order by eid",
                    {level, item});
    return ADOQuery5->IsEmpty() ? QString() : ui::Trimmed(ADOQuery5->AsString("pcode"));
}

QString Tsfyw::ItemName(const QString& code, const QString& level) {
    if (level.isNull())
        ADOQuery5->Open("select proname from projectname where pcode = ? order by eid", {code});
    else
        ADOQuery5->Open("select proname from projectname where educationname = ? and pcode = ? order by eid",
                        {level, code});
    return ADOQuery5->IsEmpty() ? QString() : ui::Trimmed(ADOQuery5->AsString("proname"));
}

void Tsfyw::ComboBox8Change() {
    Run([&] {
        Label19->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox8->currentText())));
        Edit13->setReadOnly(false);
        Edit10->setReadOnly(false);
    });
}

void Tsfyw::ComboBox9Change() {
    Run([&] {
        Label20->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox9->currentText())));
        Edit14->setReadOnly(false);
        Edit11->setReadOnly(false);
    });
}

void Tsfyw::ComboBox3Change() {
    Run([&] { Label28->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox3->currentText()))); });
}

void Tsfyw::ComboBox4Change() {
    Run([&] { Label29->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox4->currentText()))); });
}

void Tsfyw::ComboBox5Change() {
    Run([&] { Label94->setText(ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox5->currentText()))); });
}

void Tsfyw::ComboBox10Change() {
    Run([&] {
        FundItemCode = ItemCode(ui::Trimmed(ComboBox2->currentText()), ui::Trimmed(ComboBox10->currentText()));
        if (isVisible()) Edit12->setFocus();
    });
}

// --- totals

void Tsfyw::ShowTotal(QLineEdit* figures, QLabel* words, db::Money total) {
    figures->setText(total.ToFixed());
    words->setText(AmountInCapitals(total));
}

void Tsfyw::Edit10Exit() {
    Run([&] { ShowTotal(Edit16, Label56, Total(SlipLines())); });
}

void Tsfyw::Edit20Exit() {
    Run([&] {
        const db::Money total = Total(OtherLines());
        Edit19->show();
        Label35->show();
        ShowTotal(Edit19, Label35, total);
    });
}

void Tsfyw::Edit12Exit() {
    Run([&] {
        if (Edit12->text().isEmpty()) return;
        const db::Money amount = db::Money::FromText(Edit12->text());
        Label11->setText(AmountInCapitals(amount));
        if (amount.IsZero()) return;
        Label11->show();
        Colour(Label11, amount.IsNegative() ? Qt::red : Qt::blue);
    });
}
