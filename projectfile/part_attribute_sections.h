// Per-part attribute columns of a project file (part info columns and the
// parts-list attributes) and the parts' triangulations. Every column is one
// section with one value, or one fixed-width text row, per part, part 1
// first. Files whose INFO word 18 is below 256 ("old" files) store several
// text columns narrower than today. Text rows hold the UI language's code
// page; in memory they are UTF-8. Prefix projfile_.
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The second group of columns (names, article numbers ... PART_ATTRI2 and
// the columns after it) and the first group (material paths and their
// neighbours, layers, ids); current_format: INFO word 18 is at least 256.
// A column is made in the Document only when some part has a value in it; a
// missing or unreadable section leaves it absent (layers then 1, multipliers
// 1.0). Always 0: no column fails the project.
int projfile_read_part_attributes2(FILE* stream, Document* doc, int M, int current_format,
                                   ProjfileReader* reader);
int projfile_read_part_attributes(FILE* stream, Document* doc, int M, int current_format,
                                  ProjfileReader* reader);

// Text columns read at the file's width into `rows`: (M + 2) rows of the
// current width, row p for part p (row 0 unused); old files' narrower rows
// are copied row by row, NUL padded. The rows hold the file's code page.
// 0, or negative when the section cannot be read (rows then undefined).
int projfile_read_article_numbers(FILE* stream, int current_format, char* rows, int M,
                                  ProjfileReader* reader);
int projfile_read_prices(FILE* stream, int current_format, char* rows, int M,
                         ProjfileReader* reader);
int projfile_read_material_paths(FILE* stream, int current_format, char* rows, int M,
                                 ProjfileReader* reader);
int projfile_read_part_descriptions(FILE* stream, int current_format, char* rows, int M,
                                    ProjfileReader* reader);
int projfile_read_part_dimension_texts(FILE* stream, int current_format, char* rows, int M,
                                       ProjfileReader* reader);
int projfile_read_weight_texts(FILE* stream, int current_format, char* rows, int M,
                               ProjfileReader* reader);
int projfile_read_macro_attributes(FILE* stream, int current_format, char* rows, int M,
                                   ProjfileReader* reader);

// The parts' persistent ids alone (first run of PERSISTENTE_ID) into
// ids[1..M]; 0 or negative.
int projfile_read_part_persistent_ids(FILE* stream, int32_t* ids, int M, ProjfileReader* reader);

// Writes the used columns of parts first_part .. first_part + M - 1;
// column_flags are those of doc_part_columns_used. 0, -20 (names), -21
// (layers) or -1 (any other column).
int projfile_write_part_attributes(FILE* stream, int M, int first_part, PartInfoColumns* info,
                                   AttributeColumns* attributes, const int column_flags[38]);
// The triangulation and normal sections of parts 1..M, written only when
// every part's triangle cache is valid (else nothing and 0); 0 or -1.
int projfile_write_part_triangulation(FILE* stream, int M, const PartTable* parts,
                                      TriangleCache* triangles, PartNormalCache* vertex_vectors);
