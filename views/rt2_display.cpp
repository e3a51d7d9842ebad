// The ray-trace image view (see rt2_display.h).
#include "views/rt2_display.h"

#include <QOpenGLContext>
#include <QResizeEvent>

#include <algorithm>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "model/document.h"
#include "ogl2/background.h"
#include "ogl2/shared_context.h"
#include "views/view_messages.h"

namespace {

// kDragMoves and kDragEnds are masks tested against the low 32 bits of an input event's kind.
constexpr int kViewCommandClass = 4;
constexpr int kWindowChange = 8;    // the input kind of zoom and pan
constexpr int kPanContextKind = 4;  // the pan loop's own context
constexpr int kMiddleButton = 2;    // also the drag kind it binds
constexpr int64_t kDragMoves = 0x2000 | 0x4000 | 0x8000;
constexpr int64_t kDragEnds = 0x10000 | 0x20000 | 0x40000;

}  // namespace

// No GL work happens here: the context and tiles come from Create.
Ogl2Rt2Display::Ogl2Rt2Display(QWindow* parent) : Ogl2DisplayBase(parent) {
    setObjectName(QStringLiteral("KAVRO_Ogl2Rt2Display"));
}

Ogl2Rt2Display::~Ogl2Rt2Display() {
    free_tiles();
}

// Sizes are clamped to at least 1, so tile layout and zoom never divide by zero. Create sizes the
// tiles from these values.
void Ogl2Rt2Display::SetImageSize(int width, int height) {
    state_.image_width = std::max(1, width);
    state_.image_height = std::max(1, height);
}

void Ogl2Rt2Display::set_client_size(int width, int height) {
    // A height below 1 gives aspect 1 instead of dividing by zero.
    rect_ = ViewRect{0, 0, width, height, height >= 1 ? double(width) / height : 1.0};
}

