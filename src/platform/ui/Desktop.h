#pragma once
#include <QString>

namespace ui {

// Hands a document to the desktop, which opens it with its own program.
void OpenDocument(const QString& path);

// Tests: documents are recorded instead of opened.
namespace testing {
void RecordDocuments();
QString LastOpenedDocument();
}  // namespace testing

}  // namespace ui
