// Merging a loaded project behind the open Document (see merge_project.h).
#include "projectfile/merge_project.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/degree_math.h"
#include "model/cabinet_configs.h"
#include "model/change_notify.h"
#include "model/compaction.h"
#include "model/drawing_units.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layer_merge.h"
#include "model/lights.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "model/attribute_columns.h"
#include "projectfile/merge_steps.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kMergeFailed = 2;

// A signed reference moved by an offset, its sign kept; 0 stays "none".
int shift_signed(int value, int offset) {
    if (value == 0) return 0;
    return value > 0 ? value + offset : value - offset;
}

int shift_nonzero(int value, int offset) {
    return value != 0 ? value + offset : 0;
}

// Room for the scratch's elements behind the Document's, with the slack
// the adders keep free, so that no table is reallocated (and copied whole)
// again while the elements go in. False when a table that the steps cannot
// do without cannot grow; nothing is added then. *parts_zero_from: from
// which part slot on the cache entries are known to be zero (0: none).
bool make_room(Document* doc, const Document& src, int* parts_zero_from) {
    constexpr long long kSlack = 64;
    // Grows a table of `capacity` to hold `count` + `more` + the slack.
    auto shortfall = [&](long long capacity, long long count, long long more) {
        const long long need = count + more + kSlack - capacity;
        return more > 0 && need > 0 ? need : 0;
    };
    if (const long long n = shortfall(doc->points.capacity, doc->points.count, src.points.count))
        if (n > INT_MAX || doc_grow_points(doc, static_cast<int>(n)) != 0) return false;
    // Faces grow on their own as they are added: a failure here is not final.
    if (const long long n = shortfall(doc->faces.capacity, doc->faces.count, src.faces.count))
        if (n <= INT_MAX) doc_grow_faces(doc, 0, static_cast<int>(n));
    // The edges go in right behind the count: their slots are not zeroed
    // first (projfile_merge_document clears what is left of them after).
    if (const long long n = shortfall(doc->edges.capacity, doc->edges.count, src.edges.count))
        if (n > INT_MAX || doc_grow_edges_unwritten(doc, static_cast<int>(n), src.edges.count) != 0)
            return false;
    bool room = true;
    if (const long long n =
            shortfall(doc->faces.index_capacity, doc->faces.index_used, src.faces.index_used))
        room = n <= INT_MAX && doc_grow_face_indices(doc, static_cast<int>(n)) == 0;
    if (const long long n = shortfall(doc->parts.capacity, doc->parts.count, src.parts.count))
        room =
            room && n <= INT_MAX &&
            doc_grow_parts_zeroed(doc, static_cast<int>(n), doc->parts.count, parts_zero_from) >= 0;
    // No edge goes in: the room behind the count is zero again.
    if (!room) doc_edges_set_unread(doc);
    return room;
}

// Points 1..n of `src`, scaled by f, behind the Document's as doc_add_point
// adds them one by one in world coordinates (ids and values cleared),
// where the table has the room for all of them: one pass without the calls.
// False, with nothing added, where they must go one by one.
bool append_points_scaled(Document* doc, const Document& src, double f) {
    PointTable& t = doc->points;
    const int P = t.count, n = src.points.count;
    if (doc->ucs.on || !t.coords || static_cast<long long>(P) + n + 5 > t.capacity) return false;
    const double* from = src.points.coords + 4;
    double* to = t.coords + 3 * static_cast<size_t>(P) + 4;
    for (size_t k = 0; k < 3 * static_cast<size_t>(n); ++k) to[k] = from[k] * f;
    if (t.ids) std::fill(t.ids + P + 1, t.ids + P + n + 1, 0);
    if (t.assoc) std::fill(t.assoc + P + 1, t.assoc + P + n + 1, AssocRecord{0, 0});
    t.count = P + n;
    section_model_changed(1);
    return true;
}

