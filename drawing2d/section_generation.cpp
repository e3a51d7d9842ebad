// Regeneration of the associative sections: selection and copies of the
// parts to cut, the view beyond the cut, the cut faces, the placement of
// the drawing, its automatic dimensions, and the dimensions bound to it.
#include "drawing2d/section_generation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "app/cursors.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_create.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hidden_lines.h"
#include "drawing2d/sections.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/return_codes.h"
#include "foundation/vec_matrix.h"
#include "input/ucs.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/deletion.h"
#include "model/generated_parts.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/model_queries.h"
#include "model/part_boxes.h"
#include "model/part_copies.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "projectfile/undo.h"
#include "views/view_services.h"

namespace {

// Read and written through section_model_changed. section_regenerate_if_enabled acts only while it
// is nonzero, and section_regenerate_all sets it back to 0.
int model_changed = 0;
// One-shot: the next section_generate that makes copies consumes it, deletes the copies and
// returns KV_FAIL.
bool fail_next = false;

// Part kinds. Section drawings get kKindSection or kKindFrozenSection, and section_select_parts
// skips both kinds so a drawing is never cut again. kKindView marks the part made by
// section_build_view.
constexpr int kKindSection = 11;
constexpr int kKindFrozenSection = 12;
constexpr int kKindView = 28;
// Half the thickness of the slab in which a face counts as lying in the cut.
constexpr double kCutSlab = 0.0001;

// 0-based axis index of the normal of a cut code (1 z, 2 y, 3 x).
int normal_axis(int code) {
    // For example, code -2 gives abs 2 and axis 1 (y); codes 3 and -3 give 0 (x).
    const int a = std::abs(code);
    return a == 1 ? 2 : a == 2 ? 1 : 0;
}

// The first add copies its bounds; each later add widens them. The box stays empty until a part
// with points is added.
struct Box {
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    bool empty = true;
    void add(const double lo[3], const double hi[3]) {
        for (int k = 0; k < 3; ++k) {
            min[k] = empty ? lo[k] : std::min(min[k], lo[k]);
            max[k] = empty ? hi[k] : std::max(max[k], hi[k]);
        }
        empty = false;
    }
};

// The cached box of a part; false when the part has no points.
bool part_box(Document* doc, int part, double lo[3], double hi[3]) {
    // doc_part_bounding_box reports 0 on success and takes its bounds interleaved per axis: x low,
    // x high, then y, then z.
    return doc_part_bounding_box(doc, part, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]) == 0;
}

Box parts_box(Document* doc, std::span<const int> parts) {
    Box box;
    for (int p : parts) {
        double lo[3], hi[3];
        if (p > 0 && part_box(doc, p, lo, hi)) box.add(lo, hi);
    }
    return box;
}

// IntList is 1-based, so its entries are items[1..count]. A null list, null items or a count below
// 1 gives an empty span.
std::span<const int> items(const IntList* list) {
    if (!list || !list->items || list->count < 1) return {};
    return {list->items + 1, static_cast<size_t>(list->count)};
}

void update_part(Document* doc, int part, uint32_t mask) {
    doc_part_update_and_notify(doc, part, mask, 0, 0, 0, 0, 0, 0);
}

// A fresh persistent id for a part: one above the highest issued.
int give_fresh_id(Document* doc, int part) {
    // The counter is raised to the id just given, so two calls in a row give distinct ids.
    const int id = doc_part_id_max_update(doc) + 1;
    doc_part_set_id(doc, part, id);
    doc_set_part_id_max(doc, id);
    return id;
}

// The coordinates of the parts to cut (points and reference points), kept
// while a rotated section turns the model, and put back bit for bit: turning
// back would not give the same doubles.
class SavedCoordinates {
public:
    // Point p's coordinates sit at coords[3p + 1..3p + 3], and reference point r of a part at
    // coords[part][3r + 1..3r + 3]. Each run stores one part's block. Parts without points or
    // reference points add no run.
    void take(Document* doc, std::span<const int> parts) {
        for (int part : parts) {
            const int first = doc_part_first_point(*doc, part);
            const int last = doc_part_last_point(*doc, part);
            if (first >= 1 && last >= first) {
                const double* c = doc->points.coords + 3 * first + 1;
                points_.push_back({first, std::vector<double>(c, c + 3 * (last - first + 1))});
            }
            const int n = doc_part_ref_point_count(*doc, part);
            if (n > 0 && doc->part_refpts.coords && doc->part_refpts.coords[part]) {
                const double* c = doc->part_refpts.coords[part] + 4;
                refs_.push_back({part, std::vector<double>(c, c + 3 * n)});
            }
        }
    }
    // Writes each run back to the same indices. The parts' point ranges and reference point counts
    // must not change between take and restore.
    void restore(Document* doc) const {
        for (const Run& r : points_)
            std::memcpy(doc->points.coords + 3 * r.at + 1, r.values.data(),
                        r.values.size() * sizeof(double));
        for (const Run& r : refs_)
            std::memcpy(doc->part_refpts.coords[r.at] + 4, r.values.data(),
                        r.values.size() * sizeof(double));
    }

private:
    struct Run {
        int at;  // first point, or the part of reference points
        std::vector<double> values;
    };
    std::vector<Run> points_, refs_;
};

