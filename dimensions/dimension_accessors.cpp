// The accessors of the dimension fields. A record is looked up by one rule
// (dim_record); a getter that finds none answers a neutral value (0, "",
// pen 1) and a setter writes nothing, so a stale number never reaches
// outside the table.
#include "dimensions/dimension_accessors.h"

#include <cmath>
#include <cstdlib>

#include "dimensions/dimension_table.h"
#include "dimensions/services_used.h"
#include "foundation/string_utils.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

// Reads and writes the fields of dimension records in a document. Sheet 0 means the model table;
// any other sheet means a dimension owned by that sheet's plot viewport. Reads go through
// dim_record, which for a sheet falls back to the model record with the same number; writes go
// through dim_record_for_write, which never falls back. Macros generate getter/setter pairs for
// plain fields, pens and bounded texts. A few accessors do more than touch one field: dim_layer
// repairs a bad layer, dim_plane and dim_set_refs can delete a model record, and reference setters
// mark their targets as referenced.
constexpr int kPenCount = 20;

// Valid pens are 1 through kPenCount inclusive, so 0 and 21 both fail and a pen setter stores 1
// instead.
bool pen_ok(int pen) {
    return pen >= 1 && pen <= kPenCount;
}

// Model indices run 1 through count, so index 0 is never handed out and the array is read up to
// records[count].
Dimension* model_record(Document* doc, int index) {
    if (!doc || !doc->dims.records || index < 1 || index > doc->dims.count) return nullptr;
    return &doc->dims.records[index];
}

// What a getter reads when there is no record: all zero.
const Dimension& neutral() {
    // One shared, zero-initialised record that lives for the whole program; callers only read
    // through the const reference.
    static const Dimension zero{};
    return zero;
}

// Never yields null, so getters read a field without checking. For a nonzero sheet with no own
// record, it reads the model record of the same number.
const Dimension& get(Document* doc, int index, int sheet) {
    const Dimension* r = dim_record(doc, index, sheet);
    return r ? *r : neutral();
}

}  // namespace

namespace {

// The sheet's own dimension, else the model's: apart, so that the model's
// lookup, which every getter makes, needs no stack frame.
[[gnu::noinline]] Dimension* sheet_or_model_record(Document* doc, int index, int sheet) {
    // A null from the viewport lookup means the sheet owns no dimension under this number, and the
    // model table is tried.
    if (Dimension* own = plot_viewport_dimension(doc, sheet, index)) return own;
    return model_record(doc, index);
}

}  // namespace

// A null document gives null. Sheet 0 consults only the model table.
Dimension* dim_record(Document* doc, int index, int sheet) {
    if (!doc) return nullptr;
    if (sheet != 0) return sheet_or_model_record(doc, index, sheet);
    return model_record(doc, index);
}

// For a nonzero sheet, a getter may therefore show a model value that the setter on the same sheet
// leaves unchanged, because the write finds no record.
Dimension* dim_record_for_write(Document* doc, int index, int sheet) {
    if (!doc) return nullptr;
    // A sheet whose viewport owns no dimension must not reach the model
    // dimension that happens to have the same number.
    if (sheet != 0) return plot_viewport_dimension(doc, sheet, index);
    return model_record(doc, index);
}

// Fields stored and returned unchanged.
#define DIM_PLAIN(type, field, getter, setter)                                        \
    type getter(Document* doc, int index, int sheet) {                                \
        return get(doc, index, sheet).field;                                          \
    }                                                                                 \
    void setter(Document* doc, int index, type value, int sheet) {                    \
        if (Dimension* r = dim_record_for_write(doc, index, sheet)) r->field = value; \
    }

// Each line makes a getter that answers the field of the looked-up record (zero for the neutral
// one) and a setter that writes through the write lookup. The text position setter is named
// dim_store_text_position because dim_set_text_position below also computes the offset.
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
    // Uses the reading lookup, so a sheet without its own record reports the model dimension's
    // highlight.
    return get(doc, index, sheet).highlight;
}

