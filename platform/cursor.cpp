// Mouse cursors over QGuiApplication's override cursor (see cursor.h).
#include "platform/cursor.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

// The caller owns the cursor from the from_xpm or from_pixels call until platform_cursor_destroy;
// the setters keep only a pointer to it.
struct PlatformCursor {
    QImage image;  // ARGB with the transparent pixels cleared
    int hotspot_x = 0;
    int hotspot_y = 0;
};

namespace {

// g_shape and g_bitmap record what was last set; g_override tells whether this module has an
// override cursor pushed that release must pop.
CursorShape g_shape = CursorShape::Arrow;
const PlatformCursor* g_bitmap = nullptr;
bool g_override = false;

bool have_gui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Qt keeps override cursors on a stack. The first call pushes one entry and every later call
// replaces it, so the single restoreOverrideCursor in platform_cursor_release removes it.
void show(const QCursor& cursor) {
    if (!have_gui()) return;
    if (g_override) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        g_override = true;
    }
}

// Any value not listed in the switch falls back to the arrow cursor.
Qt::CursorShape qt_shape(CursorShape s) {
    switch (s) {
        case CursorShape::Blank:
            return Qt::BlankCursor;
        case CursorShape::Arrow:
            return Qt::ArrowCursor;
        case CursorShape::Wait:
            return Qt::WaitCursor;
        case CursorShape::Cross:
            return Qt::CrossCursor;
        case CursorShape::SizeHor:
            return Qt::SizeHorCursor;
        case CursorShape::SizeVer:
            return Qt::SizeVerCursor;
        case CursorShape::SizeAll:
            return Qt::SizeAllCursor;
        case CursorShape::Forbidden:
            return Qt::ForbiddenCursor;
        case CursorShape::SizeBDiag:
            return Qt::SizeBDiagCursor;
        case CursorShape::SizeFDiag:
            return Qt::SizeFDiagCursor;
        case CursorShape::IBeam:
            return Qt::IBeamCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace

PlatformCursor* platform_cursor_from_xpm(const char* const* xpm, unsigned transparent_rgb,
                                         int hotspot_x, int hotspot_y) {
    if (xpm == nullptr) return nullptr;
    QImage source(xpm);
    if (source.isNull()) return nullptr;
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // The key has full alpha, and each pixel is given full alpha before the comparison, so only
    // the colour decides. For example, transparent_rgb 0xFF00FF clears every pixel whose colour is
    // 0xFF00FF, whatever its alpha.
    const QRgb key = 0xFF000000u | (transparent_rgb & 0xFFFFFFu);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    return new PlatformCursor{std::move(image), hotspot_x, hotspot_y};
}

PlatformCursor* platform_cursor_from_pixels(const unsigned* pixels, int width, int height,
                                            unsigned transparent_rgb, int hotspot_x,
                                            int hotspot_y) {
    if (pixels == nullptr || width < 1 || height < 1) return nullptr;
    QImage image(width, height, QImage::Format_ARGB32);
    const unsigned key = transparent_rgb & 0xFFFFFFu;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Only the low 24 bits of each input pixel count; its top byte is ignored.
            const unsigned rgb = pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
            // Transparent where the mask is set; the colour image is black there.
            line[x] = rgb == key ? 0u : (0xFF000000u | rgb);
        }
    }
    return new PlatformCursor{std::move(image), hotspot_x, hotspot_y};
}

unsigned platform_cursor_pixel(const PlatformCursor* cursor, int x, int y) {
    // No cursor, or a point outside the image, answers 0, the same value as a cleared pixel.
    if (cursor == nullptr || !cursor->image.valid(x, y)) return 0;
    return cursor->image.pixel(x, y);
}

void platform_cursor_destroy(PlatformCursor* cursor) {
    // Clearing the record first stops platform_cursor_current_bitmap from answering a deleted
    // cursor. The cursor on screen is left as it is.
    if (cursor == g_bitmap) g_bitmap = nullptr;
    delete cursor;
}

void platform_cursor_info(const PlatformCursor* cursor, int* width, int* height, int* hotspot_x,
                          int* hotspot_y) {
    // A null cursor answers zeros, and any output pointer may be null.
    const bool ok = cursor != nullptr;
    if (width) *width = ok ? cursor->image.width() : 0;
    if (height) *height = ok ? cursor->image.height() : 0;
    if (hotspot_x) *hotspot_x = ok ? cursor->hotspot_x : 0;
    if (hotspot_y) *hotspot_y = ok ? cursor->hotspot_y : 0;
}

void platform_cursor_set_shape(CursorShape shape) {
    g_shape = shape;
    // Setting a shape drops any bitmap cursor from the record.
    g_bitmap = nullptr;
    show(QCursor(qt_shape(shape)));
}

void platform_cursor_set(const PlatformCursor* cursor) {
    if (cursor == nullptr) {
        // A null cursor shows the blank shape.
        platform_cursor_set_shape(CursorShape::Blank);
        return;
    }
    // g_shape reads Arrow while a bitmap shows; platform_cursor_current_bitmap tells the two cases
    // apart.
    g_shape = CursorShape::Arrow;
    g_bitmap = cursor;
    // QPixmap needs a GUI application, so without one only the record changes.
    if (have_gui())
        show(QCursor(QPixmap::fromImage(cursor->image), cursor->hotspot_x, cursor->hotspot_y));
}

void platform_cursor_release() {
    // The override cursor is popped only when this module pushed one; either way the record goes
    // back to the arrow with no bitmap.
    if (g_override && have_gui()) QGuiApplication::restoreOverrideCursor();
    g_override = false;
    g_bitmap = nullptr;
    g_shape = CursorShape::Arrow;
}

CursorShape platform_cursor_current_shape() {
    return g_shape;
}
const PlatformCursor* platform_cursor_current_bitmap() {
    return g_bitmap;
}
