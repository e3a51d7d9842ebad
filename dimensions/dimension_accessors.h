// Every read and write of a dimension's fields. Each accessor finds the
// record by one rule: with a sheet, the dimension that viewport `index` of
// that sheet owns; with sheet 0, or (getters only) when that viewport owns
// none, slot `index` of the Document's table. A setter through a sheet
// whose viewport owns no dimension writes nothing. An index outside
// 1..count finds no record: getters answer 0, "" or pen 1 and setters
// write nothing. A few fields keep rules of their own (pens, layer, plane,
// tolerances, references, text position); the others are stored and
// returned unchanged. Prefix dim_.
#pragma once

#include "model/dimension_key.h"
#include "model/document.h"

// The record the rule above picks for reading; null when there is none.
Dimension* dim_record(Document* doc, int index, int sheet);
// The record a setter writes: the viewport's own for a sheet, else the
// model slot; null when there is none.
Dimension* dim_record_for_write(Document* doc, int index, int sheet);

// ---- integer fields stored as they are ----------------------------------------
int dim_decimals(Document* doc, int index, int sheet);
void dim_set_decimals(Document* doc, int index, int value, int sheet);
int dim_terminator_kind(Document* doc, int index, int sheet);
void dim_set_terminator_kind(Document* doc, int index, int value, int sheet);
int dim_extension_linetype(Document* doc, int index, int sheet);
void dim_set_extension_linetype(Document* doc, int index, int value, int sheet);
int dim_architectural(Document* doc, int index, int sheet);
void dim_set_architectural(Document* doc, int index, int value, int sheet);
int dim_in_object_units(Document* doc, int index, int sheet);
void dim_set_in_object_units(Document* doc, int index, int value, int sheet);
int dim_diameter_prefix(Document* doc, int index, int sheet);
void dim_set_diameter_prefix(Document* doc, int index, int value, int sheet);
int dim_type(Document* doc, int index, int sheet);
void dim_set_type(Document* doc, int index, int value, int sheet);
int dim_angle_variant(Document* doc, int index, int sheet);
void dim_set_angle_variant(Document* doc, int index, int value, int sheet);
int dim_arc_end_mode(Document* doc, int index, int sheet);
void dim_set_arc_end_mode(Document* doc, int index, int value, int sheet);
int dim_arc_variant(Document* doc, int index, int sheet);
void dim_set_arc_variant(Document* doc, int index, int value, int sheet);
int dim_referenced(Document* doc, int index, int sheet);
void dim_set_referenced(Document* doc, int index, int value, int sheet);
int dim_highlight(Document* doc, int index, int sheet);
// Index 0 changes nothing.
void dim_set_highlight(Document* doc, int index, int on);

// ---- double fields stored as they are -------------------------------------------
double dim_text_height(Document* doc, int index, int sheet);
void dim_set_text_height(Document* doc, int index, double value, int sheet);
double dim_text_width_ratio(Document* doc, int index, int sheet);
void dim_set_text_width_ratio(Document* doc, int index, double value, int sheet);
double dim_terminator_size(Document* doc, int index, int sheet);
void dim_set_terminator_size(Document* doc, int index, double value, int sheet);
double dim_architectural_factor(Document* doc, int index, int sheet);
void dim_set_architectural_factor(Document* doc, int index, double value, int sheet);
double dim_tolerance_factor1(Document* doc, int index, int sheet);
void dim_set_tolerance_factor1(Document* doc, int index, double value, int sheet);
double dim_tolerance_factor2(Document* doc, int index, int sheet);
void dim_set_tolerance_factor2(Document* doc, int index, double value, int sheet);
double dim_text_ratio(Document* doc, int index, int sheet);
void dim_set_text_ratio(Document* doc, int index, double value, int sheet);
double dim_line_distance(Document* doc, int index, int sheet);
void dim_set_line_distance(Document* doc, int index, double value, int sheet);
double dim_arc_radius(Document* doc, int index, int sheet);
void dim_set_arc_radius(Document* doc, int index, double value, int sheet);
double dim_arc_factor(Document* doc, int index, int sheet);
void dim_set_arc_factor(Document* doc, int index, double value, int sheet);
double dim_leader_angle(Document* doc, int index, int sheet);
void dim_set_leader_angle(Document* doc, int index, double value, int sheet);

// ---- fields with rules of their own ----------------------------------------------
// Pens: getters answer 1 for a stored value outside 1..20 (which stays);
// setters store 1 for one.
inline int dim_pen_as_read(int stored) {
    return stored >= 1 && stored <= 20 ? stored : 1;
}
int dim_text_pen(Document* doc, int index, int sheet);
void dim_set_text_pen(Document* doc, int index, int pen, int sheet);
int dim_line_pen(Document* doc, int index, int sheet);
void dim_set_line_pen(Document* doc, int index, int pen, int sheet);
int dim_extension_pen(Document* doc, int index, int sheet);
void dim_set_extension_pen(Document* doc, int index, int pen, int sheet);
int dim_terminator_pen(Document* doc, int index, int sheet);
void dim_set_terminator_pen(Document* doc, int index, int pen, int sheet);
// A stored layer outside 1..256 is replaced by the current layer, stored
// and returned.
int dim_layer(Document* doc, int index, int sheet);
void dim_set_layer(Document* doc, int index, int layer, int sheet);
// The plane code. A model dimension owned by a section answers the
// section's axis; a model dimension whose plane is 0 is deleted and 0
// answered.
int dim_plane(Document* doc, int index, int sheet);
void dim_set_plane(Document* doc, int index, int plane, int sheet);
// Stores the position and derives the offset: 1 the distance, 2 half the
// text height below the line, 3 the text height and the distance below it,
// any other position keeps the offset. The height counts in millimetres in
// an inch document unless the sizes are model lengths.
void dim_set_text_position(Document* doc, int index, double distance, int position,
                           int in_object_units, int sheet);
