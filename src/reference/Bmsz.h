#pragma once
#include "common/CodeTableWindow.h"

// The unit and region codes window: the named settings of table ucode.
class Tdwbhsz : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Tdwbhsz(QWidget* parent = nullptr);
};

extern Tdwbhsz* dwbhsz;
