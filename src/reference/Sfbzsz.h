#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "platform/db/DataSet.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// The fee standards window: table coststandard, the four amounts a student of
// a grade, education level and major owes per fee year. The operator works
// one grade and level at a time: creates their rows (one per major of the
// level), lists them, corrects one major's amounts on the card or sets one
// amount for all of them by a column heading, deletes them, and pushes them
// into a fee year's ledger.
class Tsfbz : public ui::Window {
    Q_OBJECT
public:
    explicit Tsfbz(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton10;  // 退出
    ui::EditBar* Bar;
    ui::Grid* DBGridEh1;
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;  // grade
    QComboBox* ComboBox2;  // education level
    QComboBox* ComboBox3;  // fee year of the push
    QPushButton* Button2;  // 查询选择级次费用标准
    QPushButton* Button1;  // 增加新级次费用标准
    QPushButton* Button3;  // 删除选择级次费用标准
    QPushButton* Button4;  // 根据标准修改收费表
    QGroupBox* GroupBox2;
    QLineEdit* Edit1;  // major number
    QLineEdit* Edit2;  // major name
    QLineEdit* Edit3;  // tuition
    QLineEdit* Edit4;  // accommodation
    QLineEdit* Edit5;  // textbooks
    QLineEdit* Edit6;  // military training and other fees
    db::DataSet* ADOQuery1;  // the grid
    db::DataSet* ADOQuery2;  // major look-ups
    db::DataSet* ADOQuery3;  // whether a grade and level have standards
    db::DataSet* ADOQuery4;  // education levels

    ui::EditMode EditMode() const { return Bar->Mode(); }

public slots:
    void FormShow() override;
    void FormClose() override;
    void Button2Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void ToolButton4Click();
    void ToolButton3Click();
    void ToolButton2Click();
    void ToolButton10Click();
    // A click on the heading of a column of the grid.
    void DBGridEh1TitleClick(int column);
    // The grid's current row on the card.
    void FillStandardCard();

private:
    // The grade and the level name the pick lists hold.
    QString Grade() const;
    QString Level() const;
    // Whether the lists name a grade and a level that fit their columns;
    // else says what is missing or too long.
    bool GradeAndLevelChosen();
    // The grid: the standards of a grade and level with their majors' names.
    void OpenStandards(const QString& grade, const QString& level);
    void Save();

    ui::Card Card;  // the four amounts
    // The grade and level the grid was last read for, whatever the lists
    // hold since.
    QString shownGrade_, shownLevel_;
};

extern Tsfbz* sfbz;
