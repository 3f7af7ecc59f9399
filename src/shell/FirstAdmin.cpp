/*
 * Makes sure the users table has an "admin" row before anyone logs in. EnsureAdminOperator counts
 * admin rows on the main connection. When there are none, it gets a password from the TfirstAdmin
 * dialog, or from a queue that QueueAdminPasswords fills when test recording is on. Both paths
 * judge the typed pair with Acceptable, then insert admin with the hash of the trimmed password
 * and j1 set. The dialog's OK accepts only a pair that passes; its cancel rejects.
 */
#include "shell/FirstAdmin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QQueue>
#include <QVBoxLayout>

#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"

namespace {

// A function-local static, so tests can queue answers before anything asks, and the queue lasts
// for the whole run.
QQueue<QPair<QString, QString>>& Scripted() {
    static QQueue<QPair<QString, QString>> answers;
    return answers;
}

// The passwords are acceptable, else the reason is shown.
bool Acceptable(const QString& first, const QString& second) {
    // Both checks use trimmed text: "  " counts as empty, and "ab " matches "ab".
    if (first.trimmed().isEmpty()) {
        ui::Message(QStringLiteral("口令不能为空。"), QStringLiteral("错误信息"), ui::Icon::Error);
        return false;
    }
    if (first.trimmed() != second.trimmed()) {
        ui::Message(QStringLiteral("两次输入的口令不一致，请重新输入。"), QStringLiteral("错误信息"), ui::Icon::Error);
        return false;
    }
    return true;
}

}  // namespace

TfirstAdmin::TfirstAdmin(QWidget* parent) : ui::Window(parent) {
    setObjectName("firstAdmin");
    setWindowTitle(QStringLiteral("设置管理员口令"));
    Label1 = new QLabel(QStringLiteral("数据库中还没有管理员（admin）。\n请设置管理员的口令，以后用 admin 登录。"), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    for (QLineEdit* e : {Edit1, Edit2}) ui::MakePasswordBox(e);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button1->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("管理员口令："), Edit1);
    form->addRow(QStringLiteral("再次输入口令："), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    Place(ui::Placement::CentreOnScreen, sizeHint().expandedTo(QSize(320, 0)));

    connect(Button1, &QPushButton::clicked, this, &TfirstAdmin::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfirstAdmin::Button1Click() {
    if (Acceptable(Edit1->text(), Edit2->text())) accept();
}

namespace shell {

bool EnsureAdminOperator(QWidget* parent) {
    db::Connection* c = db::Connection::Main();
    // Without a main connection there is nothing to check, so start-up goes on as if admin
    // existed.
    if (!c) return true;
    // Any count above zero means admin exists, and nothing is asked or written.
    if (c->Scalar("SELECT COUNT(*) FROM users WHERE userno = ?", {QStringLiteral("admin")}).toInt() > 0) return true;

    QString password;
    if (ui::testing::Recording()) {
        // A pair that fails Acceptable (its error box still shown) is dropped and the next one
        // taken; an empty queue counts as cancel. With ("a","b") then ("x","x") queued, the hash
        // of "x" is stored.
        for (;;) {
            if (Scripted().isEmpty()) return false;
            const auto [first, second] = Scripted().dequeue();
            if (Acceptable(first, second)) {
                password = first.trimmed();
                break;
            }
        }
    } else {
        TfirstAdmin dialog(parent);
        // Any result but Accepted, including closing the window, returns before anything is
        // written.
        if (dialog.exec() != QDialog::Accepted) return false;
        password = dialog.Edit1->text().trimmed();
    }
    // The new admin gets j1 true, which ApplyOperatorRights treats as full rights; only the hash
    // of the password is stored.
    c->Exec("INSERT INTO users (userno, username, password, j1) VALUES (?, ?, ?, ?)",
            {QStringLiteral("admin"), QStringLiteral("系统管理员"), HashPassword(password), true});
    return true;
}

namespace testing {
void QueueAdminPasswords(const QString& first, const QString& second) { Scripted().enqueue({first, second}); }
}  // namespace testing

}  // namespace shell
