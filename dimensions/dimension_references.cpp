// References of the dimensions into the model, kept in step while points,
// edges and parts are removed: numbers above a removed range move down, a
// reference into the range deletes its dimension. Also whether a dimension
// depends on given parts, and the search for the dimension that sizes a
// placeholder part between two of its reference points.
#include "dimensions/dimension_references.h"

#include <cstdlib>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_names.h"
#include "dimensions/dimension_table.h"
#include "dimensions/services_used.h"
#include "foundation/grow_array.h"
#include "model/dimension_key.h"
#include "model/document.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"

namespace {

// The viewport kind that marks a sheet's own dimension.
constexpr int kSheetDimensionKind = -23;

// Linear means a used type that is neither angular nor radial.
bool is_linear(int type) {
    return type >= 0 && type <= 18 && type != kDimAngular && type != kDimRadial;
}

// The rule for one old number: above the range it drops by shift, below it
// stays; true when it lay in the removed range.
bool removed(int* n, int first, int last, int shift) {
    // With first 5, last 7 and shift 3, 4 stays, 6 is reported removed and left as is, and 9
    // becomes 6.
    if (*n >= first && *n <= last) return true;
    if (*n > last) *n -= shift;
    return false;
}

// Point references (kind 1) of a pair; true when one of them was removed.
bool shift_point_refs(DimensionRef* a, DimensionRef* b, int first, int last, int shift) {
    // Only point references are renumbered; part references (kind 2) pass untouched.
    for (DimensionRef* r : {a, b})
        if (r->kind == 1 && removed(&r->point, first, last, shift)) return true;
    return false;
}

// The types that carry a second pair of references, read with dim_get_ref3.
bool has_direction_refs(int type) {
    return type == 2 || type == 5 || type == 12 || type == 13 || type == 14 || type == 18;
}

// The types that carry a pair of point numbers, read with dim_get_index_pair.
bool has_direction_points(int type) {
    return type == 5 || type == 15 || type == 16 || type == 17;
}

bool listed(const IntList* parts, int part) {
    if (!parts || !parts->items) return false;
    for (int k = 1; k <= parts->count; ++k)
        if (parts->items[k] == part) return true;
    return false;
}

// The own dimensions of the plot sheets, viewports from the last to the
// first so a deleted one does not move those still to come.
void renumber_sheet_dimensions(Document* doc, int first, int last, int shift) {
    const int sheets = plot_sheet_count(doc, -1);
    for (int row = 1; row <= sheets; ++row) {
        for (int col = plot_viewport_count(*doc, row); col >= 1; --col) {
            if (plot_viewport_kind(*doc, row, col) != kSheetDimensionKind) continue;
            if (!plot_viewport_dimension(doc, row, col)) continue;
            DimensionRef a{}, b{};
            // A sheet dimension is addressed by its viewport number, with the sheet as the last
            // argument.
            dim_get_refs(doc, col, &a, &b, row);
            if (shift_point_refs(&a, &b, first, last, shift))
                plot_delete_viewport(doc, row, col);
            else
                dim_set_refs(doc, col, &a, &b, row);
        }
    }
}

}  // namespace

// ---- removals ----------------------------------------------------------------------------

void dim_renumber_references(Document* doc, int first, int last, int shift, int /*section_key*/) {
    if (!doc) return;
    // dim_count is read again on each pass, and the loop stops if the record array is gone.
    for (int i = 1; doc->dims.records && i <= dim_count(doc, -1); ++i) {
        const int type = dim_type(doc, i, 0);
        if (type == kDimFree) continue;
        // Dimensions with a section key are left as they are, radial ones included.
        const bool in_section = dim_section_key(doc, i) != 0;
        if (type == kDimRadial) {
            if (!in_section) dim_radial_points_removed(doc, i, first, last, shift);
            continue;
        }
        if (!is_linear(type) || in_section) continue;

        DimensionRef a{}, b{};
        dim_get_refs(doc, i, &a, &b, 0);
        // Any measured point in the removed range deletes the whole dimension, before anything is
        // written back.
        if (shift_point_refs(&a, &b, first, last, shift)) {
            dim_delete(doc, i);
            continue;
        }
        DimensionRef c{}, d{};
        if (has_direction_refs(type)) {
            dim_get_ref3(doc, i, &c, &d, 0);
            if (shift_point_refs(&c, &d, first, last, shift)) {
                dim_delete(doc, i);
                continue;
            }
        }
        int p = 0, q = 0;
        if (has_direction_points(type)) {
            dim_get_index_pair(doc, i, &p, &q, 0);
            // The pair is compared and stored back without its sign.
            p = std::abs(p);
            q = std::abs(q);
            if (removed(&p, first, last, shift) || removed(&q, first, last, shift)) {
                dim_delete(doc, i);
                continue;
            }
        }
        // Nothing of the dimension fell into the range: store the shifted numbers.
        dim_set_refs(doc, i, &a, &b, 0);
        if (has_direction_refs(type)) dim_set_ref3(doc, i, &c, &d, 0);
        if (has_direction_points(type)) dim_set_index_pair(doc, i, p, q, 0);
    }
    // The plot sheets' own dimensions are renumbered by the same rule after the model's.
    renumber_sheet_dimensions(doc, first, last, shift);
}

