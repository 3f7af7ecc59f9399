#pragma once
#include "common/CodeTableWindow.h"

// The departments window: table department.
class Tbm : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Tbm(QWidget* parent = nullptr);
};

extern Tbm* bm;
