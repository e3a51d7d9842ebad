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

// The checks doc_compact makes of tables that may already be compact, over
// a range of one part's elements, for a reader that checks its tables a
// slice at a time while the slice is in the cache: tables whose every part
// passes them over all its elements, and whose faces' runs follow each
// other from entry 1 to the last entry, are compact and need no rewrite.
// Whether face entries lo..hi of part pe are all points of the part (none
// negative).
bool doc_part_entries_compact(const PartEntry& pe, const int* indices, int lo, int hi);
// Whether edges lo..hi of part pe have both ends among the part's points
// and each face 0 or one of the part's (0 only when it has none), with no
// face alone in the second place.
bool doc_part_edges_compact(const PartEntry& pe, const EdgeTable& edges, int lo, int hi);
// The same checks over a range of elements that runs across many parts:
// whether every part from *part on (up to `count`) whose edges meet edges
// lo..hi passes doc_part_edges_compact over its edges among them (parts
// without edges are passed by); *part is left at the first part whose edges
// may reach past hi, where the check of the following range goes on.
bool doc_parts_edges_compact(const PartEntry* parts, int count, int* part, const EdgeTable& edges,
                             int lo, int hi);
// The same for face entries lo..hi and doc_part_entries_compact, each part's
// entries running from its first face's start to its last face's end (the
// faces' runs follow each other).
bool doc_parts_entries_compact(const PartEntry* parts, int count, int* part,
                               const FaceRecord* records, const int* indices, int lo, int hi);
// Whether the runs of faces first..last each hold at least three entries,
// all in 1..U (U below the top of int), and each after `first` starts
// where the previous one ended.
bool doc_face_runs_follow_on(const FaceRecord* records, int first, int last, int U);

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
