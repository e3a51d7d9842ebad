// Geometry sections of a project file: the point, edge, face and part tables
// column by column, the parts' reference points and own coordinate systems,
// and the persistent ids of points, edges and faces. Readers and writers
// side by side; the project reader and writer call them. Prefix projfile_.
//
// File layouts (types: 4 int32, 7 double, 1 character):
//   PUNKTE (9)          7  3P   x, y, z of point 1, then point 2, ...
//   KANTEN1 (6)         4  4E   runs of E: start point, end point, first face, second face
//   KANTEN2 (7)         1  2E   old form: E line-type characters, E pen characters (base-36 digits)
//   TAG_KANTEN2_NEU(216)4  2E   E line types (1..10), E pens (1..20)
//   FLAECHEN (8)        4  FI+2F  shared point list, then per face {first list index, point count}
//   MAKROS (10)         4  7M   the seven words of each PartEntry
//   REF_PUNKTE1 (11)    4  M    reference point count of each part
//   REF_PUNKTE2 (12)    7  12M  old form: first four reference points of each part, zero filled
//   PART_REFPUNKTE_KOOS/TYP/PID (233..235)  all parts' reference points in order
//   POINT/EDGE/FACE_PID and their ASS_PID_UINT/INT pairs (251..259)
//   PART_OWN_COOS (332) 7  6M   six doubles per part
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

struct PartEntry;

// ---- reading -------------------------------------------------------------------
// Counts come from the Document (set from INFO before these run). Every
// count and every stored reference is checked against the file and the
// tables before it is used; a failure leaves the reader's detail record.

// The whole geometry in order: points, edges, faces, parts with their
// reference points and own coordinate systems. True on success.
bool projfile_read_geometry(FILE* stream, Document* doc, ProjfileReader* reader);
// PUNKTE into coords[3n+1 .. 3n+3] for points 1..P. 0 or negative.
int projfile_read_points(FILE* stream, int P, double* coords, ProjfileReader* reader);
// KANTEN1: start and end points (projfile_read_edge_points), then both face runs.
int projfile_read_edges(FILE* stream, int E, int* start, int* end, int* face1, int* face2,
                        ProjfileReader* reader);
int projfile_read_edge_points(FILE* stream, int E, int* start, int* end, ProjfileReader* reader);
// TAG_KANTEN2_NEU, else the characters of KANTEN2. 0 or negative.
int projfile_read_edge_pens(FILE* stream, int E, int* linetypes, int* pens, ProjfileReader* reader);
// FLAECHEN into a fresh point list (FI + 1 entries) and face records (F + 3),
// freeing the arrays given. -1 for negative counts, no memory or a failed
// read; -5 for a face record with a negative start or count or one running
// past FI.
int projfile_read_faces(FILE* stream, int F, int FI, int** point_list, FaceRecord** records,
                        ProjfileReader* reader);
// MAKROS into a fresh table of M + 2 entries (the old one freed). 0 or -1.
int projfile_read_macros(FILE* stream, int M, PartEntry** parts, ProjfileReader* reader);
// REF_PUNKTE1, then PART_REFPUNKTE_KOOS/TYP/PID or the old REF_PUNKTE2.
// 0, -1 (no memory or a failed read) or -4 (no memory for the runs).
int projfile_read_reference_points(FILE* stream, Document* doc, ProjfileReader* reader);
// n integers of a section into a fresh 1-based array of n + 1 (the old one
// freed); 0, or -1 with the array left absent (the read or the allocation
// failed). The persistent-id columns of points, edges and faces.
int projfile_read_int_column(FILE* stream, int n, int** array, int tag, ProjfileReader* reader);
// n integers of each of two sections into a fresh 1-based array of n + 1
// pairs (first value from the first section); 0, or -1 with the array left
// absent. The association columns of points, edges and faces.
int projfile_read_int_pair_columns(FILE* stream, int n, AssocRecord** array, int first_tag,
                                   int second_tag, ProjfileReader* reader);
// Six doubles per item for items 1..n into a fresh array of n + 1 systems.
int projfile_read_own_coos(FILE* stream, int n, double** systems, int tag, ProjfileReader* reader);

// ---- writing -------------------------------------------------------------------
// Through the shared container state. 0 or the negative code of the
// section that failed.

int projfile_write_points(FILE* stream, Document* doc);                      // -6
int projfile_write_edges(FILE* stream, Document* doc, int edge_attributes);  // -7 .. -14
int projfile_write_faces(FILE* stream, Document* doc);                       // -15, -16, -1
int projfile_write_macros_refpoints(FILE* stream, Document* doc,
                                    const int column_flags[38]);  // -17 .. -19
// Six doubles per item from item 1; -1 for count <= 0 or no systems.
int projfile_write_own_coordinate_systems(FILE* stream, int count, const double* systems, int tag);
// Items 1..n as one section, ended; nothing when the array is absent.
int projfile_write_id_column(FILE* stream, int n, const int* ids, int tag);
// First words under first_tag, second words under second_tag; nothing when
// the array is absent; -1 on failure.
int projfile_write_id_pairs(FILE* stream, int n, const AssocRecord* pairs, int first_tag,
                            int second_tag);
// The two KANTEN2 strings of E + 3 characters (position 0 a blank, position
// i the base-36 digit of line type i and of pen i). The caller frees both.
// 0, or -1 when memory is short (both null).
int projfile_edge_pen_chars(int E, const int* linetypes, const int* pens, char** linetype_chars,
                            char** pen_chars);
