#pragma once
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"

class QComboBox;
class QLineEdit;

namespace ui {
class Grid;
}

namespace testsupport {

// Puts the UI services into test mode: message boxes recorded, dialogs
// scripted, documents not opened; Qt's texts in Chinese as in the program.
void Init();

// The back end under test (VELDOR_TEST_BACKEND: sqlite or postgresql).
db::Backend Backend();
QString BackendName();

// A fresh database on the back end under test, dropped when this object
// goes. With schema it is cloned from a template that gets the schema once
// per run, and it is also the program's connection; without, it is empty.
class TestDb {
public:
    explicit TestDb(bool withSchema = true);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    db::Connection& conn() { return *connection_; }
    const db::ConnectionSettings& settings() const { return settings_; }
    // A folder holding a "server.ini" that names this database.
    QString ProgramDir();
    // Counts rows of a table (with an optional WHERE and bound values).
    int Count(const QString& table, const QString& where = QString(), const QVariantList& binds = {});

private:
    db::ConnectionSettings settings_;
    std::unique_ptr<db::Connection> connection_;
    QTemporaryDir dir_;
    QString pgName_;
};

// Writes server.ini with the given connection text into dir.
void WriteServerIni(const QString& dir, const QString& connText);

// PostgreSQL: the session's clock runs in another time zone than the
// workstation's (as an office's server kept at UTC), so that a date-time
// moved from one zone to another on its way shows. SQLite has no zone.
void ServerInAnotherTimeZone(db::Connection& c);

// --- message boxes and file dialogs

// Queues answers for the next boxes, in order: every box a test causes needs
// one, also a box with only "确定" (ui::Answer::Ok).
void Reply(ui::Answer answer = ui::Answer::Ok, int times = 1);
// Queues an answer for the next box and what another workstation does while
// that box is open.
void ReplyAfter(const std::function<void()>& meanwhile, ui::Answer answer);
// Another workstation's transaction on its own connection and thread: work
// runs in it, then, while it is still open, meanwhile runs here; it commits
// holdMs after meanwhile began (a write of meanwhile that must wait for it
// waits that long), or with kUntilDone once meanwhile has returned.
void WhileOthersTransactionIsOpen(const db::ConnectionSettings& settings,
                                  const std::function<void(db::Connection&)>& work,
                                  const std::function<void()>& meanwhile, int holdMs = 400);
// holdMs for a write of meanwhile that must meet the other's transaction
// whenever it starts: the write waits as long as its connection waits for a
// lock, and a short wait (busy or lock timeout) ends in its refusal.
inline constexpr int kUntilDone = -1;
// The same, committing once meanwhile's write on `waiter` waits for the
// other's transaction (or meanwhile has returned): the write has surely met
// the other's lock, and goes on when it is let go.
void WhileOthersTransactionIsOpen(const db::ConnectionSettings& settings,
                                  const std::function<void(db::Connection&)>& work,
                                  const std::function<void()>& meanwhile, db::Connection& waiter);
// PostgreSQL: whether another session waits for a lock that this
// connection's transaction holds (another workstation waiting for it).
bool BlocksAnother(db::Connection& holder);
// PostgreSQL: ends the server session of the connection from another
// session (`admin`), as a server restart does, and waits until it is gone:
// the connection opens again at its next action.
void EndSession(db::Connection& victim, db::Connection& admin);
// Queues the path the next file dialog returns ("" = cancelled).
void QueuePath(const QString& path);

// Message boxes shown since the last call.
QList<ui::RecordedMessage> Messages();
// Texts of those boxes, in order.
QStringList MessageTexts();
// Those boxes as "caption|icon|text" ("提示信息|error|编号重复，不能保存。").
QStringList Boxes();
// File dialogs shown since the last call.
QList<ui::RecordedDialog> Dialogs();

// While it exists, the queues are strict: a box or a dialog without a queued
// answer, and an answer or a path left unused when it goes, fail the test.
class StrictQueues {
public:
    StrictQueues();
    ~StrictQueues();
    StrictQueues(const StrictQueues&) = delete;
    StrictQueues& operator=(const StrictQueues&) = delete;
    // What went wrong so far ("" when nothing), and the queues emptied.
    static QString Problems();
};

// --- operators and the login

// Adds an operator with the rights flags named ("j1", "j5", …); legacy rows
// keep their password as Base64 text, as older databases do.
void AddOperator(db::Connection& c, const QString& number, const QString& name, const QString& password,
                 const QStringList& flags = {}, bool legacy = false);
// On the login window: types a number, leaves the box, types the password
// and presses "确定".
void TypeLogin(const QString& number, const QString& password);

// --- the program

// The program fixture for a window test: a database on the back end under
// test with the operator admin, the window table created, the main window
// shown and an operator logged in by its first showing, through the login
// itself (admin with all rights unless told otherwise). Message boxes and
// dialogs are strict while it lives; at its end the windows go.
class Program {
public:
    struct Operator {
        QString number = QStringLiteral("admin");
        QString name = QStringLiteral("系统管理员");
        QStringList flags = {QStringLiteral("j1")};
    };
    Program();
    explicit Program(const Operator& op);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TestDb t;

