/*
 * Helpers for the GUI and database tests. TestDb clones a per-run template database, either by
 * copying an SQLite file or via a PostgreSQL template, and drops it afterwards. Program adds
 * operators and logs in through the real windows. Other helpers drive buttons, menus, grids and
 * modal windows the way an operator would, and read back recorded message boxes and dialogs. The
 * WhileOthersTransactionIsOpen functions run a second connection's transaction on its own thread
 * while the test works on the main one.
 */
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <sqlite3.h>
#include <thread>

#include "common/Base64Text.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteApi.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Language.h"
#include "schema/Schema.h"
#include "shell/Startup.h"
#include "shell/Users.h"
#include "shell/Veldform.h"

namespace testsupport {
namespace {

// Each TestDb takes the next number, so databases within one run never share a name: fee1.db,
// fee2.db, or vt_<pid>_1, vt_<pid>_2.
int g_counter = 0;
// Every operator that Program adds gets this password, and TypeLogin types it.
const QString kPassword = QStringLiteral("口令");

db::ConnectionSettings AdminSettings() {
    const QString text = qEnvironmentVariable("VELDOR_TEST_PG");
    if (text.isEmpty()) qFatal("VELDOR_TEST_PG is not set: run the tests with ./test");
    return db::ConnectionSettings::Parse(text);
}

// The process id keeps test programs that share a server apart; pid 4242 gives vt_4242 and
// vt_4242_template.
QString PgPrefix() { return QStringLiteral("vt_%1").arg(QCoreApplication::applicationPid()); }

// It runs from ~TestDb and at exit, so a failed drop only produces a warning and never throws.
void DropPg(const QString& name) {
    try {
        db::Connection admin;
        admin.Open(AdminSettings());
        admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (const db::DbError& e) {
        qWarning("could not drop %s: %s", qPrintable(name), qPrintable(e.message()));
    }
}

// The database with the schema that every TestDb of this run is cloned from,
// made at the first need. SQLite: a file copied; PostgreSQL: a template
// database.
QTemporaryDir* g_templateDir = nullptr;
// Empty until Template has run; it then holds the PostgreSQL database name or the SQLite file
// path.
QString g_template;

// Registered as a post routine, it runs when the application object goes away. Clearing the state
// means a later Template call would build the template again.
void DropTemplate() {
    if (Backend() == db::Backend::PostgreSQL) DropPg(g_template);
    delete g_templateDir;
    g_templateDir = nullptr;
    g_template.clear();
}

// The first call creates the database and its schema; later calls return the cached name. Any
// leftover PostgreSQL database of the same name is dropped first.
QString Template() {
    if (!g_template.isEmpty()) return g_template;
    db::ConnectionSettings s;
    if (Backend() == db::Backend::PostgreSQL) {
        s = AdminSettings();
        const QString name = PgPrefix() + "_template";
        db::Connection admin;
        admin.Open(s);
        admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        admin.Exec("CREATE DATABASE " + name);
        s.database = name;
    } else {
        g_templateDir = new QTemporaryDir;
        s.backend = db::Backend::SQLite;
        s.database = g_templateDir->filePath("template.db");
    }
    {
        db::Connection c;
        c.Open(s);
        schema::Ensure(c);
    }
    g_template = s.database;
    qAddPostRoutine(DropTemplate);
    return g_template;
}

QString Hash(const QString& password) {
    static QHash<QString, QString> hashes;  // hashing is slow on purpose: once per password
    auto it = hashes.find(password);
    if (it == hashes.end()) it = hashes.insert(password, HashPassword(password));
    return *it;
}

// Boxes and Problems index this list by the recorded icon's number.
const QStringList kIcons = {"none", "information", "exclamation", "error", "question"};

// Accesses QObject::receivers, which is protected, to see whether anything
// listens to a control.
struct SignalPeek : QObject {
    using QObject::receivers;
};
// Taking the member pointer through the derived struct yields a pointer to QObject::receivers,
// which can be called on any QObject.
int Receivers(const QObject* o, const char* signal) {
    auto count = &SignalPeek::receivers;
    return (o->*count)(signal);
}

// Handlers an action triggers: menus and tool bars listen to their own
// actions, which does not count.
int ActionHandlers(const QAction* action) {
    // Each menu or tool bar the action belongs to is subtracted as one receiver. A result of 0 or
    // less means no handler.
    int own = 0;
    for (QObject* o : action->associatedObjects())
        if (qobject_cast<QMenu*>(o) || qobject_cast<QToolBar*>(o)) ++own;
    return Receivers(action, SIGNAL(triggered(bool))) + Receivers(action, SIGNAL(toggled(bool))) - own;
}

}  // namespace

void Init() {
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    ui::testing::RecordDocuments();
    ui::UseChineseTexts();
    ::testing::UseCheapHashes();
}

// Any value other than exactly "postgresql", including unset, selects SQLite.
db::Backend Backend() {
    return qEnvironmentVariable("VELDOR_TEST_BACKEND") == "postgresql" ? db::Backend::PostgreSQL
                                                                       : db::Backend::SQLite;
}

QString BackendName() { return Backend() == db::Backend::PostgreSQL ? "postgresql" : "sqlite"; }

// With withSchema the database is cloned from the template and becomes the main connection.
// Without it the database is created empty and Main is left unchanged.
TestDb::TestDb(bool withSchema) : connection_(std::make_unique<db::Connection>()) {
    const QString source = withSchema ? Template() : QString();
    if (Backend() == db::Backend::PostgreSQL) {
        settings_ = AdminSettings();
        pgName_ = QStringLiteral("%1_%2").arg(PgPrefix()).arg(++g_counter);
        db::Connection admin;
        admin.Open(settings_);
        admin.Exec("DROP DATABASE IF EXISTS " + pgName_);
        // copying the files of a small template is quicker than logging them
        const bool fileCopy = admin.Scalar("SELECT current_setting('server_version_num')::int >= 150000").toBool();
        admin.Exec("CREATE DATABASE " + pgName_ + (withSchema ? " TEMPLATE " + source : QString()) +
                   (fileCopy ? " STRATEGY = FILE_COPY" : ""));
        settings_.database = pgName_;
    } else {
        settings_.backend = db::Backend::SQLite;
        settings_.database = dir_.filePath(QStringLiteral("fee%1.db").arg(++g_counter));
        if (withSchema && !QFile::copy(source, settings_.database)) qFatal("cannot copy the template database");
    }
    connection_->Open(settings_);
    if (withSchema) db::Connection::SetMain(connection_.get());
    // Clears the records so a test sees only the boxes and dialogs raised during its own run.
    ui::testing::ClearMessages();
    ui::testing::ClearDialogs();
}

// The connection is closed before the drop so that its own session no longer holds the database.
// Main is cleared only if it still points at this connection.
TestDb::~TestDb() {
    if (db::Connection::Main() == connection_.get()) db::Connection::SetMain(nullptr);
    connection_.reset();
    if (!pgName_.isEmpty()) DropPg(pgName_);
}

// Each call rewrites server.ini in the program folder so that it points at this database.
QString TestDb::ProgramDir() {
    const QString dir = dir_.filePath("program");
    QDir().mkpath(dir);
    WriteServerIni(dir, settings_.ToText());
    return dir;
}

// The table and condition are pasted into the SQL, and binds fill the condition's question marks.
// For example, ("ledger", "idnum = ?", {"x"}) gives SELECT COUNT(*) FROM ledger WHERE idnum = ?.
int TestDb::Count(const QString& table, const QString& where, const QVariantList& binds) {
    QString sql = "SELECT COUNT(*) FROM " + table;
    if (!where.isEmpty()) sql += " WHERE " + where;
    return connection_->Scalar(sql, binds).toInt();
}

// Truncates any existing file; the content is one [connstring] section with a connstring key.
void WriteServerIni(const QString& dir, const QString& connText) {
    QFile f(QDir(dir).filePath("server.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write server.ini");
    QTextStream out(&f);
    out << "[connstring]\nconnstring=" << connText << "\n";
}

// Puts the server session in a zone whose offset differs from the local one: UTC unless local time
// is already at offset 0, in which case Asia/Shanghai. SQLite is left untouched.
void ServerInAnotherTimeZone(db::Connection& c) {
    if (!c.IsPostgres()) return;
    const bool utcHere = QDateTime::currentDateTime().offsetFromUtc() == 0;
    c.Exec(utcHere ? "SET TIME ZONE 'Asia/Shanghai'" : "SET TIME ZONE 'UTC'");
}

// --- message boxes and file dialogs

void ReplyAfter(const std::function<void()>& meanwhile, ui::Answer answer) {
    ui::testing::QueueAnswer(answer, meanwhile);
}

namespace {

// Runs work in another connection's transaction on a thread of its own and
// meanwhile here; the other commits once commitNow(its connection, whether
// meanwhile has returned) says so, asked again and again.
void OthersTransaction(const db::ConnectionSettings& settings, const std::function<void(db::Connection&)>& work,
                       const std::function<void()>& meanwhile,
                       const std::function<bool(db::Connection&, bool)>& commitNow) {
    // `ready` is set once the work has run, or on failure. If it was already set before a later
    // failure, the second set_value throws future_error, which is swallowed. `done` tells
    // commitNow that meanwhile has returned.
    std::promise<void> ready;
    std::atomic<bool> done{false};
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            db::Connection c;
            c.Open(settings);
            db::Transaction tx(&c);
            work(c);
            ready.set_value();
            while (!commitNow(c, done)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tx.Commit();
        } catch (...) {
            failed = std::current_exception();
            try {
                ready.set_value();
            } catch (const std::future_error&) {
            }
        }
    });
    // meanwhile runs only after the other thread holds its transaction, and is skipped if work
    // failed.
    ready.get_future().wait();
    try {
        if (!failed) meanwhile();
    } catch (...) {
        // Even when meanwhile throws, the thread is told and joined before the exception leaves,
        // so it never outlives the locals it captured.
        done = true;
        other.join();
        throw;
    }
    done = true;
    other.join();
    // A failure in the other thread is rethrown here, after the join.
    if (failed) std::rethrow_exception(failed);
}

// SQLite: notes when a connection first waits for another's lock, and waits
// then as its busy timeout says; the timeout is put back when it goes.
class BusyWatch {
public:
    // For a connection with no SQLite handle, nothing is watched. Installing the handler replaces
    // the busy timeout, so the timeout's value is read first and restored by the destructor, which
    // also removes the handler.
    explicit BusyWatch(db::Connection& c) : handle_(db::SqliteHandle(c.Database())) {
        if (!handle_) return;
        timeoutMs_ = c.Scalar("PRAGMA busy_timeout").toInt();
        sqlite3_busy_handler(handle_, &BusyWatch::OnBusy, this);
    }
    ~BusyWatch() {
        if (handle_) sqlite3_busy_timeout(handle_, timeoutMs_);
    }
    bool Waited() const { return waited_; }

private:
    // Count 0 marks the first retry of a wait, which starts the clock. The handler gives up
    // (returns 0) once the waiting time reaches the saved timeout; with a 5000 ms timeout that is
    // after about 5 s of 2 ms sleeps.
    static int OnBusy(void* self, int count) {
        auto* watch = static_cast<BusyWatch*>(self);
        if (count == 0) {
            watch->since_.start();
            watch->waited_ = true;
        }
        if (watch->since_.elapsed() >= watch->timeoutMs_) return 0;
        sqlite3_sleep(2);
        return 1;
    }
    sqlite3* handle_;
    int timeoutMs_ = 0;
    // Atomic because the other thread reads it in commitNow while this connection's thread sets
    // it.
    std::atomic<bool> waited_{false};
    QElapsedTimer since_;
};

}  // namespace

// A negative holdMs keeps the transaction open until meanwhile returns. Otherwise the other thread
// commits about holdMs after its work regardless, for example 300 ms.
void WhileOthersTransactionIsOpen(const db::ConnectionSettings& settings,
                                  const std::function<void(db::Connection&)>& work,
                                  const std::function<void()>& meanwhile, int holdMs) {
    OthersTransaction(settings, work, meanwhile, [holdMs](db::Connection&, bool done) {
        if (holdMs < 0) return done;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        return true;
    });
}

// Commits once the waiter has been seen blocked on the other's lock, or once meanwhile returns.
// The watch is installed before the other transaction starts, so the first wait is not missed.
void WhileOthersTransactionIsOpen(const db::ConnectionSettings& settings,
                                  const std::function<void(db::Connection&)>& work,
                                  const std::function<void()>& meanwhile, db::Connection& waiter) {
    const bool postgres = waiter.IsPostgres();
    const BusyWatch watch(waiter);
    OthersTransaction(settings, work, meanwhile, [&](db::Connection& other, bool done) {
        return done || (postgres ? BlocksAnother(other) : watch.Waited());
    });
}

// True when some lock request that has not been granted lists the holder's backend among the pids
// blocking it.
bool BlocksAnother(db::Connection& holder) {
    return holder.Scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND "
                         "pg_backend_pid() = ANY(pg_blocking_pids(pid))")
               .toInt() > 0;
}

