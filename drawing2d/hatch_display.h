// The hatch of each face as the 3D view's GL hatching reads it: type, pen,
// line type, pattern, picture file and hatch frame per face, the hatch
// patterns' line work with the renderer's block buffers, and the boxes of
// visible texts and dimensions that hatches keep clear of. Until faces get
// their styles from the hatch style table, this is a small table of its own
// that starts empty (no face hatched) and that tests fill to drive the
// hatching. Prefix hatch_display_.
#pragma once

#include <string>
#include <vector>

// The hatch of one face.
struct HatchFaceDisplay {
    int type =
        0;  // 0 and 9 none, 5 solid, 8 bitmap, 6 pattern, 2 crossed, 7 concrete, others lines
    int pen = 1;
    int linetype = 1;
    int pattern = 0;   // pattern index, 0 none
    int flags = 0;     // non-zero: sizes in object units
    std::string file;  // picture of a bitmap hatch
    double origin[3] = {0, 0, 0};
    double first[3] = {1, 0, 0};   // line direction (patterns, pictures: first axis)
    double second[3] = {0, 1, 0};  // spacing direction (second axis)
    double spacing = 1;            // line spacing (patterns, pictures: scale)
};

// One segment of a pattern, by its end points.
struct HatchPatternSegment {
    double x0, y0, x1, y1;
    int pen;
    int linetype;
};

// Sets the hatch of an absolute face number (1 and above).
void hatch_display_set_face(int face, const HatchFaceDisplay& hatch);
// Appends a pattern with its tile size; answers its index.
int hatch_display_add_pattern(const std::vector<HatchPatternSegment>& segments, double tile_width,
                              double tile_height);
// Appends the box of a visible text or dimension (four corners x, y).
void hatch_display_add_box(const double corners[8]);
// Forgets every face, pattern (freeing its block buffer; a GL context
// current when one was built) and box.
void hatch_display_clear();
