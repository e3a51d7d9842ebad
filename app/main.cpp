// The KAVRO Viewer executable: starts the application and runs its loop.
#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <cstring>
#include <strings.h>

int main(int argc, char** argv) {
    // Debian's GLEW is a GLX build: Qt must create GLX contexts for it.
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);

    bool quit = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if ((a[0] == '-' || a[0] == '/') && strcasecmp(a + 1, "quit") == 0) quit = true;
    }

    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("KAVRO Viewer");
    frame.resize(1024, 768);
    frame.show();
    if (quit) return 0;
    return app.exec();
}
