#pragma once
#include <QString>

#include "platform/files/FileError.h"

namespace db {

// An error of the database or of the data-access layer. Handlers let it pass
// to their wrapper, which rolls back and shows the message.
//
// message() is what the operator reads first: one Chinese line saying what
// failed ("数据库已满，保存失败。"). detail() is the database engine's own
// text, shown only in the box's details; it is empty for errors of the layer
// itself. The text of an SQL statement is never part of either.
class DbError : public files::OperatorError {
public:
    using OperatorError::OperatorError;
};

}  // namespace db
