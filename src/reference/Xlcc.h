#pragma once
#include "common/CodeTableWindow.h"

// The fee categories window: the education levels of table education.
class Txjcc : public CodeTableWindow {
    Q_OBJECT
public:
    explicit Txjcc(QWidget* parent = nullptr);
};

extern Txjcc* xjcc;
