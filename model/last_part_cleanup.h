// Tidying a generated part appended as the last part of the table. Prefix doc_.
#pragma once

#include "model/document.h"

// Removes every non-negative entry of the part's face lists whose following
// entry (the first after the last) is the same point, and packs the part's
// lists one after another from the start of its first list. 0.
int doc_part_remove_repeated_face_points(Document* doc, int part);
// Merges pairs of open edges (no second face; with `open_flag` also edges
// without any face) that join the same two points into one edge carrying
// both faces, removes edges with an end 0 or equal ends, and packs the
// part's edges (moved edges keep their ids and association records); the
// part's last edge and the edge count become the last kept edge. 0.
int doc_part_merge_duplicate_edges(Document* doc, int part, int first_point, int open_flag);
// Drops the last part's points that none of its edges or faces uses (a
// point a face still uses is kept, so no face entry is lost); kept points
// move down with their ids and association records; the part's last point
// and the point count shrink. 0.
int doc_last_part_drop_unused_points(Document* doc);
// Merges coincident points (tolerance 0.00001, user coordinates), then
// duplicate edges and repeated loop points of the last part. 0; a work
// array that cannot be had leaves the part as it was.
int doc_last_part_clean_up(Document* doc, int open_flag);
