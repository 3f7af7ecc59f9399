#pragma once
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "common/QueryPanel.h"
#include "platform/ui/Window.h"

// "银行卡变更查询条件": the conditions of the card change log list that the
// bank card window shows. "确定" puts the SELECT into CardChangeQuerySql
// (Yhkbd1.h), "退出" and the frame's close box leave it empty.
class Tyhk : public ui::Window {
    Q_OBJECT
public:
    explicit Tyhk(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;  // ID number
    QLineEdit* Edit2;  // name, whole
    QDateEdit* DateTimePicker1;  // changed from
    QDateEdit* DateTimePicker2;  // to
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 退出
    std::unique_ptr<QueryPanel> Conditions;

public slots:
    void FormShow() override;
    void Button1Click();
    void Button2Click();
};

extern Tyhk* yhk;