// Turns the parts by minus the section's angle about its axis and centre.
void turn_parts(Document* doc, int index, const IntList* parts) {
    // An axis shorter than geom_tolerance leaves the parts unturned. The rotation is copied into
    // the 1-based layout that doc_parts_rotate_points expects, at m[3i + j] for i and j in 1..3,
    // with the centre at c1[1..3].
    double axis[3], centre[3];
    section_rotation_axis(*doc, index, axis);
    section_rotation_centre(*doc, index, centre);
    Point3 unit{axis[0], axis[1], axis[2]};
    const double length = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    if (length <= geom_tolerance) return;
    unit = {unit.x / length, unit.y / length, unit.z / length};
    double m0[9];
    matrix_rotation_axis_angle3(m0, &unit, -section_rotation_angle(*doc, index));
    double m[13] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * (i + 1) + (j + 1)] = m0[3 * i + j];
    const double c1[4] = {0, centre[0], centre[1], centre[2]};
    doc_parts_rotate_points(doc, parts, c1, m, 0);
    doc_parts_rotate_ref_points(doc, parts, m, c1);
}

// 1-based 3 x 3 products and rotations, m[3i + j].
using M3 = std::array<double, 13>;
// Diagonal entries of a 1-based 3 x 3 sit at 4, 8 and 12; index 0 is unused.
M3 identity3() {
    M3 m{};
    m[4] = m[8] = m[12] = 1;
    return m;
}
// out = a · b, so in mul(t, mul(b, a)) the matrix a acts on a point first and t last.
M3 mul(const M3& a, const M3& b) {
    M3 out{};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k) out[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return out;
}
M3 rx(double t) {
    M3 m{};
    matrix_rotation_x3(m.data(), t);
    return m;
}
M3 ry(double t) {
    M3 m{};
    matrix_rotation_y3(m.data(), t);
    return m;
}
M3 rz(double t) {
    M3 m{};
    matrix_rotation_z3(m.data(), t);
    return m;
}

// Places the drawing of section `index` (the part `part`): turned into its
// projection plane, moved beside the cut parts, flattened, faces turned to
// the viewer, edges given the default attributes.
void place_drawing(Document* doc, int index, int part, int c, bool faces, int recompute,
                   const Box& box) {
    // The placement is computed only when recompute is set or none is stored yet. It is then saved
    // in the section record, so later regenerations keep the drawing where it was. q falls back to
    // the cut's own plane when no projection plane is set.
    Section* s = section_record(doc, index);
    const int q = s->projectionPlane != 0 ? s->projectionPlane : std::abs(c);
    double rotation[13] = {};
    double translation[4] = {};
    if (recompute || s->placementFixed == 0) {
        section_placement_transform(c, q, s->quarterTurns, box.min, box.max, rotation,
                                    translation + 1);
        std::memcpy(s->placementTransform.m3, rotation, sizeof rotation);
        std::memcpy(s->placementTranslation, translation, sizeof translation);
        s->placementFixed = 1;
    } else {
        std::memcpy(rotation, s->placementTransform.m3, sizeof rotation);
        std::memcpy(translation, s->placementTranslation, sizeof translation);
    }
    // Each point becomes rotation · point + translation, and its coordinate along q's normal is
    // set to 0. For q = 1 that is z.
    const int flat = normal_axis(q);
    for (int p = doc_part_first_point(*doc, part); p <= doc_part_last_point(*doc, part); ++p) {
        double v[3];
        doc_point(*doc, 0, p, &v[0], &v[1], &v[2]);
        double w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = rotation[3 * (i + 1) + 1] * v[0] + rotation[3 * (i + 1) + 2] * v[1] +
                   rotation[3 * (i + 1) + 3] * v[2] + translation[i + 1];
        w[flat] = 0.0;
        doc_set_point_raw(doc, 0, p, w[0], w[1], w[2]);
    }
    if (faces) {
        for (int f = doc_part_first_face(*doc, part); f <= doc_part_last_face(*doc, part); ++f)
            doc_face_orient_to_view_type(doc, f, q);
    }
    // Edges are re-created with their own points, faces, pen and line type through the
    // default-attribute setter.
    if (!doc_part_has_no_edges(*doc, part)) {
        for (int e = doc_part_first_edge(*doc, part); e <= doc_part_last_edge(*doc, part); ++e) {
            int a = 0, b = 0, f1 = 0, f2 = 0, lt = 1, pen = 1;
            doc_edge_points_signed(*doc, 0, e, &a, &b);
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            doc_edge_pen_linetype(*doc, 0, e, &lt, &pen);
            doc_set_edge_default_attributes(doc, 0, e, a, b, f1, f2, lt, pen);
        }
    }
    update_part(doc, part, 0);
}

