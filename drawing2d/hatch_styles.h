// Hatch styles and patterns of the Document and the hatch of each face.
//
// Faces name their hatch style and their coating style by key; a style of
// the pattern, bitmap or coating-text kind names a Drawing2D of the pattern
// table by key. Both tables are 1-based (entry 0 unused). Keys, not indices,
// are stored so that tables can be merged and reordered; every index kept as
// a hint (the per-face slots, the last hit of each lookup) is checked against
// the key before it is used. Prefix hatch_.
#pragma once

#include "model/hatch_records.h"

struct Document;
struct FaceHatchEntry;
struct HatchDialogValues;
struct IntList;

// ---- style records ------------------------------------------------------------------

void hatch_style_clear(HatchStyle* style);
// Copies every field but patternNumber.
void hatch_style_copy(HatchStyle* target, const HatchStyle* source);
// 1 when equal: keys (unless ignore_key), pattern key, type, units, mode,
// line type and pen exactly; reserve value and angle within the tolerance;
// the pattern numbers for type 6, else the spacings within the tolerance.
int hatch_style_equal(int ignore_key, const HatchStyle* a, const HatchStyle* b);
// 1 when kind, counts, value, points, segments and file entries agree
// (items are not compared). The flag is not read.
int hatch_pattern_equal(int flag, const Drawing2D* a, const Drawing2D* b);

// ---- the Document's tables ------------------------------------------------------------

// Appends a copy; its key becomes 1 + the largest key of the entries already
// in the table (the copied key left out). The new index, or -1 when out of
// memory.
int hatch_style_append(Document* doc, const HatchStyle* style);
int hatch_pattern_append(Document* doc, const Drawing2D* pattern);
// n = -1 reads; any other n is stored. Both answer the count.
int hatch_style_count(Document* doc, int n);
int hatch_pattern_count(Document* doc, int n);
// Frees both tables (every pattern's own arrays with them).
void hatch_free_tables(int* style_count, HatchStyle** styles, int* pattern_count,
                       Drawing2D** patterns);
// Frees every pattern's display buffer (the renderer builds them again).
void hatch_release_pattern_displays(Document* doc);

// Records by index of a table array (the merge walks the loaded tables).
const HatchStyle* hatch_style_at(const HatchStyle* styles, int i);
HatchStyle* hatch_style_at_mut(HatchStyle* styles, int i);
const Drawing2D* hatch_pattern_at(const Drawing2D* patterns, int i);
int hatch_style_key(const HatchStyle* style);
int hatch_pattern_key(const Drawing2D* pattern);
int hatch_style_pattern(const HatchStyle* style);
void hatch_style_set_pattern(HatchStyle* style, int key);

// ---- lookups by key -------------------------------------------------------------------

// Index of the style / pattern with the key, -1 when none.
int hatch_find_style(const Document& doc, int key);
int hatch_find_pattern(const Document& doc, int key);
// The style with the key, or null.
const HatchStyle* hatch_style_record_by_key(const Document& doc, int key);
// Index of the first style equal to `style` (key ignored when ignore_key),
// 0 when none. The patterns are searched first: at the first one equal to
// `pattern` *pattern_index is set and the style's patternKey takes its key.
int hatch_find_equal(int ignore_key, int* pattern_index, HatchStyle* style,
                     const Drawing2D* pattern, int style_count, const HatchStyle* styles,
                     int pattern_count, const Drawing2D* patterns);

// ---- style fields by index (0 or "" for an index outside the table) ------------------

int hatch_style_type(const Document& doc, int index);
int hatch_style_key(const Document& doc, int index);
int hatch_style_pattern_key(const Document& doc, int index);
// objectUnits, but 0 for type 5.
int hatch_style_flags(const Document& doc, int index);
int hatch_style_mode(const Document& doc, int index);
double hatch_style_reserve_value(const Document& doc, int index);
double hatch_style_angle(const Document& doc, int index);
double hatch_style_spacing(const Document& doc, int index);
int hatch_style_linetype(const Document& doc, int index);
int hatch_style_pen(const Document& doc, int index);
int hatch_style_pattern_number(const Document& doc, int index);

// ---- pattern fields by index (low 24 bits of the index) ------------------------------

