#pragma once
#include <QString>

struct sqlite3;

namespace db::sqlite {

// What keeps a restore of a SQLite database and the workstations that use it
// apart: a companion file beside the database (its name and ".lock"; a
// SQLite file of its own in rollback-journal mode, readable by its owner
// only, that holds no data). Every connection holds a read transaction on it
// (a shared lock) while it is open; a restore holds it alone (an exclusive
// lock) from its start to its end. So a restore is refused while any
// workstation has the database open, and a workstation cannot open it while
// a restore runs. The system lets go of a program's locks however the program
// ends.
class Hold {
public:
    enum class Kind { Shared, Alone };

    // Takes the hold of that kind on the companion of the database file; a
    // shared one waits a moment for a restore that is just starting or
    // ending, one held alone waits for nothing. Taken() says whether it was
    // had. Throws DbError when the companion cannot be made or opened. A
    // database that is no file (":memory:") needs no hold.
    Hold(const QString& database, Kind kind);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool Taken() const { return taken_; }

private:
    sqlite3* handle_ = nullptr;
    bool taken_ = false;
};

}  // namespace db::sqlite
