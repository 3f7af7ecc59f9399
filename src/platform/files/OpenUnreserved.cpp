#include "platform/files/OpenUnreserved.h"

#include "platform/files/FileError.h"
#include "platform/files/Reserved.h"
#include "platform/files/System.h"

namespace files {

bool OpenUnreserved(QFile& file, QIODevice::OpenMode mode, QString* reason) {
    const QString path = file.fileName();
    RefuseReserved(path);
    const int handle = OpenHandle(path, mode & QIODevice::WriteOnly, reason);
    if (handle < 0) return false;
    // a reserved file reached through a swapped link: its handle stays open
    // until the program ends (see above)
    if (const QString refusal = ReservedRefusal(IdentityOfHandle(handle), path); !refusal.isEmpty())
        throw FileError(refusal);
    if (!file.open(handle, mode, QFileDevice::AutoCloseHandle)) {
        if (reason) *reason = file.errorString();
        CloseHandleOf(handle);
        return false;
    }
    return true;
}

}  // namespace files
