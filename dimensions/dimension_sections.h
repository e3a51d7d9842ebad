// Dimension sections of a project file read: the current-format dimension
// runs and the old-format dimension records. They stand beside their writer
// (dimension_section_writer.cpp, dim_write_sections), which writes through
// the dimension accessors, whose rules must hold in the file; the project
// reader reaches the current-format runs through
// projectfile/services_used.h. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The object-units switch of files that predate the per-dimension switches
// (OBJECT_UNIT_INT): *value is 0, or the stored value when the section is
// there. The container's result.
int projfile_read_object_unit(FILE* stream, int* value, ProjfileReader* reader);
// The compatibility pairs of NEUMASS1 into pairs[1..N]; 0, or -1 when the
// section is missing or short. N below 1 reads nothing.
int projfile_read_neumass1(FILE* stream, int N, int (*pairs)[2], ProjfileReader* reader);
// The current-format dimension runs into dims[1..N]; 0, or -1 when a
// required section (PLOTTERDATEN1, NEUMASS2, NEUMASS3) is missing or short (the caller then takes
// the old-format path), with what was read left in the records. N below 1 reads nothing.
int projfile_read_new_dimensions(Document* doc, FILE* stream, int N, Dimension* dims,
                                 ProjfileReader* reader);

// The 44 integers each dimension record keeps in a file, column after
// column over n records (type, plane, decimals, the four pens, extension
// line type, terminator kind, layer, references 1 and 2, references 3 and
// 4, direction points, diameter prefix, text position, angle edges, angle
// variant, arc end mode, arc variant, arc points, referenced, extension
// length kind), into *records[0..n-1]. The model's dimensions and the
// sheets' own share this layout. Decimals and the text position are taken
// as stored: each reader turns them back its own way.
inline constexpr int kProjfileDimensionInts = 44;
void projfile_decode_dimension_ints(const int32_t* words, size_t n, Dimension* const* records);

// ---- old-format dimension records (read only) ----------------------------------

// The first five values of the old global style: decimal places, terminator
// type, text position, extension-line type, dimension-line pen; text
// height, width-to-height ratio, text distance, extension length,
// terminator size.
struct ProjfileOldDimensionStyle {
    int values[5];
    double sizes[5];
};

// BEMASSUNG1 into records[1..N]: R doubles a record (INFO word 17), the rest
// of each 25 left 0. 0; -1 (R = 25) or -2 (R < 25) when the read failed; 1
// when R exceeds 25 or memory is short (nothing read).
int projfile_read_dimensions1(FILE* stream, int N, const int info[22], double (*records)[25],
                              ProjfileReader* reader);
// BEMASSUNG2 and BEMASSUNG3 (INFO words 11 and 12 values) into the style,
// cleared first; 0, or -1 when either is missing.
int projfile_read_dimensions2(FILE* stream, const int info[22], ProjfileOldDimensionStyle* style,
                              ProjfileReader* reader);
// All old sections: BEMASSUNG1, then (when that succeeded) the texts of
// BEMASSUNG5 into texts[1..N], the reference blocks of BEMASSUNG6 into
// blocks[1..N] and the style; the sum of the results (0 when all were read).
int projfile_read_dimensions5(FILE* stream, int N, const int info[22],
                              ProjfileOldDimensionStyle* style, double (*records)[25],
                              int32_t (*blocks)[38], char (*texts)[60], ProjfileReader* reader);
