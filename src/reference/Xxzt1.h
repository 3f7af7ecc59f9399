#pragma once
#include "reference/CodeTableWindow.h"

// The study states window: table stustate.
class Txxzt : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Txxzt(QWidget* parent = nullptr);
};

extern Txxzt* xxzt;
