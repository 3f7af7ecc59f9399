#pragma once

class QWidget;

namespace ui {

// Gives the window system the moment it needs to put a window just shown
// on screen (half a second at most), taking no input meanwhile. Work that
// follows on this thread processes no events, and until the window system
// has shown the window every repaint of it is dropped: a progress display
// would not be seen until the work is over. Does nothing for a hidden
// window or one already on screen.
void WaitUntilOnScreen(QWidget* window);

}  // namespace ui
