#pragma once
#include <QFrame>
#include <QLabel>

#include "platform/ui/ProgressBar.h"
#include "platform/ui/Window.h"

// The progress window: a borderless window on top of the others with a phase
// text and a bar. It does nothing by itself; callers show it, set the text
// and the bar, repaint it with Refresh() and hide it with Close().
class Tjd : public ui::Window {
    Q_OBJECT
public:
    explicit Tjd(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Label1;
    ui::ProgressBar* ProgressBar1;

    void Show();
    void Refresh();
    void Close();

    // A run of `steps` steps: the text shown, a smooth bar at 0 advancing
    // by one. Step advances it (full stays full) and repaints; Finish fills
    // the bar and closes the window.
    void Begin(const QString& text, int steps);
    void Step();
    void Finish();
};

extern Tjd* jd;
