#include "platform/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>
#include <shapefil.h>

#include "platform/files/Reserved.h"

namespace dbf {
namespace {

// The bytes of the table file open: shapelib seeks to each record it
// reads, which on a file costs two calls of the system per record.
thread_local QByteArray fileBytes;

// Closes the handle whatever happens.
struct Handle {
    DBFHandle h = nullptr;
    ~Handle() {
        if (h) DBFClose(h);
        fileBytes = QByteArray();
    }
};

QString Shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// shapelib opens "<name>.dbf" or "<name>.DBF" for the name it is given, and
// looks for a "<name>.cpg": the table file is opened as chosen, whatever the
// case of its extension, and no other file is read.
thread_local QByteArray chosenFile;
SAHooks defaultHooks;

SAFile OpenChosen(const char* name, const char* access) {
    const QByteArray n(name);
    if (!n.toLower().endsWith(".dbf")) return nullptr;
    QFile file(QFile::decodeName(chosenFile));
    if (QByteArrayView(access) == "rb" && file.open(QIODevice::ReadOnly)) {
        fileBytes = file.readAll();
        if (!fileBytes.isEmpty())
            if (FILE* memory = fmemopen(fileBytes.data(), size_t(fileBytes.size()), "rb"))
                return reinterpret_cast<SAFile>(memory);
    }
    return defaultHooks.FOpen(chosenFile.constData(), access);
}

DBFHandle OpenExactly(const QString& path) {
    static const bool ready = [] {
        SASetupDefaultHooks(&defaultHooks);
        return true;
    }();
    Q_UNUSED(ready);
    SAHooks hooks = defaultHooks;
    hooks.FOpen = OpenChosen;
    chosenFile = QFile::encodeName(path);
    return DBFOpenLL(chosenFile.constData(), "rb", &hooks);
}

bool IsAscii(QByteArrayView bytes) {
    for (const char b : bytes)
        if (uchar(b) >= 0x80) return false;
    return true;
}

}  // namespace

QString TableFile(const QString& folder, const QString& table) {
    const QDir dir(folder);
    const QString wanted = table + ".dbf";
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
        if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0) return f.absoluteFilePath();
    }
    return QString();
}

DbfTable ReadTable(const QString& path, const QStringList& fields) {
    files::RefuseReserved(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DbfError(QStringLiteral("找不到数据文件“%1”。").arg(Shown(path)));
    Handle file;
    file.h = OpenExactly(path);
    if (!file.h) throw DbfError(QStringLiteral("不能读取数据文件“%1”：文件不是dBASE表或已损坏。").arg(Shown(path)));

    const int fieldCount = DBFGetFieldCount(file.h);
    // every field holds a byte at least, and a record holds its fields
    qint64 widths = 1;  // the deletion mark
    for (int i = 0; i < fieldCount; ++i) {
        if (file.h->panFieldSize[i] <= 0)
            throw DbfError(QStringLiteral("不能读取数据文件“%1”：文件已损坏。").arg(Shown(path)));
        widths += file.h->panFieldSize[i];
    }
    if (widths > file.h->nRecordLength)
        throw DbfError(QStringLiteral("不能读取数据文件“%1”：文件已损坏。").arg(Shown(path)));
    std::vector<int> columns;
    for (const QString& wanted : fields) {
        int found = -1;
        for (int i = 0; i < fieldCount && found < 0; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(file.h, i, name, nullptr, nullptr);
            if (QString::fromLatin1(name).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) found = i;
        }
        if (found < 0)
            throw DbfError(QStringLiteral("数据文件“%1”中没有字段 %2。").arg(Shown(path), wanted));
        columns.push_back(found);
    }

    DbfTable table;
    table.fields = fields;
    const int records = DBFGetRecordCount(file.h);
    // the records must fit the file, or the header lies about them
    const qint64 size = QFileInfo(path).size();
    if (records < 0 || file.h->nRecordLength <= 0 ||
        qint64(file.h->nHeaderLength) + qint64(records) * file.h->nRecordLength > size)
        throw DbfError(QStringLiteral("不能读取数据文件“%1”：文件已损坏。").arg(Shown(path)));
    table.rows.reserve(size_t(records));
    // GB18030 reads every GBK text alike and also the characters GBK lacks
    QStringDecoder decoder("GB18030");
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(file.h, r)) continue;
        QStringList row;
        row.reserve(int(columns.size()));
        for (int c : columns) {
            const char* raw = DBFReadStringAttribute(file.h, r, c);
            if (!raw) throw DbfError(QStringLiteral("不能读取数据文件“%1”的第%2条记录。").arg(Shown(path)).arg(r + 1));
            // each field on its own: a text cut inside a character at the
            // end of its field loses that character and never the start of
            // the next field
            const QByteArrayView bytes(raw);
            if (IsAscii(bytes)) {
                row << QString::fromLatin1(bytes).trimmed();  // GB18030 reads ASCII as itself
                continue;
            }
            decoder.resetState();
            row << QString(decoder.decode(bytes)).trimmed();
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace dbf
