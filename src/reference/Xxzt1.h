#pragma once
#include "common/CodeTableWindow.h"

// The study states window: table stustate.
class Txxzt : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Txxzt(QWidget* parent = nullptr);
};

extern Txxzt* xxzt;
