// The per-table steps that bring the tables of a loaded (scratch) Document
// behind the contents of the open one. The project load calls them with all
// offsets 0; the merge of a placeholder's replacement calls them with the
// sizes and largest ids the Document had before anything was added. The
// scratch Document is only read, apart from the hatch style references that
// the pattern step rewrites in place. Prefix projfile_merge_.
#pragma once

#include "model/document.h"

// Part attributes and info columns of the scratch's parts 1..n onto parts
// part_offset + 1 .. part_offset + n (the part table must already hold them).
// The part id is shifted by part_id_offset, a non-zero group key by
// group_key_offset; every part gets a new persistent parts-list number.
// Answers the number of parts done.
int projfile_merge_part_attributes(Document* doc, const Document& src, int part_offset,
                                   int part_id_offset, int group_key_offset);

// The scratch's groups behind the Document's: keys and non-zero parent keys
// shifted by group_key_offset, reference-point ids by the Document's largest
// group reference-point id. Answers the number of groups added, -1 when the
// group table cannot grow (nothing added).
int projfile_merge_groups(Document* doc, const Document& src, int group_key_offset);

// The scratch's non-geometric objects behind the Document's: ids shifted by
// ngo_id_offset, non-zero group keys by group_key_offset. Answers the number
// added, -1 when the table cannot grow (nothing added).
int projfile_merge_ngos(Document* doc, const Document& src, int ngo_id_offset,
                        int group_key_offset);

// The scratch's Bezier pair block, when it has one and the Document has
// none: its count, and its two values each plus `offset`. Answers 1 when the
// block was taken, else 0.
int projfile_merge_bezier_pairs(Document* doc, const Document& src, int offset);

// The scratch's part pairs onto parts part_offset + 1 ..; a partner number
// above 0 is shifted by part_offset. Answers the number of parts done, -1
// when the pair table cannot be made.
int projfile_merge_part_pairs(Document* doc, const Document& src, int part_offset);

// The scratch's relation records behind the Document's, their tied part
// ids shifted by part_id_offset: the first and the owner always, the
// second and third when not 0. Answers the number added, -1 when the table
// cannot grow (nothing added).
int projfile_merge_foop(Document* doc, const Document& src, int part_id_offset);

// The scratch's associative sections behind the Document's: section numbers
// shifted by section_number_offset, part ids by part_id_offset. The version
// value has no effect. Answers the number added, -1 when the section table
// cannot grow (the loaded sections are dropped).
int projfile_merge_sections(Document* doc, const Document& src, int section_number_offset,
                            int part_id_offset, double version);

// Hatch patterns: each loaded pattern maps to the Document's first equal
// pattern or is appended; then each loaded style's pattern reference is
// rewritten in place to the key its pattern became (0 when it names none).
// `styles` and `patterns` are the scratch's arrays.
void projfile_merge_patterns(Document* doc, int style_count, HatchStyle* styles, int pattern_count,
                             const Drawing2D* patterns);

// Hatch styles, mapped like the patterns. Mode 1 rewrites the hatch key and
// covering id of faces face_start + 1 .. face_start + face_count and the core
// hatch key of parts part_start + 1 .. part_start + part_count; mode 0 the
// hatch key and covering id of each of the face_count given records
// (hatch_records, 1-based).
void projfile_merge_hatch_styles(Document* doc, int mode, int face_start, int face_count,
                                 int part_start, int part_count, int style_count,
                                 const HatchStyle* styles, FaceHatchEntry* hatch_records);