// Faces 1..n of `src` behind the Document's as doc_add_face adds them one
// by one (entries moved by point_offset, away from 0; an entry outside the
// source's index array reads 0), where the tables have the room for all of
// them and no hatch entries: records and entries in one pass. False, with
// nothing added, where they must go one by one.
bool append_faces_shifted(Document* doc, const Document& src, int point_offset) {
    FaceTable& t = doc->faces;
    const FaceTable& s = src.faces;
    const int F = t.count, n = s.count;
    if (t.hatch || !t.records || !t.indices || static_cast<long long>(F) + n + 5 >= t.capacity)
        return false;
    // Records back to back from entry 1 on, as the reader leaves them, hold
    // their entries as one run: records and entries then go in a straight
    // pass each, as the loop below would place them.
    long long entries = 0;
    bool back_to_back = s.indices != nullptr;
    for (int i = 1; i <= n; ++i) {
        const FaceRecord r = s.records[i];
        back_to_back &= r.count >= 0 && r.start == entries + 1;
        entries += std::max(r.count, 0);
    }
    back_to_back &= entries <= s.index_used;
    if (t.index_used + entries + 6 >= t.index_capacity) return false;
    int used = t.index_used;
    if (back_to_back) {
        for (int i = 1; i <= n; ++i)
            t.records[F + i] = FaceRecord{s.records[i].count, s.records[i].start + used};
        const int* from = s.indices + 1;
        int* to = t.indices + used + 1;
        for (long long k = 0; k < entries; ++k) to[k] = shift_signed(from[k], point_offset);
        t.index_used = used + static_cast<int>(entries);
        t.count = F + n;
        return true;
    }
    for (int i = 1; i <= n; ++i) {
        const FaceRecord r = s.records[i];
        const int count = std::max(r.count, 0);
        t.records[F + i] = FaceRecord{count, used + 1};
        int* to = t.indices + used + 1;
        if (s.indices && r.start >= 1 &&
            static_cast<long long>(r.start) + count - 1 <= s.index_used) {
            const int* from = s.indices + r.start;
            for (int k = 0; k < count; ++k) to[k] = shift_signed(from[k], point_offset);
        } else {
            for (int k = 0; k < count; ++k) {
                const long long at = static_cast<long long>(r.start) + k;
                to[k] = s.indices && at >= 1 && at <= s.index_used
                            ? shift_signed(s.indices[at], point_offset)
                            : 0;
            }
        }
        used += count;
    }
    t.index_used = used;
    t.count = F + n;
    return true;
}

// Group reference points are scaled like the parts' ones: a project drawn
// in another unit would otherwise keep its groups' handles at the old size.
void scale_group_ref_points(Document* doc, int first_group, double f) {
    const RefPointTable& t = doc->groups.refpts;
    if (!t.counts || !t.coords || std::fabs(f - 1.0) <= geom_tolerance) return;
    for (int g = first_group; g <= doc->groups.count; ++g) {
        double* c = t.coords[g];
        for (int j = 1; c && j <= t.counts[g]; ++j)
            for (int k = 1; k <= 3; ++k) c[3 * j + k] *= f;
    }
}

}  // namespace

// =============================================================================

int projfile_merge_points(Document* doc, const Document& src, double f, int point_id_offset,
                          int edge_id_offset) {
    const int P = doc->points.count, n = src.points.count;
    if (n < 1 || !src.points.coords) return 0;
    // Taken from the user coordinate system when it is on; without it the
    // coordinates are world ones already, and go the adder's short way.
    const int ucs = doc->ucs.on ? 1 : 0;
    const bool run = append_points_scaled(doc, src, f);
    for (int i = 1; i <= n && !run; ++i) {
        const double* c = src.points.coords + 3 * i + 1;
        if (doc_add_point(doc, 0, c[0] * f, c[1] * f, c[2] * f, ucs) < 0) return i - 1;
    }
    if (src.points.ids && doc->points.ids)
        for (int i = 1; i <= n; ++i)
            doc->points.ids[P + i] = shift_nonzero(src.points.ids[i], point_id_offset);
    if (src.points.assoc && doc->points.assoc) {
        for (int i = 1; i <= n; ++i) {
            AssocRecord r = src.points.assoc[i];
            // The value refers to a point (kind 1) or an edge by persistent id.
            if (r.key != 0)
                r.key += static_cast<uint32_t>(r.type == 1 ? point_id_offset : edge_id_offset);
            doc->points.assoc[P + i] = r;
        }
    }
    return n;
}

