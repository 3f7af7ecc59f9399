#pragma once
#include <QProgressBar>

namespace ui {

// A progress bar with a step that StepIt advances by. Every bar is drawn
// smooth.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {
        setRange(0, 100);
        setValue(0);
        setTextVisible(false);
    }
    void SetStep(int step) { step_ = step; }
    int Step() const { return step_; }
    void StepIt() { setValue(value() + step_ > maximum() ? minimum() + (value() + step_ - maximum()) : value() + step_); }

private:
    int step_ = 10;
};

}  // namespace ui
