#pragma once

namespace ui {

// Qt's own texts (the buttons of message boxes, file dialogs, the calendar,
// the context menu of edit boxes) in Chinese, whatever the machine's locale:
// loads Qt's Chinese translations and makes Chinese (China) the default
// locale. Returns false when the translations are not installed; the texts
// then stay English. Call once, after the application object exists.
bool UseChineseTexts();

}  // namespace ui
