#pragma once
#include <QFile>
#include <QString>
#include <memory>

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
// apart: a companion file beside the database (LockFile; readable by its
// owner only, it holds no data). Every connection holds a shared lock on it
// while it is open; a restore holds it alone from its start to its end. So a
// restore is refused while any workstation has the database open, and a
// workstation cannot open it while a restore runs. The lock belongs to the
// hold's own opening of the file (files::LockWhole): no other handle on the
// file that the program opens and closes lets go of it, and the system lets
// go of it however the program ends.
class Hold {
public:
    enum class Kind { Shared, Alone };

    // Takes the hold of that kind on the companion of the database file; a
    // shared one waits a moment for a restore that is just starting or
    // ending, one held alone waits for nothing. Taken() says whether it was
    // had. Throws DbError, naming the companion, when it cannot be made or
    // opened (a folder in its place), and for a hold alone when it can only
    // be read: a lock held alone needs the file open for writing (a shared
    // hold works through it). A database that is no file (":memory:")
    // needs no hold.
    Hold(const QString& database, Kind kind);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool Taken() const { return taken_; }
    // Whether the companion held has been deleted or replaced since it was
    // opened: a restore would then make a new one and take that alone.
    bool Replaced() const;

private:
    QString companion_;
    std::unique_ptr<QFile> file_;
    bool taken_ = false;
};

}  // namespace db::sqlite
