// Section catalogue: the constant tables that give every section of the
// container its tag (the row number, from 1) and its name, one table for
// project files and one for material libraries, and the declaration of all
// project sections that the project writer puts into a new file's directory.
// Prefix: projfile_.
#pragma once

#include <cstdint>
#include <cstdio>

#include "projectfile/section_container.h"

struct Document;

inline constexpr int PROJFILE_PROJECT_NAMES = 371;
inline constexpr int PROJFILE_MATERIAL_NAMES = 14;

// Project catalogue: table[t] names tag t (table[0] is empty). Returns 371.
int projfile_section_name_table(const ProjfileName** table);
// Material library catalogue: table[t] names tag t (table[0] is empty). Returns 14.
int projfile_material_section_names(const ProjfileName** table);

// Table sizes of the Document (and the writer's totals) that the declared
// directory counts are made of.
struct ProjfileSectionCounts {
    int64_t points, edges, faces, face_indices, parts, groups;
    int64_t dimensions, texts, leaders, sheets, part_pairs, sections;
    int64_t coatings, foop_records, ngos, local_systems, background_images, curve_pairs;
    int64_t part_ref_points, group_ref_points;  // RP, GP
    int64_t utf16_total, generated_total;       // U, XE
    int edge_attributes;                        // EA: 1 when edge attributes are shown
    int row_width;                              // width of the part attribute rows (256)
    int layers;                                 // layer count (256)
};

// Element type and directory count under which the project writer declares
// a tag; -1 for tags it does not declare (and for the symbol tags 101..105,
// which the symbol objects declare themselves). column_flags: the 38 flags of
// doc_part_columns_used, flag 1 first.
int projfile_declared_count(int tag, const ProjfileSectionCounts& counts,
                            const int column_flags[38], int64_t* count_out);

// Writes the directory entries of tags 4..371 (right after the file header),
// in ascending order except that tag 213 follows tag 36; the nine tags that
// no project declares get no entry. 0, or -1 when an entry could not be
// written.
int projfile_declare_all_sections(Document* doc, FILE* stream, int row_width,
                                  int64_t part_ref_points, int64_t group_ref_points,
                                  int edge_attributes, const int column_flags[38], int layers,
                                  int64_t utf16_total, int64_t generated_total);
