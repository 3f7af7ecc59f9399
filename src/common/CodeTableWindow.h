#pragma once
#include <QGridLayout>
#include <QHash>
#include <QStringList>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include "platform/db/DataSet.h"
#include "platform/ui/Card.h"
#include "platform/ui/EditBar.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Window.h"

// What sets one code-table window apart from the others.
struct CodeTableLayout {
    QString caption;
    QSize size;
    ui::Placement placement = ui::Placement::CentreOnScreen;
    QString table;                 // its catalogue gives titles, captions, widths and checks
    QStringList columns;           // grid columns in their order
    QHash<QString, QString> labels = {};  // texts beside the boxes where they differ from the captions
    QHash<QString, int> widths = {};      // grid widths where they differ from the catalogue's
    QString orderBy = {};          // "" or the ORDER BY list of the grid: code columns, by code point,
                                   // then the generated key
    QString keyField = {};         // looked up case-insensitively by "保存"; "" for none
    QString generatedKey = {};     // filled by the database, not shown
    QString requiredField = {};    // its box may not be empty; the key when ""
    QString emptyMessage = {};     // refusal of an empty required box
};

// A code-table window: a read-only grid of one table beside a card of edit
// boxes under the tool bar "增加", "修改", "删除", "保存", "退出". The edit
// bar keeps the mode; every write goes through the grid's data set. A window
// of a two-column table is its layout alone (key box Edit1, second box
// Edit2); wider windows declare their card and call FinishCard:
//
//   Card.Name("educationname", ComboBox2, levelItem).Text("professionno", Edit1) ...;
//   FinishCard();
class CodeTableWindow : public ui::Window {
    Q_OBJECT
public:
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
    ui::EditBar* Bar;

    ui::EditMode EditMode() const { return Bar->Mode(); }
    const CodeTableLayout& Layout() const { return layout_; }

public slots:
    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton10Click();

protected:
    CodeTableWindow(const CodeTableLayout& layout, QWidget* parent = nullptr);

    // The fields and the boxes that show and write them, top to bottom.
    ui::Card Card;
    // Places the card's boxes beside the grid with their labels, in the
    // card's order, which Tab and Enter follow; then the grid.
    void FinishCard();
    // The panel of boxes beside the grid, for further lines under the card.
    QGridLayout* EntryLayout() const { return entryLayout_; }

    // Showing, after the grid is open and before the card shows its current
    // row: fills the card's pick lists.
    virtual void PrepareShow();
    // Shows the grid's current row on the card.
    virtual void ShowCurrentRow();
    // Entering adding mode: empties the card and puts the focus in it.
    virtual void StartAdding();
    // Entering modifying mode: fills the card; the key box stays locked.
    virtual void StartModifying();

    // A column of the current row as the database holds it ("" when none).
    QString RowText(const QString& field) const;

private:
    void Save();
    void Delete();
    // Whether the database already has another row with this key, in any
    // letter case.
    bool KeyTaken(const QString& key, const QString& ownKey, bool appending) const;

    CodeTableLayout layout_;
    QGridLayout* entryLayout_;
};

// "删除" of a grid's current row: asks "您是否要删除该条记录？" and deletes the
// row through the grid's data set in a transaction of its own; a refusal of
// the database is told as one that cannot be done now. True when the row went.
bool DeleteCurrentRow(ui::Window& window, ui::Grid& grid);

