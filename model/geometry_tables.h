// Geometry tables of the Document: points, edges and faces, the boundary
// representation that parts own contiguous runs of. Adding, reading, setting
// and copying single elements, growth in large steps, part-relative
// addressing and the user coordinate system on the way in and out.
// Callers: the project reader, the part operations, renderer, input, 2D
// drawing. Prefix doc_.
//
// Addressing: with part 0 an element number is absolute; with a part p above
// 0 number n means (first element of p) + n - 1. Numbers stored in edges and
// faces are absolute. An argument commented "ignored" has no effect; it is
// kept so that every caller passes the same arguments.
//
// Range checks: accessors check the number against the allocated room
// (1..capacity); out of that room a getter answers its fixed value and a
// setter stores nothing, so a damaged file cannot reach memory outside the
// tables while callers that write ahead of the count keep working.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// ---- points ----------------------------------------------------------------------

int doc_point_count(Document* doc, int value);
// 1 when capacity < count + n + 5.
int doc_points_need_growth(const Document& doc, int n);
int doc_grow_points(Document* doc, int n);
int doc_alloc_points(Document* doc);
// For a reader that writes the coordinates of points 1..count itself: the
// same room as doc_alloc_points, left unwritten, so that each page of a
// large table is written once, by the read. 0 or -1. Once the read has run
// (also when it failed), doc_points_set_unread zeroes point 0 and the room
// beyond the count: written before the read, they would bring the table's
// first and last pages in long before the read copies into them, by then
// out of the cache.
int doc_alloc_points_for_reading(Document* doc);
void doc_points_set_unread(Document* doc);
int doc_points_alloc_values(Document* doc);
int doc_points_alloc_ids(Document* doc);
// Appends a point (user coordinates with the flag); its number or -1.
int doc_add_point(Document* doc, int ignored, double x, double y, double z, int ucs_flag);
int doc_add_point_xyz(Document* doc, int ignored, double x, double y, double z);
void doc_point(const Document& doc, int part, int number, double* x, double* y, double* z);
void doc_point_xyz(const Document& doc, int part, int number, Point3* out);
double doc_point_coordinate(const Document& doc, int ignored, int number, int axis);
void doc_point_ucs(const Document& doc, int part, int number, double* x, double* y, double* z);
void doc_point_xyz_ucs(const Document& doc, int part, int number, Point3* out);
double doc_point_coordinate_ucs(const Document& doc, int ignored, int number, int axis);
// User coordinates of list[1..n] into out[3i+1 .. 3i+3].
void doc_points_ucs(const Document& doc, int n, const int* list, double* out);
double* doc_point_coordinates(const Document& doc);
void doc_set_point(Document* doc, int part, int number, double x, double y, double z, int ucs_flag);
void doc_set_point_raw(Document* doc, int part, int number, double x, double y, double z);
void doc_set_point_coordinate(Document* doc, int part, int number, int axis, double value);
void doc_copy_point(Document* doc, int target, int source, int flag);
int doc_point_id(const Document& doc, int ignored, int number);
void doc_point_set_id(Document* doc, int ignored, int number, int value);
unsigned doc_point_assoc_key(const Document& doc, int ignored, int number);
int doc_point_assoc_type(const Document& doc, int ignored, int number);
void doc_point_set_assoc_key(Document* doc, int ignored, int number, unsigned value);
void doc_point_set_assoc_type(Document* doc, int ignored, int number, int value);
int doc_part_point_by_assoc(const Document& doc, int part, unsigned key, int type);
void doc_free_points(PointTable* table);

// ---- edges -----------------------------------------------------------------------

int doc_edge_count(Document* doc, int value);
int doc_edge_capacity(Document* doc, int value);
int doc_grow_edges(Document* doc, int n);
// doc_grow_edges for a caller that appends up to `unwritten` edges behind
// the count at once: slots count+1 .. count+unwritten (at most n) of the six
// main columns are left unwritten (zeroing them would write every page once
// more before the edges do), and once the edges are in, doc_edges_set_unread
// zeroes what the appends left of the room beyond the count. The rest of the
// new room, and the optional columns, grow zeroed as before. 0 or -1.
int doc_grow_edges_unwritten(Document* doc, int n, int unwritten);
int doc_alloc_edges(Document* doc);
// The edge columns of doc_alloc_edges for a reader that writes edges
// 1..count itself, left unwritten. 0 or -1. Once the read has run (also
// when it failed), doc_edges_set_unread zeroes entry 0 and the room beyond
// the count of every column, as doc_points_set_unread does for points.
int doc_alloc_edges_for_reading(Document* doc);
void doc_edges_set_unread(Document* doc);
int doc_edges_alloc_values(Document* doc);
int doc_edges_alloc_attributes(Document* doc);
int doc_edges_alloc_ids(Document* doc);
// Appends an empty edge slot; 0 or -1.
int doc_append_edge(Document* doc);
int doc_add_edge_simple(Document* doc, int ignored, int start, int end, int face1, int face2);
int doc_add_edge(Document* doc, int ignored, int start, int end, int face1, int face2, int linetype,
                 int pen);
