/*
 * Builds the backup and restore window, which works through a connection of its own that is opened
 * with the main fee connection's settings. Connect opens that connection and enables Backup and
 * Restore. Backup writes the file through it, zips the file, copies both files to the workstation
 * folder and prunes old sets. Restore checks the chosen file, closes every window's data sets and
 * this connection, restores into the main connection, and then tries to reopen this connection on
 * every outcome. Status text is repainted at once, because each step runs inside one click
 * handler.
 */
#include "shell/Bf.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSysInfo>
#include <QVBoxLayout>

#include "platform/db/Backup.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/zip/ZipArchive.h"
#include "schema/BackupCheck.h"
#include "shell/BackupSet.h"
#include "shell/Windows.h"

// The shared pointer to the window. The destructor clears it only when it points at the window
// being destroyed.
Tbfhf* bfhf = nullptr;

namespace {

const QString kInfo = QStringLiteral("提示信息");

// Throws instead of handing back a null connection, so a handler that calls this reports a missing
// connection as a DbError.
db::Connection& FeeConnection() {
    db::Connection* main = db::Connection::Main();
    if (!main) throw db::DbError(QStringLiteral("数据库没有连接。"));
    return *main;
}

// Every data set of every window lets go of its rows before the database is
// replaced; each window opens its own again when it is next shown.
void CloseAllDataSets() {
    for (QWidget* w : QApplication::topLevelWidgets())
        for (db::DataSet* ds : w->findChildren<db::DataSet*>()) ds->Close();
}

}  // namespace

