#pragma once
#include "reference/CodeTableWindow.h"

// The student categories window: table stuclass.
class Tstucls : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Tstucls(QWidget* parent = nullptr);
};

extern Tstucls* stucls;
