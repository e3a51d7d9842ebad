// Merging coincident points of a part and deleting ranges of edges. Of two
// points that lie on top of each other (each coordinate, read in the user
// coordinate system, within the square root of geom_tolerance) the lower
// number stays; every edge and face of the part that used the higher one
// uses the lower one, edges that shrink to nothing go and their faces lose
// the doubled vertex. Signs of edge ends and face entries are kept.
// Prefix doc_. UI thread only.
#pragma once

#include "model/document.h"

// Merges every coincident pair of the part's points; with progress, shows
// "Overall number of points: %d" each time the point count reaches a
// multiple of 50.
void doc_part_merge_coincident_points(Document* doc, int part, int progress);
// Turns every reference of the part's edges and faces to point `dropped`
// into `kept`; *changed is 1 when anything referred to it.
void doc_part_merge_point(Document* doc, int* changed, int part, int kept, int dropped);
// Removes the last occurrence of the point from the face's entries; faces
// of fewer than three entries stay as they are.
void doc_face_remove_point(Document* doc, int point, int face);
// Every entry numbering the old point gets the new one, keeping its sign.
void doc_face_replace_point(Document* doc, int face, int new_point, int old_point);
// Removes the edges first..last: later edges move down with their ids, the
// count drops, angle dimensions and the parts' edge ranges follow. Nothing
// for (0, 0) or last < first.
void doc_edges_delete_range(Document* doc, int first, int last, void* dimension_context);
