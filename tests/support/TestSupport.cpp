#include "support/TestSupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "platform/db/DbError.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/FileDialogs.h"
#include "schema/Schema.h"

namespace testsupport {
namespace {

int g_counter = 0;

db::ConnectionSettings AdminSettings() {
    const QString text = qEnvironmentVariable("VELDOR_TEST_PG");
    if (text.isEmpty()) qFatal("VELDOR_TEST_PG is not set: run the tests with ./test");
    return db::ConnectionSettings::Parse(text);
}

}  // namespace

void Init() {
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    ui::testing::RecordDocuments();
}

db::Backend Backend() {
    return qEnvironmentVariable("VELDOR_TEST_BACKEND") == "postgresql" ? db::Backend::PostgreSQL
                                                                       : db::Backend::SQLite;
}

QString BackendName() { return Backend() == db::Backend::PostgreSQL ? "postgresql" : "sqlite"; }

TestDb::TestDb(bool withSchema) : connection_(std::make_unique<db::Connection>()) {
    if (Backend() == db::Backend::PostgreSQL) {
        settings_ = AdminSettings();
        pgName_ = QStringLiteral("vt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
        db::Connection admin;
        admin.Open(settings_);
        admin.Exec("DROP DATABASE IF EXISTS " + pgName_);
        admin.Exec("CREATE DATABASE " + pgName_);
        settings_.database = pgName_;
    } else {
        settings_.backend = db::Backend::SQLite;
        settings_.database = dir_.filePath(QStringLiteral("fee%1.db").arg(++g_counter));
    }
    connection_->Open(settings_);
    if (withSchema) {
        schema::Ensure(*connection_);
        db::Connection::SetMain(connection_.get());
    }
    ui::testing::ClearMessages();
}

TestDb::~TestDb() {
    if (db::Connection::Main() == connection_.get()) db::Connection::SetMain(nullptr);
    connection_.reset();
    if (!pgName_.isEmpty()) {
        try {
            db::Connection admin;
            admin.Open(AdminSettings());
            admin.Exec("DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)");
        } catch (const db::DbError& e) {
            qWarning("could not drop %s: %s", qPrintable(pgName_), qPrintable(e.message()));
        }
    }
}

QString TestDb::ProgramDir() {
    const QString dir = dir_.filePath("program");
    QDir().mkpath(dir);
    WriteServerIni(dir, settings_.ToText());
    return dir;
}

int TestDb::Count(const QString& table, const QString& where, const QVariantList& binds) {
    QString sql = "SELECT COUNT(*) FROM " + table;
    if (!where.isEmpty()) sql += " WHERE " + where;
    return connection_->Scalar(sql, binds).toInt();
}

void WriteServerIni(const QString& dir, const QString& connText) {
    QFile f(QDir(dir).filePath("server.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write server.ini");
    QTextStream out(&f);
    out << "[connstring]\nconnstring=" << connText << "\n";
}

QList<ui::RecordedMessage> Messages() { return ui::testing::TakeMessages(); }

QStringList MessageTexts() {
    QStringList texts;
    for (const auto& m : ui::testing::TakeMessages()) texts << m.text;
    return texts;
}

}  // namespace testsupport
