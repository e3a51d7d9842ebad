// Deletion of parts and points. Deleting parts removes their points, edges,
// faces and face index entries, moves the elements of later parts down
// (with their ids, association records and hatch entries), shifts the
// ranges of later parts and every reference held by dimensions, edges and
// faces, tells the texts, plot views, sections, relation records and groups,
// and announces the change. Deleting points shifts every point reference
// above them. Prefix doc_. UI thread only.
#pragma once

#include "model/document.h"

struct IntList;

// Deletes the parts first..last; nothing when last < first, first < 1 or
// last > part count.
void doc_part_range_delete(Document* doc, int first, int last, int refresh_groups,
                           int keep_geometry, int section_key, int delete_texts);
void doc_part_range_delete_with_groups(Document* doc, int first, int last);
void doc_part_delete(Document* doc, int part, int refresh_groups);
// Deletes the listed parts, highest runs first; -1 when the Document has no
// parts, else 0.
int doc_part_list_delete(Document* doc, const IntList* parts, int show_progress, int refresh_groups,
                         int delete_texts);
int doc_part_list_delete_runs(Document* doc, const IntList* parts, int show_progress,
                              int delete_texts);
// Removes the elements of one contiguous run of parts; the entries stay.
void doc_part_range_delete_geometry(Document* doc, int first, int last, int keep_geometry,
                                    int section_key, int delete_texts);
void doc_sections_clear_owner_in_range(Document* doc, int first, int last);

// What a point-range deletion is given.
struct PointRangeDelete {
    Document* doc;
    int first;
    int last;
    int keep_emptied_part;  // 1: a kind-62 part left without points stays
    int with_dimensions;    // 1: dimensions on the points go, later ones shift
    int section_key;
};
// Removes the points first..last and shifts every point reference above.
// A part that loses all its points is left with an empty range (first s,
// last s - 1); an emptied part of kind 62 is deleted unless kept.
void doc_point_range_delete(PointRangeDelete range);
// Clamps negative counts to 0 and drops trailing free dimension slots.
void doc_counts_normalize(Document* doc);
