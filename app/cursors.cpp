// Cursors (see cursors.h). The bitmap cursors are small XPM images of our
// own in resources/cursors/, compiled in.
#include "app/cursors.h"

#include <QImage>

#include <map>
#include <vector>

#include "model/document.h"
#include "platform/cursor.h"

namespace {
#include "resources/cursors/cursor_329.xpm"
#include "resources/cursors/cursor_330.xpm"
#include "resources/cursors/cursor_331.xpm"
#include "resources/cursors/cursor_332.xpm"
#include "resources/cursors/cursor_333.xpm"
#include "resources/cursors/cursor_334.xpm"
#include "resources/cursors/cursor_335.xpm"
#include "resources/cursors/cursor_336.xpm"
#include "resources/cursors/cursor_337.xpm"
#include "resources/cursors/cursor_338.xpm"
#include "resources/cursors/cursor_401.xpm"

// Only ids with a compiled image answer a bitmap. Any other id answers null, and no cursor is made
// for it.
const char* const* builtin_bitmap(int id) {
    switch (id) {
        case 329:
            return kv_cursor_329;
        case 330:
            return kv_cursor_330;
        case 331:
            return kv_cursor_331;
        case 332:
            return kv_cursor_332;
        case 333:
            return kv_cursor_333;
        case 334:
            return kv_cursor_334;
        case 335:
            return kv_cursor_335;
        case 336:
            return kv_cursor_336;
        case 337:
            return kv_cursor_337;
        case 338:
            return kv_cursor_338;
        case 401:
            return kv_cursor_401;
        default:
            return nullptr;
    }
}

// Tests replace the source. The cache maps bitmap ids to cursors made through
// ui2_cached_bitmap_cursor. g_made counts every resource cursor made, including ones that are
// never cached.
Ui2CursorBitmapSource g_source = builtin_bitmap;
std::map<int, PlatformCursor*> g_cache;
int g_made = 0;

// The shape of a system cursor id; Blank for an id the system does not know.
CursorShape system_shape(int id) {
    switch (id) {
        case 32512:
            return CursorShape::Arrow;
        case 32513:
            return CursorShape::IBeam;
        case 32514:
            return CursorShape::Wait;
        case 32515:
            return CursorShape::Cross;
        // Both ids give the same shape.
        case 32640:
        case 32646:
            return CursorShape::SizeAll;
        case 32642:
            return CursorShape::SizeFDiag;
        case 32643:
            return CursorShape::SizeBDiag;
        case 32644:
            return CursorShape::SizeHor;
        case 32645:
            return CursorShape::SizeVer;
        case 32648:
            return CursorShape::Forbidden;
        default:
            return CursorShape::Blank;
    }
}

}  // namespace

PlatformCursor* ui2_cursor_from_bitmap_resource(int bitmap_id) {
    const char* const* xpm = g_source ? g_source(bitmap_id) : nullptr;
    if (xpm == nullptr) return nullptr;
    // The size is in the image's first line; the cursor is first made to
    // learn it, then made again with the hotspot in its middle.
    PlatformCursor* probe = platform_cursor_from_xpm(xpm, 0x000000, 0, 0);
    if (probe == nullptr) return nullptr;
    int w = 0, h = 0;
    platform_cursor_info(probe, &w, &h, nullptr, nullptr);
    platform_cursor_destroy(probe);
    // For a 32x32 image the hotspot is (16,16). For a width of 31 it is 15, because integer
    // division rounds down.
    PlatformCursor* cursor = platform_cursor_from_xpm(xpm, 0x000000, w / 2, h / 2);
    if (cursor) ++g_made;
    return cursor;
}

PlatformCursor* ui2_cursor_from_bitmap(const QImage* bitmap, unsigned transparent_rgb,
                                       int hotspot_x, int hotspot_y) {
    if (bitmap == nullptr || bitmap->isNull()) return nullptr;
    // Converting to RGB32 first means any source format works. The mask drops the alpha byte, so
    // transparency is judged only by comparing the colour with transparent_rgb.
    const QImage rgb = bitmap->convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned> pixels(static_cast<size_t>(rgb.width()) * rgb.height());
    // Pixels are stored row by row, at index y * width + x.
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels[static_cast<size_t>(y) * rgb.width() + x] = rgb.pixel(x, y) & 0xFFFFFFu;
    return platform_cursor_from_pixels(pixels.data(), rgb.width(), rgb.height(), transparent_rgb,
                                       hotspot_x, hotspot_y);
}

PlatformCursor* ui2_cached_bitmap_cursor(int bitmap_id) {
    auto it = g_cache.find(bitmap_id);
    // Only a non-null cursor counts as a hit. A failed load stores nothing, so the next request
    // tries the bitmap again.
    if (it != g_cache.end() && it->second) return it->second;
    PlatformCursor* cursor = ui2_cursor_from_bitmap_resource(bitmap_id);
    if (cursor) g_cache[bitmap_id] = cursor;
    return cursor;
}

void ui2_set_cursor_kind(int kind) {
    switch (kind) {
        case 0:
            platform_cursor_set(nullptr);
            return;
        case 1:
            platform_cursor_set_shape(CursorShape::Arrow);
            return;
        case 2:
            platform_cursor_set_shape(CursorShape::Wait);
            return;
        case 3:
            platform_cursor_set_shape(CursorShape::Cross);
            return;
        case 4:
            platform_cursor_set_shape(CursorShape::SizeHor);
            return;
        case 5:
            platform_cursor_set_shape(CursorShape::SizeVer);
            return;
        case 6:
            platform_cursor_set_shape(CursorShape::SizeAll);
            return;
        case 7:
            platform_cursor_set_shape(CursorShape::Forbidden);
            return;
        case 8:
            platform_cursor_set_shape(CursorShape::SizeBDiag);
            return;
        case 9:
            platform_cursor_set_shape(CursorShape::SizeFDiag);
            return;
        case 10:
            platform_cursor_set(ui2_cached_bitmap_cursor(401));
            return;
        case 25:
            platform_cursor_set_shape(CursorShape::IBeam);
            return;
        default:
            break;
    }
    // Kind 11 gives bitmap 329 and kind 20 gives 338.
    if (kind >= 11 && kind <= 20) {
        platform_cursor_set(ui2_cached_bitmap_cursor(318 + kind));
        return;
    }
    // Every kind not handled above, including 21..24 and negative values, is looked up as a system
    // id, so 32512 gives the arrow and an unknown id gives Blank.
    platform_cursor_set_shape(system_shape(kind));
}

void ui2_push_arrow_cursor(Document* doc) {
    // A null Document, or a Document whose cursor-feedback answer is 0, leaves the cursor as it
    // is.
    if (doc && doc_cursor_feedback(doc, -1)) platform_cursor_set_shape(CursorShape::Arrow);
}

void ui2_push_wait_cursor(Document* doc) {
    if (doc && doc_cursor_feedback(doc, -1)) platform_cursor_set_shape(CursorShape::Wait);
}

void ui2_free_cursor_cache() {
    // After the cache is cleared, a later request makes each cursor again.
    for (auto& [id, cursor] : g_cache) platform_cursor_destroy(cursor);
    g_cache.clear();
    platform_cursor_release();
}

void ui2_set_cursor_bitmap_source(Ui2CursorBitmapSource source) {
    // Changing the source does not clear the cache, so cursors already cached from the earlier
    // source are still returned.
    g_source = source ? source : builtin_bitmap;
}

int ui2_cursors_made() {
    return g_made;
}
