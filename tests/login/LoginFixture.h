#pragma once
#include <functional>

namespace loginfixture {

// Shows the main window as start-up does, so that its first showing runs the
// login modally; `driver` acts on the login window once it is on screen.
// Returns when the first showing has finished.
void RunFirstShowing(const std::function<void()>& driver);

}  // namespace loginfixture
