#pragma once
#include <QString>

class QWidget;

// The program-wide windows by their object names ("bm", "sfcx"), filled by
// the start-up table as it creates them. A window opens a window of another
// subsystem by its name through here, never through the shell.
void RegisterWindow(const QString& name, QWidget* window);  // nullptr removes it
QWidget* FindWindow(const QString& name);
// Opens the named window modally and returns when it is closed; false when
// this build has no such window.
bool OpenWindow(const QString& name);