// Texts the user put on the old drawing outlive it on the new one; texts
// tied to one of its points go with the drawing, as its points do.
void hand_over_texts(Document* doc, int old_id, int new_id) {
    // Texts with ownerPoint 0 belong to the part as a whole and move to the new id. The old_id
    // test keeps texts owned by no part (id 0) from being taken over.
    for (int t = 1; t <= doc->text_count; ++t) {
        TextObject& text = doc->texts[t];
        if (old_id != 0 && text.ownerPartId == old_id && text.ownerPoint == 0)
            text.ownerPartId = new_id;
    }
}

}  // namespace

// =============================================================================
// Entry points
// =============================================================================

int section_model_changed(int value) {
    // -1 only reads the flag; any other value stores it.
    if (value != -1) model_changed = value;
    return model_changed;
}

void section_generation_fail_next(bool fail) {
    fail_next = fail;
}

void section_regenerate_if_enabled(Document* doc, int index, int mode) {
    // Runs only when live update is on and the model has changed since the last regeneration.
    if (doc && doc_asso_live_update(doc, -1) != 0 && section_model_changed(-1) != 0)
        section_regenerate_all(doc, index, mode);
}

void section_regenerate_all(Document* doc, int index, int mode) {
    // Mode 0 does nothing and mode 1 takes an undo checkpoint first. Mode 2 skips sections with at
    // least one input. index 0 means every section, walked from the last to the first.
    if (!doc || doc->section_count < 1 || !doc->sections || mode == 0) return;
    ui2_push_wait_cursor(doc);
    if (mode == 1) projfile_undo_checkpoint(doc, 0);
    for (int i = doc->section_count; i >= 1; --i) {
        if (index != 0 && i != index) continue;
        // A record read only in part names no cut.
        if (!section_type_valid(*doc, i) || section_is_frozen(*doc, i) != 0) continue;
        if (mode == 2 && section_input_count(*doc, i) >= 1) continue;
        section_regenerate(doc, i, 0);
    }
    // Cleared after the loop, so a later section_regenerate_if_enabled waits for the next change.
    section_model_changed(0);
    view_redraw_all(doc);
    ui2_push_arrow_cursor(doc);
}

