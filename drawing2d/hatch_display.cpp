// The hatch of each face for the GL hatching (see hatch_display.h).
#include "drawing2d/hatch_display.h"

#include <array>
#include <map>

#include "foundation/renderer_records.h"
#include "model/document.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/services_used.h"

namespace {

// Holds one pattern's line work and tile size, with the renderer's block buffer and repeat counts,
// which the renderer reaches through hatch_pattern_display_slots.
struct PatternDisplay {
    std::vector<HatchPatternSegment> segments;
    double tile_width = 0, tile_height = 0;
    EdgeVertexBuffer block{};
    int repeats[2] = {0, 0};
};

struct HatchDisplayTable {
    // Faces are keyed by face number, and a face with no entry reads as not hatched.
    std::map<int, HatchFaceDisplay> faces;
    std::vector<PatternDisplay> patterns;  // pattern i at i - 1
    std::vector<std::array<double, 8>> boxes;
};

// There is a single table for the whole program. The accessors below ignore their Document, so
// every Document sees the same faces, patterns and boxes.
HatchDisplayTable& table() {
    static HatchDisplayTable t;
    return t;
}

const HatchFaceDisplay* face_of(int face) {
    const auto it = table().faces.find(face);
    return it == table().faces.end() ? nullptr : &it->second;
}

const PatternDisplay* pattern_of(int pattern) {
    // The top eight bits of the pattern number are masked off, so 0x01000003 reaches pattern 3,
    // stored at patterns[2].
    const int i = pattern & 0xFFFFFF;
    if (i < 1 || i > static_cast<int>(table().patterns.size())) return nullptr;
    return &table().patterns[i - 1];
}

const HatchPatternSegment* segment_of(int pattern, int segment) {
    const PatternDisplay* p = pattern_of(pattern);
    // Segments are numbered from 1.
    if (!p || segment < 1 || segment > static_cast<int>(p->segments.size())) return nullptr;
    return &p->segments[segment - 1];
}

}  // namespace

void hatch_display_set_face(int face, const HatchFaceDisplay& hatch) {
    // Face numbers below 1 are ignored, and a later call replaces the whole entry.
    if (face >= 1) table().faces[face] = hatch;
}

int hatch_display_add_pattern(const std::vector<HatchPatternSegment>& segments, double tile_width,
                              double tile_height) {
    PatternDisplay p;
    p.segments = segments;
    p.tile_width = tile_width;
    p.tile_height = tile_height;
    table().patterns.push_back(std::move(p));
    // The new pattern's number is the table's size after the append, so the first pattern is 1.
    return static_cast<int>(table().patterns.size());
}

void hatch_display_add_box(const double corners[8]) {
    std::array<double, 8> b;
    for (int i = 0; i < 8; ++i) b[i] = corners[i];
    table().boxes.push_back(b);
}

void hatch_display_clear() {
    // A block is freed only when one of its fields shows it was built. The whole table is then
    // reset to empty.
    for (PatternDisplay& p : table().patterns)
        if (p.block.valid || p.block.runs || p.block.buffer.name || p.block.buffer.data)
            ogl2_edge_buffer_free(&p.block);
    table() = HatchDisplayTable{};
}

// ---- the accessors the GL hatching reads ----------------------------------------------

int hatch_face_type(const Document&, int face) {
    const HatchFaceDisplay* h = face_of(face);
    return h ? h->type : 0;
}

int hatch_face_pen(const Document&, int face) {
    const HatchFaceDisplay* h = face_of(face);
    return h ? h->pen : 0;
}

int hatch_face_linetype(const Document& doc, int face) {
    // A face outside the Document's range answers 1, while a face in range with no entry answers
    // 0.
    if (face < 1 || face > doc.faces.count) return 1;
    const HatchFaceDisplay* h = face_of(face);
    return h ? h->linetype : 0;
}

