/*
 * The login window and the rights it grants. exec first makes sure an admin operator exists, then
 * runs the dialog. Leaving the number box fills in the name from users. OK looks the number up and
 * checks the password against either a hash or older Base64 text, rehashing old rows. It then
 * reads the j flags and hands them to ApplyOperatorRights, which writes the Session's pick-list
 * statements and rights level and adjusts the main window's menu. OperatorEducationLevels derives
 * the levels from characters 2 and 3 of the number.
 */
#include "shell/Users.h"

#include <QAction>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>

#include "common/Base64Text.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/TextMatch.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/Messages.h"
#include "shell/FirstAdmin.h"
#include "shell/RestrictedControls.h"
#include "shell/Windows.h"

TuserReg* userReg = nullptr;

namespace {

// The one lookup used by both the name fill and the login check.
const char kLookup[] = "select * from users where userno = ?";

// A stored password matches the typed one. Rows of older databases hold the
// Base64 text of the password instead of a hash.
bool PasswordMatches(const QString& stored, const QString& typed) {
    // Hashed rows go through VerifyPasswordHash; any other value is decoded and compared as plain
    // text.
    if (IsPasswordHash(stored)) return VerifyPasswordHash(stored, typed);
    return DecodeBase64Text(stored) == typed;
}

// Builds n comma-joined placeholders: InList(2) gives "?,?", and InList(0) gives an empty string.
QString InList(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << "?";
    return marks.join(",");
}

// One bound value per string, in the same order as the placeholders.
QVariantList Binds(const QStringList& values) {
    QVariantList binds;
    for (const QString& v : values) binds << v;
    return binds;
}

}  // namespace

TuserReg::TuserReg(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费系统登录"));
    Place(ui::Placement::CentreOnScreen, {354, 282});

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 354, 72);
    Image1->setScaledContents(true);
    const QPixmap banner = ui::JpegPixmap(":/pictures/login.jpg");
    if (!banner.isNull()) Image1->setPixmap(banner);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(12, 78, 330, 152);
    // Row i puts its label and box at y = 18 + 32·i inside GroupBox1, so row 3 (the date) sits at
    // y 114.
    auto row = [this](int i, const QString& label, QWidget* box) {
        auto* l = new QLabel(label, GroupBox1);
        l->setGeometry(24, 18 + i * 32, 80, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setParent(GroupBox1);
        box->setGeometry(108, 18 + i * 32, 190, 22);
    };
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    DateTimePicker1 = new QDateEdit;
    row(0, QStringLiteral("用户编号："), Edit1);
    row(1, QStringLiteral("用户姓名："), Edit2);
    row(2, QStringLiteral("口令："), Edit3);
    row(3, QStringLiteral("登录日期："), DateTimePicker1);
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    Edit3->setObjectName("Edit3");
    DateTimePicker1->setObjectName("DateTimePicker1");
    Edit2->setEnabled(false);
    Edit2->setReadOnly(true);
    ui::MakePasswordBox(Edit3);
    QFont bold = Edit3->font();
    bold.setBold(true);
    Edit3->setFont(bold);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(76, 242, 80, 28);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(198, 242, 80, 28);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    // Edit2 is left out of the order because it is disabled and read-only.
    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, DateTimePicker1);
    setTabOrder(DateTimePicker1, Button1);
    setTabOrder(Button1, Button2);

    ADOQuery1 = new db::DataSet(this);

    Edit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TuserReg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TuserReg::Button2Click);
}

bool TuserReg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or to a popup does not count as leaving the box. The
        // lookup runs only when focus moves inside the window, e.g. tabbing to Edit3.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit1Exit();
    }
    return QDialog::eventFilter(watched, event);
}

