// The display cache of one dimension (DimensionDisplayCache): the finished
// 2D drawing of the dimension in its plane, built on demand and kept until
// a change of the model, the scale or the camera invalidates it. The model
// keeps one beside every slot of its table (same index); a plot viewport
// owns one beside its own sheet dimension. Every u, v below is a coordinate
// of the cache's plane frame. Prefix dim_display_.
#pragma once

#include <cstdint>

#include "foundation/renderer_records.h"

// One text of a dimension: 0 the main text, 1 the raised digits of the
// architectural notation, 2 a plus-minus tolerance, 3 the upper and 4 the
// lower tolerance, 5 the text below the dimension line.
struct DimensionTextItem {
    std::int32_t present;  // 1 when the item is drawn
    double anchor[3];      // (u, 0, v)
    double offset_u;       // along the text's base line
    double offset_v;       // across it
    char text[512];        // UTF-8
    double height;         // the drawing takes its absolute value
    std::int32_t alignment;
    double angle;       // base-line angle in the plane, degrees
    std::int32_t side;  // +1 or -1: the side of the dimension line
};

// One piece of a dimension. Kinds: 0 empty; 1 line p1-p2; 2 filled dot at
// p1 of diameter `size`; 3 arc about p1, start angle p2[0], signed sweep
// p2[2], radius `size`; 4 filled arrowhead (corners at the p1 of this and
// the next two segments, apex p2); 5 the rest of that outline; 6 a line
// drawn with line type 2 and width 2.
struct DimensionSegment {
    std::int32_t kind;
    double p1[3];  // (u, 0, v)
    double p2[3];
    double size;
};

struct DimensionDisplayCache {
    std::int32_t valid;     // 1 once a build has run
    std::int32_t drawable;  // 1 when the build produced something to draw
    double built_pitch;     // camera the cache was built for
    double built_yaw;
    double built_scale;  // drawing scale it was built for
    double text_width;   // of the main text, plane units
    double text_height;
    std::int32_t text_axes_valid;       // a projected text frame is held below
    double text_axis_x[2];              // base line in view coordinates
    double text_axis_y[2];              // up in view coordinates
    double text_box[4][2];              // corners (u, v), counter-clockwise from lower left
    std::int32_t depends_on_parts[16];  // persistent part ids; 0 ends the list
    DimensionTextItem texts[6];
    DimensionSegment extension_lines[2];
    DimensionSegment dimension_lines[7];
    DimensionSegment terminators[6];
    PlaneFrame frame;
};

// `count` caches, zeroed with their frames reset; null when out of memory
// or count below 1. The model's table and a viewport's own dimension get
// theirs from here.
DimensionDisplayCache* dim_display_alloc_array(int count);
// One cache (dim_display_alloc_array(1)).
DimensionDisplayCache* dim_display_alloc();
// Frees caches from either (null allowed).
void dim_display_free(DimensionDisplayCache* display);
// Zeroes one cache and resets its frame.
void dim_display_clear(DimensionDisplayCache* display);

struct Document;
struct DimensionKey;
struct ViewTransform;

// Room in depends_on_parts: four references naming radial dimensions
// bring three parts each, the direction points two more.
inline constexpr int kDimDependencyCount = 16;

// The cache of dimension `index`: of the model's table for sheet 0, else
// the one viewport `index` of that sheet owns (never the model's). Null
// when there is none.
DimensionDisplayCache* dim_display_cache(Document* doc, int sheet, int index);
// Zeroes the cache of a dimension (frame reset); nothing when there is none.
void dim_reset_display(Document* doc, int index, int sheet);

// Computes the display data of the dimension `key` names as the view sees
// it; pitch and yaw are the axonometric angles it is built for. A free
// slot, a dimension without a cache or one whose layer the key's viewport
// hides answers 0 and leaves the cache alone (a layer of 0 becomes the
// current layer first). Otherwise the cache is zeroed and rebuilt by the
// builder of the type, whose result is answered (1 when something was
// built, 0 or below when not); `valid` ends at 1 either way.
int dim_build_display(Document* doc, const DimensionKey& key, const ViewTransform* view,
                      double pitch, double yaw);

// `valid` and `drawable` of a cache; 0 when there is none.
int dim_display_valid(Document* doc, int index, int sheet);
int dim_display_flag2(Document* doc, int index, int sheet);
// Marks a cache for rebuilding; the cache, or null when there is none.
DimensionDisplayCache* dim_display_invalidate(Document* doc, int index, int sheet);
// Zeroes the caches of all model dimensions (the drawing scale changed, a
// sheet is shown).
void dim_reset_display_all(Document* doc);
// Marks the caches of all model dimensions for rebuilding.
void dim_invalidate_display_all(Document* doc);
// Marks for rebuilding the model dimensions that depend on part `part`
// (a part number; the caches hold its persistent id).
void dim_invalidate_part_display(Document* doc, int part);
// The same for every part of the table at once: one pass over the
// dimensions instead of one per part.
void dim_invalidate_all_parts_display(Document* doc);
// When part `part` shows a section, marks for rebuilding the model
// dimensions of that section.
void dim_invalidate_section_display(Document* doc, int part);

// The four text_box corners in the view: out receives (x, y) pairs.
// Nothing is written when there is no cache.
void dim_display_box(Document* doc, int index, const ViewTransform* view, double out[8], int sheet);
// A point of text_box by position code (the anchor codes of texts: 1 and
// 12 the lower left, 5 the centre, 9 the upper right, ...); any other code
// leaves the outputs untouched.
void dim_display_extents(Document* doc, int index, int code, double* out_u, double* out_v,
                         int sheet);