// Has no sheet argument and always writes the model record; index 0 returns at once.
void dim_set_highlight(Document* doc, int index, int on) {
    if (index == 0) return;
    if (Dimension* r = dim_record_for_write(doc, index, 0)) r->highlight = on;
}

// ---- pens ------------------------------------------------------------------------

#define DIM_PEN(field, getter, setter)                              \
    int getter(Document* doc, int index, int sheet) {               \
        return dim_pen_as_read(get(doc, index, sheet).field);       \
    }                                                               \
    void setter(Document* doc, int index, int pen, int sheet) {     \
        if (Dimension* r = dim_record_for_write(doc, index, sheet)) \
            r->field = pen_ok(pen) ? pen : 1;                       \
    }

// The getter passes the stored value through dim_pen_as_read, including the zero of the neutral
// record. The setter stores any pen outside 1..20 as 1, so 25 becomes 1.
DIM_PEN(text_pen, dim_text_pen, dim_set_text_pen)
DIM_PEN(line_pen, dim_line_pen, dim_set_line_pen)
DIM_PEN(extension_pen, dim_extension_pen, dim_set_extension_pen)
DIM_PEN(terminator_pen, dim_terminator_pen, dim_set_terminator_pen)
#undef DIM_PEN

// ---- layer and plane ----------------------------------------------------------------

int dim_layer(Document* doc, int index, int sheet) {
    Dimension* r = dim_record(doc, index, sheet);
    if (!r) return 0;
    // Reading can write: an out-of-range layer is replaced by the document's current layer and
    // kept. For a sheet that falls back to the model record, the repair lands on the model record.
    if (r->layer < 1 || r->layer > kLayerCount) r->layer = doc_current_layer(*doc);
    return r->layer;
}

void dim_set_layer(Document* doc, int index, int layer, int sheet) {
    // Stores the layer unchecked; the next dim_layer call repairs an out-of-range value.
    if (Dimension* r = dim_record_for_write(doc, index, sheet)) r->layer = layer;
}

int dim_plane(Document* doc, int index, int sheet) {
    Dimension* r = dim_record(doc, index, sheet);
    if (!r) return 0;
    // Only a model read (sheet 0) with a nonzero owner key takes the section path; a sheet's copy
    // uses its stored plane.
    if (sheet == 0 && r->section_owner_key != 0) {
        // A section dimension lies in its section's drawing plane; once the
        // section is gone, in the plane it was stored with.
        const int section = section_find_by_key(*doc, r->section_owner_key);
        // A positive result from the key search means the section still exists.
        return section > 0 ? section_axis(*doc, section) : r->plane;
    }
    const int plane = r->plane;
    // A used dimension never has plane 0: such a model record is dropped.
    // Callers looping over the table re-read the count and the slot's type.
    if (plane == 0 && r == model_record(doc, index)) dim_delete(doc, index);
    return plane;
}

void dim_set_plane(Document* doc, int index, int plane, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet)) r->plane = plane;
}

// ---- text position, extension lengths, scaled sizes --------------------------------

void dim_set_text_position(Document* doc, int index, double distance, int position,
                           int in_object_units, int sheet) {
    // Only the sheet's own record or the model record is written, never a fallback.
    Dimension* r = dim_record_for_write(doc, index, sheet);
    if (!r) return;
    double h = r->text_height;
    // The height is converted with unit_to_mm only in inch mode when the dimension is not in
    // object units.
    if (unit_inch_mode(doc, -1) && in_object_units == 0) h = unit_to_mm(*doc, h);
    r->text_position = position;
    // With h = 2.5 and distance = 1: position 1 stores 1, position 2 stores -1.25 and ignores the
    // distance, and position 3 stores -3.5. Any other position is stored but keeps the old offset.
    switch (position) {
        case 1:
            r->text_offset = distance;
            break;
        case 2:
            r->text_offset = -0.5 * h;
            break;
        case 3:
            r->text_offset = -h - distance;
            break;
        default:
            break;
    }
}

