#include "LoginFixture.h"

#include <QCoreApplication>
#include <QTimer>

#include "common/Base64Text.h"
#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "shell/Users.h"
#include "shell/Veldform.h"

namespace loginfixture {

void AddOperator(db::Connection& c, const QString& number, const QString& name, const QString& password,
                 const QStringList& flags, bool legacy) {
    QVariantList binds = {number, name, legacy ? EncodeBase64Text(password) : HashPassword(password)};
    for (int i = 1; i <= 9; ++i) binds << flags.contains(QStringLiteral("j%1").arg(i));
    c.Exec("INSERT INTO users (userno, username, password, j1, j2, j3, j4, j5, j6, j7, j8, j9) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           binds);
}

void TypeLogin(const QString& number, const QString& password) {
    if (!userReg->isVisible()) userReg->FormShow();  // what showing the window does
    userReg->Edit1->setText(number);
    userReg->Edit1Exit();
    userReg->Edit3->setText(password);
    userReg->Button1Click();
}

void RunFirstShowing(const std::function<void()>& driver) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, driver] {
        if (!userReg->isVisible()) return;
        poll->stop();
        driver();
    });
    poll->start();
    sfcl->show();
    QCoreApplication::processEvents();  // runs the queued first showing, which returns after the login
    delete poll;
}

}  // namespace loginfixture
