/*
 * Runs the test program a second time as a child process that acts as another client of the same
 * database. The two processes talk in lines of text: the child prints "open" once its connection
 * is open, and then answers each "save <idnum>" line with one reply line. The child's error
 * channel goes straight through to the test's, so only its standard output is read as replies.
 */
#include "support/OtherWorkstation.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace testsupport {

OtherWorkstation::OtherWorkstation(const db::ConnectionSettings& settings) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts the same executable with "--workstation" and the settings as text; RunAsWorkstation
    // recognises this pair of arguments.
    process_.start(QCoreApplication::applicationFilePath(), {"--workstation", settings.ToText()});
    const QString opened = Line();
    if (opened != "open") qFatal("the other workstation did not open the database: %s", qPrintable(opened));
}

OtherWorkstation::~OtherWorkstation() {
    // Closing the child's input ends its read loop, so it returns 0 and the wait can finish.
    process_.closeWriteChannel();
    process_.waitForFinished();
}

QString OtherWorkstation::Save(const QString& idnum) {
    process_.write("save " + idnum.toUtf8() + "\n");
    return Line();
}

void OtherWorkstation::Kill() {
    process_.kill();
    process_.waitForFinished();
}

// Waits up to 60 s each time for a whole line. If nothing arrives it returns "no answer", which
// the constructor then reports as a fatal error.
QString OtherWorkstation::Line() {
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(60000)) return QStringLiteral("no answer");
    return QString::fromUtf8(process_.readLine()).trimmed();
}

namespace {

// It opens the database, says "open", and for each line "save <ID number>"
// saves a ledger row and says "saved" or why not, until its input ends.
int Workstation(const QString& connection) {
    db::Connection c;
    try {
        c.Open(db::ConnectionSettings::Parse(connection));
    } catch (const db::DbError& e) {
        std::printf("%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("open\n");
    // Standard output to a pipe is buffered, so without this flush the parent would keep waiting
    // for the reply.
    std::fflush(stdout);
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.startsWith("save ")) continue;
        QString said = QStringLiteral("saved");
        try {
            db::Transaction tx(&c);
            c.Exec("INSERT INTO ledger (idnum, stuname) VALUES (?, 'other workstation')", {line.mid(5)});
            tx.Commit();
        } catch (const db::DbError& e) {
            said = e.message();
        }
        // Newlines are replaced so that a message spanning several lines still arrives as the
        // single line that Line reads.
        std::printf("%s\n", qPrintable(said.replace('\n', ' ')));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

bool RunAsWorkstation(int argc, char** argv, int* code) {
    if (argc != 3 || std::strcmp(argv[1], "--workstation") != 0) return false;
    QCoreApplication app(argc, argv);
    *code = Workstation(QString::fromLocal8Bit(argv[2]));
    return true;
}

}  // namespace testsupport
