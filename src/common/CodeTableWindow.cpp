#include "common/CodeTableWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PickList.h"
#include "common/CatalogueColumns.h"
#include "schema/Catalogue.h"

namespace {

const QString kDuplicate = QStringLiteral("编号重复，不能保存。");

}  // namespace

CodeTableWindow::CodeTableWindow(const CodeTableLayout& layout, QWidget* parent)
    : ui::Window(parent), layout_(layout) {
    setWindowTitle(layout_.caption);
    Place(layout_.placement, layout_.size);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", ui::EditBar::AddCaption, QStyle::SP_FileDialogNewFolder);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", ui::EditBar::ModifyCaption, QStyle::SP_FileDialogDetailedView);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    Bar = new ui::EditBar(this, ToolButton1, ToolButton4, ToolButton3, ToolButton2);

    ADOQuery1 = new db::DataSet(this);
    // rows are written back by the database's own key where the table has
    // one, else by the code column
    ADOQuery1->SetBaseTable(layout_.table, {layout_.generatedKey.isEmpty() ? layout_.keyField : layout_.generatedKey},
                            layout_.generatedKey);
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* entries = new QWidget(this);
    entryLayout_ = new QGridLayout(entries);
    entryLayout_->setColumnStretch(1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(DBGridEh1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(entries);
    side->addStretch(1);
    middle->addLayout(side, 2);
    ui::LayOutUnderToolBar(this, ToolBar1, middle, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &CodeTableWindow::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &CodeTableWindow::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &CodeTableWindow::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &CodeTableWindow::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &CodeTableWindow::ToolButton10Click);
    // the card shows the grid's row whoever moves it; the grid stays on the
    // row being changed, and the card shows its row again when the change ends
    Bar->SetRows(DBGridEh1, [this] { Run([&] { ShowCurrentRow(); }); });

    // a two-column table is its layout alone; wider windows declare their card
    Card.Columns(schema::Catalogue(layout_.table));
    if (layout_.columns.size() == 2) {
        Card.Text(layout_.columns[0], Edit1).Text(layout_.columns[1], Edit2);
        FinishCard();
    }
}

void CodeTableWindow::FinishCard() {
    for (auto it = layout_.labels.cbegin(); it != layout_.labels.cend(); ++it)
        Card.SetLabel(Card.Control(it.key()), it.value());
    const QList<QWidget*> controls = Card.Controls();
    for (int i = 0; i < controls.size(); ++i) {
        auto* label = new QLabel(Card.Label(controls[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setBuddy(controls[i]);
        const int row = entryLayout_->rowCount();
        entryLayout_->addWidget(label, row, 0, Qt::AlignRight);
        entryLayout_->addWidget(controls[i], row, 1);
    }
    Bar->SetCard(controls);
    Card.ChainTabOrder();
    if (!controls.isEmpty()) setTabOrder(controls.last(), DBGridEh1->View());
}

// --- showing and closing

void CodeTableWindow::FormShow() {
    QStringList fields = layout_.columns;
    if (!layout_.generatedKey.isEmpty()) fields << layout_.generatedKey;
    QString sql = "select " + fields.join(", ") + " from " + layout_.table;
    if (!layout_.orderBy.isEmpty()) {
        QStringList order = layout_.orderBy.split(',');
        for (QString& column : order) column = column.trimmed();
        sql += db::OrderByCodePoints(WindowConnection()->backend(), order);
        // rows of one code as the database numbered them
        if (!layout_.generatedKey.isEmpty()) sql += ", " + layout_.generatedKey;
    }
    ADOQuery1->Open(sql);
    ShowCatalogueColumns(*DBGridEh1, {&schema::Catalogue(layout_.table)}, layout_.widths);
    Bar->Reshow();  // a window closed while adding still reads "放弃"
    PrepareShow();
    // the card shows the row the grid marks, now that its lists are filled;
    // without one it is empty
    if (Bar->Mode() == ui::EditMode::Browse && !ADOQuery1->IsEmpty()) ShowCurrentRow();
    else Card.Clear();
}

void CodeTableWindow::FormClose() { ui::CloseDataSets(this); }

void CodeTableWindow::ToolButton10Click() { close(); }

// --- the modes

void CodeTableWindow::ToolButton1Click() {
    Run([&] {
        if (Bar->ToggleAdding() == ui::EditMode::Adding) StartAdding();
    });
}

void CodeTableWindow::ToolButton4Click() {
    Run([&] {
        if (Bar->ToggleModifying() == ui::EditMode::Modifying) StartModifying();
    });
}

// --- saving

// Whatever the outcome, also a failure of the database, the window goes back
// to browsing, from where the operator can add or modify again.
void CodeTableWindow::ToolButton3Click() {
    Run([&] { Save(); });
    Bar->Browse();
}

// Keys are one whatever the case of a to z, as the table's unique index has
// them (db::UpperAscii): "ab" and "AB" are one, "ａ1" and "Ａ1" two.
bool CodeTableWindow::KeyTaken(const QString& key, const QString& ownKey, bool appending) const {
    if (layout_.keyField.isEmpty() || (!appending && db::UpperAscii(key) == db::UpperAscii(ownKey))) return false;
    db::Connection& c = *ADOQuery1->connection();
    const QString sql = "select count(*) from " + layout_.table + " where " +
                        db::UpperAscii(c.backend(), layout_.keyField) + " = " + db::UpperAscii(c.backend(), "?");
    return c.Scalar(sql, {key}).toInt() > 0;
}

void CodeTableWindow::Save() {
    const ui::EditMode mode = Bar->Mode();
    if (mode == ui::EditMode::Browse) return;
    const int before = ADOQuery1->Row();
    const QString key = layout_.keyField.isEmpty() ? QString() : ui::Trimmed(Card.TypedText(layout_.keyField));
    const bool found = !layout_.keyField.isEmpty() && ADOQuery1->LocateKey(layout_.keyField, key);
    const QString required = layout_.requiredField.isEmpty() ? layout_.keyField : layout_.requiredField;
    QString refusal;
    bool write = false;
    if (found) {
        // a key found while adding, or one that belongs to a row other than
        // the one being modified, would overwrite another row
        if (mode != ui::EditMode::Modifying || ADOQuery1->Row() != before) refusal = kDuplicate;
        else write = true;
    } else if (ui::Trimmed(Card.TypedText(required)).isEmpty()) {
        refusal = layout_.emptyMessage;
    } else {
        write = true;
    }
    const QList<QPair<QString, QVariant>> values = write ? Card.Values() : QList<QPair<QString, QVariant>>();
    if (write) refusal = Card.TooLong();
    if (write && refusal.isEmpty()) {
        const bool appending = !found && mode == ui::EditMode::Adding;
        const QString ownKey = appending || layout_.keyField.isEmpty() ? QString() : RowText(layout_.keyField);
        const bool saved = Write(
            [&] {
                if (appending) ADOQuery1->Append();
                else ADOQuery1->Edit();
                for (const auto& [field, value] : values) ADOQuery1->SetValue(field, value);
                ADOQuery1->Post();
            },
            // another workstation may have saved the key meanwhile
            {.refusal = [&] { return KeyTaken(key, ownKey, appending) ? QString(kDuplicate) : QString(); }});
        if (saved) Info(QStringLiteral("保存成功。"));
        return;
    }
    if (!refusal.isEmpty()) Info(refusal, ui::Icon::Error);
}

// --- deleting

void CodeTableWindow::ToolButton2Click() {
    Run([&] { Delete(); });
}

void CodeTableWindow::Delete() {
    // also after a failure: the card shows the row as the grid now holds it
    DeleteCurrentRow(*this, *DBGridEh1);
    ShowCurrentRow();
}

bool DeleteCurrentRow(ui::Window& window, ui::Grid& grid) {
    db::DataSet& dataSet = *grid.DataSet();
    if (window.RefuseLostRow(dataSet)) return false;
    if (!window.Ask(QStringLiteral("您是否要删除该条记录？"))) {
        dataSet.Cancel();
        grid.ShowCurrentRow();  // the row stays marked
        return false;
    }
    // a row another workstation changed or deleted meanwhile is named as
    // such; any other failure gets the window's message
    bool changedMeanwhile = false;
    return window.Write(
        [&] {
            if (dataSet.state() == db::DataSet::State::Insert) return dataSet.Delete();
            if ((changedMeanwhile = !dataSet.DeleteRow(dataSet.Row()))) throw db::DbError(db::DataSet::NotDeleted());
        },
        {.message = QStringLiteral("不能执行删除操作，请保存或放弃后重试。"),
         .cleanup = [&] { dataSet.Cancel(); },
         .refusal = [&] { return changedMeanwhile ? db::DataSet::NotDeleted() : QString(); }});
}

// --- the grid

QString CodeTableWindow::RowText(const QString& field) const {
    return ADOQuery1->Active() ? ADOQuery1->AsString(field) : QString();
}

// --- what a window may do otherwise

void CodeTableWindow::PrepareShow() {}

void CodeTableWindow::ShowCurrentRow() { Card.Show(*ADOQuery1); }

void CodeTableWindow::StartAdding() {
    Card.Clear();
    if (QWidget* first = Card.Controls().value(0)) first->setFocus();
}

void CodeTableWindow::StartModifying() {
    ShowCurrentRow();
    // the key of a row is never changed: the next box takes the focus
    QWidget* key = Card.Control(layout_.keyField);
    if (key) key->setEnabled(false);
    const QList<QWidget*> controls = Card.Controls();
    for (QWidget* w : controls)
        if (w != key) {
            w->setFocus();
            break;
        }
}

