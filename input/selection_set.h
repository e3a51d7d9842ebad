// The selection of the running command: one set of parts and three sets of
// model elements (points, edges, faces), and the list of point markers the
// measuring commands leave. Picking loops, part tools and the model's part
// checks add and remove; the renderer colours what the sets hold and the
// overlay pass draws the markers. Process-wide, UI thread only. Prefix pick_.
//
// Selection order: by absolute value; of equal absolute values the positive
// one first. +n and -n are different entries: -n holds n in the second state.
// A set holds no two entries that compare equal.
#pragma once

#include "foundation/grow_array.h"

struct Document;

// -1, 0 or 1 under the selection order; the element sets compare pairs on
// the element number alone.
int pick_compare_ids(int a, int b);
int pick_compare_pairs(int first_a, int second_a, int first_b, int second_b);

// ---- the part set ------------------------------------------------------------------------
// Adding: the list is sorted, negated with `second`, merged into the set;
// the parts are announced with change mask 16, the selection highlight of
// the 3D view is switched on and the shared selection state becomes 4.
// Removing takes out the entries of the first state only; the parts are
// announced and every view redrawn, the highlight stays on. An empty list
// or a number below 1 given alone changes nothing and announces nothing.

// The set (count and 1-based items); empty until something is selected.
const IntList* pick_selection_set();
void pick_select_list(Document* doc, const IntList* parts, int second);
void pick_select_one(Document* doc, int part);
void pick_deselect_list(Document* doc, const IntList* parts);
void pick_deselect_one(Document* doc, int part);
// Non-zero when part n is in the set in the first state.
int pick_is_selected(int part);
// Empties the part set and frees it without telling anyone (tests).
void pick_selection_free();

// ---- the element sets (kind 1 points, 2 edges, 3 faces) -----------------------------------
// As the part set, with each entry paired with its owning part; so the
// owners column never decreases. An element no part owns is not stored.
// Adding switches the highlight on but leaves the selection state.
void pick_select_elements(Document* doc, int kind, const IntList* elements, int second);
void pick_deselect_elements(Document* doc, int kind, const IntList* elements);

void pick_select_points(Document* doc, const IntList* points, int second);
void pick_select_edges(Document* doc, const IntList* edges, int second);
void pick_select_faces(Document* doc, const IntList* faces, int second);
void pick_select_point(Document* doc, int point);
void pick_select_edge(Document* doc, int edge);
// Also redraws and paints every view at once, so that a running loop shows it.
void pick_select_face(Document* doc, int face);
// The entries position..count of the list (the picking loops pass the
// count: the newest entry).
void pick_select_points_from(Document* doc, int position, const IntList* points, int second);
void pick_select_edges_from(Document* doc, int position, const IntList* edges, int second);
void pick_select_faces_from(Document* doc, int position, const IntList* faces, int second);
void pick_deselect_points(Document* doc, const IntList* points);
void pick_deselect_edges(Document* doc, const IntList* edges);
// The flag is not used (the model's face copy passes one).
void pick_deselect_faces(Document* doc, const IntList* faces, int flag = 0);
void pick_deselect_point(Document* doc, int point);
void pick_deselect_edge(Document* doc, int edge);
// Also redraws and paints every view at once.
void pick_deselect_face(Document* doc, int face);

// Replaces the set of a kind with `count` entries of items and owners
// (0-based input), kept in the order of the owners and, within one owner,
// the selection order; nothing is announced. -1 for another kind. Lets a
// test of the renderer lay out a set as it pleases.
int pick_element_selection_set(int kind, int count, const int* items, const int* owners);
// Empties and frees the three element sets without telling anyone.
void pick_element_selection_free();

// ---- all sets ----------------------------------------------------------------------------

// Announces the parts of the part set, then of the face, edge and point
// sets (one announcement each), empties all four and switches the
// selection highlight off.
void pick_clear_selection_sets(Document* doc);
// Empties and frees the four sets without announcement or redraw (resets
// of the display or interaction state, exit).
void pick_free_selection_sets();

// ---- point markers -----------------------------------------------------------------------
// Points in user coordinates with a flag each: non-zero draws the marker
// in overlay pen 37, zero in 27. Every change drops the overlay pass's
// marker buffer (view_point_cache_free), which rebuilds it on its next frame.

// The list: points[3 * i ..] and ints[i] for i in 1..count.
const PointIntTable* pick_markers();
// Appends a world point, turned into user coordinates while the user
// coordinate system is on. The new count; -1 when the list cannot grow.
int pick_add_marker_world(const Document& doc, double x, double y, double z, int flag);
// Appends a point given in user coordinates.
int pick_add_marker(double x, double y, double z, int flag);
// Count 0, the memory kept.
void pick_clear_markers();
// The memory freed (exit).
void pick_free_markers();