int doc_add_edge_with_attributes(Document* doc, int start, int end, int face1, int face2,
                                 int linetype, int pen, const EdgeAttributes* attributes);
// Appends edges 1..n of `from` as doc_add_edge_with_attributes adds them
// one by one without attributes, their points moved by point_delta (away
// from 0, keeping the sign) and their faces other than 0 by face_delta, in
// one pass per column. Only where that takes nothing more: the Document
// keeps no edge attributes, has room for them all without growing, and no
// edge gets line type 20 or a second face without a first. n, or 0 with
// nothing appended when the edges must go one by one.
int doc_append_edges_shifted(Document* doc, const EdgeTable& from, int n, int point_delta,
                             int face_delta);
// Sets every column of an edge. A set edge is a new edge: its persistent id
// and association record are cleared. Code that moves edges (deletion,
// compaction) must carry id and association along itself and never move
// edges through this function.
int doc_set_edge(Document* doc, int owner_part, int edge, int start, int end, int face1, int face2,
                 int linetype, int pen, const EdgeAttributes* attributes);
int doc_set_edge_default_attributes(Document* doc, int owner_part, int edge, int start, int end,
                                    int face1, int face2, int linetype, int pen);
void doc_edge_set_points(Document* doc, int ignored, int edge, int start, int end);
void doc_edge_set_faces(Document* doc, int ignored, int edge, int face1, int face2);
void doc_edge_set_linetype(Document* doc, int owner_part, int edge, int linetype);
int doc_edge_set_linetype_pen(Document* doc, int owner_part, int edge, int linetype, int pen);
void doc_edge_set_attributes(Document* doc, int ignored, int edge,
                             const EdgeAttributes* attributes);
void doc_edge_points(const Document& doc, int ignored, int edge, int* start, int* end);
void doc_edge_points_signed(const Document& doc, int ignored, int edge, int* start, int* end);
void doc_edge_faces(const Document& doc, int ignored, int edge, int* face1, int* face2);
void doc_edge_pen_linetype(const Document& doc, int ignored, int edge, int* linetype, int* pen);
int doc_edge_linetype(const Document& doc, int ignored, int edge);
void doc_edge_display_pen_linetype(const Document& doc, int ignored, int edge, int* linetype,
                                   int* pen, int* linetype_copy, int* special);
void doc_edge_get_all(const Document& doc, int ignored, int edge, int* start, int* end, int* face1,
                      int* face2, int* linetype, int* pen, EdgeAttributes* attributes);
void doc_edge_get_all_signed(const Document& doc, int ignored, int edge, int* start, int* end,
                             int* face1, int* face2, int* linetype, int* pen,
                             EdgeAttributes* attributes);
void doc_edge_attributes(const Document& doc, int ignored, int edge, EdgeAttributes* out);
int doc_edge_id(const Document& doc, int ignored, int edge);
int doc_edge_is_hard(const Document& doc, int ignored, int edge);
int doc_edge_draw_class(const Document& doc, int ignored, int edge);
void doc_free_edges(EdgeTable* table);

// A run of edges read column by column, for loops over a part's edges that
// would otherwise make a call per edge and column. The pointers are indexed
// by absolute edge number and hold first..last: the run asked for, cut to
// 1..capacity (last < first when none of it lies there). An edge cut off
// reads as the single-edge accessors answer outside the room: draw class 0,
// not drawn. The readers below answer for an edge in first..last what those
// accessors answer.
struct EdgeColumns {
    int first;
    int last;
    const int* start;
    const int* end;
    const int* face1;
    const int* face2;
    const int* pen;
    const int* linetype;
    // Edge-attribute display (doc_edge_display_pen_linetype): the records,
    // null where no replacement can happen; whether a positive milling value
    // and edge banding replace the line type, and with which.
    const EdgeAttributes* attributes;
    bool router_shown;
    bool banding_shown;
    int router_linetype;
    int banding_linetype;
};
void doc_edge_columns(const Document& doc, int first, int last, EdgeColumns* out);
// doc_edge_draw_class.
inline int doc_edge_columns_draw_class(const EdgeColumns& c, int edge) {
    if (c.start[edge] > 0) return 2;
    if (c.end[edge] > 0) return c.face2[edge] == 0 ? 2 : 1;
    return 0;
}
// doc_edge_display_pen_linetype.
inline void doc_edge_columns_display_pen_linetype(const EdgeColumns& c, int edge, int* linetype,
                                                  int* pen, int* linetype_copy, int* special) {
    const int lt = c.linetype[edge];
    const int p = c.pen[edge];
    *linetype = *linetype_copy = lt >= 1 && lt <= 20 ? lt : 1;
    *pen = p >= 1 && p <= 10 ? p : 1;
    *special = 0;
    if (c.attributes == nullptr) [[likely]]
        return;
    const EdgeAttributes& a = c.attributes[edge];
    if (c.router_shown && a.router_value > 0.0) {
        *linetype = c.router_linetype;
        *special = 1;
    }
    if (c.banding_shown && a.banding_present != 0) {
        *linetype = c.banding_linetype;
        *special = 1;
    }
}

