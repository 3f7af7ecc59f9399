#pragma once
#include <QFileDevice>
#include <QString>
#include <stdexcept>

namespace files {

// A failure that an operator reads: message() is one line in Chinese saying
// what failed; detail() is the system's or the engine's own words ("No
// space left on device"), shown only in the box's details. what() is the
// message. The platform's errors derive from it (db::DbError too).
class OperatorError : public std::runtime_error {
public:
    explicit OperatorError(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail) {}
    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};

// A failed file operation ("无法将 a.dat 复制到 D:\sfbaks：磁盘已满或资源不足。").
class FileError : public OperatorError {
public:
    using OperatorError::OperatorError;
};

// The operator's words for a failure of QFile.
QString Reason(QFileDevice::FileError error);

}  // namespace files
