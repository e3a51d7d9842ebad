// Mouse cursors: the system shapes and cursors made from small bitmaps. One
// cursor is shown for the whole application at a time (no stack is kept);
// a null cursor hides it. Without a GUI application the calls only record
// what would be shown. Prefix platform_cursor_.
#pragma once

enum class CursorShape {
    Blank,
    Arrow,
    Wait,
    Cross,
    SizeHor,
    SizeVer,
    SizeAll,
    Forbidden,
    SizeBDiag,  // north-east / south-west
    SizeFDiag,  // north-west / south-east
    IBeam,
};

struct PlatformCursor;  // a cursor made from a bitmap

// A cursor from an XPM image (the static array an .xpm file holds): pixels of
// colour `transparent_rgb` (0xRRGGBB) are transparent; the hotspot is given.
// Null when the image cannot be read.
PlatformCursor* platform_cursor_from_xpm(const char* const* xpm, unsigned transparent_rgb,
                                         int hotspot_x, int hotspot_y);
// A cursor from `width` x `height` pixels (0xRRGGBB, rows top first): the
// mask is set where a pixel equals `transparent_rgb`, where the image is
// black; elsewhere the pixel's colour shows. Null for no pixels or an empty
// size.
PlatformCursor* platform_cursor_from_pixels(const unsigned* pixels, int width, int height,
                                            unsigned transparent_rgb, int hotspot_x, int hotspot_y);
void platform_cursor_destroy(PlatformCursor* cursor);
// The cursor's pixel at (x, y) as 0xAARRGGBB (alpha 0: transparent); 0
// outside the cursor.
unsigned platform_cursor_pixel(const PlatformCursor* cursor, int x, int y);
// Size and hotspot of a bitmap cursor.
void platform_cursor_info(const PlatformCursor* cursor, int* width, int* height, int* hotspot_x,
                          int* hotspot_y);

void platform_cursor_set_shape(CursorShape shape);
// Null hides the cursor.
void platform_cursor_set(const PlatformCursor* cursor);
// Give the cursor back to the windows (at exit).
void platform_cursor_release();

// What was set last (tests): the shape (Blank for a hidden cursor) and, for a
// bitmap cursor, the cursor (else null).
CursorShape platform_cursor_current_shape();
const PlatformCursor* platform_cursor_current_bitmap();
