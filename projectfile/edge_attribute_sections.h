// Edge attribute and face coating sections (KT_ATTRI1..KT_ATTRI11, FBL_*).
// The edge sections hold the per-edge attribute records column by column,
// edge 1 first; the coating sections the coating (router) table record by
// record. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// Reads the edge attributes and the coating table of a project. The three
// outs are cleared first; when KT_ATTRI1 is missing nothing else changes and
// the container's error is the answer. Otherwise the table's attribute
// column is replaced by default records (one per edge slot of its capacity),
// the coatings are read, then the edge records; 0. The two flags tell
// whether some edge has a first-group kind (the banding the labels show) and
// whether some edge has a second-group kind (the router path).
int projfile_read_edge_attribute_ids(FILE* stream, EdgeTable* edges, int* first_flag,
                                     int* second_flag, int* coating_count, FblRecord** coatings,
                                     ProjfileReader* reader);
// The coating table: K from FBL_INT (0 when missing, or when the sections
// cannot hold K records), then K records into a table of K + 1 zeroed
// records. What cannot be read stays zero; never fails.
void projfile_read_face_coatings(FILE* stream, int* coating_count, FblRecord** coatings,
                                 ProjfileReader* reader);
// The records of edges 1..E. 0, or -1 when memory is short or KT_ATTRI1,
// KT_ATTRI2 or KT_ATTRI3 is missing or short. A coating reference outside
// 0..coating_count is read as 0.
int projfile_read_edge_attributes(FILE* stream, int E, EdgeAttributes* attributes, int* first_flag,
                                  int* second_flag, int coating_count, ProjfileReader* reader);
// The sum of the section write results (0: all written); -2 when memory is
// short; 0 without writing when the array is missing.
int projfile_write_edge_attributes(FILE* stream, int E, const EdgeAttributes* attributes);
// FBL_INT with the count (alone when there are no coatings), FBL_DOUBLE and
// FBL_CHAR; the sum of the write results.
int projfile_write_face_coatings(Document* doc, FILE* stream);
