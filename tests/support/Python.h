#pragma once
#include <QString>
#include <QStringList>

namespace testsupport {

// The first Python 3 that imports all of `modules` (e.g. xlrd and xlwt):
// each "python3" on the PATH in order, then the system's own. A Python
// installed for a user may come first on the PATH without Debian's modules,
// which belong to the system's. Ends the test run when there is none.
QString PythonWith(const QStringList& modules);

}  // namespace testsupport
