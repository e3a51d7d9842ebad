// Another program that a user drags a file from: a small window at a given
// place of the screen that starts a drag of one file when the mouse is
// pressed on it, as a file manager does. The drag goes through the window
// system to whatever window is under the pointer when the button is let go.
//   kv_drag_source <file> <x> <y>
// Prints "ready" once its window shows, "dragging" when the drag starts,
// and after the drag the action the target answered ("copy", "move", "link"
// or "none"). It stays until its input ends, as the target may fetch the
// dragged data after the drop, and ends by itself after a minute, so that
// a test can never hang on it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

const char* action_name(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return "copy";
        case Qt::MoveAction:
            return "move";
        case Qt::LinkAction:
            return "link";
        default:
            return "none";
    }
}

class DragSource : public QWidget {
public:
    explicit DragSource(QString file) : file_(std::move(file)) {
        setWindowFlag(Qt::FramelessWindowHint);
    }

protected:
    // The window is on the screen once it paints.
    void paintEvent(QPaintEvent*) override {
        if (ready_) return;
        ready_ = true;
        std::printf("ready\n");
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || started_) return;
        started_ = true;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        // The drag takes the data over, and the window keeps the drag: the
        // target asks for the data again once the drop has ended the drag.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        std::printf("dragging\n");
        std::fflush(stdout);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action_name(done));
        std::fflush(stdout);
    }

private:
    QString file_;
    bool ready_ = false;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // No test needs the session bus, and without one its library would start one.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_drag_source <file> <x> <y>\n");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 120, 90);
    source.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
