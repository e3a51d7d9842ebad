// Operations over the whole dimension table: extents for fitting views,
// rescaling after a unit or scale change, copying records with renumbered
// references (merging another project, copying parts) and the copies that
// follow copied parts.
#include "dimensions/dimension_table_ops.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_references.h"
#include "dimensions/dimension_table.h"
#include "dimensions/display_builders.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "model/cabinet_configs.h"
#include "model/dimension_key.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"

namespace {

// Slots added by dim_copy_with_parts whenever the table is exactly full before a copy.
constexpr int kCopyGrowStep = 30;

// Types 0..18 except angular (3) and radial (4); free slots (-1) are not linear.
bool is_linear(int type) {
    return type >= 0 && type <= 18 && type != kDimAngular && type != kDimRadial;
}

// Types whose third and fourth references (ref3, ref4) are copied and renumbered.
bool has_direction_refs(int type) {
    return type == 2 || (type >= 5 && type <= 18);
}

// Types that carry two signed direction points.
bool has_direction_points(int type) {
    return type == 5 || type == 15 || type == 16 || type == 17;
}

// The two view points by which a dimension widens the extents.
bool view_points(Document* doc, int index, int type, const ViewTransform* view, double out[4]) {
    PlaneFrame frame{};
    // Angular dimensions widen the extents by their two arc ends, radial ones by start and text
    // point, and all others by the ends of their dimension line. Any geometry failure returns
    // false, and the caller skips the dimension.
    if (type == kDimAngular) {
        AngularGeometry g{};
        if (dim_angular_geometry(doc, index, view, &frame, &g, 0) != 0) return false;
        out[0] = g.arc_end1.view_x, out[1] = g.arc_end1.view_y;
        out[2] = g.arc_end2.view_x, out[3] = g.arc_end2.view_y;
        return true;
    }
    if (type == kDimRadial) {
        RadialGeometry g{};
        if (dim_radial_geometry(doc, index, view, &frame, &g) != 0) return false;
        out[0] = g.start.view_x, out[1] = g.start.view_y;
        out[2] = g.text_point.view_x, out[3] = g.text_point.view_y;
        return true;
    }
    DimensionGeometry g{};
    if (dim_linear_geometry(doc, DimensionKey{0, 0, index, 0}, view, &frame, &g, 0, 0) != 0)
        return false;
    out[0] = g.line_start.view_x, out[1] = g.line_start.view_y;
    out[2] = g.line_end.view_x, out[3] = g.line_end.view_y;
    return true;
}

// Widens [lo, hi] so that it includes [min, max].
void merge_axis(double* lo, double* hi, double min, double max) {
    *lo = std::min(*lo, min);
    *hi = std::max(*hi, max);
}

}  // namespace

// ---- extents -----------------------------------------------------------------------------

void dim_extents_widen(Document* doc, int index, int sheet, double min[4], double max[4], double x1,
                       double y1, double x2, double y2) {
    // The margin is 1.6 text heights: a text height of 2.5 gives 4. A paper text height goes to
    // millimetres and is then scaled to a model length.
    double m = 1.6 * dim_text_height(doc, index, sheet);
    if (!dim_in_object_units(doc, index, sheet))
        m = unit_scale_length(*doc, 0, unit_to_mm(*doc, m), 0, 0);
    int u = 1, v = 2, w = 3;
    geom_plane_axes(dim_plane(doc, index, sheet), &u, &v, &w);
    // Axis numbers outside 1..3 leave min and max as the caller set them.
    if (u < 1 || u > 3 || v < 1 || v > 3 || w < 1 || w > 3) return;
    // The third axis gets an empty range (DBL_MAX, -DBL_MAX); dim_extents only merges the plane's
    // own two axes.
    min[w] = DBL_MAX;
    max[w] = -DBL_MAX;
    min[u] = std::min(x1, x2) - m;
    max[u] = std::max(x1, x2) + m;
    min[v] = std::min(y1, y2) - m;
    max[v] = std::max(y1, y2) + m;
}

