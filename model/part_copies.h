// Copies of whole parts with everything that hangs on them (points, faces,
// edges, per-part data, reference points, hatch entries, triangles,
// dimensions, texts, object groups and relation records), displaced by an
// offset: once, in a line, or in a grid of up to three directions. Offsets
// are in user coordinates while that system is on. The number of copies is
// asked with "How many copies"; the three-count form offers the counts
// entered last. Callers: the copy commands, the placeholder replacement.
// Prefixes doc_ask_, doc_parts_copy_, doc_copy_part_, doc_part_copy_. UI
// thread only.
#pragma once

#include "foundation/grow_array.h"
#include "model/document.h"

// Asks for the numbers of copies. Mode 1: one number (default "1"), the
// y and z counts 0. Other modes: three numbers, the counts entered last
// offered ("%d" of the x count, or "%d,%d,%d" in mode 0 when the y or z
// count is not 0); a completed answer is remembered. The outputs start as
// 1, 0, 0. 0, or -1 when the question was cancelled.
int doc_ask_copy_counts(Document* doc, int* x_count, int* y_count, int* z_count, int mode);

// Takes an undo checkpoint and copies the listed parts: in a grid of
// |x| + 1 by |y| + 1 by |z| + 1 places (all but the original's) when the y
// or z count is not 0, else in a line of |x| copies; negative counts go the
// other way. The groups listed are copied with the parts; the texts given
// to the copies are collected. The new parts are highlighted.
void doc_parts_copy_multiple(Document* doc, IntList* parts, const IntList* groups, IntList* texts,
                             int x_count, int y_count, int z_count, double dx, double dy,
                             double dz);

// One copy of every listed part, widened by the parts that relation records
// tie to them, with their groups and relation records. On success the list
// becomes the widened list; a failed copy ends the call with the list
// unchanged (the copies made so far stay).
void doc_parts_copy_with_offset(Document* doc, IntList* parts, const IntList* groups,
                                int copy_dimensions, double dx, double dy, double dz,
                                IntList* texts);

// Appends one copy of the part. with_defaults: the copy gets a persistent
// id and a parts-list number of its own (it never keeps the source's
// identity); copy_data 1: the attribute and info rows keep their
// identifiers where the copy has them (see doc_part_copy_data's column
// mode); give_texts: the source's texts are copied for the copy and listed.
// 0, or -1 when the faces, edges or dimensions cannot be copied (nothing of
// the copy then stays).
int doc_copy_part_with_offset(Document* doc, int part, int with_defaults, double dx, double dy,
                              double dz, const IntList* parts, IntList* texts, int copy_dimensions,
                              int copy_data, int give_texts);

// The faces and edges of the last part, copied from `source` whose points
// were appended from first_new_point on: signed entries moved with the
// points, hatch entries, pens, line types and edge attributes kept. With
// copy_dimensions and a list that holds parts, the dimensions follow. 0 or
// -1.
int doc_part_copy_faces_edges(Document* doc, int source, int copy_dimensions, int first_new_point,
                              int first_new_edge, const IntList* parts);

// The counts entered last (1, 0, 0 at start), and their reset.
void doc_copy_counts_remembered(int* x_count, int* y_count, int* z_count);
void doc_part_copies_cleanup();