void section_regenerate(Document* doc, int index, int recomputePlacement) {
    if (!doc || index < 1 || index > doc->section_count || !section_type_valid(*doc, index)) return;
    // The point count taken here tells later whether generation added any points at all.
    const int points_before = doc_point_count(doc, -1);
    const int number = section_key(*doc, index);
    const int old_part = section_part(*doc, index);
    const int old_id = section_part_id(*doc, index);
    // A frozen section still has its dimension display invalidated but keeps its old drawing.
    if (old_part > 0) {
        dim_invalidate_section_display(doc, old_part);
        if (section_is_frozen(*doc, index) != 0) return;
    }
    // The UCS is switched off for the whole regeneration and restored at the end; section_generate
    // does the same inside.
    const int ucs = input_ucs_enabled(doc, -1);
    input_ucs_enabled(doc, 0);
    ui2_push_wait_cursor(doc);

    IntList parts{};
    // The section's part id is 0 from here until the new drawing receives its id.
    section_collect_input_parts(doc, index, &parts);
    section_set_part(doc, index, 0);

    // Type 7 is the rotated section. Coordinates are saved before turning and copied back after,
    // and the parts are then notified of changed points.
    const bool rotated = section_type(*doc, index) == 7;
    SavedCoordinates saved;
    if (rotated) {
        saved.take(doc, items(&parts));
        turn_parts(doc, index, &parts);
    }
    const int made = section_generate(doc, index, &parts, recomputePlacement);
    if (rotated) {
        saved.restore(doc);
        doc_parts_update_and_notify(doc, &parts, kPartChangedPoints, 0, 0, 0, 0, 0);
    }

    // Without a new drawing (nonzero result, or no point added) the old drawing is deleted and
    // nothing takes its place.
    if (made != 0 || doc_point_count(doc, -1) == points_before) {
        if (old_part > 0) doc_part_range_delete(doc, old_part, old_part, 1, 0, number, 1);
    } else {
        Section* s = section_record(doc, index);
        // The new drawing is the last part of the table.
        int part = doc_part_count(*doc);
        // Its final place beside the model.
        for (int p = doc_part_first_point(*doc, part); p <= doc_part_last_point(*doc, part); ++p) {
            double x, y, z;
            doc_point(*doc, 0, p, &x, &y, &z);
            doc_set_point_raw(doc, 0, p, x + s->placementOffset[0], y + s->placementOffset[1],
                              z + s->placementOffset[2]);
        }
        const int refs = doc_part_ref_point_count(*doc, part);
        for (int r = 1; r <= refs && doc->part_refpts.coords[part]; ++r)
            for (int k = 0; k < 3; ++k)
                doc->part_refpts.coords[part][3 * r + 1 + k] += s->placementOffset[k];

        // A fresh id, so the old drawing and the new one can be told apart while both exist.
        const int new_id = give_fresh_id(doc, part);
        section_set_part(doc, index, new_id);
        doc_part_set_type(doc, part,
                          section_is_frozen(*doc, index) ? kKindFrozenSection : kKindSection);
        // With its own layer, the section's layer is used and made visible if hidden. Otherwise
        // the next free layer is chosen, ignoring both drawings.
        if (s->ownLayer) {
            doc_part_set_layer(doc, part, s->layer);
            if (!doc_layer_is_visible(*doc, s->layer, 0, 0))
                doc_layer_set_visible(doc, s->layer, 1);
        } else {
            // The old drawing is about to go and the new one has no layer
            // yet: neither counts as using one.
            const int skip[2] = {part, old_part};
            s->layer = doc_next_free_layer(*doc, skip);
            doc_part_set_layer(doc, part, s->layer);
        }
        update_part(doc, part, kPartChangedLayer);
        // Deleting the old part renumbers the parts after it, so the drawing is looked up again by
        // its id.
        if (old_part > 0) {
            hand_over_texts(doc, old_id, new_id);
            doc_part_range_delete(doc, old_part, old_part, 1, 0, number, 1);
            part = doc_part_index_by_id(*doc, new_id);
        }
        s = section_record(doc, index);
        // Overall dimensions come from the new drawing's box. list is a 1-based list holding the
        // one part.
        if (s->autoDimension && part > 0) {
            double lo[3] = {}, hi[3] = {};
            part_box(doc, part, lo, hi);
            const int list[2] = {0, part};
            dim_auto_overall(doc, 1, list, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2],
                             dim_count(doc, -1), s->objectUnits, s->dimensionStyle);
        }
        if (number > 0) section_set_key(doc, index, number);
        if (part > 0) update_part(doc, part, 0);
        // Dimensions bound to the section get their reference offsets against the new drawing.
        section_update_dimension_offsets(doc, index);
        input_refresh_command_ui();
        ui2_push_arrow_cursor(doc);
    }
    projfile_undo_snapshots_armed(1);
    input_ucs_enabled(doc, ucs);
    array_free(&parts);
}