void Reply(ui::Answer answer, int times) {
    for (int i = 0; i < times; ++i) ui::testing::QueueAnswer(answer);
}

// Ends the victim's server session from the admin connection, then polls until pg_stat_activity no
// longer shows that pid. The limit is 600000 ms, and on timeout QVERIFY2 fails the test and
// returns.
void EndSession(db::Connection& victim, db::Connection& admin) {
    const int pid = victim.Scalar("SELECT pg_backend_pid()").toInt();
    admin.Exec("SELECT pg_terminate_backend(?)", {pid});
    // until the server has ended it (the limit only keeps a server that never
    // does from holding the test for ever)
    const auto ended = [&] {
        return admin.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).toInt() == 0;
    };
    QVERIFY2(QTest::qWaitFor(ended, 600000), "the server did not end the program's session");
}

// The change is made on a separate connection, and then the program's main session is ended.
void ChangedAndRestarted(Program& p, const QString& sql, const QVariantList& binds) {
    db::Connection other;
    other.Open(p.t.settings());
    other.Exec(sql, binds);
    EndSession(*db::Connection::Main(), other);
}

void QueuePath(const QString& path) { ui::testing::QueuePath(path); }

QList<ui::RecordedMessage> Messages() { return ui::testing::TakeMessages(); }