void dim_extents(Document* doc, int view_type, double angle1, double angle2, double box3[6],
                 double box2[4]) {
    // With no used dimension the boxes stay exactly as the caller initialised them.
    if (!doc || dim_used_count(doc) == 0) return;
    ViewTransform view{};
    ogl2_camera_for_view_type(doc, &view, view_type, angle1, angle2, nullptr);
    for (int i = 1; i <= dim_count(doc, -1); ++i) {
        const int type = dim_type(doc, i, 0);
        if (type == kDimFree) continue;
        if (!doc_layer_is_visible(*doc, dim_layer(doc, i, 0), 0, 0)) continue;
        const int plane = dim_plane(doc, i, 0);
        // Only dimensions whose plane equals the view type count; the sign of a standard plane
        // then picks the same axes as its positive.
        if (plane != view_type) continue;
        double p[4];
        if (!view_points(doc, i, type, &view, p)) continue;
        // Fresh arrays for each dimension, because dim_extents_widen fills only the axes of the
        // plane.
        double min[4] = {0, 0, 0, 0}, max[4] = {0, 0, 0, 0};
        dim_extents_widen(doc, i, 0, min, max, p[0], p[1], p[2], p[3]);
        // Plane 1 merges x and y, plane 2 merges x and z, plane 3 merges y and z, and plane 5
        // merges into box2.
        switch (plane) {
            case 1:
            case -1:
                merge_axis(&box3[0], &box3[1], min[1], max[1]);
                merge_axis(&box3[2], &box3[3], min[2], max[2]);
                break;
            case 2:
            case -2:
                merge_axis(&box3[0], &box3[1], min[1], max[1]);
                merge_axis(&box3[4], &box3[5], min[3], max[3]);
                break;
            case 3:
            case -3:
                merge_axis(&box3[2], &box3[3], min[2], max[2]);
                merge_axis(&box3[4], &box3[5], min[3], max[3]);
                break;
            case 5:
                merge_axis(&box2[0], &box2[1], min[1], max[1]);
                merge_axis(&box2[2], &box2[3], min[2], max[2]);
                break;
            default:
                break;
        }
    }
}

// ---- rescaling ---------------------------------------------------------------------------

void dim_rescale(Document* doc, double factor, int convert_text) {
    if (!doc || !doc->dims.records) return;
    // The factor goes from the other unit into the one the inch mode now names, so the mode must
    // already be switched when this runs.
    const double text_factor = doc->inch_mode ? kUnitInchPerMm : kUnitMmPerInch;
    for (int i = 1; i <= doc->dims.count; ++i) {
        Dimension& r = doc->dims.records[i];
        // Only linear dimensions have a line distance scaled; angular and radial records keep
        // theirs.
        if (is_linear(r.type)) r.line_distance *= factor;
        if (convert_text) r.text_height *= text_factor;
    }
    // Every cache holds the old lengths.
    dim_invalidate_display_all(doc);
}

void unit_convert_dimension_style(Document* doc, CabinetConfig* config, double factor) {
    if (!doc || !config) return;
    // The lengths are scaled before the unit is recorded, so the config is never marked with the
    // new unit while holding old lengths.
    doc_cabinet_config_scale_lengths(config, factor);
    // The lengths are now in the new drawing unit, and the record says so.
    doc_cabinet_config_set_unit(doc, config);
}

// ---- copies ------------------------------------------------------------------------------

int dim_map_number(int number, const IntList* parts, int PartEntry::*first, int PartEntry::*last,
                   const PartEntry* part_table, int part_count, int mode) {
    // Mode -1 keeps the number.
    if (mode == -1) return number;
    const bool empty = !parts || parts->count < 1 || !parts->items;
    // With no list, mode 0 yields 0 and any other mode keeps the number.
    if (empty) return mode == 0 ? 0 : number;
    // Counts the points or edges of earlier valid entries, so mode 0 numbers the listed ranges one
    // after another. For example, parts with points 10..14 and 30..32 map 31 to 5 + 31 - 30 + 1 =
    // 7.
    int position = 0;
    for (int k = 1; k <= parts->count; ++k) {
        const int part = parts->items[k];
        if (part < 1 || part > part_count || !part_table) continue;
        const int a = part_table[part].*first, b = part_table[part].*last;
        if (a < 1 || b < a) continue;  // an empty run
        if (number >= a && number <= b) return mode == 0 ? position + number - a + 1 : number;
        position += b - a + 1;
    }
    // A number inside no listed range yields 0 in every mode except -1.
    return 0;
}

namespace {

// Applies one DimensionMergeOffsets and one part list to every kind of number a record holds. The
// offset is added even when the mapping yields 0.
struct Renumbering {
    const DimensionMergeOffsets& off;
    const IntList* parts;
    const PartEntry* table;
    int part_count;
    int mode;

