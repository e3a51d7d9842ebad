// Compaction and repair of the geometry tables after a project is read or
// merged. doc_repair_part_ranges removes faces and edges that reach outside
// their part; doc_compact renumbers every table so that the parts' elements
// follow each other in part order without gaps or overlaps: invalid parts,
// faces and edges are dropped, elements of no part are gathered into one new
// part of kind 67, every reference is renumbered through renumbering maps
// and the tables are permuted in place. Every element keeps its persistent
// id and association record through the moves. Prefix doc_. UI thread only.
#pragma once

#include "model/document.h"

// 0 when done or when there is nothing to do (or the face index count is
// negative); -1 when a renumbering map cannot be had (nothing changed).
int doc_compact(Document* doc);
// Removes faces and edges that refer to points or faces outside their own
// part; changes nothing when its work arrays cannot be had.
void doc_repair_part_ranges(Document* doc);
// doc_repair_part_ranges, then doc_compact; tables that need neither (a
// freshly read project, usually) are only read once.
void doc_repair_and_compact(Document* doc);

// The steps of doc_compact, each on one renumbering map indexed by old
// number (0 unassigned, -1 dropped, else the new number).
void doc_compact_renumber_dim_parts(Document* doc, const int* part_map);
void doc_compact_renumber_points(Document* doc, const int* point_map);
void doc_compact_renumber_edge_faces(Document* doc, const int* face_map);
void doc_compact_renumber_dim_edges(Document* doc, const int* edge_map);
// The in-place permutations; each consumes its map.
void doc_compact_apply_point_perm(Document* doc, int* point_map);
void doc_compact_apply_index_perm(Document* doc, int* index_map);
void doc_compact_apply_face_perm(Document* doc, int* face_map);
void doc_compact_apply_edge_perm(Document* doc, int* edge_map);
void doc_compact_apply_part_perm(Document* doc, int* part_map);
