#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

namespace schema {
struct FeeItem;
}

// "网银代扣信息查询": the rows of one withholding table (bank deductions,
// single transfers, adjustments) with their amounts and posted and exported
// marks, narrowed by the usual conditions, a range of fee years and of
// payment dates, the mode and the state; a footer with the count and the
// six sums, and a titled export. Its maintenance buttons correct a row
// ("修改", the dialog dkxg), copy ID numbers and levels from the ledger
// ("刷新"), delete an unposted row ("删除", shown when admin's j8 is set)
// and clear a row's export mark ("取消"); each writes by the row's key.
class Twydk : public ui::Window {
    Q_OBJECT
public:
    explicit Twydk(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton3;   // 修改
    QToolButton* ToolButton4;   // 刷新
    QToolButton* ToolButton5;   // 删除
    QToolButton* ToolButton6;   // 取消
    QToolButton* ToolButton2;   // 输出
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;  // 查询条件
    QComboBox* ComboBox1;  // grade
    QComboBox* ComboBox2;  // department
    QComboBox* ComboBox3;  // major
    QComboBox* ComboBox4;  // class
    QComboBox* ComboBox7;  // education level
    QLineEdit* Edit1;      // name, part of it
    QLineEdit* Edit2;      // ID number
    QLineEdit* Edit4;      // bank card
    QComboBox* ComboBox8;  // mode
    QDateEdit* DateTimePicker1;  // payment dates from
    QDateEdit* DateTimePicker2;  // to
    QComboBox* ComboBox5;  // fee years from
    QComboBox* ComboBox6;  // to
    QRadioButton* RadioButton1;   // 学费
    QRadioButton* RadioButton2;   // 住宿费
    QRadioButton* RadioButton3;   // 教材费
    QRadioButton* RadioButton6;   // 军训费
    QRadioButton* RadioButton9;   // 全部
    QRadioButton* RadioButton7;   // 已记账
    QRadioButton* RadioButton8;   // 未记账
    QRadioButton* RadioButton10;  // 已导出
    QRadioButton* RadioButton11;  // 未导出

    ui::Grid* DBGridEh1;
    db::DataSet* ADOQuery1;
    QStatusBar* StatusBar1;
    std::unique_ptr<QueryPanel> Conditions;

    // The last query with its ORDER BY and bound values; "刷新" reads it
    // again. It outlives closing the window.
    db::Statement LastQuerySql;
    // admin's j8, read at each showing: "删除" is shown.
    bool AdminUnlock = false;

    QString PanelText(int panel) const;
    // The withholding table of the last query.
    const schema::FeeItem& QueriedItem() const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton2Click();   // 输出
    void ToolButton3Click();   // 修改
    void ToolButton4Click();   // 刷新
    void ToolButton5Click();   // 删除
    void ToolButton6Click();   // 取消
    void ToolButton10Click();  // 退出

private:
    const schema::FeeItem& ChosenItem() const;
    bool RefuseMalformedYears();
    db::Statement OwnConditions(const QString& qualifier) const;
    void Query();
    void OpenLastQuery();
    bool OnRow() const;
    void Refresh();

    QList<QLabel*> panels_;
    const schema::FeeItem* queried_ = nullptr;
};

extern Twydk* wydk;
