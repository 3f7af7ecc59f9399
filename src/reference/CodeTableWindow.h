#pragma once
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"

namespace reference {

// One column of a code table as its window shows and writes it.
struct CodeColumn {
    QString field;  // column of the table
    QString label;  // text beside its box
    QString title;  // grid title, also names the column in messages
    int width;      // characters the column holds
};

// What sets one code-table window apart from the others.
struct CodeTableSpec {
    QString caption;
    QSize size;
    bool centreOnMain = false;     // else centred on the screen
    QString table;
    QList<CodeColumn> columns;     // grid columns in their order; the first is the key
    QString orderBy = {};          // "" or the ORDER BY list of the grid
    QString keyField = {};         // looked up case-insensitively by "保存"; "" for none
    QString generatedKey = {};     // filled by the database, not shown
    QString emptyMessage = {};     // refusal of an empty key
};

// A code-table window: a read-only grid of one table beside edit boxes under
// the tool bar "增加", "修改", "删除", "保存", "退出". EditMode is 0 while
// browsing, 1 while adding, 2 while modifying. Every write goes through the
// grid's data set. The defaults are those of a two-column table (key box
// Edit1, second box Edit2); windows with more fields override the hooks.
class CodeTableWindow : public QDialog {
    Q_OBJECT
public:
    ~CodeTableWindow() override;

    QLabel* Label1;
    QLabel* Label2;
    QStatusBar* StatusBar1;
    ui::Grid* DBGridEh1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    db::DataSet* ADOQuery1;
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 增加 / 放弃
    QToolButton* ToolButton4;   // 修改 / 放弃
    QToolButton* ToolButton2;   // 删除
    QToolButton* ToolButton3;   // 保存
    QToolButton* ToolButton10;  // 退出

    int EditMode = 0;

    const CodeTableSpec& Spec() const { return spec_; }

public slots:
    void FormShow();
    void FormClose();
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton10Click();
    void DBGridEh1CellClick();
    void DBGridEh1KeyDown();
    void DBGridEh1KeyUp();
    void DBGridEh1MouseDown();

protected:
    CodeTableWindow(const CodeTableSpec& spec, QWidget* parent = nullptr);

    // The controls that "增加", "修改" and "保存" enable and disable together.
    virtual QList<QWidget*> EntryControls() const;
    // Showing, after the grid is open: clears the boxes.
    virtual void PrepareShow();
    // Copies the grid's current row into the controls.
    virtual void ShowCurrentRow();
    // Entering adding mode: enables and empties the controls.
    virtual void StartAdding();
    // Entering modifying mode: fills the controls; the key box stays disabled.
    virtual void StartModifying();
    // The text whose emptiness refuses a save.
    virtual QString RequiredText() const;
    // The key looked up by "保存" (trimmed).
    virtual QString KeyText() const;
    // The columns a save writes, with their values.
    virtual QList<QPair<QString, QString>> RowValues() const;

    // A column of the current row as the database holds it ("" when none).
    QString RowText(const QString& field) const;
    // Adds a labelled control to the entry panel beside the grid.
    void AddEntry(QLabel* label, QWidget* control);
    QGridLayout* EntryLayout() const { return entryLayout_; }
    void SetEntriesEnabled(bool enabled);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();
    void Delete();
    void ToggleMode(QToolButton* button, const QString& caption, QToolButton* other, int mode);
    void ReturnToBrowsing();
    // The refusal of a value longer than its column, or "" when all fit.
    QString TooLong(const QList<QPair<QString, QString>>& values) const;
    // Whether the database already has another row with this key.
    bool KeyTaken(const QString& key, const QString& ownKey, bool appending) const;
    void Refuse(const QString& text);

    CodeTableSpec spec_;
    QGridLayout* entryLayout_;
};

}  // namespace reference
