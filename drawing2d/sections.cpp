// Associative sections: the table, its accessors and searches, and the parts
// a section cuts.
#include "drawing2d/sections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

// The table is 1-based: slot 0 is allocated but never a section, so an index counts only when an
// array exists and the index lies in 1..section_count.
bool valid(const Document& doc, int i) {
    return doc.sections != nullptr && i >= 1 && i <= doc.section_count;
}

// Null for any index valid() refuses, so each guarded accessor below answers its default for index
// 0 and for indices past the count.
const Section* at(const Document& doc, int i) {
    return valid(doc, i) ? &doc.sections[i] : nullptr;
}

// Unlike the const overload, this one dereferences doc, so doc itself must not be null.
Section* at(Document* doc, int i) {
    return valid(*doc, i) ? &doc->sections[i] : nullptr;
}

// A length stored in paper units (unless the section is in object units)
// as a model length.
double model_length(const Document& doc, const Section* s, double value, int sheet, int viewport) {
    // Only the objectUnits flag and the stored value go to unit_scale_length, which decides
    // whether the sheet and viewport scale applies.
    return unit_scale_length(doc, s->objectUnits != 0, value, sheet, viewport);
}

// An absolute tolerance, inclusive at the edge, independent of the size of the values compared.
bool near(double a, double b) {
    return std::fabs(a - b) <= geom_tolerance;
}

}  // namespace

// ---- test helpers ---------------------------------------------------------------------

int section_add(Document* doc, int part_id) {
    // The new record goes at count + 1, and the array holds one extra slot so that index n is in
    // bounds next to the unused slot 0.
    const int n = doc->section_count + 1;
    void* p = std::realloc(static_cast<void*>(doc->sections),
                           static_cast<std::size_t>(n + 1) * sizeof(Section));
    // If realloc fails, the old array and the count are left as they were.
    if (p == nullptr) return -1;
    doc->sections = static_cast<Section*>(p);
    // Slot 0 is reset on every call, because memory from realloc on a null array is uninitialised.
    doc->sections[0] = Section{};
    doc->sections[n] = Section{};
    doc->sections[n].partId = part_id;
    doc->section_count = n;
    return n;
}

int section_add_part_ref(Document* doc, int section, int id) {
    Section* s = at(doc, section);
    if (!s) return -1;
    // A count of -1 (all parts) or 0 counts as an empty list, so adding an id to an all-parts
    // section turns it into a one-id list: -1 gives n = 1.
    const int n = (s->inputCount > 0 ? s->inputCount : 0) + 1;
    // One int more than the count, since entry 0 of the list is unused and the ids sit at 1..n.
    void* p = std::realloc(static_cast<void*>(s->inputIds),
                           static_cast<std::size_t>(n + 1) * sizeof(int));
    if (p == nullptr) return -1;
    s->inputIds = static_cast<int*>(p);
    s->inputIds[0] = 0;
    s->inputIds[n] = id;
    s->inputCount = n;
    return n;
}

// ---- table ------------------------------------------------------------------------------

int section_table_reserve(Document* doc, int n) {
    // A request below 1 changes nothing and still reports success.
    if (n < 1) return 0;
    // Only the records past the old count are reset, and the count itself is left for the caller
    // to set.
    const int old = doc->sections ? doc->section_count : 0;
    void* p = std::realloc(static_cast<void*>(doc->sections),
                           static_cast<std::size_t>(n + 1) * sizeof(Section));
    if (p == nullptr) return -1;
    doc->sections = static_cast<Section*>(p);
    for (int i = old + 1; i <= n; ++i) doc->sections[i] = Section{};
    // Slot 0 is reset only when the array has just been created, so an existing slot 0 is not
    // touched.
    if (old == 0) doc->sections[0] = Section{};
    return 0;
}

void section_free_table(Document* doc) {
    // Each record owns its input list, so the lists go before the array; free on a null list does
    // nothing.
    for (int i = 1; doc->sections != nullptr && i <= doc->section_count; ++i)
        std::free(doc->sections[i].inputIds);
    // The count is kept, but valid() tests for the null array first, so every guarded access
    // answers its default afterwards.
    std::free(doc->sections);
    doc->sections = nullptr;
}

void section_free_all(Document* doc) {
    section_free_table(doc);
    doc->section_count = 0;
}

Section* section_record(Document* doc, int i) {
    return doc->sections ? &doc->sections[i] : nullptr;
}

const Section* section_record_of(const Document& doc, int i) {
    return doc.sections ? &doc.sections[i] : nullptr;
}

