/*
 * Keeps the path of every document handed to OpenDocument, and passes it to the desktop as a
 * local-file URL unless tests turned on recording.
 */
#include "platform/ui/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {
namespace {
bool g_record = false;
QString g_last;
}  // namespace

void OpenDocument(const QString& path) {
    g_last = path;
    if (!g_record) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace testing {
void RecordDocuments() { g_record = true; }
QString LastOpenedDocument() { return g_last; }
}  // namespace testing

}  // namespace ui
