#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// "学生奖助学金管理": per student, aid year and term, seven kinds of aid and
// what the student owes (AwardHelp). The page "数据输入" lists the candidate
// students of the fee ledger and the aid list with the seven amounts; the
// page "查询" lists the aid rows with their arrears and, for one kind with
// "欠费", the part of the aid that goes to each arrears item (kAwardHelp).
class Tzxj : public ui::Window {
    Q_OBJECT
public:
    explicit Tzxj(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 查询
    QToolButton* ToolButton2;   // 输出, query page
    QToolButton* ToolButton4;   // 保存, data-entry page
    QToolButton* ToolButton3;   // 放弃, data-entry page
    QToolButton* ToolButton5;   // 刷新, query page
    QToolButton* ToolButton10;  // 退出

    QGroupBox* GroupBox1;   // 查询条件
    QComboBox* ComboBox1;   // grade
    QComboBox* ComboBox7;   // education level
    QComboBox* ComboBox2;   // department
    QComboBox* ComboBox3;   // major
    QComboBox* ComboBox4;   // class
    QComboBox* ComboBox8;   // student category
    QLineEdit* Edit1;       // name
    QLineEdit* Edit2;       // ID number
    QLineEdit* Edit3;       // examinee number
    QLineEdit* Edit4;       // student number
    QComboBox* ComboBox5;   // first aid year
    QComboBox* ComboBox6;   // last aid year
    QComboBox* ComboBox9;   // term
    QLabel* Label13;        // 查询项目：
    QRadioButton* RadioButton1;  // 全部, then the seven kinds
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton8;
    QGroupBox* GroupBox5;         // 查询选项
    QRadioButton* RadioButton9;   // 全部
    QRadioButton* RadioButton10;  // 清费
    QRadioButton* RadioButton11;  // 欠费
    QGroupBox* GroupBox6;         // 输出选项
    QRadioButton* RadioButton12;  // 全部
    QRadioButton* RadioButton13;  // 已输出
    QRadioButton* RadioButton14;  // 未输出

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // 数据输入
    QWidget* TabSheet2;  // 查询

    QGroupBox* GroupBox2;  // 待选学生
    ui::Grid* DBGridEh1;
    QToolButton* SpeedButton1;  // >
    QToolButton* SpeedButton3;  // √
    QToolButton* SpeedButton2;  // ×
    QGroupBox* GroupBox3;       // 享受奖助学金学生
    ui::Grid* DBGridEh2;
    QGroupBox* GroupBox4;       // 奖助学金
    QLineEdit* Edit5;           // 国家奖学金
    QLineEdit* Edit6;           // 国家励志奖学金
    QComboBox* ComboBox10;      // 国家助学金
    QLineEdit* Edit7;           // 临时生活补贴
    QLineEdit* Edit8;           // 勤工助学
    QLineEdit* Edit9;           // 社会捐助
    QLineEdit* Edit10;          // 其它

    ui::Grid* DBGridEh3;
    QGroupBox* GroupBox7;  // 欠费扣费输出
    QCheckBox* CheckBox1;  // 输出时附带身份证号
    QRadioButton* RadioButton15;  // 学费
    QRadioButton* RadioButton16;  // 住宿费
    QRadioButton* RadioButton17;  // 教材费
    QRadioButton* RadioButton18;  // 军训费
    QPushButton* Button1;         // 欠费输出
    QLabel* Label15;              // the blue note
    QStatusBar* StatusBar1;

    db::DataSet* ADOQuery1;   // aid list
    db::DataSet* ADOQuery2;   // candidates
    db::DataSet* ADOQuery10;  // query page
    std::unique_ptr<QueryPanel> Conditions;

    // The conditions of the last "查询" of either page (" where …" with its
    // values, or empty), and its SELECT: the aid list's after one on the
    // data-entry page, the query page's after one on the query page.
    db::Statement LastQueryWhere;
    db::Statement LastQuerySql;
    // "0" browsing, "1" modifying the current aid row, "2" a row just added.
    QString EditMode = QStringLiteral("0");

    // The seven amount fields in the order of the kinds.
    QList<QWidget*> AmountFields() const;
    // The kind chosen on the query page: -1 for "全部", else its index.
    int ChosenKind() const;
    // Runs after the payment list is in place and before its marks are
    // committed (tests make it fail there).
    std::function<void()> BeforeMarksCommit;

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();   // 查询
    void ToolButton10Click();  // 退出
    void SpeedButton1Click();  // >
    void SpeedButton3Click();  // √
    void ToolButton4Click();   // 保存
    void ToolButton3Click();   // 放弃
    void SpeedButton2Click();  // ×
    void ToolButton5Click();   // 刷新
    void ToolButton2Click();   // 输出
    void Button1Click();       // 欠费输出
    void PageControl1Change();
    void QueryOptionClick();   // 全部, 清费, 欠费 of "查询选项"
    // Fills the amount fields from the current aid-list row.
    void ShowAidAmounts();
    void ClearAidAmountFields();

private:
    void QueryDataEntry();
    void QueryAidRows();
    db::Statement BuildWhere(bool queryPage) const;
    void SetFilterTops(bool queryPage, bool shown);
    void SetQueryItemsVisible(bool visible);
    void EnableListButtons();
    void FormatQueryColumns(int kind);
    void SetExportGroupEnabled(bool enabled);
    void StartEditing(const QString& mode);
    void StopEditing();
    bool RefuseWithoutAidRows();
    int QueryOption() const;   // 0 全部, 1 清费, 2 欠费
    int OutputOption() const;  // 0 全部, 1 已输出, 2 未输出
    bool RefuseChangedQuery();
    QString AskListPath();

    QList<QRadioButton*> kindButtons_;  // 全部 and the seven kinds
    QGridLayout* filterLines_ = nullptr;
    QVariant editedKey_;  // the aid row "保存" writes
    // The query page's last query: its kind (-1 全部, -2 none yet), options
    // and first aid year; the lists follow it.
    int queriedKind_ = -2;
    int queriedOption_ = 0;
    int queriedOutput_ = 0;
    QString queriedYear_;
};

extern Tzxj* zxj;
