// The 3D view of a started program as a test sees it: the event loop run
// until the view has painted everything asked of it, and the pixels the
// window shows, read back from its front buffer. Header only; GUI test
// programs.
#pragma once

#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "views/proj_display.h"

namespace kvtest {

// Runs the event loop until the view has painted with nothing left to paint
// five times in a row; false when that took longer than `limit_ms`.
inline bool view_settle(Ogl2ProjDisplay* view, int limit_ms = 120000) {
    QElapsedTimer t;
    t.start();
    int last_paints = -1, quiet = 0;
    while (t.elapsed() < limit_ms && quiet < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
        const bool idle = view->paint_count() > 0 && view->paint_count() == last_paints &&
                          view->pending_mask() == 0;
        quiet = idle ? quiet + 1 : 0;
        last_paints = view->paint_count();
    }
    return quiet >= 5;
}

// What a GL view window shows: its front buffer, rows from the top.
inline QImage view_grab(Ogl2RenderingContext* view) {
    const int w = view->client_width(), h = view->client_height();
    QImage img(w, h, QImage::Format_RGB32);
    view->MakeCurrent();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
    ogl2_make_shared_context_current();
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(h - 1 - y), &px[std::size_t(y) * w * 4], std::size_t(w) * 4);
    return img;
}

// The window pixel (rows from the top) where the first pane of the view
// shows a model point; false when it falls outside the pane or within 2
// pixels of its border.
inline bool view_pixel_of(Ogl2ProjDisplay* view, double x, double y, double z, QPoint* out) {
    ViewTransform* vt = view->view_transform(0);
    const ViewRect* r = view->GetViewRect(0);
    const Point3 p{x, y, z};
    Point3 e{};
    ogl2_camera_project_point(vt, &e, &p);
    const int px = int(std::lround(r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width));
    const int py = view->client_height() - 1 -
                   int(std::lround(r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height));
    *out = QPoint(px, py);
    return px >= r->x + 2 && px < r->x + r->width - 2 && py >= 2 && py < view->client_height() - 2;
}

}  // namespace kvtest
