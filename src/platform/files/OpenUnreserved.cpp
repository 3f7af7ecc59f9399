#include "platform/files/OpenUnreserved.h"

#include "platform/files/FileError.h"
#include "platform/files/Reserved.h"
#include "platform/files/System.h"

namespace files {

int OpenUnreservedHandle(const QString& path, bool write, QString* reason) {
    RefuseReserved(path);
    const int handle = OpenHandle(path, write, reason);
    if (handle < 0) return handle;
    // a reserved file reached through a swapped link: its handle stays open
    // until the program ends (see the header)
    if (const QString refusal = ReservedRefusal(IdentityOfHandle(handle), path); !refusal.isEmpty())
        throw FileError(refusal);
    return handle;
}

bool OpenUnreserved(QFile& file, QIODevice::OpenMode mode, QString* reason) {
    const int handle = OpenUnreservedHandle(file.fileName(), mode & QIODevice::WriteOnly, reason);
    if (handle < 0) return false;
    if (!file.open(handle, mode, QFileDevice::AutoCloseHandle)) {
        if (reason) *reason = file.errorString();
        CloseHandleOf(handle);
        return false;
    }
    return true;
}

}  // namespace files
