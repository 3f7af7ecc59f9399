#include "common/Jd.h"

#include "platform/ui/Guard.h"
#include "platform/ui/OnScreen.h"

Tjd* jd = nullptr;

Tjd::Tjd(QWidget* parent) : ui::Window(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setWindowTitle(QStringLiteral("进度"));
    Place(ui::Placement::CentreOnMain, {301, 53});
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 301, 53);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Label1 = new QLabel(Panel1);
    Label1->setGeometry(9, 7, 283, 17);
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new ui::ProgressBar(Panel1);
    ProgressBar1->setGeometry(6, 28, 288, 17);
    // a failed handler never leaves the progress window on screen
    static const bool hooked = [] {
        ui::AddFailureHook([] {
            if (jd) jd->hide();
        });
        return true;
    }();
    Q_UNUSED(hooked);
}

// The work that follows runs on this thread and processes no events: the
// window is on screen before it starts.
void Tjd::Show() {
    show();
    ui::WaitUntilOnScreen(this);
}

void Tjd::Refresh() {
    if (isVisible()) repaint();
}

void Tjd::Close() { hide(); }

void Tjd::Begin(const QString& text, int steps) {
    ProgressBar1->SetStep(1);
    ProgressBar1->setVisible(true);
    Show();
    Label1->setText(text);
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(0);
    Refresh();
}

void Tjd::Step() {
    if (ProgressBar1->value() < ProgressBar1->maximum()) ProgressBar1->StepIt();
    Refresh();
}

void Tjd::Finish() {
    ProgressBar1->setValue(ProgressBar1->maximum());
    Refresh();
    Close();
}
