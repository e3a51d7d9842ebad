// Loading a project into the open Document (see load_project.h).
#include "projectfile/load_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "model/drawing_units.h"
#include "foundation/program_log.h"
#include "model/attribute_columns.h"
#include "model/cabinet_configs.h"
#include "model/change_notify.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/part_visibility.h"
#include "model/persistent_ids.h"
#include "model/compaction.h"
#include "model/curves.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "projectfile/local_coordinates_images.h"
#include "projectfile/merge_steps.h"
#include "projectfile/project_reader.h"
#include "projectfile/services_used.h"
#include "projectfile/undo.h"

namespace {

constexpr int kLayerCount = 256;

// The words of INTINFOS that the load uses.
constexpr int kIntLayer = 5, kIntLinetype = 6, kIntPen = 7, kIntViewType = 8, kIntCamSystem = 12;

template <class T>
void copy_items(T* to, const T* from, int n) {
    if (to && from && n > 0) std::memcpy(to + 1, from + 1, sizeof(T) * static_cast<size_t>(n));
}

// A table could not grow while the project moved in: the Document becomes
// a new empty project and the load has failed.
int fail_reset(Document* doc) {
    doc_reset(doc);
    ui2_update_main_title(doc);
    return -1;
}

// A layer value outside first..last becomes `current`.
int within_or(int value, int last, int current) {
    return value >= 1 && value <= last ? value : current;
}

// The Document's table holds no column: the reset before the load emptied it.
bool no_columns(const PointTable& t) {
    return t.capacity == 0 && !t.coords && !t.ids && !t.assoc;
}
bool no_columns(const EdgeTable& t) {
    return t.capacity == 0 && !t.start && !t.end && !t.face1 && !t.face2 && !t.pen && !t.linetype &&
           !t.ids && !t.attributes && !t.assoc;
}
bool no_columns(const FaceTable& t) {
    return t.capacity == 0 && t.index_capacity == 0 && !t.indices && !t.records && !t.ids &&
           !t.hatch && !t.assoc;
}

template <class T>
T* take(T*& from) {
    return std::exchange(from, nullptr);
}

// Into an empty table the scratch's main columns move instead of being
// copied: the reader made them in the table's own layout. The scratch keeps
// its optional columns, which are copied as before, and its count, which the
// caller sets to 0 once they are copied. True when the columns moved.
bool move_point_block(PointTable& to, PointTable& from) {
    if (from.count < 1 || !from.coords || !no_columns(to)) return false;
    to.coords = take(from.coords);
    to.capacity = std::exchange(from.capacity, 0);
    return true;
}

bool move_edge_block(EdgeTable& to, EdgeTable& from) {
    if (from.count < 1 || !from.start || !from.end || !from.face1 || !from.face2 || !from.pen ||
        !from.linetype || !no_columns(to))
        return false;
    to.start = take(from.start);
    to.end = take(from.end);
    to.face1 = take(from.face1);
    to.face2 = take(from.face2);
    to.pen = take(from.pen);
    to.linetype = take(from.linetype);
    to.capacity = std::exchange(from.capacity, 0);
    return true;
}

bool move_face_block(FaceTable& to, FaceTable& from) {
    if (from.count < 1 || !from.records || !from.indices || !no_columns(to)) return false;
    to.records = take(from.records);
    to.indices = take(from.indices);
    to.capacity = std::exchange(from.capacity, 0);
    to.index_capacity = std::exchange(from.index_capacity, 0);
    return true;
}

bool copy_points(Document* doc, Document& s) {
    const int P = s.points.count;
    const bool moved = move_point_block(doc->points, s.points);
    // A moved block already holds every point: growing it only for the spare
    // room would copy the whole block once more (the point adders grow the
    // table when they need room).
    const int needed = moved ? P : P + 6;
    if (P > 0 && doc->points.capacity < needed &&
        doc_grow_points(doc, needed - doc->points.capacity) != 0)
        return false;
    doc->points.count = P;
    if (P < 1) return true;
    if (!moved)
        std::memcpy(doc->points.coords + 4, s.points.coords + 4,
                    sizeof(double) * 3 * static_cast<size_t>(P));
    // Persistent point ids and values belong to the sections' references: a
    // project without sections does not bring them.
    if (s.section_count != 0) {
        if (s.points.ids && doc_points_alloc_ids(doc) == 0)
            copy_items(doc->points.ids, s.points.ids, P);
        if (s.points.assoc && doc_points_alloc_values(doc) == 0)
            copy_items(doc->points.assoc, s.points.assoc, P);
    }
    if (moved) s.points.count = 0;
    return true;
}

bool copy_edges(Document* doc, Document& s) {
    doc->edge_banding_switch = s.edge_banding_switch;
    doc->edge_router_switch = s.edge_router_switch;
    const int E = s.edges.count;
    const bool moved = move_edge_block(doc->edges, s.edges);
    if (E > 0 && doc->edges.capacity < E && doc_grow_edges(doc, E - doc->edges.capacity) != 0)
        return false;
    doc->edges.count = E;
    if (E < 1) return true;
    if (!moved) {
        copy_items(doc->edges.start, s.edges.start, E);
        copy_items(doc->edges.end, s.edges.end, E);
        copy_items(doc->edges.face1, s.edges.face1, E);
        copy_items(doc->edges.face2, s.edges.face2, E);
        copy_items(doc->edges.linetype, s.edges.linetype, E);
        copy_items(doc->edges.pen, s.edges.pen, E);
    }
    if ((doc->edge_banding_switch || doc->edge_router_switch || s.edges.attributes) &&
        doc_edges_alloc_attributes(doc) != 0)
        return false;
    if (doc->edges.attributes) {
        const EdgeAttributes& empty = doc_edge_attributes_empty();
        for (int e = 1; e <= E; ++e) doc->edges.attributes[e] = empty;
        if (s.edges.attributes) {
            copy_items(doc->edges.attributes, s.edges.attributes, E);
            doc_fbl_replace_from(doc, s);
        }
    }
    doc_edge_attributes_detect(doc, 0);
    if (doc->edge_banding_switch)
        for (int e = E; e >= 1; --e) doc_edge_coating_from_attributes(doc, e);
    if (s.edges.ids && doc_edges_alloc_ids(doc) == 0) copy_items(doc->edges.ids, s.edges.ids, E);
    if (s.edges.assoc && doc_edges_alloc_values(doc) == 0)
        copy_items(doc->edges.assoc, s.edges.assoc, E);
    if (moved) s.edges.count = 0;
    return true;
}

bool copy_faces(Document* doc, Document& s) {
    const int F = s.faces.count, FI = s.faces.index_used;
    const bool moved = move_face_block(doc->faces, s.faces);
    if (F > 0 && doc->faces.capacity < F && doc_grow_faces(doc, 0, F - doc->faces.capacity) != 0)
        return false;
    if (FI > 0 && doc->faces.index_capacity < FI &&
        doc_grow_face_indices(doc, FI - doc->faces.index_capacity) != 0)
        return false;
    doc->faces.count = F;
    doc->faces.index_used = FI;
    if (!moved) {
        copy_items(doc->faces.indices, s.faces.indices, FI);
        copy_items(doc->faces.records, s.faces.records, F);
    }
    if (F < 1) return true;
    if (s.faces.ids && doc_faces_alloc_ids(doc) == 0) copy_items(doc->faces.ids, s.faces.ids, F);
    if (s.faces.assoc && doc_faces_alloc_values(doc) == 0)
        copy_items(doc->faces.assoc, s.faces.assoc, F);
    // The hatch entries stay in the scratch until the hatch step copies them.
    if (moved) {
        s.faces.count = 0;
        s.faces.index_used = 0;
    }
    return true;
}

// The reference points of parts 1..M one by one; false when memory is short.
bool copy_refpt_items(RefPointTable& to, RefPointTable& from, int M) {
    // Arrays in the scratch's pool change hands only when the pool goes with
    // them, which needs a table without a pool of its own.
    const bool take_pool = from.pool && !to.pool;
    const bool ok = [&] {
        for (int p = 1; p <= M; ++p) {
            const int n = from.counts ? from.counts[p] : 0;
            if (n < 1 || !from.coords || !from.coords[p] || !to.counts) continue;
            const bool movable = !from.pool || take_pool;
            if (movable && from.types && from.types[p] && from.ids && from.ids[p] &&
                !to.coords[p]) {
                // The reader made the item's three blocks in the table's own layout:
                // they change hands instead of being allocated and copied again. The
                // scratch keeps the empty slot.
                std::swap(to.coords[p], from.coords[p]);
                std::swap(to.types[p], from.types[p]);
                std::swap(to.ids[p], from.ids[p]);
                to.counts[p] = n;
                from.counts[p] = 0;
                continue;
            }
            if (doc_refpts_resize_item(p, n, &to) < 0) return false;
            std::memcpy(to.coords[p] + 4, from.coords[p] + 4,
                        sizeof(double) * 3 * static_cast<size_t>(n));
            if (from.types && from.types[p]) copy_items(to.types[p], from.types[p], n);
            if (from.ids && from.ids[p]) copy_items(to.ids[p], from.ids[p], n);
            to.counts[p] = n;
        }
        return true;
    }();
    // Also after a failure: the Document's items that took pooled arrays keep
    // them valid through its reset.
    if (take_pool) doc_refpts_hand_over_pool(M, &from, &to);
    return ok;
}

// 1 when the slots took the scratch's part tables and columns over, 0 when
// they were copied, -1 when memory is short.
int copy_parts(Document* doc, Document& s) {
    const int M = s.parts.count;
    // Parts the Document still holds give their memory back first.
    for (int p = 1; p <= doc->parts.count; ++p) doc_part_release(doc, p);
    const int opened = doc_parts_open_slots_from(doc, M, &s);
    if (opened < 0) return -1;
    // Entries that changed hands with the slots left the scratch none.
    copy_items(doc->parts.entries, s.parts.entries, M);
    // Reference points and own coordinate systems that did not change hands
    // with the slots are copied.
    if (opened == 1) return 1;
    if (!copy_refpt_items(doc->part_refpts, s.part_refpts, M)) return -1;
    if (s.own_coos && doc->own_coos)
        std::memcpy(doc->own_coos + 6, s.own_coos + 6, sizeof(double) * 6 * static_cast<size_t>(M));
    return 0;
}

void copy_layers(Document* doc, const Document& s) {
    if (!doc->layers.pens && doc_reset_layer_table(&doc->layers) < 0) return;
    // A file without layer sections leaves the Document's layers as they are.
    if (s.layers.pens && s.layers.linetypes && s.layers.names && s.layers.flags.visible)
        doc_layer_table_copy(&doc->layers, &s.layers);
    const int linetype = doc_current_linetype(*doc), pen = doc_current_pen(*doc);
    for (int l = 1; l <= kLayerCount; ++l) {
        if (doc->layers.linetypes)
            doc->layers.linetypes[l] = within_or(doc->layers.linetypes[l], 20, linetype);
        // Layer pens 1..20 are the user pens and stay; others take the current pen.
        if (doc->layers.pens) doc->layers.pens[l] = within_or(doc->layers.pens[l], 20, pen);
    }
    const int n = s.layer_sets.count;
    if (n > 0 && s.layer_sets.sets && doc_layer_sets_resize(&doc->layer_sets, n) == 0)
        for (int i = 1; i <= n; ++i)
            doc_layer_set_copy(&doc->layer_sets.sets[i], &s.layer_sets.sets[i]);
    doc_layer_list_dirty(1);
}

// The two-word pair values of the edges and points belong to the part
// pairs: the elements kept their numbers, so they are copied as blocks.
void copy_pair_values(Document* doc, const Document& s) {
    if (!s.edge_pair_values && !s.point_pair_values) return;
    if (!doc->edge_pair_values && !doc->point_pair_values) {
        // The pair links the part-pair step made stay; only the value arrays are
        // new.
        int* links = std::exchange(doc->part_pair_links, nullptr);
        const int rc = doc_alloc_part_pair_tables(doc);
        std::free(doc->part_pair_links);
        doc->part_pair_links = links;
        if (rc != 0) return;
    }
    const int E = std::min({doc->edges.count, s.edge_pair_slots - 1, doc->edge_pair_slots - 1});
    const int P = std::min({doc->points.count, s.point_pair_slots - 1, doc->point_pair_slots - 1});
    if (s.edge_pair_values) copy_items(doc->edge_pair_values, s.edge_pair_values, E);
    if (s.point_pair_values) copy_items(doc->point_pair_values, s.point_pair_values, P);
}

void copy_header_and_pens(Document* doc, const Document& s) {
    doc->project_header = s.project_header;
    doc->project_header.shown = 1;
    // The project's own attribute set comes with its header.
    doc_attr_free(&doc->project_attributes);
    doc_attr_copy_item(0, 3, &doc->project_attributes, 1, &s.project_attributes, 1, 0);
    // A file without a pen table gave the scratch the default colours.
    for (int pen = 1; pen <= 20; ++pen) {
        doc->pens.widths[pen] = s.pens.widths[pen];
        for (int c = 0; c < 3; ++c) {
            doc->pens.screen[pen][c] = s.pens.screen[pen][c];
            doc->pens.print[pen][c] = s.pens.print[pen][c];
            doc->pens.print_edited[pen][c] = s.pens.print_edited[pen][c];
        }
    }
}

// The failure of the last load.
ProjfileLoadError g_error;

void set_fault(ProjfileLoadError& error, ProjfileLoadFault fault, int sys_error = 0) {
    error = ProjfileLoadError{};
    error.fault = fault;
    error.sys_error = sys_error;
}

// Opens the file for reading, or records why it cannot be: missing, a
// folder, not readable, or not a plain file (a device or a pipe would block
// the read or never end).
FILE* open_for_reading(const char* path, ProjfileLoadError& error) {
    // A pipe, a device or a socket is not even opened: opening some devices
    // has effects of its own.
    struct stat before {};
    if (::stat(path, &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        set_fault(error, ProjfileLoadFault::not_regular);
        error.file_type = before.st_mode & S_IFMT;
        return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        switch (err) {
            case ENOENT:
            case ENOTDIR:
                set_fault(error, ProjfileLoadFault::not_found, err);
                break;
            case EACCES:
            case EPERM:
                set_fault(error, ProjfileLoadFault::no_permission, err);
                break;
            case EISDIR:
                set_fault(error, ProjfileLoadFault::folder, err);
                break;
            default:
                set_fault(error, ProjfileLoadFault::unreadable, err);
                break;
        }
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        set_fault(error, ProjfileLoadFault::unreadable, errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        set_fault(error,
                  S_ISDIR(st.st_mode) ? ProjfileLoadFault::folder : ProjfileLoadFault::not_regular);
        if (!S_ISDIR(st.st_mode)) error.file_type = st.st_mode & S_IFMT;
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        set_fault(error, ProjfileLoadFault::unreadable, errno);
        ::close(fd);
    }
    return f;
}

// Why the reader refused the file, from its detail record: the first damage
// it found, else its last failure.
void set_reader_fault(const ProjfileReader& r, ProjfileLoadError& error) {
    const ProjfileError& e = r.damage.what != ProjfileFailure::none ? r.damage : r.error;
    switch (e.what) {
        case ProjfileFailure::bad_magic:
            set_fault(error, ProjfileLoadFault::not_project);
            break;
        case ProjfileFailure::no_memory:
            set_fault(error, ProjfileLoadFault::no_memory);
            break;
        default:
            set_fault(error, ProjfileLoadFault::damaged);
            break;
    }
    error.tag = e.tag;
    error.offset = e.offset;
    if (e.tag > 0 && e.tag < PROJFILE_MAX_TAGS) {
        const char* name = r.catalogue && e.tag <= r.catalogue_size ? r.catalogue[e.tag] : "";
        error.section.assign(name, strnlen(name, PROJFILE_NAME_FIELD));
    }
}

bool hatch_entry_empty(const FaceHatchEntry& e) {
    return (e.hatchKey | e.coveringId | e.styleSlot | e.patternSlot | e.edgeSlot) == 0;
}

// The faces' hatch entries, face by face as the hatch module sets a face's
// default. Faces without entries on either side keep none: nothing to copy.
// Into a Document without entries the scratch's column moves instead when
// it holds what the copy would leave: the reader made it zeroed for every
// face and one more on either side, the copy leaves the faces before the
// first keyed one as they were (empty), and no entry caches a longest edge.
void copy_face_hatch(Document* doc, Document& s, int F) {
    const FaceHatchEntry* from = s.faces.hatch;
    if (!from && !doc->faces.hatch) return;
    if (from && !doc->faces.hatch && F >= 1 && doc->faces.capacity == F) {
        int first = 1;
        while (first <= F && from[first].hatchKey == 0 && from[first].coveringId == 0) ++first;
        // No keyed face: the Document keeps no entries.
        if (first > F) return;
        int cached = 0;
        bool empty = hatch_entry_empty(from[0]) && hatch_entry_empty(from[F + 1]);
        for (int face = 1; face < first; ++face) empty = empty && hatch_entry_empty(from[face]);
        for (int face = first; face <= F; ++face) cached |= from[face].edgeSlot;
        if (empty && cached == 0) {
            doc->faces.hatch = take(s.faces.hatch);
            return;
        }
    }
    for (int face = 1; face <= F; ++face) hatch_face_entry_default(doc, s.faces.hatch, face, face);
}

// The fix-ups from face `first` on: the faces before it are known to hold
// no entry to turn round.
void fixups(Document* doc, int first) {
    FaceTable& t = doc->faces;
    if (!t.records || !t.indices) return;
    for (int f = std::max(first, 1); f <= t.count; ++f) {
        const FaceRecord r = t.records[f];
        if (r.count >= 6 || r.start < 1) continue;
        for (int k = 0; k < r.count && r.start + k <= t.index_capacity; ++k) {
            int& v = t.indices[r.start + k];
            if (v < 0) v = -v;
        }
    }
    if (t.count > 0) {
        const FaceRecord last = t.records[t.count];
        if (last.start >= 1) t.index_used = std::min(last.start + last.count - 1, t.index_capacity);
    }
}

// Which blocks hold the tables the compaction looks at, and their counts:
// the same after the load's steps when none of them grew, moved or
// refilled a table (the blocks move from the scratch into the Document).
struct GeometryAsRead {
    const int* indices;
    const FaceRecord* records;
    const int* ends[4];
    int parts, points, faces, entries, edges;
    bool operator==(const GeometryAsRead&) const = default;
};

GeometryAsRead geometry_as_read(const Document& d) {
    return GeometryAsRead{d.faces.indices,
                          d.faces.records,
                          {d.edges.start, d.edges.end, d.edges.face1, d.edges.face2},
                          d.parts.count,
                          d.points.count,
                          d.faces.count,
                          d.faces.index_used,
                          d.edges.count};
}

// Steps after the file was read into the scratch; 0 or -1. `reader` tells
// what its checks of the tables found.
int move_into(Document* doc, Document& s, const int32_t intinfos[PROJFILE_BLOCK_WORDS],
              int keep_view, double version, const ProjfileReader& reader) {
    unit_set_drawing_unit(doc, s.unit_name, 0);
    doc_set_drawing_scale(doc, s.drawing_scale, 0);
    // The points as read, when their block moves into the Document.
    const double* read_points = s.points.coords;
    const int read_point_count = s.points.count;
    // The tables the reader checked for the compaction, as it read them.
    const GeometryAsRead as_read = geometry_as_read(s);

    if (!copy_points(doc, s) || !copy_edges(doc, s) || !copy_faces(doc, s)) return fail_reset(doc);
    const int parts_taken = copy_parts(doc, s);
    if (parts_taken < 0) return fail_reset(doc);
    const int F = doc->faces.count, M = s.parts.count;

    // What the reader's checks found as it read the tables is not looked for
    // again.
    const ProjfileGeometryFacts& facts = reader.geometry;
    doc_set_ref_point_id_max(doc, facts.ref_point_ids_known
                                      ? static_cast<int>(facts.ref_point_id_max)
                                      : doc_ref_point_id_max(*doc));
    // Parts found back to back over the tables as read, which the Document
    // now holds with the same counts, hold every run inside them.
    doc_check_consistency_known(doc, facts.face_runs_valid, facts.references_valid,
                                facts.parts_compact && geometry_as_read(*doc) == as_read);

    if (parts_taken == 1) {
        // The rows changed hands with the slots: the parts only take their
        // new persistent numbers, as the part-attribute step hands them out.
        const int number = doc_persistent_counter_after(doc, doc_part_persistent_number_max(*doc));
        doc_parts_number_from(doc, 1, &s.part_info, M, number);
    } else {
        projfile_merge_part_attributes(doc, s, 0, 0, 0);
    }
    doc_copy_part_caches(0, s, doc->triangles, doc->normals);

    copy_layers(doc, s);
    projfile_merge_groups(doc, s, 0);
    projfile_merge_ngos(doc, s, 0, 0);

    copy_face_hatch(doc, s, F);
    projfile_merge_patterns(doc, s.hatch_style_count, s.hatch_styles, s.hatch_pattern_count,
                            s.hatch_patterns);
    projfile_merge_hatch_styles(doc, 1, 0, F, 0, M, s.hatch_style_count, s.hatch_styles, nullptr);
    hatch_release_pattern_displays(doc);

    if (s.dims.count > 0 && s.dims.records) {
        const DimensionMergeOffsets none{};
        if (doc_merge_dimensions(doc, s, dim_count(doc, -1), &none, nullptr) != 0)
            program_log().log_error(
                "Dimensions of \"%s\" could not all be loaded: the dimension table cannot grow",
                doc->file_name.c_str());
    }
    if (s.text_count > 0) {
        int appended = 0;
        text2d_remap_points(doc, s.text_count, 0, 0, doc_part_id_max(*doc), &appended, s);
        text2d_append_points(doc, s.text_point_count, appended, 0, s);
    }
    if (!doc->settings.Zeichnung_defekt && s.plot_sheet_count > 0) {
        plot_append_sheets(doc, s.plot_sheet_count, s);
        plot_recount_viewport_ids(doc);
    }

    ui2_view_grid(0, 0);
    doc_set_part_id_max(doc, s.part_id_max);

    if (intinfos[kIntLayer] > 0) doc_set_current_layer(doc, intinfos[kIntLayer]);
    int linetype = intinfos[kIntLinetype], pen = intinfos[kIntPen];
    if (linetype > 20) linetype -= 48;
    if (pen > 20) pen -= 48;
    if (linetype > 0) doc_set_current_linetype(doc, linetype);
    if (pen > 0) doc_set_current_pen(doc, pen);
    for (int k = 0; k < 3; ++k) doc->grid_spacing[k] = s.grid_spacing[k];
    doc->view_state = intinfos[kIntCamSystem] - 1;
    const int set = doc_layer_set_find_matching(*doc);
    if (set > 0) doc_layer_set_current(doc, set);

    if (s.symbol_count > 0) {
        annot_symbols_append_from(doc, s, 0);
        doc->symbol_count = s.symbol_count;
    }
    projfile_merge_bezier_pairs(doc, s, 0);
    if (projfile_merge_part_pairs(doc, s, 0) > 0) copy_pair_values(doc, s);
    doc->section_count = 0;
    projfile_merge_sections(doc, s, 0, 0, version);
    doc_cabinet_configs_append(doc, s, 0, doc->cabinet_config_count);
    projfile_merge_foop(doc, s, 0);
    pl_merge_lists(doc, s);
    if (s.lights.count > 0) {
        doc_lights_free(doc);
        doc_lights_append_from(doc, s);
    }
    view_params_copy_from(doc, s);

    copy_header_and_pens(doc, s);

    input_copy_ucs(doc, s);
    doc_images_append_from(doc, s);
    input_ucs_enabled(doc, doc->ucs.on ? 1 : 0);
    doc_scale_list_use(doc, doc_drawing_scale(*doc));

    // Pens and line types all in 1..20 leave the defaults nothing to fill.
    if (!facts.edge_pens_in_range) doc_edges_fill_default_pen_linetype(doc);
    plot_recount_sheet_ids(doc);
    doc_renumber_part_ids(doc);
    if (doc->lights.count < 1) doc_light_add_default(doc);
    ogl2_init_default_materials(doc);
    // The faces read hold no negative entry: only faces added since may.
    fixups(doc, facts.face_entries_positive ? F + 1 : 1);
    // The reader checked every part's runs, entries and edges as it read
    // them: tables it found compact with nothing to rewrite, which the
    // Document still holds as read, give the repair and the compaction
    // nothing to do.
    if (!facts.parts_compact || !(geometry_as_read(*doc) == as_read)) doc_repair_and_compact(doc);

    if (keep_view == 0) {
        int type = intinfos[kIntViewType];
        // The reader measured the points it read: while the Document holds
        // that block with as many points (nothing in the load moves a point
        // but the compaction, which keeps them all when it keeps the count),
        // they are not walked again.
        if (type == 0 && doc->points.count > 0)
            type = facts.point_extents_known && doc->points.coords == read_points &&
                           doc->points.count == read_point_count
                       ? plot_extent_plane(facts.point_min, facts.point_max)
                       : plot_point_set_plane(doc->points.count, doc->points.coords);
        if (type != 0) view_select_by_type(doc, type);
    }

    projfile_modified_flag(0);
    input_refresh_command_ui();
    return 0;
}

}  // namespace

void projfile_after_load_fixups(Document* doc) {
    fixups(doc, 1);
}

const ProjfileLoadError& projfile_last_load_error() {
    return g_error;
}

int projfile_check_readable(const char* path) {
    g_error = ProjfileLoadError{};
    if (!path || !path[0]) {
        set_fault(g_error, ProjfileLoadFault::not_found);
        return -1;
    }
    FILE* f = open_for_reading(path, g_error);
    if (!f) return -1;
    std::fclose(f);
    return 0;
}

// =============================================================================
// Reading ahead
// =============================================================================

// A file read into a scratch Document, or why it could not be.
struct ProjfileReadAhead::Read {
    Read();  // the scratch with its defaults
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    // The model's tables of the opened file, which stays open for the rest.
    void read_model(std::FILE* f);
    // Every further table; closes the file.
    void read_rest(int drop_annotations);

    Document* scratch = new Document{};
    std::unique_ptr<ProjfileReader> reader = std::make_unique<ProjfileReader>();
    std::FILE* file = nullptr;  // between the two steps
    // The opened file as fstat saw it, for the check that the load's path
    // still names that same file, unchanged.
    struct stat identity {};
    bool opened = false;
    int32_t info[PROJFILE_INFO_BLOCK] = {};
    double version = 0.0;
    int32_t intinfos[PROJFILE_BLOCK_WORDS] = {};
    bool whole = false;       // the file was read whole
    ProjfileLoadError error;  // else why not
};

ProjfileReadAhead::Read::Read() {
    doc_set_defaults(scratch);
    projfile_reader_init(reader.get());
}

ProjfileReadAhead::Read::~Read() {
    if (file) std::fclose(file);
    doc_clear(scratch);
    delete scratch;
}

void ProjfileReadAhead::Read::read_model(FILE* f) {
    if (projfile_read_model_tables(f, scratch, info, &version, reader.get()) == 0) {
        file = f;
        return;
    }
    set_reader_fault(*reader, error);
    std::fclose(f);
}

void ProjfileReadAhead::Read::read_rest(int drop_annotations) {
    if (!file) return;  // the open or the model's tables failed: `error` says why
    // The main reader, then INTINFOS, the background images and the
    // coordinate systems. The open project is replaced only by a file that
    // was read whole: anything else leaves the Document as it was.
    if (projfile_read_further_tables(file, scratch, drop_annotations, info, reader.get()) == 0) {
        projfile_read_intinfos(file, intinfos, reader.get());
        projfile_read_background_images(scratch, file, reader.get());
        projfile_read_local_coordinates(scratch, file, reader.get());
        whole = reader->damage.what == ProjfileFailure::none;
    }
    if (!whole) set_reader_fault(*reader, error);
    std::fclose(file);
    file = nullptr;
}

ProjfileReadAhead::ProjfileReadAhead(const char* path) : path_(path ? path : "") {
    if (path_.empty()) return;
    read_ = std::make_unique<Read>();
    try {
        thread_ = std::thread([r = read_.get(), file = path_] {
            FILE* f = open_for_reading(file.c_str(), r->error);
            if (!f) return;
            r->opened = ::fstat(::fileno(f), &r->identity) == 0;
            r->read_model(f);
        });
    } catch (const std::system_error&) {
        read_.reset();  // no thread: the load reads the file itself
    }
}

ProjfileReadAhead::~ProjfileReadAhead() {
    wait();
}

void ProjfileReadAhead::wait() {
    if (thread_.joinable()) thread_.join();
}

namespace {

// The same file, not written since: the same inode, size and times.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::unique_ptr<ProjfileReadAhead::Read> ProjfileReadAhead::take(const char* path) {
    wait();
    if (!read_) return nullptr;
    // The thread read the file well before the open took the project's
    // lock: meanwhile another program may have saved the project (a new file
    // renamed over the path), written into it, or made a file that was
    // missing. What the thread read stands only for the file that the path
    // names now, unchanged; else the load reads the file itself.
    bool current = path_ == path && read_->opened;
    struct stat now {};
    if (current) current = ::stat(path, &now) == 0 && same_file(read_->identity, now);
    if (current && read_->file)
        current = ::fstat(::fileno(read_->file), &now) == 0 && same_file(read_->identity, now);
    if (!current) read_.reset();
    return std::move(read_);
}

// =============================================================================
// Loading
// =============================================================================

int projfile_load_project(Document* doc, const char* path, int keep_view,
                          ProjfileReadAhead* ahead) {
    g_error = ProjfileLoadError{};
    if (!doc || !path || !path[0]) {
        set_fault(g_error, ProjfileLoadFault::not_found);
        return -1;
    }
    std::unique_ptr<ProjfileReadAhead::Read> read = ahead ? ahead->take(path) : nullptr;
    if (!read) {
        FILE* f = open_for_reading(path, g_error);
        if (!f) return -1;
        read = std::make_unique<ProjfileReadAhead::Read>();
        read->read_model(f);
    }
    read->read_rest(doc->settings.Masse_defekt);
    if (!read->whole) {
        g_error = read->error;
        return -1;
    }
    // An empty project may hold the default parts list made when the
    // parts-list view opened: the project's own lists replace it, or the
    // two would share their ids.
    if (!doc_is_empty(*doc))
        doc_reset(doc);
    else
        pl_free_lists(doc);
    const int rc =
        move_into(doc, *read->scratch, read->intinfos, keep_view, read->version, *read->reader);
    if (rc != 0) {
        set_fault(g_error, ProjfileLoadFault::no_memory);
        g_error.document_reset = true;
    }
    read.reset();
    if (doc->lights.count < 1) doc_light_add_default(doc);
    doc_points_update_max_id(doc);
    doc_edges_update_max_id(doc);
    doc_faces_update_max_id(doc);
    doc_part_id_max_update(doc);
    doc_group_update_max_key(doc);
    doc_ngo_update_max_id(doc);
    pl_update_max_ids(doc);
    return rc;
}