int TuserReg::exec() {
    bool go = false;
    // When Run reports a failure, go is still set, so the dialog opens. Only an explicit false
    // from EnsureAdminOperator reaches the close below.
    if (!Run([&] { go = shell::EnsureAdminOperator(ui::MainWindow()); })) go = true;  // the login shows the fault again
    if (!go) {  // no administrator: the program ends
        // LoginDone is still 0 here, so FormClose also closes the main window.
        FormClose();
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TuserReg::FormShow() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // Every showing clears the boxes and resets the working date to today.
    DateTimePicker1->setDate(QDate::currentDate());
    Edit1->setFocus();
}

void TuserReg::Edit1Exit() {
    Run([&] {
        ADOQuery1->Open(kLookup, {Edit1->text().trimmed()});
        // An unknown number empties the name box instead of leaving the previous name.
        Edit2->setText(ADOQuery1->IsEmpty() ? QString() : ADOQuery1->AsString("username"));
    });
}

void TuserReg::Button1Click() {
    Run([&] {
        Session& session = Session::Current();
        // Reset before any check, so a refused try leaves the level at "0".
        session.RightsLevel = QStringLiteral("0");
        const QString number = Edit1->text().trimmed();
        const QString typed = Edit3->text().trimmed();
        ADOQuery1->Open(kLookup, {number});
        const bool found = !ADOQuery1->IsEmpty();
        const QString name = found ? ADOQuery1->AsString("username").trimmed() : QString();
        const QString stored = found ? ADOQuery1->AsString("password").trimmed() : QString();
        // Characters 2 and 3 are taken from the untrimmed text: "A07x" gives "07", while " A07"
        // gives "A0".
        const QString departNo = Edit1->text().mid(1, 2);  // as typed, before trimming
        const QString departName = Edit2->text().trimmed();
        // An unknown number and a wrong password get the same refusal.
        if (!found || !PasswordMatches(stored, typed)) {
            Refuse();
            return;
        }
        // Rehashing happens only after the old value has matched, so the typed text is the real
        // password.
        if (!IsPasswordHash(stored))  // an older row: its password becomes a hash now
            ADOQuery1->connection()->Exec("UPDATE users SET password = ? WHERE userid = ?",
                                          {HashPassword(typed), ADOQuery1->Value("userid")});
        OperatorFlags flags;
        flags.j1 = ADOQuery1->Value("j1").toBool();
        flags.j3 = ADOQuery1->Value("j3").toBool();
        flags.j4 = ADOQuery1->Value("j4").toBool();
        flags.j5 = ADOQuery1->Value("j5").toBool();
        flags.j6 = ADOQuery1->Value("j6").toBool();
        flags.j7 = ADOQuery1->Value("j7").toBool();
        flags.j9 = ADOQuery1->Value("j9").toBool();
        // Set before accept() ends the dialog, so FormClose no longer closes the main window.
        LoginDone = 1;
        // The levels come from the trimmed number, while departNo above comes from the untrimmed
        // text.
        const QStringList levels = OperatorEducationLevels(number);
        accept();
        ApplyOperatorRights(flags, levels, departNo, departName, ADOQuery1->connection()->backend());
        session.OperatorName = name;
        session.OperationDate = DateTimePicker1->date();
        session.OperatorNo = number;
        // Announced last, once every Session fact of this login is set.
        session.AnnounceLogin();
    });
}

void TuserReg::Refuse() {
    Error(QStringLiteral("操作员编号或口令错误。"));
    // The count starts at 1, so the third refusal makes it 4 and rejects.
    ++LoginFailures;
    Edit1->setFocus();
    if (LoginFailures >= 4) reject();  // closing the login ends the program
}

void TuserReg::Button2Click() { reject(); }

void TuserReg::FormClose() {
    ADOQuery1->Close();
    // Closing before a good login closes the main window too.
    if (LoginDone == 0)
        if (QWidget* main = ui::MainWindow()) main->close();
}

QStringList OperatorEducationLevels(const QString& operatorNo) {
    // "A07…", "A02…", "A03…" or "A10…" give 大学本科 and 大学专科; "A15…" gives 中专. Any other number,
    // including one shorter than three characters, gives 大学专科.
    const QString code = operatorNo.mid(1, 2);
    if (code == "07" || code == "02" || code == "03" || code == "10")
        return {QStringLiteral("大学本科"), QStringLiteral("大学专科")};
    if (code == "15") return {QStringLiteral("中专")};
    return {QStringLiteral("大学专科")};
}

void ApplyOperatorRights(const OperatorFlags& f, const QStringList& levels, const QString& departNo,
                         const QString& departName, db::Backend backend) {
    Session& session = Session::Current();
    QWidget* main = shell::FindWindow("sfcl");
    // Null when no "sfcl" window exists; every menu change below is then skipped.
    auto entry = [main](const char* name) { return main ? main->findChild<QAction*>(name) : nullptr; };
    auto setCaption = [&](const QString& caption) {
        if (QAction* n50 = entry("N50")) n50->setText(caption);
    };
    // This suffix is appended to each ORDER BY column, so sorting follows the back end's
    // code-point ordering.
    const QString byCode = db::CodePointOrder(backend);
    const QString classOrder =
        QStringLiteral(" order by admissiondate%1,departno%1,professionno%1,classno%1").arg(byCode);
    // The unfiltered pick lists, holding every row of each table.
    auto full = [&] {
        session.EducationSql = {"select * from education order by ecode" + byCode};
        session.DepartmentSql = {"select * from department order by departno" + byCode};
        session.ProfessionSql = {
            QStringLiteral("select * from profession order by departno%1,professionno%1").arg(byCode)};
        session.ClassSql = {"select * from class" + classOrder};
    };
    // With j1 alone the function returns early at full rights. If any of these flags is also set,
    // the restricted path below runs.
    const bool restricted = f.j3 || f.j4 || f.j5 || f.j6 || f.j7 || f.j9;
    if (f.j1) {
        full();
        setCaption(QStringLiteral("操作员和权限设置"));
        session.RightsLevel = QStringLiteral("0");
        if (!restricted) return;
    }

    if (f.j4) {
        full();
    } else {
        // The placeholder count equals the number of levels, so Binds(levels) lines up with each
        // "in (…)".
        const QString in = InList(int(levels.size()));
        session.EducationSql = {"select * from education where educationname in (" + in + ") order by ecode" + byCode,
                                Binds(levels)};
        session.DepartmentSql = {"select * from department where departname=? order by departno" + byCode,
                                 {departName}};
        session.ProfessionSql = {"select * from profession where Educationname in (" + in +
                                     QStringLiteral(") order by departno%1,professionno%1").arg(byCode),
                                 Binds(levels)};
        // The level binds come first and departNo last, matching the trailing "departno=?".
        session.ClassSql = {"select * from class where educationname in (" + in + ") and departno=?" + classOrder,
                            Binds(levels) << departNo};
    }
    // j9 restores the full lists even without j4, but the rights level below stays "6".
    if (f.j9) full();

    setCaption(QStringLiteral("修改操作员密码"));
    shell::HideRestrictedControls();
    // N46 is shown only for j9. N47 is only ever shown here and never hidden, so without j9 it
    // keeps whatever visibility it had.
    if (QAction* n46 = entry("N46")) n46->setVisible(f.j9);
    if (f.j9)
        if (QAction* n47 = entry("N47")) n47->setVisible(true);
    // j1 with j4 gives "4"; j3 alone, or no flag at all, gives "6".
    session.RightsLevel = f.j4 ? QStringLiteral("4") : QStringLiteral("6");
}
