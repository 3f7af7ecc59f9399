/*
 * A dialog that lists one code table in a grid and adds, modifies and deletes its rows, all driven
 * by a CodeTableSpec. The entry boxes at the side follow the grid's current row through clicks and
 * key or mouse events. EditMode holds the state: 0 for browsing, 1 for adding, 2 for modifying.
 * The 增加 and 修改 buttons enter and leave a mode, and every handled Save ends it. The methods at the
 * end fill and read the two boxes of a two-column table.
 */
#include "reference/CodeTableWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "common/PickList.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "shell/Veldform.h"

namespace reference {
namespace {

// ToggleMode tells entering from leaving by comparing a button's text with these captions, so the
// captions are state as well as labels.
const QString kAdd = QStringLiteral("增加");
const QString kModify = QStringLiteral("修改");
const QString kAbandon = QStringLiteral("放弃");
const QString kNotice = QStringLiteral("提示信息");
const QString kDuplicate = QStringLiteral("编号重复，不能保存。");

QToolButton* MakeButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(48);
    bar->addWidget(b);
    return b;
}

}  // namespace

CodeTableWindow::CodeTableWindow(const CodeTableSpec& spec, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      spec_(spec) {
    setWindowTitle(spec_.caption);
    setFixedSize(spec_.size);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton1 = MakeButton(ToolBar1, "ToolButton1", kAdd, QStyle::SP_FileDialogNewFolder);
    ToolButton4 = MakeButton(ToolBar1, "ToolButton4", kModify, QStyle::SP_FileDialogDetailedView);
    ToolButton2 = MakeButton(ToolBar1, "ToolButton2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton3 = MakeButton(ToolBar1, "ToolButton3", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolButton10 = MakeButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    ADOQuery1 = new db::DataSet(this);
    // rows are written back by the database's own key where the table has
    // one, else by the code column
    ADOQuery1->SetBaseTable(spec_.table, {spec_.generatedKey.isEmpty() ? spec_.keyField : spec_.generatedKey},
                            spec_.generatedKey);
    DBGridEh1 = new ui::Grid(this);
    DBGridEh1->SetDataSet(ADOQuery1);
    QHeaderView* header = DBGridEh1->View()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    QPalette titles = header->palette();
    titles.setColor(QPalette::ButtonText, QColor(0, 128, 0));
    header->setPalette(titles);

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(ToolBar1);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &CodeTableWindow::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &CodeTableWindow::ToolButton4Click);
    connect(ToolButton2, &QToolButton::clicked, this, &CodeTableWindow::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &CodeTableWindow::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &CodeTableWindow::ToolButton10Click);
    // Key events reach the view and mouse events reach its viewport, so both carry the filter.
    connect(DBGridEh1->View(), &QTableView::clicked, this, &CodeTableWindow::DBGridEh1CellClick);
    DBGridEh1->View()->installEventFilter(this);
    DBGridEh1->View()->viewport()->installEventFilter(this);
    ToolButton3->setEnabled(false);

    // a two-column table shows its two boxes; wider windows place their own
    if (spec_.columns.size() == 2) {
        Label1->setText(spec_.columns[0].label);
        Label2->setText(spec_.columns[1].label);
        AddEntry(Label1, Edit1);
        AddEntry(Label2, Edit2);
    }
}

// The filters go before the dialog's children are destroyed, so eventFilter, which reads
// ADOQuery1, is not called during teardown.
CodeTableWindow::~CodeTableWindow() {
    DBGridEh1->View()->removeEventFilter(this);
    DBGridEh1->View()->viewport()->removeEventFilter(this);
}

// Each call takes the next free row of the grid layout: the label right-aligned in column 0, the
// control in the stretching column 1.
void CodeTableWindow::AddEntry(QLabel* label, QWidget* control) {
    const int row = entryLayout_->rowCount();
    entryLayout_->addWidget(label, row, 0, Qt::AlignRight);
    entryLayout_->addWidget(control, row, 1);
}

// --- showing and closing

void CodeTableWindow::showEvent(QShowEvent* event) {
    // The dialog centres on sfcl's frame when the spec asks for it and sfcl is visible, and
    // otherwise on the screen's available area. With neither, it stays where it is.
    QWidget* anchor = spec_.centreOnMain ? static_cast<QWidget*>(sfcl) : nullptr;
    QRect area = anchor && anchor->isVisible() ? anchor->frameGeometry()
                 : screen()                   ? screen()->availableGeometry()
                                              : QRect();
    if (area.isValid()) move(area.center() - rect().center());
    QDialog::showEvent(event);
    // The data are loaded on every show, after the base class has shown the dialog; hideEvent
    // closes them again.
    FormShow();
}

void CodeTableWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormClose();
}