int Ogl2Rt2Display::Create() {
    const int made = Ogl2DisplayBase::Create();
    if (made != 0) return made;
    MakeCurrent();
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // Tiles are as large as the GL texture limit allows, with 1024 when the query gives nothing.
    // E.g. 5000x3000 with limit 4096 gives 4096x3000 tiles in 2 columns and 1 row.
    tiles_ = rt2_tile_layout(state_.image_width, state_.image_height, limit > 0 ? limit : 1024);
    try {
        // A failed allocation of the texture-name array returns -1 after the shared context is
        // restored.
        textures_.assign(static_cast<size_t>(tiles_.columns) * tiles_.rows, 0);
    } catch (...) {
        ogl2_make_shared_context_current();
        return -1;
    }
    // Mipmaps are used only when glGenerateMipmap is available, and the minifying filter follows
    // that choice.
    mipmaps_ = glGenerateMipmap != nullptr;
    glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    for (int row = 0; row < tiles_.rows; ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            // Textures are indexed row * columns + col. Each tile's storage is exactly its
            // rectangle, so edge tiles are smaller (904x3000 in the example above). Null data
            // leaves the pixels for UploadImageTiles.
            glBindTexture(GL_TEXTURE_2D,
                          textures_[static_cast<size_t>(row) * tiles_.columns + col]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            mipmaps_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            // Nearest magnification shows each image pixel as a sharp block when zoomed in.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, x1 - x0, y1 - y0, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         nullptr);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The client size is in device pixels, e.g. 800x600 at ratio 2 is 1600x1200.
    const double ratio = devicePixelRatio();
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    state_.client_width = w;
    state_.client_height = h;
    set_client_size(w, h);
    // The view starts centred and fitted; the fit zoom is never above 1.
    state_.centre_x = 0.5;
    state_.centre_y = 0.5;
    state_.zoom = rt2_fit_zoom(state_);
    ogl2_make_shared_context_current();
    return 0;
}

void Ogl2Rt2Display::free_tiles() {
    if (textures_.empty() || !gl_context()) return;
    // The textures belong to the shared object space: any of its contexts
    // frees them.
    if (gl_context()->makeCurrent(this)) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    } else if (ogl2_shared_context()) {
        ogl2_make_shared_context_current();
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    textures_.clear();
    ogl2_make_shared_context_current();
}

int Ogl2Rt2Display::UploadImageTiles(const uint8_t* pixels, int width, int height) {
    if (!pixels || width < 1 || height < 1 || textures_.empty() || !gl_context()) return -1;
    if (!gl_context()->makeCurrent(this)) return -1;
    // Never read past the image: the tiles cover min(view, image) pixels.
    const int w = std::min(state_.image_width, width);
    const int h = std::min(state_.image_height, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length is the caller's width, so each tile's rectangle is read out of full image rows.
    // It is reset to 0 after the loop.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    for (int row = 0; row < tiles_.rows; ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            // Each tile is clipped to the common size. A tile wholly outside is skipped: a
            // 3000-wide upload into a 5000-wide view leaves the tile at x 4096 untouched.
            x1 = std::min(x1, w);
            y1 = std::min(y1, h);
            if (x1 <= x0 || y1 <= y0) continue;
            glBindTexture(GL_TEXTURE_2D,
                          textures_[static_cast<size_t>(row) * tiles_.columns + col]);
            // Points at the tile's first pixel, 4 bytes per BGRA pixel: byte (y0 * width + x0) * 4
            // of the caller's buffer.
            const uint8_t* first = pixels + (static_cast<size_t>(y0) * width + x0) * 4;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE,
                            first);
            // Mipmaps are rebuilt after each tile's upload, so minified views show the new pixels.
            if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ogl2_make_shared_context_current();
    Invalidate();
    return 0;
}

void Ogl2Rt2Display::OnPaint() {
    // Nothing is painted while the window is not exposed or its context cannot be made current;
    // then no painted message goes out either.
    if (!gl_context() || !isExposed()) return;
    if (!gl_context()->makeCurrent(this)) return;
    glViewport(0, 0, state_.client_width, state_.client_height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // Where the image does not cover the window, the document's background shows.
    ogl2_draw_background_gradient(&theDocument, nullptr);
    double l, r, b, t;
    // The orthographic projection makes GL coordinates image pixels: the rectangle seen is centred
    // at centre times image size.
    rt2_projection(state_, &l, &r, &b, &t);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(l, r, b, t, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Each tile is one textured quad at its image-pixel rectangle; with no textures only the
    // background shows.
    for (int row = 0; row < tiles_.rows && !textures_.empty(); ++row) {
        for (int col = 0; col < tiles_.columns; ++col) {
            int x0, y0, x1, y1;
            rt2_tile_rect(tiles_, state_.image_width, state_.image_height, col, row, &x0, &y0, &x1,
                          &y1);
            glBindTexture(GL_TEXTURE_2D,
                          textures_[static_cast<size_t>(row) * tiles_.columns + col]);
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
    SwapBuffers();
    ogl2_make_shared_context_current();
    // The count and the message to the owner come after the swap.
    ++paints_;
    if (notify_)
        platform_send_message(notify_, kRt2PaintedMessage,
                              reinterpret_cast<uintptr_t>(msg_handle()), 0);
}

void Ogl2Rt2Display::resizeEvent(QResizeEvent* e) {
    Ogl2DisplayBase::resizeEvent(e);
    const int w = client_width(), h = client_height();
    // Empty client areas are ignored, so the view state keeps its last real size.
    if (w < 1 || h < 1) return;
    set_client_size(w, h);
    rt2_resize(&state_, w, h);
    Invalidate();
}

std::pair<WindowHandle, int> Ogl2Rt2Display::HitTestView(int, int) {
    return {msg_handle(), 0};
}

ViewRect* Ogl2Rt2Display::GetViewRect(int) {
    return &rect_;
}

bool Ogl2Rt2Display::view_change_allowed() {
    // Both checks must pass: the command gate's low byte must be 1 for a view command, and the
    // running inputs must allow a window change on view 0.
    if ((ui2_command_gate(kViewCommandClass, 0, nullptr) & 0xFF) != 1) return false;
    return ui2_view_input_allowed(msg_handle(), 0, kWindowChange) != 0;
}

int Ogl2Rt2Display::OnViewClick(WindowHandle, int, int, double x, double y) {
    // Returns 1 also when refused.
    if (!view_change_allowed()) return 1;
    rt2_double_click(&state_, x, y);
    Invalidate();
    return 1;
}

int Ogl2Rt2Display::OnViewWheel(WindowHandle, int, double x, double y, double amount) {
    if (!view_change_allowed()) return 1;
    // The document's scroll setting gives the direction factor of the zoom step.
    rt2_wheel(&state_, x, y, amount, theDocument.settings.scroll_richtung);
    Invalidate();
    return 1;
}

int Ogl2Rt2Display::OnViewDrag(WindowHandle window, int view_index, int button, int, double x,
                               double y) {
    // Any other button gets 0; the middle button gets 1 from here on, refused or not.
    if (button != kMiddleButton) return 0;
    if (!view_change_allowed()) return 1;
    InputContext context;
    // The loop runs on its own input context, popped after it. Binding the middle button to this
    // view makes its moves and its release arrive as events.
    ui2_push_input_context(kPanContextKind, &context);
    ui2_bind_input_view(window, view_index, kMiddleButton, 0, -1, -1);
    double last_x = x, last_y = y;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t kind = event.kind & 0xFFFFFFFF;
        if (kind == kInputEventCancel || (kind & kDragEnds)) break;
        if (kind == kInputEventAccept) {
            // A confirmation does not end a drag.
            ui2_input_context_value(&context, 0);
            continue;
        }
        if (!(kind & kDragMoves)) continue;
        // Each move pans by the difference from the previous event only, then repaints.
        rt2_drag(&state_, event.x - last_x, event.y - last_y);
        last_x = event.x;
        last_y = event.y;
        Invalidate();
    }
    ui2_pop_input_context();
    // A cancel from the window's destruction reaches a loop whose window is gone.
    if (platform_window_alive(window)) Invalidate();
    return 1;
}