    int point(int n) const {
        return off.point_offset + dim_map_number(n, parts, &PartEntry::first_point,
                                                 &PartEntry::last_point, table, part_count, mode);
    }
    int edge(int n) const {
        return off.edge_offset + dim_map_number(n, parts, &PartEntry::first_edge,
                                                &PartEntry::last_edge, table, part_count, mode);
    }
    // Mode 0 maps n to part_offset plus what array_int_find gives for n in the list. Other modes
    // keep n, when the list is empty or n is found, plus part_offset; otherwise the result is
    // part_offset alone.
    int part(int n) const {
        const bool empty = !parts || parts->count < 1 || !parts->items;
        if (mode == 0) return off.part_offset + (empty ? 0 : array_int_find(n, parts));
        return off.part_offset + (empty || array_int_find(n, parts) > 0 ? n : 0);
    }
    // Kind 1 renumbers a point, kind 2 a part, and kind 3 shifts a dimension number. Other kinds,
    // and every kind under mode -1, stay as they are.
    void ref(DimensionRef* r) const {
        if (mode == -1) return;
        switch (r->kind) {
            case 1:
                r->point = point(r->point);
                break;
            case 2:
                r->part = part(r->part);
                break;
            case 3:
                r->dimension += off.dimension_offset;
                break;
            default:
                break;
        }
    }
    // A direction point keeps its sign, which tells the side of the line.
    int signed_point(int n) const { return n < 0 ? -point(-n) : point(n); }
};

// A zero key stays 0. Kind 1 takes key_offset1 and every other kind key_offset2.
int cut_key(int key, int kind, const DimensionMergeOffsets& off) {
    if (key == 0) return 0;
    return key + (kind == 1 ? off.key_offset1 : off.key_offset2);
}

}  // namespace

int dim_copy_from(Document* doc, int target_number, int source_number,
                  const DimensionMergeOffsets* offsets, const Dimension* source_records,
                  const DimensionRemap* remap) {
    DimensionTable& t = doc->dims;
    // The target must be an existing slot; the source index is not range-checked here.
    if (!source_records || target_number < 1 || target_number > t.count || !t.records)
        return KV_FAIL;
    // Without offsets every offset is 0.
    const DimensionMergeOffsets none{};
    const DimensionMergeOffsets& off = offsets ? *offsets : none;
    const PartTable* table = remap ? remap->source_parts : nullptr;
    // Without a remap the mode is 1 with no list, which keeps every point, edge and part number.
    const Renumbering map{off, remap ? remap->parts : nullptr, table ? table->entries : nullptr,
                          table ? table->count : 0, remap ? remap->mode : 1};
    // The source may be this very table: read it whole before writing.
    const Dimension s = source_records[source_number];
    // Starts from the target's own record, so fields not copied below keep the target's values.
    Dimension r = t.records[target_number];

    r.type = s.type;
    r.section_owner_key = s.section_owner_key;
    // Only a positive owner key is shifted.
    if (s.section_owner_key > 0) r.section_owner_key += off.section_offset;
    r.plane = s.plane;
    r.decimals = s.decimals;
    r.architectural = s.architectural;
    r.text_pen = s.text_pen;
    r.line_pen = s.line_pen;
    r.extension_pen = s.extension_pen;
    r.terminator_pen = s.terminator_pen;
    r.text_height = s.text_height;
    r.text_width_ratio = s.text_width_ratio;
    r.extension_linetype = s.extension_linetype;
    r.terminator_kind = s.terminator_kind;
    r.terminator_size = s.terminator_size;
    r.layer = s.layer;
    r.text_ratio = s.text_ratio;
    std::copy(std::begin(s.font_name), std::end(s.font_name), std::begin(r.font_name));
    r.line_distance = s.line_distance;
    r.tolerance_plus = s.tolerance_plus;
    r.tolerance_minus = s.tolerance_minus;
    r.architectural_factor = s.architectural_factor;
    r.tolerance_factor1 = s.tolerance_factor1;
    r.tolerance_factor2 = s.tolerance_factor2;
    r.highlight = 0;

    for (int k = 0; k < 4; ++k) {
        r.section_offsets[k][0] = s.section_offsets[k][0];
        r.section_offsets[k][1] = s.section_offsets[k][1];
        r.cut_refs[k] = cut_key(s.cut_refs[k], s.cut_ref_kinds[k], off);
        // The kind is zeroed together with an empty key, so an empty cut reference always has kind
        // 0.
        r.cut_ref_kinds[k] = s.cut_refs[k] == 0 ? 0 : s.cut_ref_kinds[k];
    }
    for (int k = 0; k < 2; ++k) {
        r.section_offsets2[k][0] = s.section_offsets2[k][0];
        r.section_offsets2[k][1] = s.section_offsets2[k][1];
        r.cut_refs2[k] = cut_key(s.cut_refs2[k], s.cut_ref_kinds2[k], off);
        r.cut_ref_kinds2[k] = s.cut_refs2[k] == 0 ? 0 : s.cut_ref_kinds2[k];
    }
    r.cut_ref_count = s.cut_ref_count;

    // Other types keep the target's ref3 and ref4.
    if (has_direction_refs(s.type)) {
        r.ref3 = s.ref3;
        r.ref4 = s.ref4;
        map.ref(&r.ref3);
        map.ref(&r.ref4);
    }
    if (has_direction_points(s.type))
        for (int k = 0; k < 2; ++k) r.direction_points[k] = map.signed_point(s.direction_points[k]);

    r.extension_length_kind = s.extension_length_kind;
    r.extension_length = s.extension_length;  // a dimension never reads it; kept as stored
    r.extension_length1 = s.extension_length1;
    r.extension_length2 = s.extension_length2;
    r.diameter_prefix = s.diameter_prefix;
    r.text_offset = s.text_offset;
    r.text_position = s.text_position;
    std::copy(std::begin(s.text_before), std::end(s.text_before), std::begin(r.text_before));
    std::copy(std::begin(s.text_after), std::end(s.text_after), std::begin(r.text_after));
    std::copy(std::begin(s.text_below), std::end(s.text_below), std::begin(r.text_below));
    std::copy(std::begin(s.name), std::end(s.name), std::begin(r.name));
    r.in_object_units = s.in_object_units;

    if (is_linear(s.type)) {
        r.ref1 = s.ref1;
        r.ref2 = s.ref2;
        map.ref(&r.ref1);
        map.ref(&r.ref2);
    }
    if (s.type == kDimAngular) {
        // Angular edges go through the edge mapping, while radial arc points below go through the
        // point mapping.
        for (int k = 0; k < 2; ++k) r.angle_edges[k] = map.edge(s.angle_edges[k]);
        r.angle_variant = s.angle_variant;
        r.arc_radius = s.arc_radius;
    }
    if (s.type == kDimRadial) {
        r.arc_end_mode = s.arc_end_mode;
        r.arc_factor = s.arc_factor;
        r.arc_variant = s.arc_variant;
        r.leader_angle = s.leader_angle;
        r.referenced = s.referenced;
        for (int k = 0; k < 3; ++k) r.arc_points[k] = map.point(s.arc_points[k]);
    }
    // Written back in one store, after every read of the source.
    t.records[target_number] = r;
    return KV_OK;
}

