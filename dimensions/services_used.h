// What the dimensions use from the subsystems above them (2D drawing, plot
// layout). Each function is defined by the subsystem that owns it; the
// final link resolves them.
#pragma once

struct Dimension;
struct DimensionDisplayCache;
struct Document;
struct ViewCamera;
struct ViewTransform;

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------

// Associative sections:
// The section whose number is `key`, searching from the last one down; 0
// when none.
int section_find_by_key(const Document& doc, int key);
// The plane a section's drawing lies in; 1 out of range.
int section_axis(const Document& doc, int section);
// The part that shows the section (by its persistent id); 0 out of range
// or when the part is gone.
int section_part(const Document& doc, int section);
// The final move of the section's drawing.
void section_placement_offset(const Document& doc, int section, double* x, double* y, double* z);
// 1 when the part is of kind 11 (a section's drawing), 2 of kind 12 (a
// frozen one), else 0; 0 for part 0 or without sections.
int section_part_kind(const Document& doc, int part);
// The section shown by the part (its owner id is the part's persistent id),
// searching from the last one down; 0 when none.
int section_find_by_part(const Document& doc, int part);

// Hatch clearance:
// Moves the four corners (u, v) away from their average by the factor.
void hatch_scale_box_about_centre(double box[4][2], double factor);

// ---- plot layout (plot/) ----------------------------------------------------------------

// The viewports of sheet dimensions:
// The Dimension that viewport `col` of sheet `row` owns; null when none.
Dimension* plot_viewport_dimension(Document* doc, int row, int col);
// Its display cache; null when none.
DimensionDisplayCache* plot_viewport_dimension_cache(Document* doc, int row, int col);
// The ids of the two viewports a sheet dimension measures through.
void plot_sheet_dimension_refs(const Document& doc, int row, int col, int* a, int* b);
// The viewport of that id on the sheet; 0 when none.
int plot_viewport_index_by_id(const Document& doc, int row, int id);
// The view type a viewport shows the model in.
int plot_viewport_view_kind(const Document& doc, int row, int col);
// The camera and transform through which the viewport shows the model.
void plot_viewport_view_transform(Document* doc, ViewCamera* camera, ViewTransform* vt, int kind,
                                  int row, int col);
// A viewport coordinate on the sheet.
double plot_viewport_to_sheet_x(const Document& doc, int row, int col, double value);
double plot_viewport_to_sheet_y(const Document& doc, int row, int col, double value);
// Number of plot sheets (-1 reads).
int plot_sheet_count(Document* doc, int n);
// Number of viewports of a sheet; 0 out of range.
int plot_viewport_count(const Document& doc, int row);
// The kind of a viewport (a sheet dimension reads -23); 0 out of range.
int plot_viewport_kind(const Document& doc, int row, int col);
// Deletes a viewport; nothing out of range.
void plot_delete_viewport(Document* doc, int row, int col);

// ---- dialogs (dialogs/) -----------------------------------------------------------------

// The parameter value dialog:
// Offers the value texts of cells 1..count of `values` (cell 0 its label),
// preselecting the one equal to `current` or else offering `current` first,
// and lets the user type another. 1 OK with the entered text in `text`
// (size bytes, cut at a whole character), 2 Cancel.
int dlg_parameter_value(Document* doc, int count, const char (*values)[25], double current,
                        char* text, int size);
