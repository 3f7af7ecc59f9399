#pragma once
#include "reference/CodeTableWindow.h"

// The departments window: table department.
class Tbm : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Tbm(QWidget* parent = nullptr);
};

extern Tbm* bm;