int hatch_pattern_kind(const Document& doc, int index);
int hatch_pattern_key(const Document& doc, int index);
double hatch_pattern_value(const Document& doc, int index);
int hatch_pattern_point_count(const Document& doc, int index);
// Point `point` (1-based) of the pattern.
double hatch_pattern_point_x(const Document& doc, int index, int point);
double hatch_pattern_point_y(const Document& doc, int index, int point);
int hatch_pattern_segment_count(const Document& doc, int index);
// Point numbers of a segment's ends, its line type and pen.
int hatch_pattern_segment_start(const Document& doc, int index, int segment);
int hatch_pattern_segment_end(const Document& doc, int index, int segment);
int hatch_pattern_segment_linetype(const Document& doc, int index, int segment);
int hatch_pattern_segment_pen(const Document& doc, int index, int segment);
// Width and height of file entry 1's box: the repeat of the tile.
double hatch_pattern_tile_width(const Document& doc, int index);
double hatch_pattern_tile_height(const Document& doc, int index);
int hatch_pattern_file_count(const Document& doc, int index);
// Name of file entry 1, or "".
const char* hatch_pattern_first_file(const Document& doc, int index);
// Value 0..3 of file entry 1's box: origin x, width, origin y, height.
double hatch_pattern_file_box_value(const Document& doc, int index, int which);
// First file name of the pattern with the key, or "".
const char* hatch_pattern_file_by_key(const Document& doc, int key);

// ---- faces (absolute face numbers) ----------------------------------------------------

// Key of the face's hatch style and of its coating style, 0 for none.
int hatch_face_hatch_key(const Document& doc, int face);
int hatch_face_covering_id(const Document& doc, int face);
// Sets the key and forgets the style and pattern slots.
void hatch_set_face_hatch_key(Document* doc, int face, int key);
void hatch_set_face_covering_id(Document* doc, int face, int id);
// Index of the face's style, 0 when none; refreshes the face's style slot.
int hatch_face_style(const Document& doc, int face);
// Fields of the face's style; 0 without one. The line type of a face that
// does not exist is 1.
int hatch_face_type(const Document& doc, int face);
int hatch_face_flags(const Document& doc, int face);
int hatch_face_pen(const Document& doc, int face);
int hatch_face_linetype(const Document& doc, int face);
// Index of the pattern of the face's style: 0 without a style, the style's
// pattern key when not above 0, -1 when the key is not in the table.
int hatch_face_pattern(const Document& doc, int face);
// First file name of the face's hatch pattern (a bitmap's file), or "".
const char* hatch_face_pattern_file(const Document& doc, int face);
// The face's coating text, or "".
const char* hatch_face_pattern_file_by_key(const Document& doc, int face);
// Gives the face the coating style of the text (made when needed).
void hatch_set_face_covering_text(Document* doc, int face, const char* text);
int hatch_face_relative_mode(const Document& doc, int face);
double hatch_face_angle(const Document& doc, int face);
double hatch_face_spacing(const Document& doc, int face);
// patternKey of the face's coating style, 0 when none.
int hatch_face_coating_pattern_key(const Document& doc, int face);
// Start point and unit direction of the face's longest edge (the first of
// equally long ones), remembered in the face's edge slot. 0; 0 without
// output for a face outside the table; -1 for a face without points; -2
// for an edge shorter than the tolerance (direction: the raw difference).
int hatch_face_reference_edge(const Document& doc, int face, double start[3], double direction[3]);
void hatch_face_entry_init(FaceHatchEntry* entry, int hatch_key, int covering_id, int style_slot,
                           int pattern_slot);

// ---- creation and assignment ----------------------------------------------------------

// Key of a style equal to the dialog's values, made (with its pattern) when
// there is none. 0 for type 0 and for what cannot be made: a pattern or
// bitmap without a file, a pattern file that does not load or has no extent.
int hatch_style_find_or_create(Document* doc, const HatchDialogValues* values);
// Find-or-create, then every listed face (absolute numbers) gets the key (0
// included); all views are redrawn. Answers the redraw's result.
int hatch_assign_to_faces(Document* doc, const HatchDialogValues* values, const IntList* faces);
// The hatch of a generated face (sections): type 10 takes the part's core
// hatch key; any other type a style of these values, made when needed.
void hatch_set_face_from_values(Document* doc, int face, int part, int type, int object_units,
                                double angle, double spacing, int line_type, int pen);
// Asks for the file of a pattern (project files) or bitmap (image files)
// hatch; 0 with the path in file[260], -1 when cancelled.
int hatch_choose_file(int bitmap, char file[260]);

// ---- pattern from a project file ------------------------------------------------------

// Loads the line work of another project file into a freshly initialised
// pattern: its points flattened onto the plane they lie in, in millimetres,
// moved so that the lowest-left point is at (0, 0); its edges as segments;
// one file entry with the path and the drawing's extent as the tile. 0, or
// -1 (a file that is not a project says so).
int hatch_load_pattern_from_file(const char* path, Drawing2D* pattern);
