#pragma once
#include "reference/CodeTableWindow.h"

// The unit and region codes window: the named settings of table ucode.
class Tdwbhsz : public reference::CodeTableWindow {
    Q_OBJECT
public:
    explicit Tdwbhsz(QWidget* parent = nullptr);
};

extern Tdwbhsz* dwbhsz;