int dim_copy_with_parts(Document* doc, int point_before, int edge_before, const IntList* parts) {
    // A null Document or an empty list does nothing and returns 0.
    if (!doc || !parts || parts->count < 1) return 0;
    // Fixed before the loop, so copies appended during it are not copied again.
    const int before = dim_count(doc, -1);
    DimensionMergeOffsets off{};
    off.point_offset = point_before;
    off.edge_offset = edge_before;
    // The model copies the dimensions right after the copy of the first
    // listed part, which is then the last part; the copy of entry k follows
    // as part count - 1 + k.
    off.part_offset = doc->parts.count - 1;
    // Kind-3 references in ref3 and ref4 shift past the old table. Linear copies whose ref1 or
    // ref2 is of kind 3 are skipped below.
    off.dimension_offset = before;
    // Mode 0 numbers the copied points and edges by their order in the list.
    const DimensionRemap remap{parts, &doc->parts, 0};
    for (int i = 1; i <= before; ++i) {
        if (!doc->dims.records || doc->dims.records[i].type == kDimFree) continue;
        // Grows whenever the table is exactly full, even for a dimension that is then skipped.
        if (dim_count(doc, -1) >= dim_capacity(doc, -1) && dim_grow(doc, kCopyGrowStep) != 0)
            return -1;
        if (!dim_depends_only_on_parts(doc, i, parts)) continue;
        const Dimension& d = doc->dims.records[i];
        if (d.ref1.kind == 3 || d.ref2.kind == 3) continue;
        // dim_add seeds the slot from the model style; dim_copy_from then overwrites the copied
        // fields.
        const int slot = dim_add(doc);
        if (slot < 0) return -1;
        // dim_add may have moved the records.
        dim_copy_from(doc, slot, i, &off, doc->dims.records, &remap);
    }
    return 0;
}
