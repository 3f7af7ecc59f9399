#pragma once
#include <QString>

struct sqlite3;

namespace db::sqlite {

// The name by which the restore lock and a restore's temporary files know a
// database file: its canonical path (symbolic links to the file or to its
// folders resolved, as SQLite resolves them for its -wal), or its absolute
// path while there is no file. A second name of the file by a hard link is
// another file to it, as it is to SQLite.
QString FileKey(const QString& database);

// The companion file of a database file that keeps its restore and its
// workstations apart: FileKey(database) and ".lock".
QString LockFile(const QString& database);

// What keeps a restore of a SQLite database and the workstations that use it
// apart: a companion file beside the database (LockFile; a SQLite file of its
// own in rollback-journal mode, readable by its owner only, that holds no
// data). Every connection holds a read transaction on it (a shared lock)
// while it is open; a restore holds it alone (an exclusive lock) from its
// start to its end. So a restore is refused while any workstation has the
// database open, and a workstation cannot open it while a restore runs. The
// system lets go of a program's locks however the program ends.
class Hold {
public:
    enum class Kind { Shared, Alone };

    // Takes the hold of that kind on the companion of the database file; a
    // shared one waits a moment for a restore that is just starting or
    // ending, one held alone waits for nothing. Taken() says whether it was
    // had. Throws DbError, naming the companion, when it cannot be made or
    // opened (a folder in its place), and for a hold alone when it can only
    // be read: through such a file SQLite takes no lock that keeps the
    // workstations out (a shared hold works through it). A database that is
    // no file (":memory:") needs no hold.
    Hold(const QString& database, Kind kind);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool Taken() const { return taken_; }
    // Whether the companion held has been deleted or replaced since it was
    // opened (where the system tells): a restore would then make a new one
    // and take that alone.
    bool Replaced() const;

private:
    sqlite3* handle_ = nullptr;
    bool taken_ = false;
};

}  // namespace db::sqlite