QStringList MessageTexts() {
    QStringList texts;
    for (const auto& m : ui::testing::TakeMessages()) texts << m.text;
    return texts;
}

// Each box becomes "caption|icon|text"; for example, caption "A" with icon 1 and text "t" gives
// "A|information|t".
QStringList Boxes() {
    QStringList out;
    for (const ui::RecordedMessage& m : Messages()) out << m.caption + "|" + kIcons[int(m.icon)] + "|" + m.text;
    return out;
}

QList<ui::RecordedDialog> Dialogs() { return ui::testing::TakeDialogs(); }

StrictQueues::StrictQueues() {
    ui::testing::SetStrict(true);
    ui::testing::SetStrictDialogs(true);
}

// Problems are collected while strict mode is still on. A test that has already failed keeps its
// first failure message.
StrictQueues::~StrictQueues() {
    const QString problems = Problems();
    ui::testing::SetStrict(false);
    ui::testing::SetStrictDialogs(false);
    if (!problems.isEmpty() && !QTest::currentTestFailed()) QTest::qFail(qPrintable(problems), __FILE__, __LINE__);
}

// Lists unanswered boxes, unused answers, unanswered dialogs and unused paths, joined with "; ",
// then clears the records.
QString StrictQueues::Problems() {
    QStringList problems;
    for (const ui::RecordedMessage& m : ui::testing::TakeUnanswered())
        problems << QStringLiteral("a box nobody answered: %1|%2|%3").arg(m.caption, kIcons[int(m.icon)], m.text);
    if (const int n = ui::testing::PendingAnswers()) problems << QStringLiteral("%1 answer(s) left unused").arg(n);
    for (const ui::RecordedDialog& d : ui::testing::TakeUnansweredDialogs())
        problems << QStringLiteral("a %1 dialog nobody answered: %2 (%3)").arg(d.kind, d.caption, d.filter);
    if (const int n = ui::testing::PendingPaths()) problems << QStringLiteral("%1 path(s) left unused").arg(n);
    ui::testing::ClearMessages();
    ui::testing::ClearDialogs();
    return problems.join("; ");
}

