// The view windows (see view_windows.h).
#include "views/view_windows.h"

#include <QVBoxLayout>

#include "app/view_options.h"
#include "model/document.h"
#include "ogl2/shared_context.h"
#include "platform/window_message_qt.h"
#include "views/proj_gl_window.h"
#include "views/view_messages.h"

Ogl2ProjDisplay::Ogl2ProjDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2ProjDisplay");
    args_.flags = ui2_view_start_flags();
    ogl2_camera_record_init(&camera_);
    camera_.type = kCameraAxonometric;
    transform_ = ogl2_view_transform_default();
    ogl2_pane_frame_init(&pane_frame_);
    // Without the shared context (no GL) the view stays an empty widget.
    if (!ogl2_shared_context()) return;
    window_ = new Ogl2ProjWindow(&theDocument);
    QWidget* container = QWidget::createWindowContainer(window_, this);
    container->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

const RenderPassArgs& Ogl2ProjDisplay::pass_args() const {
    return window_ ? *window_->pass_args() : args_;
}

bool Ogl2ProjDisplay::event(QEvent* e) {
    if (e->type() != PlatformMessageEvent::event_type()) return QWidget::event(e);
    auto* m = static_cast<PlatformMessageEvent*>(e);
    // Only the single pane exists so far: other panes answer null.
    const bool pane0 = m->wparam == 0;
    RenderPassArgs* args = window_ ? window_->pass_args() : &args_;
    ViewCamera* camera = window_ ? window_->camera() : &camera_;
    ViewTransform* transform = window_ ? window_->view_transform() : &transform_;
    ViewPaneFrame* frame = window_ ? window_->pane_frame() : &pane_frame_;
    switch (m->message) {
    case kViewMsgRedraw:
        update();
        if (window_) window_->requestUpdate();
        break;
    case kViewMsgDisplayFlags: m->result = reinterpret_cast<intptr_t>(args); break;
    case kViewMsgPaneCamera: m->result = pane0 ? reinterpret_cast<intptr_t>(camera) : 0; break;
    case kViewMsgPaneTransform: m->result = pane0 ? reinterpret_cast<intptr_t>(transform) : 0; break;
    case kViewMsgPaneFrame: m->result = pane0 ? reinterpret_cast<intptr_t>(frame) : 0; break;
    default: m->result = 0; break;  // four panes, their types, history: not yet
    }
    return true;
}

Ogl2PlotDisplay::Ogl2PlotDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2PlotDisplay");
}
