#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/ui/Window.h"

// Backup and restore of the fee database. "连接" opens the window's own
// connection with the fee database's settings; "备份" writes a dated backup
// file with its zip copy and copies both into the workstation folder;
// "恢复" puts a chosen backup in the place of the live database while the
// program keeps running.
class Tbfhf : public ui::Window {
    Q_OBJECT
public:
    explicit Tbfhf(QWidget* parent = nullptr);
    ~Tbfhf() override;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;  // database
    QLabel* Label2;
    QLineEdit* Edit2;  // server
    QLabel* Label3;
    QLineEdit* Edit3;  // backup folder, kept between openings
    QStatusBar* StatusBar1;
    QPushButton* Button4;  // 连接
    QPushButton* Button1;  // 备份
    QPushButton* Button2;  // 恢复
    QPushButton* Button3;  // 退出
    db::Connection* ADOConnection1;

    // The text of the status panel.
    QString StatusText() const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void Button4Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void SetStatus(const QString& text);
    void SetConnected(bool connected);
    void RepaintAfterDialog();
    QString ProgramDir() const;

    std::unique_ptr<db::Connection> connection_;
    QLabel* panel_;
};

extern Tbfhf* bfhf;