// --- operators and the login

void AddOperator(db::Connection& c, const QString& number, const QString& name, const QString& password,
                 const QStringList& flags, bool legacy) {
    // legacy stores the password's base64 text rather than its hash. Each of j1 to j9 becomes one
    // boolean, so {"j1","j3"} gives true, false, true, then false for the rest.
    QVariantList binds = {number, name, legacy ? EncodeBase64Text(password) : Hash(password)};
    for (int i = 1; i <= 9; ++i) binds << flags.contains(QStringLiteral("j%1").arg(i));
    c.Exec("INSERT INTO users (userno, username, password, j1, j2, j3, j4, j5, j6, j7, j8, j9) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           binds);
}

void TypeLogin(const QString& number, const QString& password) {
    if (!userReg->isVisible()) userReg->show();
    userReg->Edit1->setText(number);
    userReg->Edit1Exit();  // leaving the number box
    userReg->Edit3->setText(password);
    Click(userReg, "Button1");
}

// --- the program

Program::Program() : Program(Operator()) {}

// An admin operator is added unless op is admin itself. showing the main window opens the login
// modally, and the driver types into it as soon as the modal appears. The test fails if the
// session afterwards belongs to a different operator.
Program::Program(const Operator& op) {
    if (op.number != QLatin1String("admin")) AddOperator(t.conn(), "admin", "系统管理员", kPassword, {"j1"});
    AddOperator(t.conn(), op.number, op.name, kPassword, op.flags);
    CreateProgramWindows(t.ProgramDir());
    // as in the program: the main window's first showing runs the login
    RunModal(
        [] {
            ShowProgramMainWindow();
            QCoreApplication::processEvents();
        },
        [&](QWidget*) { TypeLogin(op.number, kPassword); });
    if (Session::Current().OperatorNo != op.number)
        QTest::qFail(qPrintable("the login of " + op.number + " failed"), __FILE__, __LINE__);
}

Program::~Program() { DestroyProgramWindows(); }

// The trigger is named refuse_<table>_<event> in lower case, so ("Users", "UPDATE", …) gives
// refuse_users_update. The condition is a SQL expression pasted into the trigger. The PostgreSQL
// function returns OLD for DELETE, because NEW is null there, and returning null would silently
// skip the row.
void RefuseWrites(Program& p, const QString& table, const QString& event, const QString& condition) {
    const QString name = "refuse_" + table.toLower() + "_" + event.toLower();
    if (p.t.conn().IsPostgres()) {
        p.Exec("CREATE FUNCTION " + name + "() RETURNS trigger AS $$ BEGIN IF " + condition +
               " THEN RAISE EXCEPTION 'refused'; END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$ "
               "LANGUAGE plpgsql");
        p.Exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + name +
               "()");
    } else {
        p.Exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " WHEN " + condition +
               " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
}

// --- driving windows

bool TryClick(QWidget* window, const QString& name, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = name + ": " + reason;
        return false;
    };
    if (!window) return fail("no window");
    if (!window->isVisible()) return fail("the window " + window->objectName() + " is not shown");
    QAbstractButton* button = window->findChild<QAbstractButton*>(name);
    if (button) {
        if (!button->isVisible()) return fail("hidden");
        if (!button->isEnabled()) return fail("disabled");
        // a tool-bar button made for an action triggers that action
        auto* tool = qobject_cast<QToolButton*>(button);
        const int listeners = tool && tool->defaultAction()
                                  ? ActionHandlers(tool->defaultAction())
                                  : Receivers(button, SIGNAL(clicked(bool))) + Receivers(button, SIGNAL(toggled(bool)));
        if (listeners <= 0) return fail("connected to no handler");
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    QAction* action = window->findChild<QAction*>(name);
    if (!action) return fail("no such control");
    // a menu entry is reachable when every menu above it is
    for (QObject* o = action; o; o = o->parent()) {
        auto* a = qobject_cast<QAction*>(o);
        if (auto* menu = qobject_cast<QMenu*>(o)) a = menu->menuAction();
        if (!a) continue;
        if (!a->isVisible()) return fail("hidden");
        if (!a->isEnabled()) return fail("disabled");
    }
    if (ActionHandlers(action) <= 0) return fail("connected to no handler");
    action->trigger();
    return true;
}

bool Click(QWidget* window, const QString& name) {
    QString why;
    if (TryClick(window, name, &why)) return true;
    QTest::qFail(qPrintable("cannot press " + why), __FILE__, __LINE__);
    return false;
}

// Clicks the centre of the row's first visible column, or column 0 when none is visible. Scrolling
// first puts the cell inside the viewport.
void ClickRow(ui::Grid* grid, int row) {
    QTableView* view = grid->View();
    const QList<int> columns = grid->VisibleColumns();
    const QModelIndex index = view->model()->index(row, columns.isEmpty() ? 0 : columns.first());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The first row whose value, as DefaultText, equals value is clicked; the test fails if there is
// none.
void ClickRow(ui::Grid* grid, const QString& field, const QString& value) {
    const db::DataSet* data = grid->DataSet();
    const int column = data->FieldIndex(field);
    for (int r = 0; r < data->RecordCount(); ++r)
        if (db::DefaultText(data->Value(r, column)) == value) return ClickRow(grid, r);
    QTest::qFail(qPrintable("no row with " + field + " = " + value), __FILE__, __LINE__);
}

void ClickHeading(ui::Grid* grid, const QString& field) {
    QTableView* view = grid->View();
    const int column = grid->DataSet()->FieldIndex(field);
    // scrollTo needs a real index, so it is skipped on an empty grid.
    if (grid->DataSet()->RecordCount()) view->scrollTo(view->model()->index(0, column));
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A column may be wider than the given width only if the extra room shows its whole caption. For
// example, given 40 with a width of 56 and a caption 50 px wide passes, but a 60 px caption would
// produce a warning and false.
bool HasGivenWidth(const ui::Grid* grid, int column, int given) {
    const int width = grid->ColumnWidth(column);
    if (width == given) return true;
    const QFontMetrics titles(grid->View()->horizontalHeader()->font());
    const bool whole = width > given && width >= titles.horizontalAdvance(grid->ColumnCaption(column));
    if (!whole)
        qWarning("%s: %d pixels wide, given %d", qPrintable(grid->ColumnCaption(column)), width, given);
    return whole;
}

// The first line holds the captions, then one line per record of display texts, then the footer
// when there is one, each line with cells joined by "|". With no DataSet, only the captions and
// footer are produced.
QStringList GridRows(const ui::Grid* grid) {
    const QList<int> columns = grid->VisibleColumns();
    QStringList lines, cells;
    for (int c : columns) cells << grid->ColumnCaption(c);
    lines << cells.join("|");
    const db::DataSet* data = grid->DataSet();
    for (int r = 0; data && r < data->RecordCount(); ++r) {
        cells.clear();
        for (int c : columns) cells << data->DisplayText(r, c);
        lines << cells.join("|");
    }
    if (grid->FooterRowCount() > 0) {
        cells.clear();
        for (int c : columns) cells << grid->FooterText(c);
        lines << cells.join("|");
    }
    return lines;
}

bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window)) return true;
    QTest::qFail(qPrintable("the window " + window->objectName() + " did not become active"), __FILE__, __LINE__);
    return false;
}

bool Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!control) {
        QTest::qFail("no control to press a key on", __FILE__, __LINE__);
        return false;
    }
    // an open drop-down is a window of its own that takes the keys while shown
    const bool popup = control->window()->windowType() == Qt::Popup;
    // Waits the qWaitFor default of 5 s. A popup needs only to be visible and active, not focused.
    const bool ready = QTest::qWaitFor([&] {
        return control->isVisible() && control->isActiveWindow() && (popup || control->hasFocus());
    });
    if (!ready) {
        QTest::qFail(qPrintable("no key for " + control->objectName() + ": its window is not active or it has no focus"),
                     __FILE__, __LINE__);
        return false;
    }
    QTest::keyClick(control, key, modifiers);
    return true;
}

bool ClickEntry(QComboBox* list, int row) {
    QAbstractItemView* view = list->view();
    if (!QTest::qWaitFor([&] { return view->isVisible(); })) {
        QTest::qFail(qPrintable("the drop-down of " + list->objectName() + " is not shown"), __FILE__, __LINE__);
        return false;
    }
    const QModelIndex entry = list->model()->index(row, list->modelColumn(), list->rootModelIndex());
    view->scrollTo(entry);
    const QPoint at = view->visualRect(entry).center();
    // the pointer travels from the arrow to the entry
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The pointer first moves onto the entry, then the click is repeated until the drop-down
    // closes.
    QApplication::sendEvent(view->viewport(), &move);
    // the drop-down takes no release that comes within a double-click
    // interval of the click that opened it: the operator clicks again
    const bool taken = QTest::qWaitFor([&] {
        if (view->isVisible()) QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        return !view->isVisible();
    });
    if (!taken) QTest::qFail(qPrintable("the drop-down of " + list->objectName() + " took no click"), __FILE__, __LINE__);
    return taken;
}