int hatch_face_pattern(const Document&, int face) {
    const HatchFaceDisplay* h = face_of(face);
    return h ? h->pattern : 0;
}

int hatch_face_flags(const Document&, int face) {
    const HatchFaceDisplay* h = face_of(face);
    // Solid hatches (type 5) always answer no flags.
    return h && h->type != 5 ? h->flags : 0;
}

const char* hatch_face_pattern_file(const Document&, int face) {
    const HatchFaceDisplay* h = face_of(face);
    return h ? h->file.c_str() : "";
}

int hatch_face_line_params(Document*, int, int face, double, double origin[3], double first[3],
                           double second[3], double* spacing) {
    const HatchFaceDisplay* h = face_of(face);
    // The answer is -1 when the face has no entry, and the output arrays are then left untouched.
    if (!h) return -1;
    for (int i = 0; i < 3; ++i) {
        origin[i] = h->origin[i];
        first[i] = h->first[i];
        second[i] = h->second[i];
    }
    *spacing = h->spacing;
    return 0;
}

int hatch_pattern_count(Document*, int n) {
    // The patterns are set through hatch_display_add_pattern.
    (void)n;
    return static_cast<int>(table().patterns.size());
}

int hatch_pattern_segment_count(const Document&, int pattern) {
    const PatternDisplay* p = pattern_of(pattern);
    return p ? static_cast<int>(p->segments.size()) : 0;
}

double hatch_pattern_tile_width(const Document&, int pattern) {
    const PatternDisplay* p = pattern_of(pattern);
    return p ? p->tile_width : 0;
}

double hatch_pattern_tile_height(const Document&, int pattern) {
    const PatternDisplay* p = pattern_of(pattern);
    return p ? p->tile_height : 0;
}

// Each segment has its own two points: 2s - 1 the start, 2s the end.
int hatch_pattern_segment_start(const Document&, int pattern, int segment) {
    return segment_of(pattern, segment) ? 2 * segment - 1 : 0;
}

int hatch_pattern_segment_end(const Document&, int pattern, int segment) {
    return segment_of(pattern, segment) ? 2 * segment : 0;
}

int hatch_pattern_segment_pen(const Document&, int pattern, int segment) {
    const HatchPatternSegment* s = segment_of(pattern, segment);
    return s ? s->pen : 0;
}

int hatch_pattern_segment_linetype(const Document&, int pattern, int segment) {
    const HatchPatternSegment* s = segment_of(pattern, segment);
    return s ? s->linetype : 0;
}

double hatch_pattern_point_x(const Document&, int pattern, int point) {
    // Point p belongs to segment (p + 1) / 2, and odd points are starts: point 3 gives segment 2's
    // x0, point 4 its x1.
    const HatchPatternSegment* s = segment_of(pattern, (point + 1) / 2);
    return s ? (point % 2 ? s->x0 : s->x1) : 0;
}

double hatch_pattern_point_y(const Document&, int pattern, int point) {
    const HatchPatternSegment* s = segment_of(pattern, (point + 1) / 2);
    return s ? (point % 2 ? s->y0 : s->y1) : 0;
}

void hatch_pattern_display_slots(Document*, int pattern, EdgeVertexBuffer** buffer, int** repeats) {
    const int i = pattern & 0xFFFFFF;
    // An out-of-range pattern answers two null slots.
    if (i < 1 || i > static_cast<int>(table().patterns.size())) {
        *buffer = nullptr;
        *repeats = nullptr;
        return;
    }
    PatternDisplay& p = table().patterns[i - 1];
    *buffer = &p.block;
    *repeats = p.repeats;
}

int hatch_visible_text_dim_boxes(Document*, int, double, double, const ViewTransform*,
                                 HatchBoxCallback callback, void* user, int, int) {
    // The stored boxes are handed over as they are, and the view, sheet and viewport arguments are
    // not used.
    for (const auto& b : table().boxes) callback(b.data(), user);
    return 0;
}
