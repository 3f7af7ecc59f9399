#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

#include "platform/ui/Card.h"
#include "platform/ui/Window.h"

namespace db {
class DataSet;
}
namespace schema {
struct FeeItem;
}

// "银行代扣信息修改": the card number, ID number, name and posted mark of
// the current withholding row of the withholding query. The dialog holds
// that row's key from its opening: "保存" writes to the row of that key (a
// row another workstation changed or deleted meanwhile is left alone, and
// the dialog then shows the row as it now stands, or refuses every save
// while it is gone), never to the row the list moved to meanwhile; the fee
// year, payment date and mode are shown only; a changed posted mark asks
// once more, since the ledger does not follow it.
class Tdkxg : public ui::Window {
    Q_OBJECT
public:
    explicit Tdkxg(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // 网银代扣信息
    QLineEdit* Edit1;      // 收费年份, read only
    QLineEdit* Edit2;      // 入账日期, read only
    QLineEdit* Edit3;      // 银行卡号
    QLineEdit* Edit4;      // 身份证号
    QLineEdit* Edit5;      // 学生姓名
    QLineEdit* Edit6;      // 代扣方式, read only
    QCheckBox* CheckBox1;  // 记账标记
    QPushButton* Button1;  // 保存
    QPushButton* Button2;  // 放弃

    // Shows the dialog on the current row of `rows` (a result of the
    // withholding table of `item`) until it is saved or given up.
    void Correct(db::DataSet* rows, const schema::FeeItem& item);

public slots:
    void FormShow() override;
    void Button1Click();  // 保存
    void Button2Click();  // 放弃

private:
    // Shows the row of the key held, when the list still holds it.
    bool ShowHeldRow();

    db::DataSet* rows_ = nullptr;
    QVariant key_;       // the row's key, held from the opening
    bool shownMark_ = false;  // the posted mark the dialog showed
    ui::Card shown_;  // the read-only fields
    ui::Card card_;   // the fields written
};

extern Tdkxg* dkxg;
