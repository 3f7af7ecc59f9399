#include "platform/db/Planner.h"

#include "platform/db/Connection.h"

namespace db {

void RoomToSortInMemory(Connection& c) {
    if (c.IsPostgres()) c.Exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
}

}  // namespace db