int projfile_merge_edges(Document* doc, const Document& src, int point_offset, int face_offset,
                         int edge_id_offset) {
    const int E = doc->edges.count, n = src.edges.count;
    if ((src.edge_banding_switch || src.edge_router_switch) && doc_edges_alloc_attributes(doc) != 0)
        return -1;
    // Coatings: each loaded router-table entry becomes the Document's equal
    // entry, or a new one.
    std::vector<int> coating(static_cast<size_t>(std::max(src.fbl_count, 0)) + 1, 0);
    for (int k = 1; k <= src.fbl_count && src.fbl_records; ++k)
        coating[static_cast<size_t>(k)] = doc_fbl_find_or_append(doc, &src.fbl_records[k], 1);
    const EdgeAttributes& empty = doc_edge_attributes_empty();
    // The record is large: it is copied only for edges that bring their own.
    EdgeAttributes a{};
    // Edges without attributes on either side go in a column at a time where
    // no edge needs more than its values.
    const bool run = !src.edges.attributes &&
                     doc_append_edges_shifted(doc, src.edges, n, point_offset, face_offset) == n;
    for (int i = 1; i <= n && !run; ++i) {
        const EdgeAttributes* record = &empty;
        if (src.edges.attributes) {
            a = src.edges.attributes[i];
            const int entry = a.router_entry;
            a.router_entry =
                entry >= 1 && entry <= src.fbl_count ? coating[static_cast<size_t>(entry)] : 0;
            record = &a;
        }
        if (doc_add_edge_with_attributes(doc, shift_signed(src.edges.start[i], point_offset),
                                         shift_signed(src.edges.end[i], point_offset),
                                         shift_nonzero(src.edges.face1[i], face_offset),
                                         shift_nonzero(src.edges.face2[i], face_offset),
                                         src.edges.linetype[i], src.edges.pen[i], record) < 0)
            return -1;
    }
    if (src.edges.ids && doc->edges.ids)
        for (int i = 1; i <= n; ++i)
            doc->edges.ids[E + i] = shift_nonzero(src.edges.ids[i], edge_id_offset);
    return n;
}

int projfile_merge_faces(Document* doc, const Document& src, int point_offset) {
    const int n = src.faces.count;
    if (n < 1 || !src.faces.records) return 0;
    if (append_faces_shifted(doc, src, point_offset)) return n;
    std::vector<int> list;
    for (int i = 1; i <= n; ++i) {
        const FaceRecord r = src.faces.records[i];
        const int count = std::max(r.count, 0);
        list.assign(static_cast<size_t>(count) + 1, 0);
        for (int k = 0; k < count && src.faces.indices; ++k) {
            const int at = r.start + k;
            const int v = at >= 1 && at <= src.faces.index_used ? src.faces.indices[at] : 0;
            list[static_cast<size_t>(k) + 1] = shift_signed(v, point_offset);
        }
        if (doc_add_face(doc, 0, count, list.data()) < 0) return i - 1;
    }
    return n;
}

namespace {

// projfile_merge_parts. zero_from > 0: the part slots from there on are
// fresh from the growth that made room, with zero cache entries; they are
// opened all at once without being read.
int merge_parts(Document* doc, const Document& src, int point_offset, int face_offset,
                int edge_offset, int zero_from) {
    const int n = src.parts.count;
    const int first = doc->parts.count + 1;
    const bool opened = zero_from > 0 && n > 0 && doc_parts_append_slots(doc, n, zero_from) == 0;
    for (int i = 1; i <= n; ++i) {
        const PartEntry& e = src.parts.entries[i];
        const int part = opened ? first + i - 1 : doc_add_part(doc, 0);
        if (part < 0) return i - 1;
        const bool faces = e.last_face > 0, edges = e.last_edge > 0;
        doc_part_set_entry(
            doc, part, e.type, e.first_point + point_offset, e.last_point + point_offset,
            faces ? e.first_face + face_offset : 1, faces ? e.last_face + face_offset : 0,
            edges ? e.first_edge + edge_offset : 0, edges ? e.last_edge + edge_offset : 0);
    }
    return n;
}

}  // namespace

int projfile_merge_parts(Document* doc, const Document& src, int point_offset, int face_offset,
                         int edge_offset) {
    return merge_parts(doc, src, point_offset, face_offset, edge_offset, 0);
}