int section_generate(Document* doc, int index, IntList* parts, int recomputePlacement) {
    // The value and id columns of points and edges are allocated before any copying adds to them.
    doc_points_alloc_values(doc);
    doc_points_alloc_ids(doc);
    doc_edges_alloc_values(doc);
    doc_edges_alloc_ids(doc);
    // Milling attributes, cursor feedback and the UCS are turned off while parts are copied and
    // cut, then restored in reverse order at the end.
    const int milling = doc->settings.Zeige_fraesattribute;
    doc->settings.Zeige_fraesattribute = 0;
    const int ucs = input_ucs_enabled(doc, -1);
    input_ucs_enabled(doc, 0);
    const int feedback = doc_cursor_feedback(doc, -1);
    doc_cursor_feedback(doc, 0);

    // The box is taken from the input parts before sorting. Sorting them ascending fixes the order
    // in which section_select_parts appends one copies entry per part, so parts->items[k] and
    // copies->items[k] stay paired.
    const Box box = parts_box(doc, items(parts));
    if (parts && parts->items && parts->count > 1)
        std::sort(parts->items + 1, parts->items + 1 + parts->count);

    const Section& s = *section_record(doc, index);
    // Rotated sections take their code from the rotated cut; the others derive it from the section
    // type.
    const int c = section_type(*doc, index) == 7 ? section_rotated_cut_code(*doc, index)
                                                 : section_signed_cut_code(s.type);
    const int a = std::abs(c);
    const double position = s.cutPosition;
    const bool with_view = s.withView != 0;

    int result = KV_FAIL;
    const int parts_before = doc_part_count(*doc);
    IntList copies{};
    // The copies are appended one after the other, so they occupy parts_before + 1 to parts_before
    // + made.
    const int made = section_select_parts(doc, parts, c, position, &copies);
    if (made > 0 && fail_next) {
        fail_next = false;
        doc_part_range_delete(doc, parts_before + 1, doc_part_count(*doc), 0, 0, 0, 1);
    } else if (made > 0) {
        const int first_copy = parts_before + 1;
        const int last_copy = parts_before + made;
        // The view looks at the cut from the kept side. For example, c = 1 gives view -1 and c =
        // -2 gives view -2.
        if (with_view) section_build_view(doc, index, first_copy, last_copy, a == 2 ? c : -c);
        const int faces = section_build_cut_faces(doc, index, parts, &copies, a, position);
        // The copies are deleted once the view and the cut faces are built from them. Any part
        // still above parts_before is built output, and the last one is the drawing.
        doc_part_range_delete(doc, first_copy, last_copy, 0, 0, 0, 1);
        if (doc_part_count(*doc) > parts_before) {
            const int part = doc_part_count(*doc);
            update_part(doc, part, 0);
            // Success needs cut faces or a view; a part without either is left in place and the
            // result stays KV_FAIL.
            if (faces > 0 || with_view) {
                place_drawing(doc, index, part, c, faces > 0, recomputePlacement, box);
                result = KV_OK;
            }
        }
    }
    array_free(&copies);

    projfile_undo_snapshots_armed(1);
    doc->settings.Zeige_fraesattribute = milling;
    doc_cursor_feedback(doc, feedback);
    ui2_push_arrow_cursor(doc);
    input_ucs_enabled(doc, ucs);
    return result;
}

// =============================================================================
// Selection and copies
// =============================================================================

int section_select_parts(Document* doc, const IntList* parts, int code, double position,
                         IntList* copies) {
    // copies receives exactly one entry per input part, the copy's number or 0, in the order of
    // parts.
    copies->count = 0;
    Point3 plane[3];
    // Without three plane points, no copy is made and copies stays empty.
    if (plane_points_for_view_type(code, position, plane) != 0) return 0;
    const int axis = normal_axis(code);
    int made = 0;
    for (int part : items(parts)) {
        const int kind = doc_part_type(*doc, part);
        double lo[3] = {}, hi[3] = {};
        const bool has_box = part_box(doc, part, lo, hi);
        // Example: code 1 at position 5. A part with z in [1, 3] is removed, one in [6, 9] is kept
        // whole, and one spanning 5 is cut. A part without a box counts as neither removed nor
        // kept.
        const bool removed = has_box && (code > 0 ? hi[axis] < position : lo[axis] > position);
        if (kind == kKindSection || kind == kKindFrozenSection || removed) {
            array_int_append(0, copies);
            continue;
        }
        const bool kept = has_box && (code > 0 ? lo[axis] >= position : hi[axis] <= position);
        // A whole kept part without faces is copied as it is, since there is nothing to cut.
        if (kept && doc_part_has_no_faces(*doc, part)) {
            if (doc_copy_part_with_offset(doc, part, 1, 0, 0, 0, nullptr, nullptr, 0, 0, 0) == 0) {
                const int copy = doc_part_count(*doc);
                give_fresh_id(doc, copy);
                array_int_append(copy, copies);
                ++made;
            } else {
                array_int_append(0, copies);
            }
            continue;
        }
        // A one-part list keeps the pairing of copies entries with input parts.
        IntList one{};
        array_int_append(part, &one);
        made += section_copy_part_list(doc, &one, plane, copies);
        array_free(&one);
    }
    return made;
}

