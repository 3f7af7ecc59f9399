#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// An error of the database or of the data-access layer. Handlers let it pass
// to their wrapper, which rolls back and shows the message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace db
