#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace loginfixture {

// Adds an operator with the rights flags named ("j1", "j5", …); legacy rows
// keep their password as Base64 text, as older databases do.
void AddOperator(db::Connection& c, const QString& number, const QString& name, const QString& password,
                 const QStringList& flags = {}, bool legacy = false);

// Types a number, leaves the box, types the password and presses "确定".
void TypeLogin(const QString& number, const QString& password);

// Shows the main window as start-up does, so that its first showing runs the
// login modally; `driver` acts on the login window once it is on screen.
// Returns when the first showing has finished.
void RunFirstShowing(const std::function<void()>& driver);

}  // namespace loginfixture