    // Rows of another workstation, written past the windows.
    void Exec(const QString& sql, const QVariantList& binds = {}) { t.conn().Exec(sql, binds); }
    QString Scalar(const QString& sql, const QVariantList& binds = {}) {
        return t.conn().Scalar(sql, binds).toString();
    }

private:
    StrictQueues strict_;
};

// PostgreSQL: another workstation runs a statement on its own connection,
// then the program's server session ends (a server restart): the program
// connects again, and reads its rows again, at its next action.
void ChangedAndRestarted(Program& p, const QString& sql, const QVariantList& binds = {});

// Makes the database refuse, with an error of its own, each write of `event`
// ("INSERT", "UPDATE" or "DELETE") on the table for which the condition on
// NEW or OLD holds: a write that fails half-way through a handler.
void RefuseWrites(Program& p, const QString& table, const QString& event, const QString& condition = "1 = 1");

// --- driving windows as an operator

// Presses the control named so (a button, a tool button, a menu entry or an
// action) as the operator would. Fails the running test, and returns false,
// when the control is missing, hidden, disabled or connected to nothing.
bool Click(QWidget* window, const QString& name);
// The same without failing the test: why the control cannot be pressed.
bool TryClick(QWidget* window, const QString& name, QString* why);

// Clicks a row of a grid with the mouse (the first visible column).
void ClickRow(ui::Grid* grid, int row);
// Clicks the first row whose field holds the value, compared exactly.
void ClickRow(ui::Grid* grid, const QString& field, const QString& value);

// Clicks the heading over a field of a grid with the mouse.
void ClickHeading(ui::Grid* grid, const QString& field);

// What the operator sees in a grid: the column titles, then one line per
// row, then the footer when it is shown; the cells of a line joined by "|".
QStringList GridRows(const ui::Grid* grid);

// Whether a grid's column has the width its window gives it or, where its
// title does not fit in that, is wider, showing the title whole.
bool HasGivenWidth(const ui::Grid* grid, int column, int given);

// Shows a window and waits until the window system made it the active
// window, as it is when the operator starts to type or click in it. Fails
// the running test, and returns false, when it does not become active.
bool ShowActive(QWidget* window);

// Presses a key on a control as the operator does: once the control's window
// is active and the control has the focus (an open drop-down list: once it is
// on screen). Fails the running test, and returns false, when that does not
// come.
bool Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks an entry of a list's drop-down with the mouse as the operator does:
// once the drop-down is on screen, the pointer moved onto the entry; waits
// until the drop-down took the click and closed. Fails the running test, and
// returns false, when the drop-down does not show or keeps open.
bool ClickEntry(QComboBox* list, int row);

// Runs trigger, which opens a window modally, and calls driver on that window
// once it is on screen; driver closes it. Returns the modal window.
QWidget* RunModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& driver);

// The name of the control with the focus (or of its nearest named parent).
QString FocusName();

// The focus leaves the control by Tab, as when the operator moves on from it
// (its window shown): what runs on its exit runs.
void Leave(QWidget* control);
// Types a text, Chinese too, into the control with the focus, key by key,
// once a window is active with a control focused (fails the test otherwise).
void Type(const QString& text);
// Puts the text into a shown edit box and tells whether the box shows it
// whole: from its first character to its last, none scrolled out of sight.
bool ShowsWhole(QLineEdit* box, const QString& text);

}  // namespace testsupport

#define VELDOR_TEST_MAIN(TestObject)             \
    int main(int argc, char** argv) {            \
        ui::Application app(argc, argv);         \
        testsupport::Init();                     \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }
