#pragma once
#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

namespace testsupport {

// Puts the UI services into test mode: message boxes recorded, dialogs
// scripted, documents not opened.
void Init();

// The back end under test (VELDOR_TEST_BACKEND: sqlite or postgresql).
db::Backend Backend();
QString BackendName();

// A fresh, empty database on the back end under test, dropped when this
// object goes. With schema it is also the program's connection.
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

// Message boxes shown since the last call.
QList<ui::RecordedMessage> Messages();
// Texts of those boxes, in order.
QStringList MessageTexts();

}  // namespace testsupport

#define VELDOR_TEST_MAIN(TestObject)             \
    int main(int argc, char** argv) {            \
        ui::Application app(argc, argv);         \
        testsupport::Init();                     \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }
