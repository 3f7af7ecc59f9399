#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <functional>

#include "cashdesk/RefundVouchers.h"
#include "common/PayerPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Window.h"

// "退费业务": refund vouchers of up to three lines. The payer is looked up in
// the registers or the ledger, a voucher is entered line by line ("增加",
// "增行", "保存"), changed ("修改", "删行") or deleted ("删除"), found by date
// and payer ("查询") and paged through ("向上", "向下").
class Ttf : public ui::Window, public common::PayerEdits {
    Q_OBJECT
public:
    explicit Ttf(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton13;  // 清除
    QToolButton* ToolButton5;   // 增加 / 放弃
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton11;  // 增行
    QToolButton* ToolButton12;  // 删行
    QToolButton* ToolButton6;   // 向上
    QToolButton* ToolButton7;   // 向下
    QToolButton* ToolButton9;   // 审核 (hidden)
    QToolButton* ToolButton15;  // 预览
    QToolButton* ToolButton14;  // 打印
    QToolButton* ToolButton8;   // 记账
    QToolButton* ToolButton10;  // 退出

    // 查询条件: the payer and the conditions of queries and postings
    QGroupBox* GroupBox1;
    // Edit1 to Edit8: the payer boxes (common::PayerEdits)
    QComboBox* ComboBox1;  // refund year
    QComboBox* ComboBox2;  // education level
    QDateEdit* DateTimePicker4;  // first voucher date
    QDateEdit* DateTimePicker5;  // last voucher date
    QLineEdit* Edit18;  // the payer's bank card

    // the voucher form
    QWidget* GroupBox2;
    QLabel* Label11;  // title
    QDateEdit* DateTimePicker1;  // voucher date
    QLabel* Label16;  // voucher number
    QLineEdit* Edit9;  // payer name
    QComboBox* ComboBox6;  // refund form
    QLineEdit* Edit10;  // reason
    QComboBox* ComboBox3;  // item of line 1
    QComboBox* ComboBox4;
    QComboBox* ComboBox5;
    QLineEdit* Edit14;  // amount of line 1
    QLineEdit* Edit15;
    QLineEdit* Edit16;
    QLineEdit* Edit11;  // code of line 1
    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit17;  // total in figures
    QLabel* Label12;  // total in capitals
    QLabel* Label20;  // the card the voucher carries
    QCheckBox* CheckBox1;  // 退学学生全额退费

    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;  // payer lookup
    db::DataSet* ADOQuery2;  // the lines of the voucher shown
    db::DataSet* ADOQuery5;  // item lists and codes, education levels

    common::PayerPanel Payer;  // Edit1 to Edit8 and the card Edit18

    ui::EditBar* Bar;

    // Runs inside the posting's transaction once everything is written
    // (tests make it fail).
    std::function<void()> AfterPosting;

    // --- working state
    QString EditMode;     // "0" browsing, "1" adding lines, "2" changing stored lines
    int CurrentLine = 0;  // the highest line open on the form (0 to 3)
    // The browse state: the last statement of the opening or of "查询", the
    // dates and the payer filter of the last "查询", the voucher shown last.
    db::Statement LastBrowseSql;
    QDate QueryDateFrom, QueryDateTo;
    db::Statement QueryFilter;
    QString CurrentSlipNo;
    // The navigation list: the voucher numbers of the statement that filled
    // it, the entry browsed, and the condition its vouchers are shown with.
    QStringList SlipList;
    int SlipIndex = 0;
    db::Statement SlipFilter;

    // Line n (1 to 3) of the form.
    QLineEdit* CodeBox(int line) const;
    QComboBox* ItemBox(int line) const;
    QLineEdit* AmountBox(int line) const;
    bool LineVisible(int line) const;
    // The row a line of the form shows (invalid for a line not stored yet).
    QVariant LineKey(int line) const { return voucher_.lineKey[line - 1]; }

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton13Click();  // 清除
    void ToolButton5Click();   // 增加 / 放弃
    void ToolButton4Click();   // 修改 / 放弃
    void ToolButton2Click();   // 删除
    void ToolButton3Click();   // 保存
    void ToolButton11Click();  // 增行
    void ToolButton12Click();  // 删行
    void ToolButton6Click();   // 向上
    void ToolButton7Click();   // 向下
    void ToolButton10Click();  // 退出
    void ToolButton14Click();  // 打印
    void ToolButton15Click();  // 预览
    void ToolButton8Click();   // 记账
    // the focus left a key box of the payer: 1 examinee number, 2 ID, 3
    // student number, 4 name
    void PayerExit(int box);
    void ComboBox1Change();       // the refund year
    void ComboBox2Exit();         // the item lists of the level
    void ItemChange(int line);    // the code of a line's item
    void AmountExit();            // the totals

private:
    void BuildQueryGroup();
    void BuildVoucherForm();
    // A key box typed into and not left when a tool button is clicked (the
    // buttons take no focus): the focus leaves it, so that its look-up runs
    // first. False when that found nobody (the operator was told). A key box
    // a path filled (a voucher shown) is not looked up again.
    bool LookUpInFocus();
    void ShowRefundPayer();
    // The student held takes the card a save stores for him: his ledger
    // row's of the year the save writes when it has one (the card box and,
    // while a voucher is added or changed, its card label show it). A payer
    // box typed into keeps its text: the save refuses it.
    void HoldCardToStore();
    // The question of "删除": the voucher's number, payer and total as its
    // lines are stored now.
    QString DeleteQuestion() const;
    // The payer facts that the voucher's row ADOQuery2 is on stores: those
    // showing it holds, and those a 删除 compares the payer boxes with.
    QHash<common::PayerFact, QString> StoredPayer() const;
    void ClearPayerFields();
    void ShowVoucherHead();
    void ShowVoucherLine(int line, bool visible = true);
    void HideVoucherLines();
    void ClearRefundVoucher();
    void ShowRefundVoucher(const QString& number, const db::Statement& filter);
    void ShowVoucherRows();
    void FillItemLists();
    void SetVoucherEditable(bool editable);
    void Page(int step);
    void OpenLine(int line);
    // The total of the visible amount boxes into Edit17 and Label12.
    void ShowTotal(bool general);
    // The year of ComboBox1, trimmed.
    QString RefundYear() const;
    // The year a save writes: a voucher changed keeps its own, which the year
    // box need not show (查询 finds vouchers of any year); a new one takes
    // the year box's, which no voucher added may move.
    QString SaveYear() const;
    // "" when the form may be stored, else why not (shown to the operator).
    QString CheckBeforeStore() const;
    // Stores every visible line and the head into all lines of the voucher,
    // with the full-refund marking, in one transaction. False when it failed
    // (the operator was told).
    bool StoreVoucher();
    // While a new voucher is added: what a box of a failed save or "放弃"
    // says of the lines "增行" stored, which stay stored ("" when none are).
    QString StoredLinesNote() const;
    // The head and the visible lines as the form holds them.
    refund::Head HeadOnForm() const;
    QList<std::pair<int, refund::Line>> LinesOnForm() const;
    // Steps of the store, inside its transaction: the number the lines go
    // under (the one shown, else the year's next, taken), the head into
    // every stored row and each line into its row, a new row for each line
    // not stored yet. `keys` are the rows of the form's lines.
    QString ClaimNumber(db::Connection& c, const QString& year);
    void RewriteStoredRows(const refund::Head& head, const QList<std::pair<int, refund::Line>>& lines,
                           const QVariant (&keys)[3]);
    void InsertNewLines(db::Connection& c, const refund::Head& head, const QList<std::pair<int, refund::Line>>& lines,
                        QVariant (&keys)[3]);
    // The voucher the form shows: its number into Label16; stored or
    // provisional.
    void ShowNumber(const QString& number, bool stored);
    // The line of the form holding the focus, else the one last worked in, else 0.
    int LineInFocus() const;
    void MoveLine(int from, int to);
    void EmptyLine(int line);
    void ReloadLines();
    bool VoucherShown() const;
    void PrintVoucher(bool preview);

    // The voucher the form shows: its number (as Label16 shows it), whether
    // lines are stored under that number (else it is provisional, taken at
    // the first save), the row each line of the form shows (invalid for a
    // line not stored yet), its year as stored, and its payer as the form
    // showed him when it was shown, changed or stored: 删行 of a stored line
    // holds every payer box to him.
    struct ShownVoucher {
        QString number;
        bool stored = false;
        QVariant lineKey[3];
        QString year;
        QHash<common::PayerFact, QString> payer;
    };
    ShownVoucher voucher_;
    int lastLine_ = 0;          // the line last worked in
    QString refusal_;           // why a write was refused, for its box
    QString year_;              // the year box as last kept
    // The payer and year of the voucher being added or changed whose full
    // refund found no card, once the operator was told (each store of a line
    // marks again)
    QString noCardTold_;
};

extern Ttf* tf;
