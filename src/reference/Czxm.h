#pragma once
#include <QComboBox>

#include "reference/CodeTableWindow.h"

// The fee items window: table projectname, the fee items of each education
// level with their names and codes. It saves without any look-up.
class Txmsz : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Txmsz(QWidget* parent = nullptr);

    QLabel* Label3;
    QComboBox* ComboBox1;  // education level
    db::DataSet* ADOQuery2;  // education levels
    db::DataSet* ADOQuery3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;

protected:
    QList<QWidget*> EntryControls() const override;
    void PrepareShow() override;
    void ShowCurrentRow() override;
    void StartAdding() override;
    void StartModifying() override;
    QString RequiredText() const override;
    QList<QPair<QString, QString>> RowValues() const override;

private:
    // Copies the current row into the fields; the level's name is the row's
    // own (ownLevel) or the one found in education.
    void CopyRow(bool ownLevel);
};

extern Txmsz* xmsz;
