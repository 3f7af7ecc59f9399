/*
 * Maps a QFile error code to a short Chinese phrase that callers put after "：" as the reason in an
 * operator's message.
 */
#include "platform/files/FileError.h"

namespace files {

QString Reason(QFileDevice::FileError error) {
    // Any code not listed, PositionError and ResizeError among them, gets the general phrase.
    switch (error) {
    case QFileDevice::ReadError: return QStringLiteral("读取文件出错");
    case QFileDevice::WriteError: return QStringLiteral("写入文件出错");
    case QFileDevice::ResourceError: return QStringLiteral("磁盘已满或资源不足");
    case QFileDevice::OpenError: return QStringLiteral("无法打开或建立文件");
    case QFileDevice::PermissionsError: return QStringLiteral("没有权限");
    case QFileDevice::RenameError: return QStringLiteral("无法改名");
    case QFileDevice::RemoveError: return QStringLiteral("无法删除");
    case QFileDevice::CopyError: return QStringLiteral("无法复制");
    default: return QStringLiteral("文件操作失败");
    }
}

}  // namespace files