void dim_extension_lengths(Document* doc, int index, double* length1, double* length2, int* kind,
                           int sheet) {
    // All three outputs must be non-null. With no record, they receive 0, 0 and 0.
    const Dimension& r = get(doc, index, sheet);
    *length1 = r.extension_length1;
    *length2 = r.extension_length2;
    *kind = r.extension_length_kind;
}

void dim_set_extension_lengths(Document* doc, int index, double length1, double length2, int kind,
                               int sheet) {
    // The three values are written together or not at all.
    Dimension* r = dim_record_for_write(doc, index, sheet);
    if (!r) return;
    r->extension_length1 = length1;
    r->extension_length2 = length2;
    r->extension_length_kind = kind;
}

double dim_terminator_size_scaled(Document* doc, const DimensionKey& key) {
    const Dimension& r = get(doc, key.index, key.sheet);
    if (r.in_object_units == 1) return r.terminator_size;
    // Sheet units are 1/40 mm.
    if (key.sheet != 0) return r.terminator_size * 40.0;
    return r.terminator_size *
           unit_viewport_scale_factor(*doc, 0, key.view_viewport, key.view_sheet);
}

void dim_extension_lengths_scaled(Document* doc, const DimensionKey& key, double* length1,
                                  double* length2, int* kind) {
    dim_extension_lengths(doc, key.index, length1, length2, kind, key.sheet);
    // Kind 3 lengths and object-unit dimensions are returned unscaled. Otherwise both lengths get
    // the same factor, e.g. 5 and 3 with a factor of 2 give 10 and 6. Unlike the terminator size,
    // a sheet here uses the factor lookup rather than a fixed 40.
    if (get(doc, key.index, key.sheet).in_object_units == 1 || *kind == 3) return;
    const double f = unit_viewport_scale_factor(*doc, key.sheet, key.view_viewport, key.view_sheet);
    *length1 *= f;
    *length2 *= f;
}

// ---- tolerances and texts ------------------------------------------------------------

double dim_tolerance_plus(Document* doc, int index, int sheet) {
    return get(doc, index, sheet).tolerance_plus;
}
// Both tolerances are stored as magnitudes, so -0.1 and 0.1 store the same value; which field
// holds it carries the sign.
void dim_set_tolerance_plus(Document* doc, int index, double value, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet))
        r->tolerance_plus = std::fabs(value);
}
double dim_tolerance_minus(Document* doc, int index, int sheet) {
    return get(doc, index, sheet).tolerance_minus;
}
void dim_set_tolerance_minus(Document* doc, int index, double value, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet))
        r->tolerance_minus = std::fabs(value);
}

// The getter returns a pointer into the record, or the literal "" when there is none. The setter
// treats null text as empty and copies at most the field's byte size.
#define DIM_TEXT(field, getter, setter)                                                            \
    const char* getter(Document* doc, int index, int sheet) {                                      \
        const Dimension* r = dim_record(doc, index, sheet);                                        \
        return r ? r->field : "";                                                                  \
    }                                                                                              \
    void setter(Document* doc, int index, const char* text, int sheet) {                           \
        Dimension* r = dim_record_for_write(doc, index, sheet);                                    \
        if (r) string_copy_bounded(r->field, text ? text : "", static_cast<int>(sizeof r->field)); \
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
// model dimension beyond the table (only when `checked`). A number without a
// record marks nothing.
bool mark_target(Document* doc, const DimensionRef& ref, int sheet, bool checked) {
    // Only kind 3 references name a dimension; any other kind counts as valid and marks nothing.
    if (ref.kind != 3) return true;
    // Only model references are bounds-checked against the count, and only when checked is set. A
    // sheet reference with no own record marks nothing, because the write lookup does not fall
    // back.
    if (checked && sheet == 0 && ref.dimension > doc->dims.count) return false;
    if (Dimension* target = dim_record_for_write(doc, ref.dimension, sheet)) target->referenced = 1;
    return true;
}

}  // namespace

