#include "platform/xls/XlsReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <cmath>
#include <freexl.h>

namespace xls {
namespace {

QString Reason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("文件不是Excel 97-2003工作簿");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("文件中没有Excel工作簿");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("文件的字符编码无法识别");
    default: return QStringLiteral("文件已损坏或格式无法识别（代码%1）").arg(code);
    }
}

// Closes the FreeXL handle whatever happens.
class Handle {
public:
    ~Handle() {
        if (h) freexl_close(h);
    }
    const void* h = nullptr;
};

// FreeXL gives dates and times as text ("2013-09-01", "2013-09-01 08:30:00",
// "08:30:00"); Excel keeps them as day numbers from 1899-12-30 with the time
// as the fraction. NaN for a text that is neither.
double DateSerial(int type, const QString& text) {
    const QStringList parts = text.split(' ');
    const QDate base(1899, 12, 30);
    const QDate d = type == FREEXL_CELL_TIME ? base : QDate::fromString(parts.value(0), QStringLiteral("yyyy-MM-dd"));
    const QTime t = type == FREEXL_CELL_DATE
                        ? QTime(0, 0)
                        : QTime::fromString(parts.value(type == FREEXL_CELL_TIME ? 0 : 1), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid()) return std::nan("");
    return double(base.daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

Workbook ReadWorkbook(const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto fail = [&](const QString& why) { return XlsError(QStringLiteral("不能读取Excel文件“%1”：%2。").arg(shown, why)); };
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw fail(QStringLiteral("文件不存在"));
    if (info.size() == 0) throw fail(QStringLiteral("文件是空的"));
    if (info.size() < 512) throw fail(QStringLiteral("文件不是Excel 97-2003工作簿"));

    Handle handle;
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle.h);
    if (rc != FREEXL_OK) throw fail(Reason(rc));
    unsigned int value = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED)
        throw fail(QStringLiteral("工作簿设有密码"));
    unsigned int sheetCount = 0;
    rc = freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK) throw fail(Reason(rc));
    // A workbook has at least one sheet; none means the reader lost its way
    // (FreeXL cannot follow a shared string split over more than two records).
    if (sheetCount == 0) throw fail(QStringLiteral("文件中没有可读取的工作表"));

    Workbook book;
    for (unsigned int i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(handle.h, quint16(i), &name);
        if (rc != FREEXL_OK) throw fail(Reason(rc));
        Sheet* sheet = &book.AppendSheet(QString::fromUtf8(name ? name : ""));
        rc = freexl_select_active_worksheet(handle.h, quint16(i));
        if (rc != FREEXL_OK) throw fail(Reason(rc));
        unsigned int rows = 0;
        unsigned short columns = 0;
        rc = freexl_worksheet_dimensions(handle.h, &rows, &columns);
        if (rc != FREEXL_OK) throw fail(Reason(rc));
        QHash<const char*, QString> shared;  // shared strings come back as the same pointer
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(handle.h, r, c, &v);
                if (rc != FREEXL_OK) throw fail(Reason(rc));
                switch (v.type) {
                case FREEXL_CELL_INT: sheet->SetNumber(int(r), c, v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: sheet->SetNumber(int(r), c, v.value.double_value); break;
                case FREEXL_CELL_SST_TEXT: {
                    auto it = shared.find(v.value.text_value);
                    if (it == shared.end()) it = shared.insert(v.value.text_value, QString::fromUtf8(v.value.text_value));
                    sheet->SetText(int(r), c, *it);
                    break;
                }
                case FREEXL_CELL_TEXT: sheet->SetText(int(r), c, QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const double serial = DateSerial(v.type, QString::fromLatin1(v.value.text_value));
                    if (std::isnan(serial)) break;
                    sheet->SetNumber(int(r), c, serial);
                    sheet->SetNumberFormat(Range::Cell(int(r), c), v.type == FREEXL_CELL_DATE ? QStringLiteral("yyyy-mm-dd")
                                                                   : v.type == FREEXL_CELL_TIME
                                                                       ? QStringLiteral("hh:mm:ss")
                                                                       : QStringLiteral("yyyy-mm-dd hh:mm:ss"));
                    break;
                }
                default: break;  // empty
                }
            }
        }
    }
    return book;
}

}  // namespace xls
