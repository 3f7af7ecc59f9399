#pragma once
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "cashdesk/VoucherLine.h"
#include "common/PayerPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Window.h"

// "收费业务", the cash desk: the cashier finds the payer, fills one of three
// on-screen payment forms and pages through the fee year's vouchers
// (receipt rows). Tab 1 is the non-tax payment voucher of tuition and
// accommodation (two lines), tab 2 the unit fund receipt of textbooks and
// other fees (one line), tab 3 the non-tax payment voucher of payers who
// are not students (level "其它", three lines).
// "记账" of the cash desk: a fee year's unposted vouchers of students with a
// ledger row of the year into that row (summed per ID), those of level
// "其它" line by line into qtreceipt, each voucher once, in the caller's
// transaction (or one of its own). A voucher another workstation posted
// meanwhile throws the busy message and nothing is applied.
struct CashPosting {
    int students = 0;   // vouchers added to the ledger
    int others = 0;     // vouchers copied into qtreceipt
    QStringList left;   // the year's vouchers left unposted: "name ID：why"
};
CashPosting PostCashVouchers(db::Connection& c, const QString& year);

class Tsfyw : public ui::Window, public common::PayerEdits {
    Q_OBJECT
public:
    explicit Tsfyw(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton13;  // 清除
    QToolButton* ToolButton5;   // 增加 / 放弃
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton9;   // 审核, hidden
    QToolButton* ToolButton8;   // 记账
    QToolButton* ToolButton11;  // 增行
    QToolButton* ToolButton12;  // 删行
    QToolButton* ToolButton6;   // 向上
    QToolButton* ToolButton7;   // 向下
    QToolButton* ToolButton10;  // 退出

    // "查找条件": the payer and the vouchers to browse
    QGroupBox* GroupBox1;
    // Edit1 to Edit8: the payer boxes (common::PayerEdits)
    QComboBox* ComboBox1;  // fee year
    QComboBox* ComboBox2;  // education level
    QDateEdit* DateTimePicker4;
    QDateEdit* DateTimePicker5;

    QTabWidget* PageControl1;
    // tab 1 "学费、住宿费"
    QWidget* TabSheet1;
    QLabel* Label45;  // title
    QDateEdit* DateTimePicker1;
    QLabel* Label59;  // collecting unit's name
    QLabel* Label51;  // collecting unit's code
    QLineEdit* Edit17;  // bill number
    QLineEdit* Edit9;   // payer
    QLabel* Label19;
    QComboBox* ComboBox8;
    QLineEdit* Edit13;
    QLineEdit* Edit10;
    QLabel* Label20;
    QComboBox* ComboBox9;
    QLineEdit* Edit14;
    QLineEdit* Edit11;
    QLabel* Label56;    // total in words
    QLineEdit* Edit16;  // total in figures
    // tab 2 "教材费及其它"
    QWidget* TabSheet2;
    QLabel* Label2;  // title
    QDateEdit* DateTimePicker2;
    QLineEdit* Edit29;     // payer
    QComboBox* ComboBox10; // item
    QLineEdit* Edit12;     // amount
    QLabel* Label11;       // amount in words
    // tab 3 "其它收费"
    QWidget* TabSheet3;
    QLabel* Label21;  // title
    QDateEdit* DateTimePicker3;
    QLineEdit* Edit24;  // bill number
    QLineEdit* Edit18;  // payer
    QLineEdit* Edit25;  // payer's account
    QLineEdit* Edit26;  // payer's bank
    QLabel* Label95;    // collecting unit's name
    QComboBox* ComboBox6;
    QComboBox* ComboBox7;
    QLabel* Label28;
    QComboBox* ComboBox3;
    QLineEdit* Edit22;
    QLineEdit* Edit20;
    QLabel* Label29;
    QComboBox* ComboBox4;
    QLineEdit* Edit23;
    QLineEdit* Edit21;
    QLabel* Label94;
    QComboBox* ComboBox5;
    QLineEdit* Edit27;
    QLineEdit* Edit28;
    QLabel* Label35;    // total in words
    QLineEdit* Edit19;  // total in figures

    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // the payer lookup
    db::DataSet* ADOQuery2;  // the browse set: receipt rows
    db::DataSet* ADOQuery4;  // the posting
    db::DataSet* ADOQuery5;  // levels, fee items and their codes
    db::DataSet* ADOQuery6;  // the institution's settings
    db::DataSet* ADOQuery7;  // the payer's hint

    ui::EditBar* Bar;
    // Edit1 to Edit8, and the payer's name on tab 1 (Edit9) and on tab 2
    // (Edit29, at a level of students)
    common::PayerPanel Payer;

    // the working state of the desk
    QString FundItemCode;  // code of the item chosen on tab 2
    int SlipLineCount = 0;
    int FocusedSlipLine = 0;
    int OtherLineCount = 0;
    int FocusedOtherLine = 0;

    // the lines of tab 1 and tab 3
    QList<VoucherLine> SlipLines() const { return {slip_[0], slip_[1]}; }
    QList<VoucherLine> OtherLines() const { return {other_[0], other_[1], other_[2]}; }

public slots:
    void FormShow() override;  // the opening
    void FormClose() override;
    void ToolButton10Click();  // 退出
    void ComboBox1Change();    // fee year
    void ComboBox2Change();    // level
    void PageControl1Change();
    void ComboBox8Change();
    void ComboBox9Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void ComboBox5Change();
    void ComboBox10Change();
    void Edit10Exit();  // tab 1 total
    void Edit12Exit();  // tab 2 amount
    void Edit20Exit();  // tab 3 total

    // the payer lookup on leaving a key box
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();
    void Edit4Exit();
    void ToolButton13Click();  // 清除
    void ToolButton1Click();   // 查询
    void ToolButton6Click();   // 向上
    void ToolButton7Click();   // 向下
    void ToolButton11Click();  // 增行
    void ToolButton5Click();   // 增加 / 放弃
    void ToolButton4Click();   // 修改 / 放弃
    void ToolButton2Click();   // 删除
    void ToolButton3Click();   // 保存
    void ToolButton8Click();   // 记账
    void ToolButton12Click();  // 删行

public:
    // routines the entry commands share
    void ShowFoundPayer();
    QString PayerHintText(const QString& idnum);
    // The current voucher of the browse set on tab 1 or 2, its payer the
    // student held and shown in the payer boxes; none, and no student held,
    // when the set is empty.
    void ShowStudentVoucher();
    void ShowOtherVoucher();
    // Whether a voucher of the browse set is on the form (修改 and 删除 take
    // it); false while the form is hidden or new.
    bool VoucherShown() const { return voucherShown_; }
    void ClearSlipForm();
    void HideStudentFormEntries();
    void ClearStudentFormEntries();
    void ResetOtherPaymentForm();
    int CountShownSlipLines() const;
    int UnlockOtherVoucherLines();
    void LockOtherVoucherLines();

private:
    void BuildSearchGroup(QWidget* panel);
    void BuildStudentVoucher();  // tab 1
    void BuildFundReceipt();     // tab 2
    void BuildOtherVoucher();    // tab 3
    // A label's or a box's text in the colour given.
    static void Colour(QWidget* w, const QColor& colour);
    // The tab the operator chose, the program's own changes aside.
    void SetTab(int index);
    // Level 其它: the payer is no student.
    bool OtherLevel() const;
    // The refusal of a change of tab, fee year or level while a voucher is
    // added or changed; "" in browsing.
    QString RefuseWhileEditing() const;
    // The level in ComboBox2 set by the program (a voucher shown shows its
    // own); on tabs 1 and 2 the item lists follow it.
    void ShowLevel(const QString& level);
    // The voucher shown taken off the form: 修改 and 删除 wait until one is
    // shown again.
    void HideVoucher();
    // The refusal of 删除 while a box that shows the voucher's payer shows
    // another; "" when each shows the voucher's.
    QString RefuseDeletingUnshown();
    void Lookup(QLineEdit* key);
    void Query();
    void Step(bool forward);
    // The items of the level in ComboBox2 into the six item lists.
    void FillItemLists();
    QStringList LevelItems(const QString& level);
    // The code of an item of a level ("" when there is none).
    QString ItemCode(const QString& level, const QString& item);
    // The name of an item code (of a level, when given).
    QString ItemName(const QString& code, const QString& level = QString());
    void OpenBrowseSet();
    void ShowTotal(QLineEdit* figures, QLabel* words, db::Money total);
    void LockOtherForm();
    // The lines of the tab showing (tab 1 or 3), its line count and its
    // focused line; false on tab 2.
    bool FormLines(QList<VoucherLine>& lines, int*& count, int& focused);
    void TrackLineFocus();
    void StartAdding();
    void GiveUpAdding();
    void StartModifying();
    void GiveUpModifying();
    // The current voucher read again; the refusal of a change of it ("" when
    // it may change): one written on another tab is changed and deleted on
    // its own.
    QString RefuseChange(const QString& what);
    // The tab a voucher was written on: 0, 1 or 2.
    int VoucherTab() const;
    struct Values;
    // The voucher on the form, checked before anything is written; throws
    // the refusal.
    Values Read(const QString& level);
    // The refusal of a voucher its tab does not take or that 记账 could never
    // post; "" when it may be stored.
    QString RefuseOtherKind(const Values& v);
    void Store(const Values& v);
    void AfterSave(bool saved);

    VoucherLine slip_[2];
    VoucherLine other_[3];
    bool programTab_ = false;
    int shownTab_ = 0;
    QString year_;   // the fee year of the browse set
    QString level_;  // the level last chosen or shown
    // the level the operator chose (tab 3 chooses 其它), which a new voucher
    // of tabs 1 and 2 takes whatever a voucher shown put into the box
    QString chosenLevel_;
    bool voucherShown_ = false;
    // The payer of the voucher being changed as 修改 shows him: 删行 takes a
    // line off it only while every payer box still shows him.
    QHash<common::PayerFact, QString> changedPayer_;
};

extern Tsfyw* sfyw;