void section_copy_record(Section* target, const Section* source) {
    if (!target || !source || target == source) return;
    // These three are saved before the whole-record assignment overwrites them. The target keeps
    // its own list pointer, so two records never share one list, and section_free_table frees each
    // list once.
    const int legacy = target->legacyPartIndex;
    const int count = target->inputCount;
    int* refs = target->inputIds;
    *target = *source;
    target->legacyPartIndex = legacy;
    target->inputCount = count;
    target->inputIds = refs;
}

void section_shift_owner(Section* section, int offset) {
    // A partId of 0 means no part and is not shifted: partId 5 with offset 10 becomes 15, while 0
    // stays 0.
    if (section && section->partId != 0) section->partId += offset;
}

void section_shift_number(Section* section, int offset) {
    // Unlike the owner, the number is shifted even when it is 0.
    if (section) section->number += offset;
}

int section_type_valid(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // Only types 1..7 count, so 0 and 8 give 0, and so does an index out of range.
    return s && s->type >= 1 && s->type <= 7 ? 1 : 0;
}

// ---- cut codes ------------------------------------------------------------------------

int section_signed_cut_code(int type) {
    // Type 7 maps to 1, and 4..6 map to negative codes: 4 gives -1, 5 gives -2, 6 gives -3. Types
    // 0 and 8 come back unchanged.
    if (type == 7) return 1;
    if (type >= 4 && type <= 6) return 3 - type;
    return type;
}

int section_abs_cut_code(int type) {
    if (type == 7) return 1;
    // The same mapping with the sign dropped: 4 gives 1, 5 gives 2, 6 gives 3.
    if (type >= 4 && type <= 6) return type - 3;
    return type;
}

int section_rotated_cut_code(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // Out of range answers 1, the same as section_cut_axis.
    if (!s) return 1;
    if (s->type != 7) return section_abs_cut_code(s->type);
    // The stored axis, not normalised: only an axis of unit length along x
    // or y turns the cut into the xy plane.
    double axis[3];
    // section_rotation_axis turns a near-zero axis into (0, 0, 1), and that axis gives 2.
    section_rotation_axis(doc, i, axis);
    // Only the x and y components are tested. Axis (0, -1, 0) gives 1 at k = 1, while (0, 0.7,
    // 0.7) gives 2.
    for (int k = 0; k < 2; ++k)
        if (near(axis[k], 1.0) || near(axis[k], -1.0)) return 1;
    return 2;
}

// ---- accessors ----------------------------------------------------------------------

int section_type(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->type : 1;
}

int section_axis(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->projectionPlane : 1;
}

int section_cut_axis(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // The cut axis is not stored: it is derived from the type, so type 5 gives 2.
    return s ? section_abs_cut_code(s->type) : 1;
}

double section_rotation_angle(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->rotationAngle : 0.0;
}

int section_layer(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->layer : 1;
}

int section_part_id(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->partId : 0;
}

int section_rotation_axis(const Document& doc, int i, double out[3]) {
    const Section* s = at(doc, i);
    if (!s) {
        out[0] = out[1] = out[2] = 0.0;
        return 0;
    }
    const double* a = s->rotationAxis;
    // The length, not each component, is compared with the tolerance, so a short nonzero axis
    // counts as absent.
    const bool zero = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) < geom_tolerance;
    out[0] = zero ? 0.0 : a[0];
    out[1] = zero ? 0.0 : a[1];
    // An absent axis becomes (0, 0, 1): a stored (1e-12, 0, 0) comes back as (0, 0, 1).
    out[2] = zero ? 1.0 : a[2];
    return 1;
}

int section_rotation_centre(const Document& doc, int i, double out[3]) {
    const Section* s = at(doc, i);
    const double* c = s ? s->rotationCentre : nullptr;
    // With no record, c is null and the zero branch writes zeros; the return value still tells
    // whether the index was valid.
    const bool zero = !c || std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) < geom_tolerance;
    for (int k = 0; k < 3; ++k) out[k] = zero ? 0.0 : c[k];
    return s ? 1 : 0;
}

double section_cut_position(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->cutPosition : 0.0;
}

int section_quarter_turns(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->quarterTurns : 0;
}

int section_part(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // A partId of 0 answers 0 without a lookup. Otherwise the index comes from
    // doc_part_index_by_id.
    return s && s->partId != 0 ? doc_part_index_by_id(doc, s->partId) : 0;
}

void section_set_part(Document* doc, int i, int id) {
    if (Section* s = at(doc, i)) s->partId = id;
}

int section_part_kind(const Document& doc, int part) {
    // There is no answer without a section table, even when the part's type is 11 or 12.
    if (part < 1 || part > doc.parts.count || !doc.sections || doc.section_count < 1) return 0;
    const int kind = doc_part_type(doc, part);
    return kind == 11 ? 1 : kind == 12 ? 2 : 0;
}