void dim_get_refs(Document* doc, int index, DimensionRef* first, DimensionRef* second, int sheet) {
    const Dimension& r = get(doc, index, sheet);
    *first = r.ref1;
    *second = r.ref2;
}

void dim_set_refs(Document* doc, int index, const DimensionRef* first, const DimensionRef* second,
                  int sheet) {
    // The references are stored before they are checked, so a failing reference is in the record
    // when dim_delete runs.
    Dimension* r = dim_record_for_write(doc, index, sheet);
    if (!r) return;
    r->ref1 = *first;
    r->ref2 = *second;
    bool keep = true;
    // mark_target is evaluated before keep, so the second target is still marked after the first
    // has failed. Both targets stay marked even if this dimension is then deleted.
    for (const DimensionRef* ref : {first, second})
        keep = mark_target(doc, *ref, sheet, true) && keep;
    // A reference beyond the table is what a damaged file leaves: the
    // dimension cannot be measured and goes.
    if (!keep) dim_delete(doc, index);
}

void dim_get_ref3(Document* doc, int index, DimensionRef* third, DimensionRef* fourth, int sheet) {
    const Dimension& r = get(doc, index, sheet);
    *third = r.ref3;
    *fourth = r.ref4;
}

void dim_set_ref3(Document* doc, int index, const DimensionRef* third, const DimensionRef* fourth,
                  int sheet) {
    Dimension* r = dim_record_for_write(doc, index, sheet);
    if (!r) return;
    r->ref3 = *third;
    r->ref4 = *fourth;
    // Third and fourth references are marked but never bounds-checked, so they never cause
    // deletion.
    for (const DimensionRef* ref : {third, fourth}) mark_target(doc, *ref, sheet, false);
}

void dim_get_index_pair(Document* doc, int index, int* first, int* second, int sheet) {
    // Signs are dropped on reading: a stored -7 reads as 7. The setter stores the sign as given.
    const Dimension& r = get(doc, index, sheet);
    *first = std::abs(r.direction_points[0]);
    *second = std::abs(r.direction_points[1]);
}

void dim_set_index_pair(Document* doc, int index, int first, int second, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet)) {
        r->direction_points[0] = first;
        r->direction_points[1] = second;
    }
}

// Returns the stored edge numbers unchanged; with no record, both are 0.
void dim_get_angle_refs(Document* doc, int index, int* first, int* second, int sheet) {
    const Dimension& r = get(doc, index, sheet);
    *first = r.angle_edges[0];
    *second = r.angle_edges[1];
}

void dim_set_angle_refs(Document* doc, int index, int first, int second, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet)) {
        r->angle_edges[0] = first;
        r->angle_edges[1] = second;
    }
}

// All three arc point numbers come from the same record, or are all 0 when there is none.
void dim_get_radial_points(Document* doc, int index, int* start, int* middle, int* end, int sheet) {
    const Dimension& r = get(doc, index, sheet);
    *start = r.arc_points[0];
    *middle = r.arc_points[1];
    *end = r.arc_points[2];
}

void dim_set_radial_points(Document* doc, int index, int start, int middle, int end, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet)) {
        r->arc_points[0] = start;
        r->arc_points[1] = middle;
        r->arc_points[2] = end;
    }
}

// ---- section dimensions ------------------------------------------------------------------

namespace {

// Entry i of an array of n, or null.
template <typename T, size_t N>
T* entry(T (&array)[N], int i) {
    // The bound comes from the array's declared size, so negative indices and indices of N or more
    // give null.
    return i >= 0 && i < static_cast<int>(N) ? &array[i] : nullptr;
}

}  // namespace

