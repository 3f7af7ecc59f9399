#include "platform/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <shapefil.h>

namespace dbf {
namespace {

// Closes the handle whatever happens.
struct Handle {
    DBFHandle h = nullptr;
    ~Handle() {
        if (h) DBFClose(h);
    }
};

QString Shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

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
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DbfError(QStringLiteral("找不到数据文件“%1”。").arg(Shown(path)));
    Handle file;
    file.h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!file.h) throw DbfError(QStringLiteral("不能读取数据文件“%1”：文件不是dBASE表或已损坏。").arg(Shown(path)));

    const int fieldCount = DBFGetFieldCount(file.h);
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
    QStringDecoder gbk("GBK");
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(file.h, r)) continue;
        QStringList row;
        row.reserve(int(columns.size()));
        for (int c : columns) {
            const char* raw = DBFReadStringAttribute(file.h, r, c);
            if (!raw) throw DbfError(QStringLiteral("不能读取数据文件“%1”的第%2条记录。").arg(Shown(path)).arg(r + 1));
            row << QString(gbk.decode(QByteArrayView(raw))).trimmed();
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace dbf