// connection_ owns the window's connection; ADOConnection1 is a plain pointer to the same object,
// used by the rest of the code.
Tbfhf::Tbfhf(QWidget* parent) : ui::Window(parent), connection_(std::make_unique<db::Connection>()) {
    setWindowTitle(QStringLiteral("数据库备份与恢复"));
    Place(ui::Placement::CentreOnScreen);
    ADOConnection1 = connection_.get();

    GroupBox1 = new QGroupBox(this);
    auto* grid = new QGridLayout(GroupBox1);
    // Puts one caption and one edit on row r of the grid; the edits are at least 300 pixels wide.
    auto row = [&](int r, QLabel*& label, QLineEdit*& edit, const QString& caption, const char* name) {
        label = new QLabel(caption, GroupBox1);
        edit = new QLineEdit(GroupBox1);
        edit->setObjectName(name);
        edit->setMinimumWidth(300);
        grid->addWidget(label, r, 0, Qt::AlignRight);
        grid->addWidget(edit, r, 1);
    };
    row(0, Label1, Edit1, QStringLiteral("备份或恢复的数据库名："), "Edit1");
    row(1, Label2, Edit2, QStringLiteral("数据库所在计算机："), "Edit2");
    row(2, Label3, Edit3, QStringLiteral("服务器备份路径："), "Edit3");
    // both name the fee database's own connection, which the window uses
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name, void (Tbfhf::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Auto-default is off, so pressing Enter in an edit does not click one of these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    Button4 = button(QStringLiteral("连接"), "Button4", &Tbfhf::Button4Click);
    Button1 = button(QStringLiteral("备份"), "Button1", &Tbfhf::Button1Click);
    Button2 = button(QStringLiteral("恢复"), "Button2", &Tbfhf::Button2Click);
    Button3 = button(QStringLiteral("退出"), "Button3", &Tbfhf::Button3Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    panel_ = new QLabel(StatusBar1);
    panel_->setAlignment(Qt::AlignCenter);
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setMinimumHeight(20);
    StatusBar1->addWidget(panel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    layout->setContentsMargins(8, 8, 8, 2);
}

Tbfhf::~Tbfhf() {
    if (bfhf == this) bfhf = nullptr;
}

QString Tbfhf::StatusText() const { return panel_->text(); }

void Tbfhf::SetStatus(const QString& text) {
    panel_->setText(text);
    // repaint draws the text now, because the handlers keep the event loop busy until they return.
    panel_->repaint();
}

// Backup and Restore need the window's connection, Connect is offered only while that connection
// is closed, and Exit is always available.
void Tbfhf::SetConnected(bool connected) {
    Button1->setEnabled(connected);
    Button2->setEnabled(connected);
    Button3->setEnabled(true);
    Button4->setEnabled(!connected);
}

void Tbfhf::RepaintAfterDialog() {
    if (QWidget* main = ui::MainWindow()) main->repaint();
    repaint();
}

QString Tbfhf::ProgramDir() const { return shell::ProgramDir(); }

// Each time the window is shown, the edits are refilled from the main connection's settings and
// the window starts disconnected, so Connect must be pressed again.
void Tbfhf::FormShow() {
    SetStatus(QString());
    Edit1->clear();
    Edit2->clear();
    if (const db::Connection* main = db::Connection::Main()) {
        const db::ConnectionSettings& s = main->Settings();
        if (s.backend == db::Backend::PostgreSQL) {
            Edit1->setText(s.database);
            // no host, or a socket folder: the server runs on this computer
            Edit2->setText(s.host.isEmpty() || s.host.startsWith('/') ? QSysInfo::machineHostName() : s.host);
        } else {
            Edit1->setText(QDir::toNativeSeparators(s.database));
            Edit2->setText(QSysInfo::machineHostName());
        }
    }
    SetConnected(false);
}

void Tbfhf::FormClose() { ADOConnection1->Close(); }

// 连接: opens the window's connection, which also checks the database.
void Tbfhf::Button4Click() {
    Run([&] {
        const db::ConnectionSettings& settings = FeeConnection().Settings();
        // opening a missing SQLite file would make a new, empty one
        if (settings.backend == db::Backend::SQLite && !QFileInfo(settings.database).isFile())
            throw db::DbError(
                QStringLiteral("找不到数据库文件 %1。").arg(QDir::toNativeSeparators(settings.database)));
        // Opened with the main connection's settings, so backup and restore act on the same
        // database as the rest of the program.
        ADOConnection1->Open(settings);
        SetConnected(true);
    });
}

// 备份
void Tbfhf::Button1Click() {
    Run([&] {
        const QDate today = QDate::currentDate();
        const QString folder = Edit3->text().trimmed();
        // The save dialog starts at sfhzbak in the server backup path, or in the home folder when
        // that edit is blank.
        const QString start = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath("sfhzbak");
        const QString chosen =
            ui::GetSaveFileName(this, QStringLiteral("备份文件保存到"), QStringLiteral("*.dat (*.dat)"), start);
        if (chosen.isEmpty()) {
            Info(QStringLiteral("没有备份文件名。"));
            return;
        }
        RepaintAfterDialog();
        // The day is part of the name, so a second backup of the same stem on the same day gives
        // the same name. Leftovers of earlier broken runs are cleared before this run writes
        // anything.
        const QString backup = backupset::BackupFile(chosen, today);
        // the fee database's own files among them stay (BackupSet.h)
        QStringList left = backupset::RemoveLeftovers(chosen, backupset::WorkstationFolder(ProgramDir()));

        SetStatus(QStringLiteral("正在备份，请稍候......"));
        try {
            db::WriteBackup(*ADOConnection1, backup);
        } catch (const std::exception& e) {
            // A failed backup stops here: nothing is zipped, copied or pruned, and the leftover
            // paths are not reported.
            SetStatus(QStringLiteral("备份失败"));
            ui::Message(QStringLiteral("备份失败。"), kInfo, ui::Icon::Exclamation, ui::Buttons::Ok, this,
                        QString::fromUtf8(e.what()));
            return;
        }

        SetStatus(QStringLiteral("正在压缩备份文件，请稍候......"));
        repaint();
        const QString zip = backupset::ZipFile(backup);
        try {
            // The entry in the zip is named by the backup's file name alone, without its folder.
            ziparchive::AddFile(zip, backup, QFileInfo(backup).fileName(), 6);
        } catch (const std::exception& e) {
            SetStatus(QStringLiteral("压缩备份文件失败"));
            // The backup file itself stays in place; the message says that neither file reached
            // the workstation folder.
            throw files::FileError(QStringLiteral("备份文件已写入 %1，但没能写出它的压缩副本 %2，两者都没有复制到本地计算机。")
                                       .arg(QDir::toNativeSeparators(backup), QDir::toNativeSeparators(zip)),
                                   QString::fromUtf8(e.what()));
        }

        SetStatus(QStringLiteral("正在将备份文件复制到本地计算机，请稍候......"));
        repaint();
        const QString workstation = backupset::WorkstationFolder(ProgramDir());
        // The folder is created when it is missing, before both files are copied into it.
        files::EnsureFolder(workstation);
        files::CopyInto(backup, workstation);
        files::CopyInto(zip, workstation);

        // Pruning runs only after the backup, zip and copies have all succeeded, so a failure
        // earlier never deletes old sets.
        left << backupset::Prune(chosen, today);
        SetStatus(QString());
        const QString leftLine = backupset::LeftLine(left);
        // The leftover line is appended only when some files were kept.
        Info(QStringLiteral("备份完成。") + (leftLine.isEmpty() ? QString() : "\n" + leftLine), ui::Icon::Information);
    });
}

// 恢复: runs as soon as a file is chosen that is a backup file of the back
// end. The restored database takes the fee database's place only once it
// has passed the test made when the program opens a database and has been
// brought up to this build's schema; whatever fails, the database stays as
// it was, and the box says so.
void Tbfhf::Button2Click() {
    Run([&] {
        const QString folder = Edit3->text().trimmed();
        // The open dialog starts in the server backup path, or else in the workstation folder
        // where the copies are kept.
        const QString start = folder.isEmpty() ? backupset::WorkstationFolder(ProgramDir()) : folder;
        const QString chosen = ui::GetOpenFileName(this, QString(), QStringLiteral("*.dat (*.dat)"), start);
        if (chosen.isEmpty()) {
            Error(QStringLiteral("没有选定源备份文件，请重新选定。"));
            return;
        }
        RepaintAfterDialog();
        db::Connection& fee = FeeConnection();
        const QString notABackup = QStringLiteral("所选文件不是收费数据库的备份，数据库没有改变。\n%1");
        // The file is checked against the main connection's back end before anything is closed; a
        // non-empty text is the reason it was refused.
        const QString refused = schema::CheckBackup(fee.backend(), chosen);
        if (!refused.isEmpty()) {
            Error(notABackup.arg(refused));
            return;
        }

        SetStatus(QStringLiteral("正在恢复，请稍候......"));
        // Every window's data sets and this window's connection are closed before restoring, so
        // none of them keeps the database that is being replaced open.
        CloseAllDataSets();
        ADOConnection1->Close();
        // Runs on every way out of the restore. It clears the status and tries to reopen this
        // window's connection; if that fails, the window goes back to disconnected instead of
        // raising a second error.
        const auto afterwards = [&] {
            SetStatus(QString());
            try {
                ADOConnection1->Open(fee.Settings());
            } catch (const db::DbError&) {
                SetConnected(false);
            }
        };
        try {
            // Restores into the main connection and passes schema::TakeRestored to RestoreBackup.
            db::RestoreBackup(fee, chosen, schema::TakeRestored);
        } catch (const schema::NotFeeBackup& e) {
            afterwards();
            throw db::DbError(notABackup.arg(e.message()), e.detail());
        } catch (const db::DatabaseInUse&) {  // says that nothing was changed
            afterwards();
            throw;
        } catch (const db::RestoredNotReopened&) {  // says that it was restored
            afterwards();
            throw;
        } catch (const files::OperatorError& e) {
            afterwards();
            throw db::DbError(QStringLiteral("恢复失败，数据库没有改变。\n%1").arg(e.message()), e.detail());
        } catch (...) {
            afterwards();
            throw;
        }
        // Reached only when the restore did not throw.
        afterwards();
        Info(QStringLiteral("恢复完成。"));
    });
}

// 退出
void Tbfhf::Button3Click() {
    // The window's connection is closed before the window itself closes.
    ADOConnection1->Close();
    close();
}
