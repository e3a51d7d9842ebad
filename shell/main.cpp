// The KAVRO Viewer executable: starts the application object, runs its loop
// and ends it.
#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process_heap.h"
#include "shell/dovud_app.h"

int main(int argc, char** argv) {
    block_heap_setup();
    // Debian's GLEW is a GLX build: Qt must create GLX contexts for it.
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);

    QApplication qt(argc, argv);
    // Qt has taken its own options out of argv by now.
    std::vector<std::string> args(argv + 1, argv + argc);
    CDovudApp app(std::move(args));
    if (!app.InitInstance()) {
        // Free what the start made, so nothing is left behind.
        app.ExitInstance();
        return 1;
    }
    app.Run();
    return app.ExitInstance();
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitized builds only: GL drivers are loaded with dlopen and unloaded at
// exit, and whatever they leak then shows in the leak report as
// "<unknown module>", which no suppression can name. Keeping every library
// loaded lets the report name the driver (tests/lsan.supp), while our own
// leaks still fail.
extern "C" int dlclose(void*) {
    return 0;
}
#endif