int dim_section_key(Document* doc, int index) {
    // Section data belongs to model records only, so the sheet is fixed at 0.
    return get(doc, index, 0).section_owner_key;
}
void dim_set_section_key(Document* doc, int index, int key) {
    if (Dimension* r = model_record(doc, index)) r->section_owner_key = key;
}

void dim_section_ref_offset(Document* doc, int index, int i, double* u, double* v) {
    Dimension* r = model_record(doc, index);
    // Slots 0 through 3 are valid. Any other slot, or a missing record, yields (0, 0) with no
    // error.
    const double* pair = r && i >= 0 && i < 4 ? r->section_offsets[i] : nullptr;
    *u = pair ? pair[0] : 0.0;
    *v = pair ? pair[1] : 0.0;
}

void dim_set_section_ref_offset(Document* doc, int index, int i, double u, double v) {
    Dimension* r = model_record(doc, index);
    // A missing record or a slot outside 0..3 leaves everything unchanged.
    if (!r || i < 0 || i >= 4) return;
    r->section_offsets[i][0] = u;
    r->section_offsets[i][1] = v;
}

void dim_section_ref_offset2(Document* doc, int index, int i, double* u, double* v) {
    Dimension* r = model_record(doc, index);
    // This second offset set has two slots, 0 and 1.
    const double* pair = r && i >= 0 && i < 2 ? r->section_offsets2[i] : nullptr;
    *u = pair ? pair[0] : 0.0;
    *v = pair ? pair[1] : 0.0;
}

void dim_set_section_ref_offset2(Document* doc, int index, int i, double u, double v) {
    Dimension* r = model_record(doc, index);
    // A missing record or a slot outside 0..1 leaves everything unchanged.
    if (!r || i < 0 || i >= 2) return;
    r->section_offsets2[i][0] = u;
    r->section_offsets2[i][1] = v;
}

int dim_cut_ref_count(Document* doc, int index) {
    // The count is stored as given. The indexed accessors below bound the index by array size, not
    // by this count.
    return get(doc, index, 0).cut_ref_count;
}
void dim_set_cut_ref_count(Document* doc, int index, int count) {
    if (Dimension* r = model_record(doc, index)) r->cut_ref_count = count;
}

int dim_cut_ref(Document* doc, int index, int i, int* kind) {
    Dimension* r = model_record(doc, index);
    // The index is checked against the kinds array's size and then also used to read cut_refs. An
    // optional null kind pointer is skipped, and an out-of-range slot answers key 0 and kind 0.
    const int32_t* k = r ? entry(r->cut_ref_kinds, i) : nullptr;
    if (kind) *kind = k ? *k : 0;
    return k ? r->cut_refs[i] : 0;
}

void dim_set_cut_ref(Document* doc, int index, int i, int key, int kind) {
    Dimension* r = model_record(doc, index);
    // The key and kind are written to the same slot together. A slot outside cut_refs, or a
    // missing record, writes nothing.
    if (!r || !entry(r->cut_refs, i)) return;
    r->cut_refs[i] = key;
    r->cut_ref_kinds[i] = kind;
}

int dim_cut_ref2(Document* doc, int index, int i, int* kind) {
    Dimension* r = model_record(doc, index);
    // Same rule as dim_cut_ref, applied to the second reference set.
    const int32_t* k = r ? entry(r->cut_ref_kinds2, i) : nullptr;
    if (kind) *kind = k ? *k : 0;
    return k ? r->cut_refs2[i] : 0;
}

void dim_set_cut_ref2(Document* doc, int index, int i, int key, int kind) {
    Dimension* r = model_record(doc, index);
    // The bound here is cut_refs2's size; key and kind are written together or not at all.
    if (!r || !entry(r->cut_refs2, i)) return;
    r->cut_refs2[i] = key;
    r->cut_ref_kinds2[i] = kind;
}
