#include "views/rt2_display.h"

#include <QExposeEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "model/document.h"
#include "ogl2/shared_context.h"

Ogl2Rt2Display::Ogl2Rt2Display(QWindow* parent) : QWindow(parent) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(ogl2_context_format());
}

Ogl2Rt2Display::~Ogl2Rt2Display() {
    free_tiles();
    context_.reset();
}

void Ogl2Rt2Display::SetImageSize(int width, int height) {
    state_.image_width = std::max(1, width);
    state_.image_height = std::max(1, height);
}

void Ogl2Rt2Display::device_client_size(int* w, int* h) const {
    const double r = devicePixelRatio();
    *w = static_cast<int>(std::lround(width() * r));
    *h = static_cast<int>(std::lround(height() * r));
}

int Ogl2Rt2Display::Create() {
    Ogl2DummyContext* shared = ogl2_shared_context();
    if (!shared || !shared->context()) return -3;
    create();
    auto ctx = std::make_unique<QOpenGLContext>();
    ctx->setFormat(ogl2_context_format());
    ctx->setShareContext(shared->context());
    if (!ctx->create()) return -1;
    context_ = std::move(ctx);
    if (!context_->makeCurrent(this)) {
        ogl2_make_shared_context_current();
        return -1;
    }
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    tiles_ = rt2_tile_layout(state_.image_width, state_.image_height, limit > 0 ? limit : 1024);
    try {
        textures_.assign(static_cast<size_t>(tiles_.columns) * tiles_.rows, 0);
    } catch (...) {
        ogl2_make_shared_context_current();
        return -1;
    }
    mipmaps_ = glGenerateMipmap != nullptr;
    glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    for (int row = 0; row < tiles_.rows; ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(row) * tiles_.columns + col]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            mipmaps_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, x1 - x0, y1 - y0, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    int w, h;
    device_client_size(&w, &h);
    state_.client_width = w;
    state_.client_height = h;
    state_.centre_x = 0.5;
    state_.centre_y = 0.5;
    state_.zoom = rt2_fit_zoom(state_);
    ogl2_make_shared_context_current();
    return 0;
}

void Ogl2Rt2Display::free_tiles() {
    if (textures_.empty() || !context_) return;
    if (context_->makeCurrent(this)) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    } else if (ogl2_shared_context()) {
        // The textures belong to the shared group: any of its contexts frees them.
        ogl2_make_shared_context_current();
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    textures_.clear();
    ogl2_make_shared_context_current();
}

int Ogl2Rt2Display::UploadImageTiles(const uint8_t* pixels, int width, int height) {
    if (!pixels || width < 1 || height < 1 || textures_.empty() || !context_) return -1;
    if (!context_->makeCurrent(this)) return -1;
    // Never read past the image: the tiles cover min(view, image) pixels.
    const int w = std::min(state_.image_width, width);
    const int h = std::min(state_.image_height, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    for (int row = 0; row < tiles_.rows; ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            x1 = std::min(x1, w);
            y1 = std::min(y1, h);
            if (x1 <= x0 || y1 <= y0) continue;
            glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(row) * tiles_.columns + col]);
            const uint8_t* first =
                pixels + (static_cast<size_t>(y0) * width + x0) * 4;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE,
                            first);
            if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ogl2_make_shared_context_current();
    requestUpdate();
    return 0;
}

void Ogl2Rt2Display::paint() {
    if (!context_ || !isExposed()) return;
    if (!context_->makeCurrent(this)) return;
    glViewport(0, 0, state_.client_width, state_.client_height);
    glClearColor(0.35f, 0.35f, 0.38f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    double l, r, b, t;
    rt2_projection(state_, &l, &r, &b, &t);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(l, r, b, t, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int row = 0; row < tiles_.rows && !textures_.empty(); ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(row) * tiles_.columns + col]);
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2i(x0, y0);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2i(x1, y0);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2i(x1, y1);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2i(x0, y1);
            glEnd();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    context_->swapBuffers(this);
    ogl2_make_shared_context_current();
    ++paints_;
    if (notify_)
        platform_send_message(notify_, kRt2PaintedMessage,
                              reinterpret_cast<uintptr_t>(msg_handle()), 0);
}

bool Ogl2Rt2Display::event(QEvent* e) {
    if (e->type() == QEvent::UpdateRequest) {
        paint();
        return true;
    }
    return QWindow::event(e);
}

void Ogl2Rt2Display::exposeEvent(QExposeEvent*) {
    if (isExposed()) paint();
}

void Ogl2Rt2Display::resizeEvent(QResizeEvent*) {
    int w, h;
    device_client_size(&w, &h);
    if (w < 1 || h < 1) return;
    rt2_resize(&state_, w, h);
    requestUpdate();
}

int Ogl2Rt2Display::view_allowed() {
    if (!(ui2_command_gate(4, 0, nullptr) & 0xFF)) return 0;
    return ui2_view_input_allowed(msg_handle(), 0, 8) ? 1 : 0;
}

void Ogl2Rt2Display::to_view_point(const QPointF& p, double* u, double* v) const {
    const double w = std::max(1.0, static_cast<double>(width()));
    const double h = std::max(1.0, static_cast<double>(height()));
    *u = p.x() / w;
    *v = 1.0 - p.y() / h;
}

int Ogl2Rt2Display::OnViewClick(double u, double v) {
    if (!view_allowed()) return 1;
    rt2_double_click(&state_, u, v);
    requestUpdate();
    return 1;
}

int Ogl2Rt2Display::OnViewWheel(double u, double v, double amount) {
    if (!view_allowed()) return 1;
    rt2_wheel(&state_, u, v, amount, theDocument.settings.scroll_richtung);
    requestUpdate();
    return 1;
}

int Ogl2Rt2Display::OnViewDragMove(double du, double dv) {
    rt2_drag(&state_, du, dv);
    requestUpdate();
    return 1;
}

void Ogl2Rt2Display::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && view_allowed()) {
        panning_ = true;
        pan_last_ = e->position();
        setMouseGrabEnabled(true);
    }
    e->accept();
}

void Ogl2Rt2Display::mouseMoveEvent(QMouseEvent* e) {
    if (!panning_) return;
    const QPointF d = e->position() - pan_last_;
    pan_last_ = e->position();
    const double w = std::max(1.0, static_cast<double>(width()));
    const double h = std::max(1.0, static_cast<double>(height()));
    OnViewDragMove(d.x() / w, -d.y() / h);
}

void Ogl2Rt2Display::mouseReleaseEvent(QMouseEvent* e) {
    if (panning_ && e->button() == Qt::MiddleButton) {
        panning_ = false;
        setMouseGrabEnabled(false);
        requestUpdate();
    }
    e->accept();
}

void Ogl2Rt2Display::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    double u, v;
    to_view_point(e->position(), &u, &v);
    OnViewClick(u, v);
}

void Ogl2Rt2Display::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    const double amount = std::clamp(delta / 120.0, -1.0, 1.0);
    double u, v;
    to_view_point(e->position(), &u, &v);
    OnViewWheel(u, v, amount);
}