int section_copy_part_list(Document* doc, const IntList* parts, const Point3 plane[3],
                           IntList* copies) {
    // The plane's normal, towards the kept side.
    const Point3 u{plane[1].x - plane[0].x, plane[1].y - plane[0].y, plane[1].z - plane[0].z};
    const Point3 v{plane[2].x - plane[0].x, plane[2].y - plane[0].y, plane[2].z - plane[0].z};
    Point3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = {n.x / length, n.y / length, n.z / length};
    int made = 0;
    for (int part : items(parts)) {
        // Parts lacking faces or edges get a 0 entry and no copy.
        if (doc_part_has_no_faces(*doc, part) || doc_part_has_no_edges(*doc, part)) {
            array_int_append(0, copies);
            continue;
        }
        // The test uses the face normal and the part's first point only.
        if (doc_part_face_count(*doc, part) == 1) {
            Point3 fn{};
            doc_face_normal_vec(doc, doc_part_first_face(*doc, part), &fn, 0);
            double q[3];
            doc_point(*doc, 0, doc_part_first_point(*doc, part), &q[0], &q[1], &q[2]);
            const double side =
                (q[0] - plane[0].x) * n.x + (q[1] - plane[0].y) * n.y + (q[2] - plane[0].z) * n.z;
            // A single face standing across the plane would show as a line
            // only; one on the removed side is not seen at all.
            if (std::fabs(fn.x * n.x + fn.y * n.y + fn.z * n.z) < geom_tolerance ||
                side < -geom_tolerance) {
                array_int_append(0, copies);
                continue;
            }
        }
        // A failed copy still takes its slot as 0.
        if (doc_copy_part_with_offset(doc, part, 1, 0, 0, 0, nullptr, nullptr, 0, 0, 0) != 0) {
            array_int_append(0, copies);
            continue;
        }
        const int copy = doc_part_count(*doc);
        give_fresh_id(doc, copy);
        array_int_append(copy, copies);
        ++made;
    }
    return made;
}

// =============================================================================
// The view beyond the cut and the cut faces
// =============================================================================

int section_build_view(Document* doc, int index, int first, int last, int view) {
    // Each copy is updated before parts_box reads the cached boxes.
    const Section& s = *section_record(doc, index);
    IntList list{};
    for (int p = first; p <= last; ++p) {
        update_part(doc, p, 0);
        array_int_append(p, &list);
    }
    const Box box = parts_box(doc, items(&list));
    if (box.empty) {
        array_free(&list);
        return 0;
    }
    const double dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1],
                 dz = box.max[2] - box.min[2];
    // The window margin is 1 % of the box diagonal. A 30 × 40 × 0 box has diagonal 50, giving
    // margin 0.5.
    const double margin = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.01;
    int i1 = 1, i2 = 2, i3 = 3;
    // geom_plane_axes gives 1-based axis numbers, hence the - 1 when indexing the box.
    geom_plane_axes(view, &i1, &i2, &i3);
    double x0 = box.min[i1 - 1] - margin, x1 = box.max[i1 - 1] + margin;
    double y0 = box.min[i2 - 1] - margin, y1 = box.max[i2 - 1] + margin;
    // A negative code looks from the other side: the standard camera
    // mirrors only the horizontal axis (up stays up), so only that range
    // is negated; negating both would clip the view to a sliver.
    if (view < 0) std::swap(x0, x1), x0 = -x0, x1 = -x1;
    double alpha = 0, beta = 0;
    doc_axo_angles(*doc, &alpha, &beta);
    ViewTransform camera{};
    ogl2_camera_for_view_type_window(doc, &camera, view, alpha, beta, nullptr, x0, x1, y0, y1);

    HiddenLineSegment *visible = nullptr, *hidden = nullptr;
    HiddenPoint* points = nullptr;
    int point_count = 0, visible_count = 0, hidden_count = 0;
    // Only the copies are drawn, without hatch lines and without text boxes.
    const int rc =
        hidden_visible_edges(doc, &list, 0, 0, &visible, &hidden, &point_count, &visible_count,
                             &hidden_count, &points, view, alpha, beta, &camera, 0, 0);
    array_free(&list);

    int part = 0;
    // The first new point and edge numbers mark where to truncate the tables if building fails.
    const int first_point = doc_point_count(doc, -1) + 1;
    const int first_edge = doc_edge_count(doc, -1) + 1;
    bool ok = rc >= 0;
    // Each 2D point goes back to model space at depth 0. Output point k becomes point first_point
    // - 1 + k, and segment point numbers are shifted the same way.
    for (int k = 1; ok && k <= point_count; ++k) {
        Point3 m{};
        ogl2_view_point_to_model_at_depth(*doc, view, &camera, points[k].x, points[k].y, 0.0, &m);
        ok = doc_add_point_xyz(doc, 0, m.x, m.y, m.z) >= 1;
    }
    auto add_edges = [&](const HiddenLineSegment* segments, int count, bool is_hidden) {
        for (int k = 1; ok && k <= count; ++k) {
            const HiddenLineSegment& g = segments[k];
            int pen = 0, line_type = 0;
            if (!section_segment_edge_style(s, g, is_hidden, &pen, &line_type)) continue;
            ok = doc_add_edge(doc, 0, first_point - 1 + g.startPoint, first_point - 1 + g.endPoint,
                              0, 0, line_type, pen) >= 1;
        }
    };
    add_edges(visible, visible_count, false);
    // Hidden pieces become edges only when the section shows hidden edges.
    if (s.showHiddenEdges) add_edges(hidden, hidden_count, true);
    const int last_edge = doc_edge_count(doc, -1);
    // The part gets the new points and edges and an empty face range, faces + 1 to faces.
    if (ok && last_edge >= first_edge) {
        const int faces = doc_face_count(doc, -1);
        part = doc_add_part_with_entry(doc, 0, kKindView, first_point, doc_point_count(doc, -1),
                                       faces + 1, faces, first_edge, last_edge);
    }
    if (part < 1) {
        // Nothing to show, or a table that could not grow: leave no trace.
        doc_edge_count(doc, first_edge - 1);
        doc_point_count(doc, first_point - 1);
        // 0 means nothing to show; KV_FAIL means a table could not grow.
        part = ok ? 0 : KV_FAIL;
    } else {
        update_part(doc, part, 0);
    }
    // Every output of hidden_visible_edges is freed here, including when rc is negative.
    std::free(visible);
    std::free(hidden);
    std::free(points);
    return part;
}