namespace {

// The reference points of the parts 1..M of `src`, scaled by f, onto the
// Document's parts behind part_offset, all in one pool (types and ids
// zero), where no target part has arrays yet: one block where one per item
// and array would each be allocated. False, with nothing changed, where
// they must go item by item.
bool pool_ref_points(Document* doc, const Document& src, int part_offset, double f, int* added) {
    const RefPointTable& s = src.part_refpts;
    RefPointTable* t = &doc->part_refpts;
    const int M = src.parts.count;
    if (!t->counts || !t->coords || part_offset + M > doc->parts.capacity) return false;
    auto brings = [&s](int i) { return s.counts[i] >= 1 && s.coords[i]; };
    for (int i = 1; i <= M; ++i)
        if (brings(i) && (t->coords[part_offset + i] || t->counts[part_offset + i] != 0))
            return false;
    for (int i = 1; i <= M; ++i)
        if (brings(i)) t->counts[part_offset + i] = s.counts[i];
    if (doc_refpts_add_pool(part_offset + 1, part_offset + M, t) != 0) {
        for (int i = 1; i <= M; ++i)
            if (brings(i)) t->counts[part_offset + i] = 0;
        return false;
    }
    for (int i = 1; i <= M; ++i) {
        if (!brings(i)) continue;
        const int n = s.counts[i];
        double* to = t->coords[part_offset + i];
        for (int k = 4; k < 3 * n + 4; ++k) to[k] = s.coords[i][k] * f;
        *added += n;
    }
    return true;
}

}  // namespace

int projfile_merge_ref_points(Document* doc, const Document& src, int part_offset, double f) {
    const RefPointTable& s = src.part_refpts;
    if (!s.counts || !s.coords) return 0;
    RefPointTable* t = &doc->part_refpts;
    int added = 0;
    // World coordinates already: stored as they are, scaled.
    if (!doc->ucs.on && pool_ref_points(doc, src, part_offset, f, &added)) return added;
    for (int i = 1; i <= src.parts.count; ++i) {
        const int n = s.counts[i];
        const int part = part_offset + i;
        if (n < 1 || !s.coords[i]) continue;
        // The item is made at its final size (types and ids zero) and filled:
        // appending one point at a time would reallocate it at every point.
        if (doc_refpts_alloc_item(part, n, t) != 0) continue;
        t->counts[part] = n;
        if (!doc->ucs.on) {
            // World coordinates already: stored as they are, scaled.
            double* to = t->coords[part];
            for (int k = 4; k < 3 * n + 4; ++k) to[k] = s.coords[i][k] * f;
            added += n;
            continue;
        }
        for (int j = 1; j <= n; ++j) {
            const double* c = s.coords[i] + 3 * j + 1;
            if (doc_refpts_set_point(doc, part, j, c[0] * f, c[1] * f, c[2] * f, t, 1) == 0)
                ++added;
        }
    }
    return added;
}

void projfile_merge_scale_texts(Document* doc, int texts, int text_points, double f) {
    if (std::fabs(f - 1.0) <= geom_tolerance) return;
    for (int i = texts + 1; i <= doc->text_count; ++i) text2d_scale_text(doc, i, f);
    for (int j = text_points + 1; j <= doc->text_point_count; ++j) text2d_scale_point(doc, j, f);
}

// =============================================================================

