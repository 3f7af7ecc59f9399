#pragma once

class QDateEdit;
class QWidget;

namespace ui {

// A date box named as the window names it: yyyy-MM-dd, with a calendar.
QDateEdit* NewNamedDate(QWidget* parent, const char* name);
// Two boxes and "至" between them, to stand beside one label; Tab goes from
// the first to the second.
QWidget* NewRange(QWidget* parent, QWidget* from, QWidget* to);

}  // namespace ui
