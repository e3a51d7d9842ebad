// The accessors of the dimension fields. No plot viewport owns a dimension
// of its own yet, so every sheet reaches the model dimension of the same
// number, as the record rule says for a viewport that owns none.
#include "dimensions/dimension_accessors.h"

#include <cmath>
#include <cstdlib>

#include "dimensions/dimension_table.h"
#include "model/drawing_units.h"
#include "foundation/string_utils.h"
#include "model/layers.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kPenCount = 20;

bool pen_ok(int pen) {
    return pen >= 1 && pen <= kPenCount;
}

Dimension& rec(Document* doc, int index, int sheet) {
    return *dim_record(doc, index, sheet);
}

}  // namespace

Dimension* dim_record(Document* doc, int index, int /*sheet*/) {
    return &doc->dims.records[index];
}

// Fields stored and returned unchanged.
#define DIM_PLAIN(type, field, getter, setter)                     \
    type getter(Document* doc, int index, int sheet) {             \
        return rec(doc, index, sheet).field;                       \
    }                                                              \
    void setter(Document* doc, int index, type value, int sheet) { \
        rec(doc, index, sheet).field = value;                      \
    }

DIM_PLAIN(int, decimals, dim_decimals, dim_set_decimals)
DIM_PLAIN(int, terminator_kind, dim_terminator_kind, dim_set_terminator_kind)
DIM_PLAIN(int, extension_linetype, dim_extension_linetype, dim_set_extension_linetype)
DIM_PLAIN(int, architectural, dim_architectural, dim_set_architectural)
DIM_PLAIN(int, in_object_units, dim_in_object_units, dim_set_in_object_units)
DIM_PLAIN(int, diameter_prefix, dim_diameter_prefix, dim_set_diameter_prefix)
DIM_PLAIN(int, type, dim_type, dim_set_type)
DIM_PLAIN(int, angle_variant, dim_angle_variant, dim_set_angle_variant)
DIM_PLAIN(int, arc_end_mode, dim_arc_end_mode, dim_set_arc_end_mode)
DIM_PLAIN(int, arc_variant, dim_arc_variant, dim_set_arc_variant)
DIM_PLAIN(int, referenced, dim_referenced, dim_set_referenced)
DIM_PLAIN(double, text_height, dim_text_height, dim_set_text_height)
DIM_PLAIN(double, text_width_ratio, dim_text_width_ratio, dim_set_text_width_ratio)
DIM_PLAIN(double, terminator_size, dim_terminator_size, dim_set_terminator_size)
DIM_PLAIN(double, architectural_factor, dim_architectural_factor, dim_set_architectural_factor)
DIM_PLAIN(double, tolerance_factor1, dim_tolerance_factor1, dim_set_tolerance_factor1)
DIM_PLAIN(double, tolerance_factor2, dim_tolerance_factor2, dim_set_tolerance_factor2)
DIM_PLAIN(double, text_ratio, dim_text_ratio, dim_set_text_ratio)
DIM_PLAIN(double, line_distance, dim_line_distance, dim_set_line_distance)
DIM_PLAIN(double, arc_radius, dim_arc_radius, dim_set_arc_radius)
DIM_PLAIN(double, arc_factor, dim_arc_factor, dim_set_arc_factor)
DIM_PLAIN(double, leader_angle, dim_leader_angle, dim_set_leader_angle)
DIM_PLAIN(int, text_position, dim_text_position, dim_store_text_position)
DIM_PLAIN(double, text_offset, dim_text_offset, dim_set_text_offset)
#undef DIM_PLAIN

int dim_highlight(Document* doc, int index, int sheet) {
    return rec(doc, index, sheet).highlight;
}

void dim_set_highlight(Document* doc, int index, int on) {
    if (index == 0 || !doc->dims.records) return;
    rec(doc, index, 0).highlight = on;
}

// ---- pens ------------------------------------------------------------------------

#define DIM_PEN(field, getter, setter)                          \
    int getter(Document* doc, int index, int sheet) {           \
        const int pen = rec(doc, index, sheet).field;           \
        return pen_ok(pen) ? pen : 1;                           \
    }                                                           \
    void setter(Document* doc, int index, int pen, int sheet) { \
        rec(doc, index, sheet).field = pen_ok(pen) ? pen : 1;   \
    }

DIM_PEN(text_pen, dim_text_pen, dim_set_text_pen)
DIM_PEN(line_pen, dim_line_pen, dim_set_line_pen)
DIM_PEN(extension_pen, dim_extension_pen, dim_set_extension_pen)
DIM_PEN(terminator_pen, dim_terminator_pen, dim_set_terminator_pen)
#undef DIM_PEN

// ---- layer and plane ----------------------------------------------------------------

