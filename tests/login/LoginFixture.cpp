#include "LoginFixture.h"

#include "shell/Startup.h"
#include "shell/Veldform.h"
#include "support/TestSupport.h"

namespace loginfixture {

void RunFirstShowing(const std::function<void()>& driver) {
    // runs the queued first showing, which returns after the login
    testsupport::RunModal(
        [] {
            ShowProgramMainWindow();
            QCoreApplication::processEvents();
        },
        [&](QWidget*) { driver(); });
}

}  // namespace loginfixture
