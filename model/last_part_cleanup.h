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
