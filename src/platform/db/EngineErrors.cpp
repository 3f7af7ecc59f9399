/*
 * Turns SQLite and PostgreSQL failure codes into one Chinese line for the operator, and lets
 * callers recognise some of those lines later. EngineFailureLine sends the code to SqliteLine or
 * PgLine by back end. The Is…Line checks compare a message with the same file-scope constants, so
 * they only recognise the exact text returned here. IsBusy and IsConnectionLoss look at raw engine
 * codes instead.
 */
#include "platform/db/EngineErrors.h"

namespace db {
namespace {

// The lookups and the Is…Line checks share these constants, so one edit changes both sides.
const QString kDuplicate = QStringLiteral("数据重复（编号或关键字已存在），没有保存。");
const QString kRequired = QStringLiteral("必填的数据为空，没有保存。");
const QString kReference = QStringLiteral("数据与其他记录的引用关系不符，没有保存。");
const QString kRule = QStringLiteral("数据不符合数据库的要求，没有保存。");
const QString kFull = QStringLiteral("数据库已满，保存失败。");
const QString kReadOnly = QStringLiteral("数据库只读，不能保存。");
const QString kBusy = QStringLiteral("数据库正被其他用户使用，请稍后重试。");
const QString kBusyWrite =
    QStringLiteral("其他工作站正在写入数据库，等待超时，本次操作没有保存任何数据，请稍后重试。");
const QString kReconnected = QStringLiteral(
    "与数据库服务器的连接中断过，现已重新连接，本次操作没有保存任何数据。其他工作站可能已修改或删除了这些数据，"
    "请重新查看当前记录后再操作。");
const QString kConflict = QStringLiteral("与其他用户的操作冲突，没有完成，请重试。");
const QString kRights = QStringLiteral("没有操作数据库的权限。");
const QString kGeneral = QStringLiteral("数据库操作失败。");

// Extended result codes are matched whole first, and only then reduced to their primary code.
QString SqliteLine(int code) {
    switch (code) {  // extended result codes first
    case 1555: case 2067: return kDuplicate;            // PRIMARYKEY, UNIQUE
    case 1299: return kRequired;                        // NOTNULL
    case 787: return kReference;                        // FOREIGNKEY
    default: break;
    }
    // The low byte of an extended code is its primary code, so any other constraint code whose low
    // byte is 19 still ends at kRule.
    switch (code & 0xff) {
    case 19: return kRule;                              // CONSTRAINT
    case 13: return kFull;                              // FULL
    case 8: return kReadOnly;                           // READONLY
    case 5: case 6: return kBusy;                       // BUSY, LOCKED
    case 3: case 23: return kRights;                    // PERM, AUTH
    case 10: return QStringLiteral("读写数据库文件出错。");  // IOERR
    case 11: case 26: return QStringLiteral("数据库文件已损坏，或不是数据库文件。");  // CORRUPT, NOTADB
    case 14: return QStringLiteral("无法打开数据库文件。");  // CANTOPEN
    case 18: return QStringLiteral("数据太大，数据库不能保存。");  // TOOBIG
    case 1: return QStringLiteral("数据库语句执行出错。");  // ERROR: no such table, syntax
    default: return kGeneral;
    }
}

// Exact SQLSTATEs come before the tests on their two-character class, so "23505" is matched here
// before startsWith("23") would turn it into kRule.
QString PgLine(const QString& state) {
    if (state == "23505") return kDuplicate;
    if (state == "23502") return kRequired;
    if (state == "23503") return kReference;
    if (state.startsWith("23")) return kRule;
    if (state == "22003") return QStringLiteral("数值超出范围，没有保存。");
    if (state == "22001") return QStringLiteral("文字太长，没有保存。");
    if (state == "22012") return QStringLiteral("计算时除数为零。");
    if (state.startsWith("22")) return QStringLiteral("数据格式不正确，没有保存。");
    if (state == "53100") return kFull;
    if (state.startsWith("53")) return QStringLiteral("数据库服务器资源不足，操作失败。");
    if (state == "25006") return kReadOnly;
    if (state == "42501") return kRights;
    if (state.startsWith("28")) return QStringLiteral("数据库服务器拒绝了登录。");
    if (state == "40001" || state == "40P01") return kConflict;
    if (state == "55P03") return kBusy;
    if (state == "3D000") return QStringLiteral("数据库服务器上没有这个数据库。");
    if (state.startsWith("42")) return QStringLiteral("数据库语句执行出错。");
    return kGeneral;
}

}  // namespace

QString EngineFailureLine(Backend backend, const QString& code) {
    if (backend == Backend::SQLite) {
        bool ok = false;
        const int n = code.toInt(&ok);
        // A code that is not a whole number gets the general line.
        return ok ? SqliteLine(n) : kGeneral;
    }
    return PgLine(code);
}

QString LostConnectionLine(bool inTransaction) {
    return inTransaction ? QStringLiteral("与数据库服务器的连接中断，本次操作没有完成，所做的修改已全部撤销。")
                         : QStringLiteral("与数据库服务器的连接中断，请重试。");
}

// The line must equal the constant exactly: a line with text added to it is not recognised.
bool IsDuplicateLine(const QString& line) { return line == kDuplicate; }

bool IsConflictLine(const QString& line) { return line == kConflict; }

bool IsBusy(Backend backend, const QString& code) {
    if (backend == Backend::PostgreSQL) return code == "55P03";
    bool ok = false;
    // A failed parse gives 0 with ok false, so such a code is never busy; the mask keeps extended
    // BUSY and LOCKED codes.
    const int n = code.toInt(&ok) & 0xff;
    return ok && (n == 5 || n == 6);  // BUSY, LOCKED
}

QString BusyWriteLine() { return kBusyWrite; }

bool IsBusyWriteLine(const QString& line) { return line == kBusyWrite; }

QString ReconnectedLine() { return kReconnected; }

bool IsReconnectedLine(const QString& line) { return line == kReconnected; }

// Class 08 covers every connection exception; the three 57P states are server shutdowns and a
// server not yet taking connections.
bool IsConnectionLoss(const QString& state) {
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace db
