// Drawing a UTF-8 text into a rectangle of a painter (the stand-in for a
// device context), with the text-format flags mapped onto Qt's alignment
// and word wrap. The header is Qt-free: callers pass the painter they hold.
// Prefix string_ (the text utilities' drawing entry).
#pragma once

class QPainter;

// Rectangle in device pixels; right and bottom are exclusive.
struct TextRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Format flags, combined with '|'.
enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// Draws text (UTF-8) in the painter's current font and pen inside rect.
// DT_VCENTER and DT_BOTTOM apply with DT_SINGLELINE, as a one-line text is
// what they place. With DT_CALCRECT nothing is drawn: rect's right and
// bottom are set to the extent the text needs (wrapped to the rectangle's
// width with DT_WORDBREAK). Clipped to rect unless DT_NOCLIP. `unused` is
// accepted for its callers. Answers the height of the text in pixels, 0 for
// a null painter, text or rectangle.
int string_draw_text(QPainter* painter, const char* text, int unused, TextRect* rect,
                     unsigned format);
