#pragma once
#include <QString>

// The program: splash, the 5-second wait, the program-wide windows in their
// order, then the message loop. Returns the program's exit code.
int RunProgram(int argc, char** argv);

// Creates the main window and every other window (used by start-up and tests);
// throws db::DbError when the database cannot be opened.
void CreateProgramWindows(const QString& programDir = QString());
void DestroyProgramWindows();

// Shows the main window maximised, as start-up does; its first showing opens
// the login.
void ShowProgramMainWindow();