int section_is_frozen(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // The C++ remainder keeps the sign: frozen 5 gives 1, -3 gives -1, and 4 gives 0.
    return s ? s->frozen % 2 : 0;
}

int section_cut_face_only(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // For withView 1 this gives 0 and for 0 it gives 1; any other stored value passes through the
    // subtraction, so 2 gives -1.
    return s ? 1 - s->withView : 0;
}

int section_key(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->number : 0;
}

void section_set_key(Document* doc, int i, int number) {
    if (Section* s = at(doc, i)) s->number = number;
}

int section_own_layer(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->ownLayer : 0;
}

void section_placement_offset(const Document& doc, int i, double* x, double* y, double* z) {
    // All three outputs are written in both cases, as zeros when the index is out of range.
    const Section* s = at(doc, i);
    *x = s ? s->placementOffset[0] : 0.0;
    *y = s ? s->placementOffset[1] : 0.0;
    *z = s ? s->placementOffset[2] : 0.0;
}

int section_placement_fixed(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->placementFixed : 0;
}

void section_set_placement_fixed(Document* doc, int i, int value) {
    if (Section* s = at(doc, i)) s->placementFixed = value;
}

void section_get_translation(const Document& doc, int i, double v[4]) {
    // Out of range, v is not written, so the caller must start from initialised values.
    if (const Section* s = at(doc, i))
        std::copy(s->placementTranslation, s->placementTranslation + 4, v);
}

void section_set_translation(Document* doc, int i, const double v[4]) {
    if (Section* s = at(doc, i)) std::copy(v, v + 4, s->placementTranslation);
}

void section_get_transform(const Document& doc, int i, TransformRecord* out) {
    // Out of range, *out keeps whatever the caller put there.
    if (const Section* s = at(doc, i)) *out = s->placementTransform;
}

void section_set_transform(Document* doc, int i, const TransformRecord* record) {
    if (Section* s = at(doc, i)) s->placementTransform = *record;
}

double section_overhang_start(const Document& doc, int i, int sheet, int viewport) {
    const Section* s = at(doc, i);
    return s ? model_length(doc, s, s->overhangStart, sheet, viewport) : 0.0;
}

double section_overhang_end(const Document& doc, int i, int sheet, int viewport) {
    const Section* s = at(doc, i);
    return s ? model_length(doc, s, s->overhangEnd, sheet, viewport) : 0.0;
}

double section_stroke_length(const Document& doc, int i, int sheet, int viewport) {
    const Section* s = at(doc, i);
    return s ? model_length(doc, s, s->strokeLength, sheet, viewport) : 0.0;
}

double section_label_height_model(const Document& doc, int i, int sheet, int viewport) {
    const Section* s = at(doc, i);
    return s ? model_length(doc, s, s->labelHeight, sheet, viewport) : 0.0;
}

double section_label_text_height(const Document& doc, int i, int sheet, int viewport) {
    const Section* s = at(doc, i);
    if (!s) return 0.0;
    // In paper units the stored height is already a drawing height.
    if (s->objectUnits == 0) return s->labelHeight;
    // In object units the stored height is divided by the viewport's scale factor: height 5 and
    // factor 2 give 2.5.
    const double factor = unit_viewport_scale_factor(doc, sheet, viewport, 0);
    // A factor within the tolerance of zero is not divided by, and the stored height is answered
    // unchanged.
    return std::fabs(factor) > geom_tolerance ? s->labelHeight / factor : s->labelHeight;
}

double section_label_width_ratio(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->labelWidthRatio : 0.0;
}

int section_label_bold(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->labelBold : 0;
}

int section_label_italic(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->labelItalic : 0;
}

const char* section_label_font(const Document& doc, int i) {
    const Section* s = at(doc, i);
    // The fallback is a string literal, so the pointer stays valid after the call.
    return s ? s->labelFont : "";
}

int section_marker_line_type(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->markerLineType : 0;
}

int section_marker_pen(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->markerPen : 0;
}

int section_marker_style(const Document& doc, int i) {
    const Section* s = at(doc, i);
    if (!s) return 0;
    // Only markerStyle 1 gives 2; 0, 2 and any other value give 1.
    return s->markerStyle == 1 ? 2 : 1;
}

int section_interrupted(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->interrupted : 0;
}

int section_input_count(const Document& doc, int i) {
    const Section* s = at(doc, i);
    return s ? s->inputCount : 0;
}

int section_input_id(const Document& doc, int i, int k) {
    const Section* s = at(doc, i);
    // A count of -1 (all parts) fails the range test, so every k answers 0 then.
    if (!s || !s->inputIds || k < 1 || k > s->inputCount) return 0;
    return s->inputIds[k];
}

