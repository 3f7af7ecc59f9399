#pragma once
#include <QProcess>
#include <QString>

#include "platform/db/ConnectionString.h"

namespace testsupport {

// Another workstation on the database: the test program run again as a
// program of its own that opens the database and, when told, saves a row of
// the table "ledger" (idnum, stuname) in a transaction of its own. A test
// program that uses it starts its main with RunAsWorkstation.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const db::ConnectionSettings& settings);
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;
    // "saved", or the message of the refusal
    QString Save(const QString& idnum);
    // Ends it as a power cut does: nothing it has open is closed, and its
    // log stays beside the database.
    void Kill();

private:
    QString Line();
    QProcess process_;
};

// With the arguments "--workstation <connection text>" the program is the
// other workstation: this runs it and returns true, with the program's exit
// code in code; with any others it returns false.
bool RunAsWorkstation(int argc, char** argv, int* code);

}  // namespace testsupport