int dim_layer(Document* doc, int index, int sheet) {
    int& layer = rec(doc, index, sheet).layer;
    if (layer < 1 || layer > kLayerCount) layer = doc_current_layer(*doc);
    return layer;
}

void dim_set_layer(Document* doc, int index, int layer, int sheet) {
    rec(doc, index, sheet).layer = layer;
}

int dim_plane(Document* doc, int index, int sheet) {
    // A section dimension would answer its section's axis; no section can
    // be found by its key yet, so the stored plane is answered, which is
    // what a deleted section gives as well.
    if (sheet == 0 && rec(doc, index, 0).section_owner_key != 0) return rec(doc, index, 0).plane;
    const int plane = rec(doc, index, sheet).plane;
    if (plane == 0 && sheet == 0) dim_delete(doc, index);
    return plane;
}

void dim_set_plane(Document* doc, int index, int plane, int sheet) {
    rec(doc, index, sheet).plane = plane;
}

// ---- text position, extension lengths, scaled sizes --------------------------------

void dim_set_text_position(Document* doc, int index, double distance, int position,
                           int in_object_units, int sheet) {
    Dimension& r = rec(doc, index, sheet);
    double h = r.text_height;
    if (unit_inch_mode(doc, -1) && in_object_units == 0) h = unit_to_mm(*doc, h);
    r.text_position = position;
    switch (position) {
        case 1:
            r.text_offset = distance;
            break;
        case 2:
            r.text_offset = -0.5 * h;
            break;
        case 3:
            r.text_offset = -h - distance;
            break;
        default:
            break;
    }
}

void dim_extension_lengths(Document* doc, int index, double* length1, double* length2, int* kind,
                           int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *length1 = r.extension_length1;
    *length2 = r.extension_length2;
    *kind = r.extension_length_kind;
}

void dim_set_extension_lengths(Document* doc, int index, double length1, double length2, int kind,
                               int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.extension_length1 = length1;
    r.extension_length2 = length2;
    r.extension_length_kind = kind;
}

double dim_terminator_size_scaled(Document* doc, const DimensionKey& key) {
    const Dimension& r = rec(doc, key.index, key.sheet);
    if (r.in_object_units == 1) return r.terminator_size;
    // Sheet units are 1/40 mm.
    if (key.sheet != 0) return r.terminator_size * 40.0;
    return r.terminator_size *
           unit_viewport_scale_factor(*doc, 0, key.view_viewport, key.view_sheet);
}

void dim_extension_lengths_scaled(Document* doc, const DimensionKey& key, double* length1,
                                  double* length2, int* kind) {
    dim_extension_lengths(doc, key.index, length1, length2, kind, key.sheet);
    if (rec(doc, key.index, key.sheet).in_object_units == 1 || *kind == 3) return;
    const double f = unit_viewport_scale_factor(*doc, key.sheet, key.view_viewport, key.view_sheet);
    *length1 *= f;
    *length2 *= f;
}

// ---- tolerances and texts ------------------------------------------------------------

double dim_tolerance_plus(Document* doc, int index, int sheet) {
    return rec(doc, index, sheet).tolerance_plus;
}
void dim_set_tolerance_plus(Document* doc, int index, double value, int sheet) {
    rec(doc, index, sheet).tolerance_plus = std::fabs(value);
}
double dim_tolerance_minus(Document* doc, int index, int sheet) {
    return rec(doc, index, sheet).tolerance_minus;
}
void dim_set_tolerance_minus(Document* doc, int index, double value, int sheet) {
    rec(doc, index, sheet).tolerance_minus = std::fabs(value);
}

#define DIM_TEXT(field, getter, setter)                                                   \
    const char* getter(Document* doc, int index, int sheet) {                             \
        return rec(doc, index, sheet).field;                                              \
    }                                                                                     \
    void setter(Document* doc, int index, const char* text, int sheet) {                  \
        Dimension& r = rec(doc, index, sheet);                                            \
        string_copy_bounded(r.field, text ? text : "", static_cast<int>(sizeof r.field)); \
    }

DIM_TEXT(font_name, dim_font_name, dim_set_font_name)
DIM_TEXT(text_before, dim_text_before, dim_set_text_before)
DIM_TEXT(text_after, dim_text_after, dim_set_text_after)
DIM_TEXT(text_below, dim_text_below, dim_set_text_below)
DIM_TEXT(name, dim_formula_text, dim_set_formula_text)
#undef DIM_TEXT

// ---- references ------------------------------------------------------------------------

namespace {

// Marks the dimension a kind-3 reference names; answers false when that is a
// model dimension beyond the table (only when `checked`). A number outside
// the table marks nothing: there is no record to write.
bool mark_target(Document* doc, const DimensionRef& ref, int sheet, bool checked) {
    if (ref.kind != 3) return true;
    if (checked && sheet == 0 && ref.dimension > doc->dims.count) return false;
    if (ref.dimension >= 1 && ref.dimension <= doc->dims.count)
        rec(doc, ref.dimension, sheet).referenced = 1;
    return true;
}

}  // namespace

