/*
 * Drives an import's progress display and its window. Read opens the display and runs the reading
 * of the file. Write runs the steps inside window_.Write, with Begin and Tick updating the label
 * and the bar. Close or Finish take the display away. open_ makes Open and Finish do nothing when
 * repeated, so the destructor's Finish has no effect after Close or after a failed Read or Write.
 * Repaints are limited through painted_ and Due.
 */
#include "common/ImportRunner.h"

#include <QLabel>

#include "common/Jd.h"
#include "platform/ui/OnScreen.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Window.h"

namespace common {
namespace {

// Milliseconds between two repaints of the progress.
constexpr qint64 kPaintEvery = 40;

const QString kNothingImported = QStringLiteral("导入失败，没有导入任何数据。");

QString WithLines(const QString& message, const QStringList& lines) {
    // With no lines listed, the message stands alone, without a trailing newline.
    return lines.isEmpty() ? message : message + '\n' + lines.join('\n');
}

}  // namespace

void RunSteps(const std::vector<ImportStep>& steps, const std::function<void()>& tick) {
    for (const ImportStep& step : steps)
        if (step.run) step.run([&] {
                if (tick) tick();
            });
}

ImportDisplay ProgressWindow() {
    // Every member reaches the global jd when it is called, not when this display is built, so jd
    // has to be set before the runner opens the display.
    return {.open = [] { jd->Show(); },
            .close = [] { jd->Close(); },
            .label = [] { return jd->Label1; },
            .bar = [] { return jd->ProgressBar1; },
            .paint = [] { jd->Refresh(); },
            .disablesWindow = true};
}

ImportRunner::ImportRunner(ui::Window& window, ImportDisplay display) : window_(window), display_(std::move(display)) {}

ImportRunner::~ImportRunner() { Finish(); }

void ImportRunner::Open(const QString& text) {
    if (open_) return;
    open_ = true;
    // The window is disabled before anything is shown, so it takes no input from the first paint
    // onward.
    if (display_.disablesWindow) window_.setEnabled(false);
    // the text first: putting the display on screen paints it
    if (QLabel* label = display_.label ? display_.label() : nullptr) label->setText(text);
    if (ui::ProgressBar* bar = display_.bar ? display_.bar() : nullptr) bar->hide();
    if (display_.open) display_.open();
    // a display in the window itself is seen only once the window is on screen
    ui::WaitUntilOnScreen(&window_);
    // The bar is set to step by one and kept hidden until Begin shows it for a step that has a
    // count.
    if (ui::ProgressBar* bar = display_.bar ? display_.bar() : nullptr) {
        bar->SetStep(1);
        bar->hide();
    }
    if (display_.paint) display_.paint();
}

void ImportRunner::Finish() {
    if (!open_) return;
    open_ = false;
    if (display_.close) display_.close();
    // The window is enabled even for a display that never disabled it; an already enabled window
    // stays as it was.
    window_.setEnabled(true);
}

bool ImportRunner::Read(const QString& text, const std::function<void()>& read, const ui::Failure& failure) {
    Open(text);
    if (window_.Run(read, failure)) return true;
    // A failed read closes the display here, so the caller only has to return.
    Finish();
    return false;
}

void ImportRunner::List(const QString& line) { listed_ << line; }

void ImportRunner::List(const QStringList& lines) { listed_ << lines; }

bool ImportRunner::Due(bool now) {
    // Due is true on the first call after Begin (painted_ invalid), when `now` is set, or once 40
    // ms have passed; each true result restarts the timer. Example: ticks at 0, 10 and 45 ms paint
    // at 0 and at 45.
    if (!now && painted_.isValid() && painted_.elapsed() < kPaintEvery) return false;
    painted_.start();
    return true;
}

void ImportRunner::Begin(const ImportStep& step) {
    QLabel* label = display_.label ? display_.label() : nullptr;
    if (label && !step.text.isEmpty()) label->setText(step.text);
    if (ui::ProgressBar* bar = display_.bar ? display_.bar() : nullptr) {
        if (step.count > 0) {
            bar->setRange(0, step.count);
            bar->setValue(0);
            bar->show();
        } else {
            bar->hide();
        }
    }
    if (display_.paint) display_.paint();
    // the first tick of a step is painted
    painted_.invalidate();
}

void ImportRunner::Tick(const ImportStep& step, int done) {
    // The tick that reaches the count is forced through Due, so a bar that reaches its count ends
    // full on screen. With a count of 3, tick 3 paints even if it comes 5 ms after tick 2.
    const bool last = step.count > 0 && done == step.count;
    if (done > step.count) {
        // work of the step beyond its count: only the repaint
        if (Due(false) && display_.paint) display_.paint();
        return;
    }
    if (!Due(last)) return;
    // the text and the bar are set when painted: nothing shows between two paints
    QLabel* label = display_.label ? display_.label() : nullptr;
    if (label && !step.tickText.isEmpty()) label->setText(step.tickText.arg(done));
    if (ui::ProgressBar* bar = display_.bar ? display_.bar() : nullptr; bar && step.count > 0) bar->setValue(done);
    if (display_.paint) display_.paint();
}

bool ImportRunner::Write(const std::vector<ImportStep>& steps, const ui::Failure& failure) {
    Open(QString());
    ui::Failure failed = failure;
    if (!listed_.isEmpty()) {
        // The listed lines are added to the failure's message, with kNothingImported used when the
        // failure gives none. They are added to the undone text only when there is one.
        failed.message = WithLines(failure.message.isEmpty() ? kNothingImported : failure.message, listed_);
        if (!failure.undone.isEmpty()) failed.undone = WithLines(failure.undone, listed_);
    }
    // The display is closed before the caller's own cleanup runs. The lambda refers to this runner
    // and to the caller's failure by reference.
    failed.cleanup = [&] {
        Finish();
        if (failure.cleanup) failure.cleanup();
    };
    return window_.Write(
        [&] {
            for (const ImportStep& step : steps) {
                Begin(step);
                // done starts from zero for every step, so it is measured against that step's own
                // count.
                int done = 0;
                if (step.run) step.run([&] { Tick(step, ++done); });
            }
        },
        failed);
}

void ImportRunner::Close(const QString& message) {
    Finish();
    // The display is taken away and the window enabled before the message is shown.
    window_.Info(WithLines(message, listed_));
}

}  // namespace common
