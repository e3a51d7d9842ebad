#include "raytracer/raytracer_display.h"

#include <QVBoxLayout>
#include <QWidget>

#include "app/frame_access.h"
#include "platform/window_message_qt.h"
#include "views/rt2_display.h"
#include "views/services_used.h"

RaytracerDisplay::RaytracerDisplay(const QString& title, QWidget* parent) : QDialog(parent) {
    // A job that outlives its stop still posts its last progress message:
    // once this window is gone, that post is dropped.
    platform_window_track(static_cast<QObject*>(this));
    setModal(false);
    setWindowTitle(title);
    timer_.setSingleShot(true);
    timer_.setInterval(200);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (job_.port && !refresh_pending_)
            refresh_pending_ = rt_request_refresh(&job_, static_cast<QObject*>(this), 0) != 0;
    });
}

RaytracerDisplay::~RaytracerDisplay() {
    stop();
}

void RaytracerDisplay::stop() {
    timer_.stop();
    rt_stop_job(&job_);
    rt_image_release(image_);
    image_ = nullptr;
}

int RaytracerDisplay::Start(Document* doc, const RtSettings& settings) {
    stop();
    const int rc = rt_start_job(doc, &job_, &image_, &settings);
    if (rc < 0) return rc;
    auto* view = new Ogl2Rt2Display;
    view->SetImageSize(settings.width, settings.height);
    container_ = QWidget::createWindowContainer(view, this);
    container_->setMinimumSize(64, 48);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
    view_ = view;
    // The view's window must exist before its context; the container makes
    // it when this dialog's native window is made.
    container_->winId();
    if (view_->Create() != 0) {
        stop();
        return -1;
    }
    view_->SetNotifyTarget(static_cast<QObject*>(this));
    // The first refinement comes without waiting for a paint.
    timer_.start(0);
    return rc;
}

intptr_t RaytracerDisplay::on_progress(uintptr_t image) {
    // Another job's image is only compared, never read.
    if (!image_ || image != reinterpret_cast<uintptr_t>(image_)) return -1;
    refresh_pending_ = false;
    ++progress_count_;
    if (view_) view_->UploadImageTiles(image_->pixels, image_->width, image_->height);
    return 0;
}

bool RaytracerDisplay::event(QEvent* e) {
    if (e->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(e);
        if (m->message == kRtProgressMessage) {
            m->result = on_progress(m->wparam);
        } else if (m->message == kRt2PaintedMessage) {
            if (job_.port && !refresh_pending_) timer_.start(200);
            m->result = 0;
        }
        return true;
    }
    return QDialog::event(e);
}

int rt_open_trace_window(Document* doc, const RtSettings* settings, const char* title) {
    if (!settings) return -1;
    // The window deletes itself when closed.
    auto* window = new RaytracerDisplay(QString::fromUtf8(title ? title : ""), ui2_main_window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    const int rc = window->Start(doc, *settings);
    if (rc < 0) {
        delete window;
        return rc;
    }
    window->show();
    return 0;
}