// ---- faces -----------------------------------------------------------------------

int doc_face_count(Document* doc, int value);
int doc_face_index_used(Document* doc, int value);
int doc_face_capacity(Document* doc, int value);
int doc_face_index_capacity(Document* doc, int value);
// Appends a face of n points list[1..n] (relative to the part when one is
// given); the face number (relative to the part's first face with a part)
// or -1.
inline int doc_add_face(Document* doc, int part, int n, const int* list);
// doc_add_face's every other case: growth, hatch entries, numbers relative
// to a part, and the failures.
int doc_add_face_general(Document* doc, int part, int n, const int* list);
int doc_new_face_slot(Document* doc, int n);
int doc_grow_faces(Document* doc, int ignored, int n);
int doc_grow_face_indices(Document* doc, int n);
int doc_faces_alloc_values(Document* doc);
int doc_faces_alloc_ids(Document* doc);
// The hatch entries are made on the first entry that is not the default, so
// that unhatched models never write them; until then every face reads as not
// hatched. Zeroed, capacity + 2 entries; 0 or -1.
int doc_faces_alloc_hatch(Document* doc);
void doc_face_set_index_count(Document* doc, int part, int face, int value);
void doc_face_set_index_start(Document* doc, int part, int face, int value);
int doc_face_store_indices(Document* doc, int part, int position, int n, const int* list);
void doc_face_set_index_entry(Document* doc, int position, int value);
int doc_face_index_entry(const Document& doc, int position);
int doc_face_index_count(const Document& doc, int ignored, int face);
int doc_face_index_start(const Document& doc, int ignored, int face);
// Address of the face's first entry; valid until the index array grows.
int* doc_face_index_list(const Document& doc, int ignored, int face);
int* doc_face_index_list_and_count(const Document& doc, int ignored, int face, int* count);
void doc_face_copy_indices(const Document& doc, int ignored, int face, int* count, int* buffer);
// Copies the entries into *buffer[1..count], reallocating the caller's
// malloc'ed buffer unless *capacity >= count + 2; 0 or -1.
int doc_face_indices(const Document& doc, int ignored, int face, int* count, int** buffer,
                     int* capacity);
int doc_face_loop_edges(const Document& doc, int face, IntList* out);
int doc_face_adjacent_edges(const Document& doc, int face, IntList* out);
void doc_free_faces(FaceTable* table);

// ---- module clean-up -------------------------------------------------------------

// Resets the module's statics (the shown-once internal-error box).
void doc_geometry_cleanup();

// Every edge without a line type or pen (0) gets the current one; a pen or
// line type outside 1..20 becomes 1.
void doc_edges_fill_default_pen_linetype(Document* doc);

// The common case of adding a face stays in the caller, as a reader or a
// modeller adds face after face: absolute numbers into room that is already
// there, no hatch entries to clear. A negative n fails the room test (as
// unsigned it is above any room) and goes the general way.
inline int doc_add_face(Document* doc, int part, int n, const int* list) {
    FaceTable& t = doc->faces;
    const int used = t.index_used;
    const int f = t.count + 1;
    if (part == 0 && f + 5 < t.capacity && !t.hatch &&
        static_cast<long long>(used) + static_cast<unsigned>(n) + 6 < t.index_capacity) [[likely]] {
        t.count = f;
        t.records[f] = FaceRecord{n, used + 1};
        int* dst = t.indices + used + 1;
        for (int i = 0; i < n; ++i) dst[i] = list[i + 1];
        t.index_used = used + n;
        return f;
    }
    return doc_add_face_general(doc, part, n, list);
}
