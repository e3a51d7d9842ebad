// What the project-file module uses from the subsystems above it (dimensions,
// 2D drawing, plot layout). Each function is defined by the subsystem that
// owns it; this header lets the compiler check the signatures without an
// include that points up.
#pragma once

#include <cstdio>

struct Document;

// Dimensions: number of dimension slots; -1 only reads, another value sets it.
int dim_count(Document* doc, int n);

// 2D drawing: numbers of 2D texts and of text leaders (-1 only reads).
int text2d_count(Document* doc, int n);
int text2d_leader_count(Document* doc, int n);
// 2D drawing: number of associative sections (-1 only reads).
int section_count(Document* doc, int n);
// 2D drawing: declares the five symbol-object sections (tags 101..105) with
// the element counts that the Document's symbol objects need; 0 or -1.
int annot_declare_symbol_sections(FILE* stream, Document* doc);

// Plot layout: number of plot sheets (-1 only reads).
int plot_sheet_count(Document* doc, int n);

// ---- used by the project reader and writer ------------------------------------

struct ProjfileReader;

// Dimensions: writes the current-format dimension runs; 0, or -1 at the
// first failed write; nothing below one slot.
int dim_write_sections(Document* doc, FILE* stream);
// Dimensions: reads the old-format dimension records into the module's work
// arrays; *count becomes 0 on failure. 1 when the conversion may run.
int dim_legacy_read(FILE* stream, Document* doc, const int info[22], int* count, ProjfileReader* reader);
// Dimensions: the rest of the old-format import (NEUMASS1, value split,
// conversion into current records), given the parts' first reference points
// (projfile_collect_part_ref_points); frees the work arrays.
int dim_legacy_import(FILE* stream, Document* doc, const unsigned char* part_ref_points, ProjfileReader* reader);

// 2D drawing: number of symbol objects (-1 only reads).
int annot_symbol_count(Document* doc, int n);
// 2D drawing: UTF-16 code units of text `index` (terminator not counted).
int text2d_wide_text(Document* doc, int index);
// 2D drawing: generated elements of associative section `index`.
int section_generated_count(Document* doc, int index);
// 2D drawing: the hatch style and pattern sections; 0 or non-zero.
int hatch_write_styles(Document* doc, FILE* stream);
int hatch_write_patterns(Document* doc, FILE* stream);
// 2D drawing: FSCHRAFFUR_INTS and FBELAGID_INTS from values[1..F].
int hatch_write_face_hatch_keys(const int* values, int F, FILE* stream);
int hatch_write_face_covering_ids(const int* values, int F, FILE* stream);
// 2D drawing: the text sections; 0 or negative.
int text2d_write_sections(Document* doc, FILE* stream);
// 2D drawing readers, in the project reader's order; results not checked.
int text2d_read_count(FILE* stream, Document* doc, ProjfileReader* reader);
int text2d_read_header(FILE* stream, Document* doc, ProjfileReader* reader);
// old_format: the file holds the old text records (NEU_TEXTS at least 1).
int text2d_read_table(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
int text2d_read_leaders(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
int hatch_read_styles(FILE* stream, Document* doc, int face_count, ProjfileReader* reader);

// Plot layout: the album (plot sheet) sections.
int plot_write_album(Document* doc, FILE* stream);
int plot_read_album(FILE* stream, Document* doc, ProjfileReader* reader);

// Parts list: the parts-list sections (written only when there are lists).
int pl_write_lists(FILE* stream, Document* doc);
int pl_read_lists(FILE* stream, Document* doc, ProjfileReader* reader);

// Application shell: the grid display switch (value -1 only reads) and the
// camera type of the single 3D view (four = 1 and type 0 with four panes).
int ui2_view_grid(int value, int flag);
void ui2_view_camera_type(int* type, int* four);
// Application shell: sets the main frame's title from the Document's file name.
void ui2_update_main_title(Document* doc);