// Hidden segments always take the section's hidden line type and take its hidden pen only when
// that pen is 1 or more. A segment with a point number below 1, pen 0 or line type 0 is dropped;
// so a hiddenLineType of 0 drops every hidden segment.
int section_segment_edge_style(const Section& section, const HiddenLineSegment& segment, int hidden,
                               int* pen, int* lineType) {
    *pen = segment.pen;
    *lineType = segment.lineType;
    if (hidden) {
        *lineType = section.hiddenLineType;
        if (section.hiddenPen >= 1) *pen = section.hiddenPen;
    }
    return segment.startPoint >= 1 && segment.endPoint >= 1 && *pen != 0 && *lineType != 0;
}

int section_build_cut_faces(Document* doc, int index, const IntList* parts, const IntList* copies,
                            int a, double position) {
    // Example: position 10 gives the slab [9.9999, 10.0001].
    const int axis = normal_axis(a);
    const double lo = position - kCutSlab, hi = position + kCutSlab;
    int last_copy = 0;
    for (int c : items(copies)) last_copy = std::max(last_copy, c);
    // The section record is copied by value before faces are added.
    const Section hatch = *section_record(doc, index);
    // Neighbouring cut faces are told apart by the direction of their
    // hatch: the sign of the angle changes after every face, across parts.
    double angle = hatch.hatchAngle;
    int made = 0;
    // parts->items[k] is the source of copies->items[k], as section_select_parts appends one entry
    // per part in order.
    for (int k = 1; copies && k <= copies->count; ++k) {
        const int copy = copies->items[k];
        if (copy < 1) continue;
        const int source = parts && k <= parts->count ? parts->items[k] : 0;
        IntList faces{};
        for (int f = doc_part_first_face(*doc, copy); f <= doc_part_last_face(*doc, copy); ++f) {
            // A face lies in the cut when every point of its index list is inside the slab. An
            // empty list or null pointer never counts; index signs are dropped.
            const int n = doc_face_index_count(*doc, 0, f);
            const int* list = doc_face_index_list(*doc, 0, f);
            bool inside = n > 0 && list;
            for (int j = 0; inside && j < n; ++j) {
                const double v = doc_point_coordinate(*doc, 0, std::abs(list[j]), axis + 1);
                inside = v >= lo && v <= hi;
            }
            if (inside) array_int_append(f, &faces);
        }
        if (faces.count > 0) {
            // The selected faces go into one new part, whose points are flattened onto 0 along the
            // cut axis.
            const int part = doc_copy_faces_multiple(doc, &faces, 1, 0, 0, 0);
            if (part > 0) {
                for (int p = doc_part_first_point(*doc, part); p <= doc_part_last_point(*doc, part);
                     ++p)
                    doc_set_point_coordinate(doc, 0, p, axis + 1, 0.0);
                for (int f = doc_part_first_face(*doc, part); f <= doc_part_last_face(*doc, part);
                     ++f) {
                    hatch_set_face_from_values(doc, f, source, hatch.hatchType, hatch.objectUnits,
                                               angle, hatch.hatchSpacing, hatch.hatchLineType,
                                               hatch.hatchPen);
                    angle = -angle;
                }
                made += doc_part_face_count(*doc, part);
            }
        }
        array_free(&faces);
    }
    // The parts after the last copy, namely the view part if one was built and each face part made
    // here, go to doc_parts_merge_trailing. section_generate then takes the last part as the
    // drawing.
    if (made > 0 && last_copy > 0) doc_parts_merge_trailing(doc, last_copy + 1);
    return made;
}

// =============================================================================
// Placement
// =============================================================================