int projfile_merge_document(Document* doc, Document* src, int* loaded_parts, int* loaded_groups,
                            int merge_layers, double version, double* unit_factor) {
    // Offsets, all taken before anything is added.
    const int P = doc->points.count, F = doc->faces.count, E = doc->edges.count;
    const int PT = doc->parts.count, D = dim_count(doc, -1);
    const int T = doc->text_count, TP = doc->text_point_count, G = doc->groups.count;
    const int point_id_offset = doc_points_update_max_id(doc);
    const int edge_id_offset = doc_edges_update_max_id(doc);
    doc_faces_update_max_id(doc);
    const int part_id_offset = doc_part_id_max_update(doc);
    const int group_key_offset = doc_group_update_max_key(doc);
    const int ngo_id_offset = doc_ngo_update_max_id(doc);
    int result = kMergeFailed;

    if (P == 0 && T == 0) unit_set_drawing_unit(doc, src->unit_name, 0);
    // Feet projects hold inches: the factor takes each side's length unit.
    const double f = unit_metres_per_unit(*src) / unit_metres_per_unit(*doc);
    if (unit_factor) *unit_factor = f;

    // Persistent point ids and values belong to the sections' references: a
    // project without sections does not bring them (as the load does).
    if (src->section_count != 0) {
        if (src->points.ids) doc_points_alloc_ids(doc);
        if (src->points.assoc) doc_points_alloc_values(doc);
    }

    int parts_zero_from = 0;
    if (make_room(doc, *src, &parts_zero_from)) {
        const int M = src->parts.count;
        if (loaded_parts) *loaded_parts = M;
        if (loaded_groups) *loaded_groups = src->groups.count;

        projfile_merge_points(doc, *src, f, point_id_offset, edge_id_offset);
        projfile_merge_edges(doc, *src, P, F, edge_id_offset);
        doc_edges_set_unread(doc);
        projfile_merge_faces(doc, *src, P);
        merge_parts(doc, *src, P, F, E, parts_zero_from);
        projfile_merge_ref_points(doc, *src, PT, f);
        projfile_merge_part_attributes(doc, *src, PT, part_id_offset, group_key_offset);

        if (src->dims.count > 0 && src->dims.records) {
            if (P == 0) {
                doc_set_drawing_scale(doc, src->drawing_scale, 0);
                unit_set_drawing_unit(doc, src->unit_name, 0);
            }
            const DimensionMergeOffsets offsets{P, PT, E, F, 0, 0, 0, 0};
            doc_merge_dimensions(doc, *src, dim_count(doc, -1), &offsets, nullptr);
        }

        doc_edge_attributes_detect(doc, 0);
        if (doc->edge_banding_switch)
            for (int e = doc->edges.count; e >= 1; --e) doc_edge_coating_from_attributes(doc, e);

        if (projfile_merge_groups(doc, *src, group_key_offset) > 0)
            scale_group_ref_points(doc, G + 1, f);
        projfile_merge_ngos(doc, *src, ngo_id_offset, group_key_offset);

        if (src->symbol_count > 0) {
            annot_symbols_append_from(doc, *src, doc->symbol_count);
            doc->symbol_count += src->symbol_count;
        }
        if (src->text_count > 0) {
            int serial_base = 0;
            text2d_remap_points(doc, src->text_count, T, 1, part_id_offset, &serial_base, *src);
            text2d_append_points(doc, src->text_point_count, serial_base, 1, *src);
        }
        projfile_merge_scale_texts(doc, T, TP, f);

        projfile_merge_bezier_pairs(doc, *src, part_id_offset);
        projfile_merge_part_pairs(doc, *src, PT);
        projfile_merge_foop(doc, *src, part_id_offset);

        const int loaded_faces = doc->faces.count - F;
        if (src->faces.hatch || doc->faces.hatch)
            for (int j = 1; j <= loaded_faces; ++j)
                hatch_face_entry_default(doc, src->faces.hatch, j, F + j);
        projfile_merge_patterns(doc, src->hatch_style_count, src->hatch_styles,
                                src->hatch_pattern_count, src->hatch_patterns);
        projfile_merge_hatch_styles(doc, 1, F, loaded_faces, PT, M, src->hatch_style_count,
                                    src->hatch_styles, nullptr);
        hatch_release_pattern_displays(doc);

        if (merge_layers) doc_layers_merge_from(doc, PT, D, T, &src->layers);
        projfile_merge_sections(doc, *src, section_max_number(*doc), part_id_offset, version);

        if (P == 0) {
            doc_lights_append_from(doc, *src);
            view_params_copy_from(doc, *src);
        }
        doc_cabinet_configs_append(doc, *src, part_id_offset, doc->cabinet_config_count);
        doc_part_id_max_update(doc);
        doc_set_persistent_counter(doc, doc_part_persistent_number_max(*doc));
        doc_compact(doc);
        for (int p = PT + 1; p <= doc->parts.count; ++p)
            doc_part_update_and_notify(doc, p, 4096, 0, 0, 0, 0, 0, 0);
        result = 0;
    }
    doc_changed(doc, 0, 0, 0, 0x4, 0);
    return result;
}