int dim_radial_points_removed(Document* doc, int index, int first, int last, int shift) {
    int p[3] = {};
    dim_get_radial_points(doc, index, &p[0], &p[1], &p[2], 0);
    for (int& n : p) {
        // Any one of the three points in the range deletes the dimension; the result is 0 either
        // way.
        if (removed(&n, first, last, shift)) {
            dim_delete(doc, index);
            return 0;
        }
    }
    dim_set_radial_points(doc, index, p[0], p[1], p[2], 0);
    return 0;
}

void dim_angle_refs_removed(Document* doc, int first, int last, int shift, int /*section_key*/) {
    if (!doc) return;
    for (int i = 1; doc->dims.records && i <= dim_count(doc, -1); ++i) {
        // Only angular dimensions outside sections are renumbered, by their two edge numbers.
        if (dim_type(doc, i, 0) != kDimAngular || dim_section_key(doc, i) != 0) continue;
        int e[2] = {};
        dim_get_angle_refs(doc, i, &e[0], &e[1], 0);
        if (removed(&e[0], first, last, shift) || removed(&e[1], first, last, shift)) {
            dim_delete(doc, i);
            continue;
        }
        dim_set_angle_refs(doc, i, e[0], e[1], 0);
    }
}

void dim_parts_removed(Document* doc, int first, int last) {
    if (!doc || dim_used_count(doc) == 0) return;
    // Parts shift down by the length of the removed range; removing parts 3 to 4 gives n = 2, so
    // part 6 becomes 4.
    const int n = last - first + 1;
    for (int i = 1; doc->dims.records && i <= dim_count(doc, -1); ++i) {
        if (!is_linear(dim_type(doc, i, 0))) continue;
        DimensionRef a{}, b{};
        dim_get_refs(doc, i, &a, &b, 0);
        bool gone = false;
        for (DimensionRef* r : {&a, &b})
            if (r->kind == 2 && removed(&r->part, first, last, n)) gone = true;
        if (gone)
            dim_delete(doc, i);
        else
            dim_set_refs(doc, i, &a, &b, 0);
    }
}

// ---- dependencies ------------------------------------------------------------------------

int dim_point_in_parts(Document* doc, int point, const IntList* parts) {
    // 1 as soon as any listed part contains the point.
    if (!doc || !parts || !parts->items) return 0;
    for (int k = 1; k <= parts->count; ++k)
        if (doc_part_has_point(*doc, point, parts->items[k])) return 1;
    return 0;
}

int dim_edge_in_parts(Document* doc, int edge, const IntList* parts) {
    if (!doc || !parts || !parts->items) return 0;
    for (int k = 1; k <= parts->count; ++k)
        if (doc_part_has_edge(*doc, edge, parts->items[k])) return 1;
    return 0;
}

int dim_ref_depends_on_parts(Document* doc, int index, const IntList* parts, int which) {
    DimensionRef a{}, b{};
    dim_get_refs(doc, index, &a, &b, 0);
    const DimensionRef& r = which == 0 ? a : b;
    if (r.kind != 2) return 0;
    // 0 when the chosen reference (which 0 picks the first, any other value the second) is not a
    // part reference, 1 when its part is listed, -1 when it is not.
    return listed(parts, r.part) ? 1 : -1;
}

