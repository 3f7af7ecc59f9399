#include "platform/db/TextMatch.h"

namespace db {

QString LikeIgnoringCase(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("ilike") : QStringLiteral("like");
}

QString CodePointOrder(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral(" COLLATE \"C\"") : QString();
}

}  // namespace db
