#pragma once
#include "common/CodeTableWindow.h"

// The student categories window: table stuclass.
class Tstucls : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Tstucls(QWidget* parent = nullptr);
};

extern Tstucls* stucls;
