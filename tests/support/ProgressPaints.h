#pragma once
#include <QObject>

class QWidget;

namespace testsupport {

// Counts the paints of the progress bars a widget gets as children while
// this lives (a status bar's bar made for one run of a handler): what the
// operator saw of the progress, not what the program meant to show.
class ProgressPaints : public QObject {
public:
    explicit ProgressPaints(QWidget* parent);
    ~ProgressPaints() override;
    ProgressPaints(const ProgressPaints&) = delete;
    ProgressPaints& operator=(const ProgressPaints&) = delete;

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parent_;
};

}  // namespace testsupport
