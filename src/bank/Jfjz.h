#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

namespace schema {
struct FeeItem;
}

// "网银代扣记账": the bank's withholdings of one fee item, fee year and
// range of payment dates added to the ledger. "记账" gathers the unposted
// rows into the session's work table (one sum per card, ID number and
// name), lists the rows that can or cannot be posted, shows the amounts and
// asks; Yes posts exactly the withholding rows behind the postable rows it
// showed, in one transaction.
class Tjfjz : public ui::Window {
    Q_OBJECT
public:
    explicit Tjfjz(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 输出
    QToolButton* ToolButton2;   // 记账
    QToolButton* ToolButton10;  // 退出
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;           // fee year
    QDateEdit* DateTimePicker1;     // payment dates from
    QDateEdit* DateTimePicker2;     // to
    QRadioButton* RadioButton1;     // 学费
    QRadioButton* RadioButton2;     // 住宿费
    QRadioButton* RadioButton3;     // 教材费
    QGroupBox* GroupBox1;           // caption set by the posting
    ui::Grid* DBGridEh1;
    db::DataSet* ADOQuery2;
    QStatusBar* StatusBar1;
    std::unique_ptr<QueryPanel> Conditions;

    QString PanelText(int panel) const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 输出
    void ToolButton2Click();   // 记账
    void ToolButton10Click();  // 退出

private:
    const schema::FeeItem& ChosenItem() const;
    void Gather();

    QList<QLabel*> panels_;
};

extern Tjfjz* jfjz;
