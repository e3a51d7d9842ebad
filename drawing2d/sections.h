// Associative sections: the table of Section records (model/section_record.h)
// in the Document, their accessors, the searches by number and by part, and
// the parts a section cuts. A section refers to the part that shows its
// drawing by that part's persistent id (partId) and to the parts it cuts by
// theirs (inputIds; inputCount -1: every part). Guarded accessors answer a
// default for an index outside 1..count; the others answer 0 or leave their
// outputs untouched there. Marker and label geometry: section_markers.h.
// Prefix section_.
#pragma once

#include "model/document.h"
#include "model/section_record.h"

struct IntList;

// ---- test helpers: building a table by code ------------------------------------

// Appends a zeroed section whose part has that persistent id; its index, or
// -1 when the table cannot grow.
int section_add(Document* doc, int part_id);
// Appends a persistent part id to the section's input list; its position,
// or -1 when the list cannot grow or the section does not exist.
int section_add_part_ref(Document* doc, int section, int id);

// ---- table --------------------------------------------------------------------

// With -1 the count; any other value is stored as the count and answered.
int section_count(Document* doc, int n);
// Room for records up to index n (new ones zeroed); 0, -1 when memory is short.
int section_table_reserve(Document* doc, int n);
// Frees every record's input list and the array (null afterwards); the
// count is the caller's.
void section_free_table(Document* doc);
// section_free_table, and the count becomes 0.
void section_free_all(Document* doc);
// The record itself (no range check; null without a table).
Section* section_record(Document* doc, int i);
const Section* section_record_of(const Document& doc, int i);
// Copies every field but the legacy part index and the input list with its
// count (a merge copies the list itself, moving the ids).
void section_copy_record(Section* target, const Section* source);
void section_shift_owner(Section* section, int offset);
void section_shift_number(Section* section, int offset);
// 1 when the section exists and its type is one of 1..7: drawing, extents
// and regeneration skip any other (a table read only in part).
int section_type_valid(const Document& doc, int i);

// ---- cut codes ----------------------------------------------------------------

// The cut code of a type: 7 gives 1, 4..6 give -1..-3, others themselves.
int section_signed_cut_code(int type);
// 7 gives 1, 4..6 give 1..3, others themselves.
int section_abs_cut_code(int type);
// Type 7: 1 when the rotation axis lies along x or y (either sense), else
// 2; other types their absolute cut code; 1 out of range.
int section_rotated_cut_code(const Document& doc, int i);

// ---- accessors ------------------------------------------------------------------

// Guarded: type 1, plane 1, cut axis 1 (the absolute cut code), angle 0,
// layer 1, part id 0 out of range.
int section_type(const Document& doc, int i);
int section_axis(const Document& doc, int i);
int section_cut_axis(const Document& doc, int i);
double section_rotation_angle(const Document& doc, int i);
int section_layer(const Document& doc, int i);
int section_part_id(const Document& doc, int i);
// The rotation axis ((0, 0, 1) when shorter than the tolerance) / centre
// (zero when shorter than the tolerance). 1; 0 and a zero vector out of range.
int section_rotation_axis(const Document& doc, int i, double out[3]);
int section_rotation_centre(const Document& doc, int i, double out[3]);
// 0 out of range.
double section_cut_position(const Document& doc, int i);
int section_quarter_turns(const Document& doc, int i);
// Index of the section part (looked up by partId); 0 when out of range or absent.
int section_part(const Document& doc, int i);
// Stores partId; ignored out of range.
void section_set_part(Document* doc, int i, int id);
// 1 for a part of kind 11, 2 of kind 12, else 0 (also for part 0 or when
// there are no sections).
int section_part_kind(const Document& doc, int part);
// `frozen` modulo 2 with its sign: non-zero means frozen. 0 out of range.
int section_is_frozen(const Document& doc, int i);
// 1 - withView; 0 out of range.
int section_cut_face_only(const Document& doc, int i);
int section_key(const Document& doc, int i);
void section_set_key(Document* doc, int i, int number);
int section_own_layer(const Document& doc, int i);
// The final move of the drawing; zero out of range.
void section_placement_offset(const Document& doc, int i, double* x, double* y, double* z);
int section_placement_fixed(const Document& doc, int i);
void section_set_placement_fixed(Document* doc, int i, int value);
// The four doubles of placementTranslation (element 0 unused).
void section_get_translation(const Document& doc, int i, double v[4]);
void section_set_translation(Document* doc, int i, const double v[4]);
void section_get_transform(const Document& doc, int i, TransformRecord* out);
void section_set_transform(Document* doc, int i, const TransformRecord* record);
// Marker lengths and the label height in model units: the stored value when
// the section is in object units, else times the scale factor of the sheet
// and viewport (sheet 0: the document's scale). 0 out of range.
double section_overhang_start(const Document& doc, int i, int sheet, int viewport);
double section_overhang_end(const Document& doc, int i, int sheet, int viewport);
double section_stroke_length(const Document& doc, int i, int sheet, int viewport);
double section_label_height_model(const Document& doc, int i, int sheet, int viewport);
// The label height in drawing units: the stored value in paper units, else
// divided by the scale factor.
double section_label_text_height(const Document& doc, int i, int sheet, int viewport);
double section_label_width_ratio(const Document& doc, int i);
int section_label_bold(const Document& doc, int i);
int section_label_italic(const Document& doc, int i);
// The stored font name; "" out of range.
const char* section_label_font(const Document& doc, int i);
int section_marker_line_type(const Document& doc, int i);
int section_marker_pen(const Document& doc, int i);
// 2 (triangles) when markerStyle is 1, else 1 (arrows).
int section_marker_style(const Document& doc, int i);
int section_interrupted(const Document& doc, int i);
// inputCount (-1: all parts); 0 out of range.
int section_input_count(const Document& doc, int i);
// Entry k of the input list (0 out of range) and a store into it.
int section_input_id(const Document& doc, int i, int k);
void section_set_input_id(Document* doc, int i, int k, int id);

// ---- searches ---------------------------------------------------------------------

// The parts section i cuts, into `list` (emptied first): shown parts that
// are not section parts, all of them or those its input list names (see the
// .cpp for the order). Answers the count.
int section_collect_input_parts(Document* doc, int i, IntList* list);
// The section with that number, searching from the last down; 0 when none.
int section_find_by_key(const Document& doc, int number);
// The first section whose number is the decimal number in the text
// (truncated); -1 when none or without sections.
int section_find_by_number_text(const Document& doc, const char* text);
// The section whose part is `part`, from the last down; 0 when none.
int section_find_by_part(const Document& doc, int part);
// The highest number in use, 0 without sections.
int section_max_number(const Document& doc);
