// Persistent ids and the consistency check of the geometry tables. Points,
// edges, faces, parts, reference points and non-geometric objects carry ids
// that survive compaction and merging; each table keeps its highest id,
// compared and maximised as an unsigned 32-bit number, from which new ids are
// handed out. A handed-out id is never 0 (0 means none). The check tells
// whether the part, face and edge tables refer only to what exists.
// Callers: project reader and writer, reference points, part table.
// Prefix doc_. UI thread only.
#pragma once

#include "model/document.h"

// Highest id over elements 1..count (an absent id column counts as 0),
// stored as the table's highest id and answered.
int doc_points_update_max_id(Document* doc);
int doc_edges_update_max_id(Document* doc);
int doc_ngo_update_max_id(Document* doc);
void doc_faces_update_max_id(Document* doc);
// Highest id over points 1..count of every part 1..count; not stored.
int doc_ref_point_id_max(const Document& doc);
void doc_set_ref_point_id_max(Document* doc, int id);
// Stores highest + step as the highest reference-point id and answers it
// (step 1: the id of the next new reference point). When that would be 0
// (the highest is -1), the id is one above the highest other id instead.
int doc_next_ref_point_id(Document* doc, int step);
// A new persistent part id: one above the stored highest, stored; never 0 (a
// highest of -1 gives one above the highest other part id).
int doc_next_part_id(Document* doc);
// Absolute number of the first point, over the parts' point runs in order,
// with that id; 0 for id 0, without ids, or when none has it.
int doc_point_by_id(const Document& doc, int id);

// The number of the first invalid part, face or edge; 0 when none.
int doc_check_parts(const Document& doc);
int doc_check_face_lists(const Document& doc);
int doc_check_face_indices(const Document& doc);
int doc_check_edges(const Document& doc);
// 0 when the check is switched off (PruefeKvoGueltigkeit) or finds nothing;
// -1 at the first invalid part, face or edge, whose message goes to the
// error log.
int doc_check_consistency(Document* doc);
// The same when a reader found out as it read the tables that every face's
// run passes its check (`runs`), that with them every face entry and every
// edge passes too (`elements`), and that every part's runs lie inside the
// tables (`parts`): what is known is not walked again.
int doc_check_consistency_known(Document* doc, bool runs, bool elements, bool parts);