void CodeTableWindow::FormShow() {
    ui::Guarded(this, [&] {
        QStringList fields;
        for (const CodeColumn& c : spec_.columns) fields << c.field;
        if (!spec_.generatedKey.isEmpty()) fields << spec_.generatedKey;
        // For ucode the query becomes "select xmname, xmcode, xid from ucode order by xmcode": the
        // columns, then the generated key, then the order.
        QString sql = "select " + fields.join(", ") + " from " + spec_.table;
        if (!spec_.orderBy.isEmpty()) sql += " order by " + spec_.orderBy;
        ADOQuery1->Open(sql);
        for (const CodeColumn& c : spec_.columns) ADOQuery1->SetDisplayLabel(c.field, c.title);
        // The generated key is fetched so that a row can be written back by it, but the grid does
        // not show it.
        if (!spec_.generatedKey.isEmpty()) ADOQuery1->SetFieldVisible(spec_.generatedKey, false);
        DBGridEh1->View()->resizeColumnsToContents();
        ToolButton3->setEnabled(false);
        PrepareShow();
    });
}

void CodeTableWindow::FormClose() {
    for (db::DataSet* dataSet : findChildren<db::DataSet*>()) dataSet->Close();
}

void CodeTableWindow::ToolButton10Click() { close(); }

// --- the modes

void CodeTableWindow::SetEntriesEnabled(bool enabled) {
    for (QWidget* w : EntryControls()) w->setEnabled(enabled);
}

// "增加" and "修改" enter their mode and, captioned "放弃", leave it again.
void CodeTableWindow::ToggleMode(QToolButton* button, const QString& caption, QToolButton* other, int mode) {
    // A button still bearing its own caption means its mode is off, so the mode is now entered.
    if (button->text() == caption) {
        button->setText(kAbandon);
        ToolButton3->setEnabled(true);
        // While a mode is on, the other mode button and 删除 are off, so only 保存 or 放弃 can follow.
        other->setEnabled(false);
        ToolButton2->setEnabled(false);
        EditMode = mode;
        if (mode == 1) StartAdding();
        else StartModifying();
    } else {
        button->setText(caption);
        other->setEnabled(true);
        ToolButton2->setEnabled(true);
        ToolButton3->setEnabled(false);
        // Leaving a mode locks the boxes but keeps their text.
        SetEntriesEnabled(false);
        EditMode = 0;
    }
}

void CodeTableWindow::ToolButton1Click() {
    ui::Guarded(this, [&] { ToggleMode(ToolButton1, kAdd, ToolButton4, 1); });
}

void CodeTableWindow::ToolButton4Click() {
    ui::Guarded(this, [&] { ToggleMode(ToolButton4, kModify, ToolButton1, 2); });
}

// Resets both mode buttons whichever mode was on; Save calls this at the end of every outcome
// except an error it rethrows.
void CodeTableWindow::ReturnToBrowsing() {
    EditMode = 0;
    ToolButton1->setText(kAdd);
    ToolButton4->setText(kModify);
    ToolButton3->setEnabled(false);
    ToolButton4->setEnabled(true);
    ToolButton2->setEnabled(true);
    ToolButton1->setEnabled(true);
    SetEntriesEnabled(false);
}

// --- saving

void CodeTableWindow::ToolButton3Click() {
    ui::Guarded(this, [&] { Save(); });
}

void CodeTableWindow::Refuse(const QString& text) { ui::Message(text, kNotice, ui::Icon::Error, ui::Buttons::Ok, this); }

// Returns a message for the first value longer than its column's width, matching fields without
// regard to case. For example, a 12-character value against width 10 yields "<title>太长，不能超过10个字。".
QString CodeTableWindow::TooLong(const QList<QPair<QString, QString>>& values) const {
    for (const auto& [field, value] : values)
        for (const CodeColumn& c : spec_.columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0 && value.size() > c.width)
                return QStringLiteral("%1太长，不能超过%2个字。").arg(c.title).arg(c.width);
    return QString();
}

// A key is not taken when the spec has no key field, or when a modified row keeps its own key.
// Otherwise the database is asked, so rows saved by other workstations count too.
bool CodeTableWindow::KeyTaken(const QString& key, const QString& ownKey, bool appending) const {
    if (spec_.keyField.isEmpty() || (!appending && key == ownKey)) return false;
    const QString sql = "select count(*) from " + spec_.table + " where " + spec_.keyField + " = ?";
    return ADOQuery1->connection()->Scalar(sql, {key}).toInt() > 0;
}

void CodeTableWindow::Save() {
    // Locate moves the current row, so the row under modification is remembered first.
    const int before = ADOQuery1->Row();
    const QString key = KeyText();
    const bool found = !spec_.keyField.isEmpty() && ADOQuery1->Locate(spec_.keyField, key, true);
    const bool editing = EditMode == 1 || EditMode == 2;
    QString refusal;
    bool write = false;
    // For example, while modifying row 3, a key found on row 3 itself lets the write go on, but
    // found on row 5 it is a duplicate.
    if (found) {
        // a key found while adding, or one that belongs to a row other than
        // the one being modified, would overwrite another row
        if (EditMode != 2 || ADOQuery1->Row() != before) refusal = kDuplicate;
        else write = true;
    } else if (editing) {
        // A key not among the loaded rows is written when adding or modifying, unless the required
        // box is blank after trimming. In browsing, nothing is written and nothing is refused.
        if (Trimmed(RequiredText()).isEmpty()) refusal = spec_.emptyMessage;
        else write = true;
    }
    const QList<QPair<QString, QString>> values = write ? RowValues() : QList<QPair<QString, QString>>();
    if (write) refusal = TooLong(values);
    if (write && refusal.isEmpty()) {
        // A new row is appended only when adding a key that was not found; modifying edits the
        // current row.
        const bool appending = !found && EditMode == 1;
        // The row's stored key is read before the edit, so that after a failure KeyTaken can tell
        // a clash with another row from the row's own key.
        const QString ownKey = appending || spec_.keyField.isEmpty() ? QString() : RowText(spec_.keyField);
        try {
            db::Transaction tx;
            if (appending) ADOQuery1->Append();
            else ADOQuery1->Edit();
            // an empty box is stored as an empty text, never as no value
            for (const auto& [field, value] : values)
                ADOQuery1->SetValue(field, value.isNull() ? QStringLiteral("") : value);
            // Commit is reached only when Post succeeds.
            ADOQuery1->Post();
            tx.Commit();
        } catch (const db::DbError&) {
            // the grid never keeps a row the database refused
            ADOQuery1->Cancel();
            // Any other database failure is rethrown to the ui::Guarded wrapper of
            // ToolButton3Click. That skips the message and ReturnToBrowsing, so the window stays
            // in its mode with the boxes filled.
            if (!KeyTaken(key, ownKey, appending)) throw;
            refusal = kDuplicate;  // another workstation saved the key meanwhile
        }
        if (refusal.isEmpty()) ui::Message(QStringLiteral("保存成功。"), kNotice, ui::Icon::Exclamation, ui::Buttons::Ok, this);
    }
    if (!refusal.isEmpty()) Refuse(refusal);
    // Every outcome handled here, whether saved or refused, ends the mode.
    ReturnToBrowsing();
}

// --- deleting

void CodeTableWindow::ToolButton2Click() {
    ui::Guarded(this, [&] { Delete(); });
}

void CodeTableWindow::Delete() {
    const ui::Answer answer = ui::Message(QStringLiteral("您是否要删除该条记录？"), QStringLiteral("提示"),
                                          ui::Icon::Question, ui::Buttons::YesNo, this);
    // A no cancels any pending edit of the data set and deletes nothing.
    if (answer != ui::Answer::Yes) {
        ADOQuery1->Cancel();
        return;
    }
    try {
        db::Transaction tx;
        ADOQuery1->Delete();
        tx.Commit();
        // The boxes then show the row the grid moved to after the deletion.
        ShowCurrentRow();
    } catch (const std::exception&) {
        // Any failure, not only a database one, is cancelled and reported here rather than
        // rethrown.
        ADOQuery1->Cancel();
        ui::Message(QStringLiteral("不能执行删除操作，请保存或放弃后重试。"), QStringLiteral("错误信息"), ui::Icon::Error,
                    ui::Buttons::Ok, this);
    }
}

// --- the grid

void CodeTableWindow::DBGridEh1CellClick() {
    // Every click, key and mouse event on the grid only refreshes the boxes from the current row.
    ui::Guarded(this, [&] { ShowCurrentRow(); });
}
void CodeTableWindow::DBGridEh1KeyDown() { DBGridEh1CellClick(); }
void CodeTableWindow::DBGridEh1KeyUp() { DBGridEh1CellClick(); }
void CodeTableWindow::DBGridEh1MouseDown() { DBGridEh1CellClick(); }

// Events are only watched, never consumed, and only while the data set is open. A key or button
// press and its release each refresh the boxes.
bool CodeTableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (ADOQuery1->Active()) {
        switch (event->type()) {
        case QEvent::KeyPress: DBGridEh1KeyDown(); break;
        case QEvent::KeyRelease: DBGridEh1KeyUp(); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: DBGridEh1MouseDown(); break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CodeTableWindow::RowText(const QString& field) const {
    return ADOQuery1->Active() ? ADOQuery1->AsString(field) : QString();
}

// --- the two-column defaults

QList<QWidget*> CodeTableWindow::EntryControls() const { return {Edit1, Edit2}; }

void CodeTableWindow::PrepareShow() {
    Edit1->clear();
    Edit2->clear();
}

void CodeTableWindow::ShowCurrentRow() {
    Edit1->setText(RowText(spec_.columns[0].field));
    Edit2->setText(RowText(spec_.columns[1].field));
}

void CodeTableWindow::StartAdding() {
    SetEntriesEnabled(true);
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

// The key box shows the current row but stays disabled, so modifying can change only the second
// column.
void CodeTableWindow::StartModifying() {
    Edit2->setEnabled(true);
    ShowCurrentRow();
    Edit1->setEnabled(false);
    Edit2->setFocus();
}

// Returned untrimmed; Save trims it before testing for blank.
QString CodeTableWindow::RequiredText() const { return Edit1->text(); }

QString CodeTableWindow::KeyText() const { return Trimmed(Edit1->text()); }

QList<QPair<QString, QString>> CodeTableWindow::RowValues() const {
    return {{spec_.columns[0].field, Trimmed(Edit1->text())}, {spec_.columns[1].field, Trimmed(Edit2->text())}};
}

}  // namespace reference
