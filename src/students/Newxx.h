#pragma once
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "common/ImportRunner.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Window.h"
#include "students/StudentWorkbooks.h"

// The student import window: a new grade's students from the admission
// office's dBASE files into the fee ledger, or from the registration, 3+2
// transfer and secondary-school workbooks into the registers; the grid shows
// what the import left for the operator to look at and can be exported.
class Tnewstuinfo : public ui::Window {
    Q_OBJECT
public:
    explicit Tnewstuinfo(QWidget* parent = nullptr);
    ~Tnewstuinfo() override;

    QLabel* Label1;
    QComboBox* ComboBox1;  // fee year
    QGroupBox* GroupBox2;  // 导入项目
    QRadioButton* RadioButton1;  // 新生录取信息
    QRadioButton* RadioButton2;  // 新生报到信息
    QRadioButton* RadioButton5;  // 三二转段生信息
    QRadioButton* RadioButton6;  // 中专学生信息
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton3;  // 汉授
    QRadioButton* RadioButton4;  // 蒙授
    QGroupBox* GroupBox1;
    ui::Grid* DBGridEh1;
    db::DataSet* ADOQuery1;
    QPushButton* Button1;  // 导入学生信息
    QPushButton* Button4;  // 输出表格信息
    QPushButton* Button3;  // 退出
    QStatusBar* StatusBar1;
    // The admission import's bar on the status bar; only while it runs.
    ui::ProgressBar* ProgressBar1 = nullptr;

    QString PanelText(int panel) const;

public slots:
    void FormShow() override;
    void FormClose() override;
    void Button1Click();
    void Button4Click();
    void Button3Click();

private:
    void ImportAdmissionFiles(const QString& path, const QString& year);
    void ImportWorkbook(students::StudentWorkbook kind, const QString& path, const QString& year);
    // The last step of an import: its result list in the grid.
    common::ImportStep ResultStep(const QString& sql, const QVariantList& binds, const QStringList& fields,
                                  const students::ImportCounts& counts);
    void RemoveStatusBar();
    void PaintStatusBar();

    QLabel* panels_[2];
    QElapsedTimer barPainted_;  // since the bar was last painted at once
};

extern Tnewstuinfo* newstuinfo;
