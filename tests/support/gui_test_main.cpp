// Main of the GUI test programs: a QApplication on the X display (Xvfb in
// CI) with GLX contexts, which Debian's GLEW needs, inside the test sandbox.
#include "test_env.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
    // Without a session bus, Qt's accessibility bridge makes the bus library
    // start one: it forks from its own thread while ours run, and under the
    // sanitizers the child can hang on an allocator lock held by a thread
    // that did not follow it, taking the test with it. No test needs the bus.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    kvtest::kv_test_env_init();
    int rc = 0;
    {
        // Listing the tests must not need a display.
        bool listing = false;
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
        testing::InitGoogleMock(&argc, argv);
        if (listing) {
            rc = RUN_ALL_TESTS();
        } else {
            QApplication app(argc, argv);
            rc = RUN_ALL_TESTS();
        }
    }
    kvtest::kv_test_env_cleanup();
    return rc;
}

// GL drivers are loaded with dlopen and unloaded at exit; whatever they leak
// then shows up in the leak report as "<unknown module>" that no suppression
// can name. Keeping every library loaded lets the report name the driver, so
// tests/lsan.supp can suppress it while our own leaks still fail.
extern "C" int dlclose(void*) {
    return 0;
}