// Polls every 5 ms while trigger's modal loop runs. The driver runs once, on the first modal
// window found. After 15 s the modal is closed and the test fails. The QPointer returns null if
// the modal was deleted, and also when no modal ever appeared.
QWidget* RunModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& driver) {
    QPointer<QWidget> modal;
    QTimer poll, safety;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || modal) return;
        modal = m;
        poll.stop();
        driver(m);
    });
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
        QTest::qFail("the modal window was not closed", __FILE__, __LINE__);
    });
    poll.start(5);
    safety.setSingleShot(true);
    safety.start(15000);
    trigger();
    poll.stop();
    safety.stop();
    return modal;
}

// Climbs past unnamed widgets and Qt's internal "qt_" ones to the nearest named ancestor. The
// result is empty when nothing has focus.
QString FocusName() {
    QWidget* w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))) w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Only the event is sent; the focus itself stays where it is.
void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

// The focus widget is looked up again for each character, because typing can move the focus
// partway through the text.
void Type(const QString& text) {
    for (const QChar c : text) {
        if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; })) {
            QTest::qFail("no control has the focus to type into", __FILE__, __LINE__);
            return;
        }
        QWidget* w = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Sets the box's text. If the box scrolls, the cursor's travel from start to end differs from the
// text's width in the box's font.
bool ShowsWhole(QLineEdit* box, const QString& text) {
    box->setText(text);
    auto cursorAt = [box](int position) {
        box->setCursorPosition(position);
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    // the cursor travels the text's whole width only when nothing scrolls
    const int first = cursorAt(0);
    return cursorAt(int(text.size())) - first == box->fontMetrics().horizontalAdvance(text);
}

}  // namespace testsupport
