#pragma once
#include <QDialog>
#include <QSize>
#include <QString>
#include <QStyle>
#include <functional>

#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

class QLineEdit;
class QToolBar;
class QToolButton;

namespace db {
class Connection;
class DataSet;
enum class Writes;
}

namespace ui {

// Where a window appears each time it is shown.
enum class Placement { CentreOnScreen, CentreOnMain };

// The base of every window but the main window. FormShow and FormClose run
// exactly once per showing and closing, however the window is shown (show,
// exec) or closed (its exit button, the close box, Esc, accept, reject).
// Handlers run their bodies through Run or Write, so that no exception leaves
// them; boxes go through Info, Error and Ask with the window's captions.
//
//   Tsfbz::Tsfbz(QWidget* parent) : ui::Window(parent) {
//       setWindowTitle("收费标准设置");
//       Place(ui::Placement::CentreOnScreen, {920, 588});
//       ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", "保存", QStyle::SP_DialogSaveButton);
//       connect(ToolButton3, &QToolButton::clicked, this, &Tsfbz::ToolButton3Click);
//       Bar = new ui::EditBar(this, nullptr, ToolButton4, ToolButton3, ToolButton2);
//       Card.Amount("tuitionstandard", Edit3).Amount("accommodationstandard", Edit4);
//       Bar->SetCard(Card.Controls());
//       Card.ChainTabOrder();
//   }
//   void Tsfbz::FormShow() { ADOQuery1->Close(); Bar->Reshow(); }
//   void Tsfbz::ToolButton3Click() {
//       if (Write([&] { ADOQuery1->Edit(); Card.Store(*ADOQuery1); ADOQuery1->Post(); }))
//           Info("保存成功。");
//       Bar->Browse();
//   }
class Window : public QDialog {
    Q_OBJECT
public:
    // A dialog with a title bar and only the close box.
    explicit Window(QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);

    // Declares where each showing places the window; a valid size fixes the
    // window's size (its minimum and maximum).
    void Place(Placement placement, QSize fixedSize = QSize());
    Placement placement() const { return placement_; }

    // The connection Write runs its transaction on: the program's, unless set.
    db::Connection* WindowConnection() const;
    void SetWindowConnection(db::Connection* connection) { connection_ = connection; }

    // Runs a handler's body. Whatever it throws is shown in an error box; the
    // window is enabled again and the progress window hidden. False when the
    // body failed. With a failure, its text for a failure of the engine or a
    // library ("undone") leads the box, as for Write.
    bool Run(const std::function<void()>& body, const Failure& failure = {});
    // As Run, inside one transaction on the window's connection, committed at
    // the end; on failure everything is rolled back and data sets of the
    // window that hold an unposted row drop it. With a failure, its message
    // leads the error box (the error itself goes to the detail), its clean-up
    // runs after the rollback and its refusal may replace the error:
    //
    //   Write([&] { ADOQuery1->Edit(); Card.Store(*ADOQuery1); ADOQuery1->Post(); },
    //         {.message = "保存失败。", .cleanup = [&] { ReloadGrid(); }});
    bool Write(const std::function<void()>& body, const Failure& failure = {});
    // As Write, for a handler that writes only its session's scratch (TEMP)
    // tables, such as a report computing its lines: on SQLite it takes no
    // write lock, so that workstations computing at once do not wait for
    // each other (db::Writes).
    bool Compute(const std::function<void()>& body, const Failure& failure = {});

    // A handler on the current row of `rows` refused, saying so in an error
    // box, when a re-read found that row gone (db::DataSet::Requery): true.
    // False when a row is current, or the data set is closed or empty.
    bool RefuseLostRow(const db::DataSet& rows);

    // The message service's boxes with this window's captions.
    void Info(const QString& text, Icon icon = Icon::Exclamation);
    void Error(const QString& text);
    bool Ask(const QString& text);  // question with Yes and No; true for Yes

    QString InfoCaption = QStringLiteral("提示信息");
    QString ErrorCaption = QStringLiteral("错误信息");
    QString AskCaption = QStringLiteral("提示");

public slots:
    virtual void FormShow() {}
    virtual void FormClose() {}

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyPlacement();
    bool RunInTransaction(db::Writes writes, const std::function<void()>& body, const Failure& failure);

    Placement placement_ = Placement::CentreOnScreen;
    db::Connection* connection_ = nullptr;
    bool showing_ = false;
    bool navigation_ = false;
};

// The program's main window, over which CentreOnMain places windows.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// A tool button with its picture above its caption, added to a window's tool
// bar; the picture has the bar's size of pictures (set before). Tool buttons
// take no focus: Tab and Enter never reach them.
QToolButton* AddToolButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap picture);

// Shows or hides a button of a tool bar (through the bar's action for it,
// which the bar would otherwise show again).
void SetToolButtonVisible(QToolButton* button, bool visible);

// A password box: every character shows as "*".
void MakePasswordBox(QLineEdit* box);

}  // namespace ui