void dim_store_text_position(Document* doc, int index, int position, int sheet);
void dim_set_text_offset(Document* doc, int index, double offset, int sheet);
int dim_text_position(Document* doc, int index, int sheet);
double dim_text_offset(Document* doc, int index, int sheet);
// Both extension lengths and their kind.
void dim_extension_lengths(Document* doc, int index, double* length1, double* length2, int* kind,
                           int sheet);
void dim_set_extension_lengths(Document* doc, int index, double length1, double length2, int kind,
                               int sheet);
// Sizes as drawn for a key: unchanged for model lengths, x 40 on a sheet
// (terminator), else times the viewport's scale factor.
double dim_terminator_size_scaled(Document* doc, const DimensionKey& key);
void dim_extension_lengths_scaled(Document* doc, const DimensionKey& key, double* length1,
                                  double* length2, int* kind);
// Tolerances: setters store the absolute value.
double dim_tolerance_plus(Document* doc, int index, int sheet);
void dim_set_tolerance_plus(Document* doc, int index, double value, int sheet);
double dim_tolerance_minus(Document* doc, int index, int sheet);
void dim_set_tolerance_minus(Document* doc, int index, double value, int sheet);
// Texts: setters copy whole characters into the field (font name 31 bytes,
// the three texts 127, the name 59) and terminate it; getters answer the
// field itself.
const char* dim_font_name(Document* doc, int index, int sheet);
void dim_set_font_name(Document* doc, int index, const char* text, int sheet);
const char* dim_text_before(Document* doc, int index, int sheet);
void dim_set_text_before(Document* doc, int index, const char* text, int sheet);
const char* dim_text_after(Document* doc, int index, int sheet);
void dim_set_text_after(Document* doc, int index, const char* text, int sheet);
const char* dim_text_below(Document* doc, int index, int sheet);
void dim_set_text_below(Document* doc, int index, const char* text, int sheet);
const char* dim_formula_text(Document* doc, int index, int sheet);
void dim_set_formula_text(Document* doc, int index, const char* text, int sheet);

// ---- references --------------------------------------------------------------------
// The two measured elements. Setting a kind-3 reference marks the named
// dimension as referenced; one that names a model dimension beyond the
// count deletes the dimension being set.
void dim_get_refs(Document* doc, int index, DimensionRef* first, DimensionRef* second, int sheet);
void dim_set_refs(Document* doc, int index, const DimensionRef* first, const DimensionRef* second,
                  int sheet);
// The two direction elements (marks kind-3 targets without the count test).
void dim_get_ref3(Document* doc, int index, DimensionRef* third, DimensionRef* fourth, int sheet);
void dim_set_ref3(Document* doc, int index, const DimensionRef* third, const DimensionRef* fourth,
                  int sheet);
// The two direction points of types 5 and 15-17, read as absolute values.
void dim_get_index_pair(Document* doc, int index, int* first, int* second, int sheet);
void dim_set_index_pair(Document* doc, int index, int first, int second, int sheet);
void dim_get_angle_refs(Document* doc, int index, int* first, int* second, int sheet);
void dim_set_angle_refs(Document* doc, int index, int first, int second, int sheet);
void dim_get_radial_points(Document* doc, int index, int* start, int* middle, int* end, int sheet);
void dim_set_radial_points(Document* doc, int index, int start, int middle, int end, int sheet);

// ---- section dimensions (model table only) -----------------------------------------
int dim_section_key(Document* doc, int index);
void dim_set_section_key(Document* doc, int index, int key);
// Entry i 0..3 of the measured points' offsets, 0..1 of the direction points'.
void dim_section_ref_offset(Document* doc, int index, int i, double* u, double* v);
void dim_set_section_ref_offset(Document* doc, int index, int i, double u, double v);
void dim_section_ref_offset2(Document* doc, int index, int i, double* u, double* v);
void dim_set_section_ref_offset2(Document* doc, int index, int i, double u, double v);
int dim_cut_ref_count(Document* doc, int index);
void dim_set_cut_ref_count(Document* doc, int index, int count);
// The key of cut reference i (0..3), its association type through kind.
int dim_cut_ref(Document* doc, int index, int i, int* kind);
void dim_set_cut_ref(Document* doc, int index, int i, int key, int kind);
// The same for the direction points (i 0..1).
int dim_cut_ref2(Document* doc, int index, int i, int* kind);
void dim_set_cut_ref2(Document* doc, int index, int i, int key, int kind);