void dim_get_refs(Document* doc, int index, DimensionRef* first, DimensionRef* second, int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *first = r.ref1;
    *second = r.ref2;
}

void dim_set_refs(Document* doc, int index, const DimensionRef* first, const DimensionRef* second,
                  int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.ref1 = *first;
    r.ref2 = *second;
    bool keep = true;
    for (const DimensionRef* ref : {first, second})
        keep = mark_target(doc, *ref, sheet, true) && keep;
    if (!keep) dim_delete(doc, index);
}

void dim_get_ref3(Document* doc, int index, DimensionRef* third, DimensionRef* fourth, int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *third = r.ref3;
    *fourth = r.ref4;
}

void dim_set_ref3(Document* doc, int index, const DimensionRef* third, const DimensionRef* fourth,
                  int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.ref3 = *third;
    r.ref4 = *fourth;
    for (const DimensionRef* ref : {third, fourth}) mark_target(doc, *ref, sheet, false);
}

void dim_get_index_pair(Document* doc, int index, int* first, int* second, int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *first = std::abs(r.direction_points[0]);
    *second = std::abs(r.direction_points[1]);
}

void dim_set_index_pair(Document* doc, int index, int first, int second, int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.direction_points[0] = first;
    r.direction_points[1] = second;
}

void dim_get_angle_refs(Document* doc, int index, int* first, int* second, int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *first = r.angle_edges[0];
    *second = r.angle_edges[1];
}

void dim_set_angle_refs(Document* doc, int index, int first, int second, int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.angle_edges[0] = first;
    r.angle_edges[1] = second;
}

void dim_get_radial_points(Document* doc, int index, int* start, int* middle, int* end, int sheet) {
    const Dimension& r = rec(doc, index, sheet);
    *start = r.arc_points[0];
    *middle = r.arc_points[1];
    *end = r.arc_points[2];
}

void dim_set_radial_points(Document* doc, int index, int start, int middle, int end, int sheet) {
    Dimension& r = rec(doc, index, sheet);
    r.arc_points[0] = start;
    r.arc_points[1] = middle;
    r.arc_points[2] = end;
}

// ---- section dimensions ------------------------------------------------------------------

int dim_section_key(Document* doc, int index) {
    return rec(doc, index, 0).section_owner_key;
}
void dim_set_section_key(Document* doc, int index, int key) {
    rec(doc, index, 0).section_owner_key = key;
}

void dim_section_ref_offset(Document* doc, int index, int i, double* u, double* v) {
    const Dimension& r = rec(doc, index, 0);
    *u = r.section_offsets[i][0];
    *v = r.section_offsets[i][1];
}

void dim_set_section_ref_offset(Document* doc, int index, int i, double u, double v) {
    Dimension& r = rec(doc, index, 0);
    r.section_offsets[i][0] = u;
    r.section_offsets[i][1] = v;
}

void dim_section_ref_offset2(Document* doc, int index, int i, double* u, double* v) {
    const Dimension& r = rec(doc, index, 0);
    *u = r.section_offsets2[i][0];
    *v = r.section_offsets2[i][1];
}

void dim_set_section_ref_offset2(Document* doc, int index, int i, double u, double v) {
    Dimension& r = rec(doc, index, 0);
    r.section_offsets2[i][0] = u;
    r.section_offsets2[i][1] = v;
}

int dim_cut_ref_count(Document* doc, int index) {
    return rec(doc, index, 0).cut_ref_count;
}
void dim_set_cut_ref_count(Document* doc, int index, int count) {
    rec(doc, index, 0).cut_ref_count = count;
}

int dim_cut_ref(Document* doc, int index, int i, int* kind) {
    const Dimension& r = rec(doc, index, 0);
    if (kind) *kind = r.cut_ref_kinds[i];
    return r.cut_refs[i];
}

void dim_set_cut_ref(Document* doc, int index, int i, int key, int kind) {
    Dimension& r = rec(doc, index, 0);
    r.cut_refs[i] = key;
    r.cut_ref_kinds[i] = kind;
}

int dim_cut_ref2(Document* doc, int index, int i, int* kind) {
    const Dimension& r = rec(doc, index, 0);
    if (kind) *kind = r.cut_ref_kinds2[i];
    return r.cut_refs2[i];
}

void dim_set_cut_ref2(Document* doc, int index, int i, int key, int kind) {
    Dimension& r = rec(doc, index, 0);
    r.cut_refs2[i] = key;
    r.cut_ref_kinds2[i] = kind;
}