void section_placement_transform(int c, int q, int k, const double min[3], const double max[3],
                                 double rotation[13], double translation[3]) {
    // a mirrors for codes 1 (x, 180) and 3 or -2 (z, 180). b turns the cut plane into the
    // projection plane, picked by abs(c) * 10 + q; 11, 22 and 33 keep the identity. t applies k
    // quarter turns about q's normal: y for 2, x for 3, z otherwise.
    M3 a = identity3();
    if (c == 1) a = rx(180);
    if (c == 3 || c == -2) a = rz(180);
    M3 b = identity3();
    switch (std::abs(c) * 10 + q) {
        case 12:
            b = rx(90);
            break;
        case 13:
            b = mul(rz(90), rx(90));
            break;
        case 21:
            b = rx(-90);
            break;
        case 23:
            b = rz(90);
            break;
        case 31:
            b = mul(rx(-90), rz(-90));
            break;
        case 32:
            b = rz(-90);
            break;
        default:
            break;
    }
    const double turn = 90.0 * k;
    const M3 t = q == 2 ? ry(turn) : q == 3 ? rx(turn) : rz(turn);
    const M3 r = mul(t, mul(b, a));
    std::copy(r.begin(), r.end(), rotation);

    // u and v are q's in-plane axes and uc and vc the cut plane's, 0-based. With c = -1, q = 1 and
    // k = 0 the rotation is identity and translation[u] = max[u] - min[u], so a point at the box's
    // low u edge lands on its high u edge, beside the parts.
    int u = 1, v = 2, n = 3, uc = 1, vc = 2;
    geom_plane_axes(q, &u, &v, &n);
    geom_plane_axes(std::abs(c), &uc, &vc, &n);
    --u, --v, --uc, --vc;
    translation[0] = translation[1] = translation[2] = 0.0;
    translation[u] = max[u];
    translation[v] = min[v];
    if (c == 1) {
        translation[u] -= min[uc];
        translation[v] += max[vc];
    } else if (c == 3 || c == -2) {
        translation[u] += min[uc];
        translation[v] -= min[vc];
    } else {
        translation[u] -= min[uc];
        translation[v] -= min[vc];
    }
}

// =============================================================================
// Dimensions bound to a section
// =============================================================================

int section_part_point_by_assoc(Document* doc, int modelPointId, int part) {
    // Id 0 or a missing part gives 0 without a lookup.
    if (modelPointId == 0 || part < 1) return 0;
    return doc_part_point_by_assoc(*doc, part, static_cast<unsigned>(modelPointId), 1);
}

void section_update_dimension_offsets(Document* doc, int index) {
    const int part = section_part(*doc, index);
    const int number = section_key(*doc, index);
    double offset[3];
    section_placement_offset(*doc, index, &offset[0], &offset[1], &offset[2]);
    for (int d = dim_count(doc, -1); d >= 1; --d) {
        // Only dimensions carrying this section's key are updated; free dimensions and a key of 0
        // are skipped.
        if (dim_type(doc, d, 0) == kDimFree || number == 0 || dim_section_key(doc, d) != number)
            continue;
        int u = 1, v = 2, n = 3;
        geom_plane_axes(doc->dims.records[d].plane, &u, &v, &n);
        --u, --v;
        // References 0 and 1 come from dim_get_refs and 2 and 3 from dim_get_ref3. The last two
        // are written back through the second setter as its entries 0 and 1.
        DimensionRef refs[4];
        dim_get_refs(doc, d, &refs[0], &refs[1], 0);
        dim_get_ref3(doc, d, &refs[2], &refs[3], 0);
        // Where the model point a reference names lies in the drawing.
        auto at = [&](const DimensionRef& r, double* su, double* sv) {
            // Only kind-1 references, which name a model point, are mapped: through the point's id
            // to the drawing point that carries it as association.
            if (r.kind != 1 || part < 1) return false;
            const int p = section_part_point_by_assoc(doc, doc_point_id(*doc, 0, r.point), part);
            if (p < 1) return false;
            double c[3];
            doc_point(*doc, 0, p, &c[0], &c[1], &c[2]);
            *su = c[u] - offset[u];
            *sv = c[v] - offset[v];
            return true;
        };
        double su = 0, sv = 0;
        for (int j = 0; j < 4; ++j)
            if (at(refs[j], &su, &sv)) dim_set_section_ref_offset(doc, d, j, su, sv);
        for (int j = 0; j < 2; ++j)
            if (at(refs[2 + j], &su, &sv)) dim_set_section_ref_offset2(doc, d, j, su, sv);
        // Resetting the display makes the dimension pick up the new offsets.
        dim_reset_display(doc, d, 0);
    }
}
