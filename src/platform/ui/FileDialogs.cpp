#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QQueue>
#include <QTreeView>
#include <functional>

#include "platform/files/Reserved.h"
#include "platform/ui/Messages.h"

namespace ui {
namespace {

// Qt's own dialog writes a file's size and date in the machine's locale,
// which may be English ("12.51 KiB", "15 Dec 2026 13:51:07"); this writes
// them in the program's, as the rest of the program ("12.51 KB",
// "2026/12/15 13:51").
class ProgramLocaleFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        enum { Size = 1, Modified = 3 };  // the columns of QFileSystemModel
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex file = mapToSource(index);
            if (index.column() == Modified) return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
            if (index.column() == Size && !files->isDir(file))
                return QLocale().formattedDataSize(files->size(file), 2, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Names a file's type and picks its icon by its name alone. Qt's own
// provider reads the first bytes of a file whose name says nothing (the
// database "veldor.db", its "-wal"): opening and closing a file lets go of
// every lock the program holds on it, the database engine's among them.
class TypeByName : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), QFileIconProvider::icon(File)));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }
    using QFileIconProvider::icon;
};

// Qt's dialog takes a name typed with a wildcard ("*", "*.xls", "账?") for a
// file's name: "保存为" with "*" typed and Enter would save "*.xls". Such a
// name is a filter, as in Windows' own dialog: the files listed are those it
// matches (in the folder it names, if any), and the dialog stays open for a
// name.
class WildcardsFilter : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        auto* nameBox = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = nameBox ? nameBox->text().trimmed() : QString();
        if (!HoldsWildcard(typed)) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo pattern(directory().filePath(typed));
        const QString folder = pattern.path();
        if (HoldsWildcard(folder) || !QFileInfo(folder).isDir()) return;  // names no folder: nothing to list
        if (QDir(folder) != directory()) setDirectory(folder);
        const auto* proxy = proxyModel();
        if (auto* files = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : nullptr))
            files->setNameFilters(pattern.fileName().split(';', Qt::SkipEmptyParts));
        nameBox->setText(pattern.fileName());
    }

private:
    static bool HoldsWildcard(const QString& text) {
        return text.contains('*') || text.contains('?');
    }
};

QString Chosen(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// What a dialog gives, asked again while the operator picks one of the
// files of the database (files/Reserved.h), with a message saying so.
QString Checked(QWidget* parent, const std::function<QString()>& ask) {
    for (;;) {
        const QString path = ask();
        const QString refusal = files::ReservedRefusal(path);
        if (refusal.isEmpty()) return path;
        Message(refusal, QStringLiteral("错误信息"), Icon::Error, Buttons::Ok, parent);
    }
}

bool g_scripted = false;
bool g_strict = false;
QQueue<QString> g_paths;
QList<RecordedDialog> g_dialogs;
QList<RecordedDialog> g_unanswered;

QString Scripted(const QString& kind, const QString& caption, const QString& filter, const QString& dir) {
    const bool unanswered = g_paths.isEmpty();
    RecordedDialog d{kind, caption, filter, dir, unanswered ? QString() : g_paths.dequeue()};
    g_dialogs << d;
    if (unanswered && g_strict) g_unanswered << d;
    return d.path;
}

}  // namespace

std::unique_ptr<QFileDialog> NewFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                                           const QString& dir) {
    std::unique_ptr<QFileDialog> dialog = std::make_unique<WildcardsFilter>(parent, caption, dir, filter);
#ifndef Q_OS_WIN
    // the dialogs of other systems' desktops run in the program and read the
    // files they list; Windows' own reads them on handles whose closing
    // leaves the program's locks alone
    dialog->setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    static TypeByName* const byName = new TypeByName;  // lives as long as the program
    dialog->setIconProvider(byName);
    dialog->setProxyModel(new ProgramLocaleFiles(dialog.get()));
    // Qt gives the size, type and date columns the widths of short English
    // texts ("mp3Folder", "10/29/81 02:02PM"), which cut ours ("Excel 97-2003
    // 工作表", "2026/12/15 00:17"): they take the width of what they show,
    // and the names what is left, so that all four stay in sight
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column <= 3; ++column) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return dialog;
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    return Checked(parent, [&] {
        if (g_scripted) return Scripted("open", caption, filter, dir);
        const auto dialog = NewFileDialog(parent, caption, filter, dir);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return Chosen(*dialog);
    });
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    return Checked(parent, [&] {
        if (g_scripted) return Scripted("save", caption, filter, dir);
        const auto dialog = NewFileDialog(parent, caption, filter, dir);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        return Chosen(*dialog);
    });
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return Checked(parent, [&] {
        if (g_scripted) return Scripted("folder", caption, QString(), dir);
        const auto dialog = NewFileDialog(parent, caption, QString(), dir);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return Chosen(*dialog);
    });
}

namespace testing {
void EnableScriptedDialogs() { g_scripted = true; }
void QueuePath(const QString& path) { g_paths.enqueue(path); }
void SetStrictDialogs(bool strict) { g_strict = strict; }
int PendingPaths() { return int(g_paths.size()); }
QList<RecordedDialog> TakeDialogs() {
    QList<RecordedDialog> d;
    d.swap(g_dialogs);
    return d;
}
QList<RecordedDialog> TakeUnansweredDialogs() {
    QList<RecordedDialog> d;
    d.swap(g_unanswered);
    return d;
}
void ClearDialogs() {
    g_paths.clear();
    g_dialogs.clear();
    g_unanswered.clear();
}
}  // namespace testing

}  // namespace ui