int dim_depends_only_on_parts(Document* doc, int index, const IntList* parts) {
    if (!doc || !dim_record(doc, index, 0)) return 0;
    // A section's dimension depends only on the part of its section, and is counted as dependent
    // only when that part is listed.
    if (const int key = dim_section_key(doc, index)) {
        const int section = section_find_by_key(*doc, key);
        const int part = section > 0 ? section_part(*doc, section) : 0;
        return part > 0 && listed(parts, part) ? 1 : 0;
    }
    const int type = dim_type(doc, index, 0);
    if (type == kDimAngular) {
        int e[2] = {};
        dim_get_angle_refs(doc, index, &e[0], &e[1], 0);
        return dim_edge_in_parts(doc, e[0], parts) && dim_edge_in_parts(doc, e[1], parts) ? 1 : 0;
    }
    if (type == kDimRadial) {
        int p[3] = {};
        dim_get_radial_points(doc, index, &p[0], &p[1], &p[2], 0);
        for (int n : p)
            if (!dim_point_in_parts(doc, n, parts)) return 0;
        return 1;
    }
    if (!is_linear(type)) return 0;
    DimensionRef a{}, b{};
    dim_get_refs(doc, index, &a, &b, 0);
    for (const DimensionRef* r : {&a, &b}) {
        // A reference that is neither a part nor a point reference does not stop the dimension
        // from counting as dependent.
        if (r->kind == 2 && !listed(parts, r->part)) return 0;
        if (r->kind == 1 && !dim_point_in_parts(doc, r->point, parts)) return 0;
    }
    return 1;
}

int dim_depends_on_parts(Document* doc, int part, int index) {
    int items[2] = {0, part};
    // A list holding only part: slot 0 is unused because the readers start at items[1].
    const IntList one{1, 1, items};
    return dim_depends_only_on_parts(doc, index, &one);
}

// ---- the dimension that sizes a placeholder part ------------------------------------------

namespace {

bool same_pair(int r1, int r2, int a, int b) {
    // The order of the pair does not matter.
    return (r1 == a && r2 == b) || (r1 == b && r2 == a);
}

// The linear dimensions from `first` on, in order, until `match` answers true.
template <typename Match>
int find_linear(Document* doc, int first, int* dimension, Match&& match) {
    // A start below 1 begins at 1. The records are read directly, and the first match ends the
    // search with 0; -1 means no match.
    for (int i = first < 1 ? 1 : first; doc->dims.records && i <= doc->dims.count; ++i) {
        if (doc->dims.records[i].type == kDimFree || !dim_is_linear_type(doc, i, 0)) continue;
        if (match(i)) {
            if (dimension) *dimension = i;
            return 0;
        }
    }
    return -1;
}

}  // namespace

int dim_find_between_ref_points(Document* doc, int part, int* dimension, int first, int a, int b) {
    return find_linear(doc, first, dimension, [&](int i) {
        const Dimension& d = doc->dims.records[i];
        // Both references must be reference points of the same part, covering a and b in either
        // order.
        return d.ref1.kind == 2 && d.ref2.kind == 2 && d.ref1.part == part && d.ref2.part == part &&
               same_pair(d.ref1.ref_point, d.ref2.ref_point, a, b);
    });
}

int dim_find_asking_dimension(Document* doc, int part, int* index, int start, int a, int b) {
    if (!doc) return -1;
    double alpha = 0.0, beta = 0.0;
    // The axonometric angles are read once and used for every candidate's camera.
    doc_axo_angles(*doc, &alpha, &beta);
    return find_linear(doc, start, index, [&](int i) {
        if (!dim_depends_on_parts(doc, part, i)) return false;
        // The measured points as the dimension's own view sees them.
        ViewTransform view{};
        // The geometry is built with a camera for the dimension's own plane, not the current pane.
        ogl2_camera_for_view_type(doc, &view, dim_plane(doc, i, 0), alpha, beta, nullptr);
        PlaneFrame frame{};
        DimensionGeometry g{};
        if (dim_linear_geometry(doc, DimensionKey{0, 0, i, 0}, &view, &frame, &g, 0, 0) != 0)
            return false;
        // Both measured points must lie on parts; otherwise the candidate is skipped.
        if (g.p1.part == 0 || g.p2.part == 0) return false;
        return same_pair(g.p1.index, g.p2.index, a, b) &&
               projfile_dimension_name_asks_value(doc, i) != 0;
    });
}
