// Cursors by kind number, bitmap cursors with a cache, and the arrow and
// wait cursors that long operations show when the Document allows cursor
// feedback. Prefix ui2_.
#pragma once

class QImage;
struct Document;
struct PlatformCursor;

// 0 hidden, 1 arrow, 2 wait, 3 cross, 4/5/6 sizing hor/ver/all, 7 forbidden,
// 8/9 the diagonals, 10 bitmap 401, 11..20 bitmaps 329..338, 25 I-beam; any
// other value is taken as a system cursor id.
void ui2_set_cursor_kind(int kind);
void ui2_push_arrow_cursor(Document* doc);
void ui2_push_wait_cursor(Document* doc);
// The cached cursor of a bitmap, made on first request; null when the bitmap
// cannot be loaded (not cached, so the next request tries again).
PlatformCursor* ui2_cached_bitmap_cursor(int bitmap_id);
// A new cursor of a bitmap: black transparent, hotspot in the middle.
PlatformCursor* ui2_cursor_from_bitmap_resource(int bitmap_id);
// A new cursor of a bitmap: pixels of `transparent_rgb` (0xRRGGBB) are
// transparent, the others keep their colour; the hotspot is given. Null for
// a null or empty bitmap. The caller destroys it (platform_cursor_destroy).
PlatformCursor* ui2_cursor_from_bitmap(const QImage* bitmap, unsigned transparent_rgb,
                                       int hotspot_x, int hotspot_y);
// Destroys every cached cursor (exit).
void ui2_free_cursor_cache();

// Tests: replace the bitmap lookup (null restores the built-in bitmaps) and
// count the cursors made.
using Ui2CursorBitmapSource = const char* const* (*)(int bitmap_id);
void ui2_set_cursor_bitmap_source(Ui2CursorBitmapSource source);
int ui2_cursors_made();