void section_set_input_id(Document* doc, int i, int k, int id) {
    Section* s = at(doc, i);
    // Stores only into an existing entry. It never grows the list, and an all-parts section
    // ignores it.
    if (s && s->inputIds && k >= 1 && k <= s->inputCount) s->inputIds[k] = id;
}

// ---- searches -----------------------------------------------------------------------

int section_collect_input_parts(Document* doc, int i, IntList* list) {
    // The list is emptied even when the section does not exist.
    list->count = 0;
    const Section* s = at(doc, i);
    if (!s) return 0;
    const int parts = doc->parts.count;
    const bool has_sections = doc->sections != nullptr && doc->section_count > 0;
    // Shown, and not the drawing of a section: those are never cut.
    auto qualifies = [&](int p) {
        if (!doc_part_is_visible(*doc, p, 0, 0)) return false;
        if (has_sections) {
            const int kind = doc_part_type(*doc, p);
            if (kind == 11 || kind == 12) return false;
        }
        return true;
    };
    // With no id array, -1 still means all parts, while any other count reads as an empty list:
    // inputIds null with inputCount 3 gives n = 0.
    const int n = s->inputIds ? s->inputCount : (s->inputCount < 0 ? -1 : 0);
    // With 3 ids and 10 parts, 6 < 10 and each id is looked up, so the list follows id order and a
    // repeated id is added twice. With 6 ids, 12 >= 10 and the parts are scanned from the last
    // down, each at most once.
    if (n < 0) {
        // All parts are taken from the highest index down to 1.
        for (int p = parts; p >= 1; --p)
            if (qualifies(p)) array_int_append(p, list);
    } else if (2 * n < parts) {
        // Few ids: each is looked up; ids no part has any more are skipped.
        for (int k = 1; k <= n; ++k) {
            // An id of 0 is skipped without a lookup.
            const int p = s->inputIds[k] != 0 ? doc_part_index_by_id(*doc, s->inputIds[k]) : 0;
            if (p >= 1 && qualifies(p)) array_int_append(p, list);
        }
    } else {
        // Many ids: every part is tested against the sorted ids.
        std::vector<int> ids(s->inputIds + 1, s->inputIds + 1 + n);
        // Sorting a copy of entries 1..n is what makes binary_search valid, and the stored list
        // keeps its order.
        std::sort(ids.begin(), ids.end());
        for (int p = parts; p >= 1; --p) {
            // A part whose id is 0 never matches, even when the list holds a 0.
            const int id = doc_part_id(*doc, p);
            if (id != 0 && std::binary_search(ids.begin(), ids.end(), id) && qualifies(p))
                array_int_append(p, list);
        }
    }
    return list->count;
}

int section_find_by_key(const Document& doc, int number) {
    // A damaged file may hold one number twice: the later section wins.
    for (int i = doc.sections ? doc.section_count : 0; i >= 1; --i)
        if (doc.sections[i].number == number) return i;
    // 0 also when there is no array, because the loop starts at 0 then.
    return 0;
}

int section_find_by_number_text(const Document& doc, const char* text) {
    // -1 here, not 0 as in section_find_by_key, so callers must test for -1.
    if (!doc.sections || doc.section_count < 1 || !text) return -1;
    const double value = parse_decimal(text);
    // Written as a negation, so a NaN result also fails both comparisons and is refused;
    // "2147483648" gives -1.
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    // The cast truncates toward zero: "12.9" looks for 12 and "-0.5" looks for 0.
    const int number = static_cast<int>(value);
    // This search runs from the first section up, so with a repeated number it finds a different
    // section than section_find_by_key.
    for (int i = 1; i <= doc.section_count; ++i)
        if (doc.sections[i].number == number) return i;
    return -1;
}

int section_find_by_part(const Document& doc, int part) {
    // An index outside 1..parts.count, or no section table, answers 0.
    if (part < 1 || part > doc.parts.count || !doc.sections) return 0;
    const int id = doc_part_id(doc, part);
    // Part id 0 means no id, and matching it would hit every section with no part.
    if (id == 0) return 0;
    // Searched from the last down, so with duplicates the later section wins.
    for (int i = doc.section_count; i >= 1; --i)
        if (doc.sections[i].partId == id) return i;
    return 0;
}

int section_max_number(const Document& doc) {
    int best = 0;
    // best starts at 0, so negative numbers are never reported and an empty table gives 0.
    for (int i = 1; doc.sections && i <= doc.section_count; ++i)
        best = std::max(best, doc.sections[i].number);
    return best;
}
