// What applying import variables uses from the subsystems above the model
// (input, dimensions, project files, application shell). Each function is
// defined by the subsystem that owns it; the final link resolves them.
#pragma once

struct Document;
struct IntList;

// Input: copies the current highlight list (part numbers) into out.
void pick_get_highlight_list(IntList* out);
// Dimensions: 1 for the linear types (0 to 2 and 5 to 18), else 0.
int dim_is_linear_type(Document* doc, int dimension, int sheet_key);
// Dimensions: the plane code of a dimension (the view type it lies in);
// sheet 0 for the model's own.
int dim_plane(Document* doc, int dimension, int sheet);
// Dimensions: highlights or unhighlights a dimension.
void dim_set_highlight(Document* doc, int dimension, int on);
// Dimensions: sets a parametric dimension's value (mode 2 moves the model
// beyond its plane), asking the user when no value is given; `base` is the
// last dimension before those considered with it. 0, or -2 when the user
// cancelled; *used receives the value set.
int dim_set_value(Document* doc, int mode, int dimension, int base, double value, int value_given,
                  double* used);
// Project files: whether an active dimension in first..last has a name
// with a value to ask ("?").
int projfile_dimension_name_has_query(Document* doc, int first, int last);
// Dimensions: the parts of a dimension's name (trimmed, at most 59 bytes).
// Text outputs hold kDimNameSize bytes; values is a table of 25-byte slots
// (slot 0 the name, 1..48 the values). Any output may be null.
// asks: the name asks for a value ("?"); kind: 0 the plain value, 1 name,
// "=" and value ("!" or "??"), 2 the name in place of the value;
// has_variable: the name is bound to the variable between its "$" signs
// (only found when variable_out is given); count: the number of values
// asked ("/n", else 1); the values of the bracketed list, times factor and
// formatted in the document unit. Always 1.
inline constexpr int kDimNameSize = 60;
int projfile_parse_dimension_name(Document* doc, int dimension, double factor, int* asks, int* kind,
                                  int* has_variable, char* name_out, char* variable_out, int* count,
                                  int* value_count, char (*values)[25], char* expression);
// Dimensions: the text after the first "$" up to the next one; the 1-based
// position of that "$" when the text is not empty, else 0 (out empty).
int projfile_dimension_name_variable(Document* doc, int dimension, char* out);
// Dimensions: 1 with the text after a "?", 2 with the text after a second
// "?", 0 with the whole name when nothing follows (or for an empty name).
int projfile_dimension_name_query(Document* doc, int dimension, char* out);
// Dimensions: 1 with the name without its leading "!", else 0 with the name.
int projfile_dimension_name_bang(Document* doc, int dimension, char* out);
// Dimensions: the name begins with "ARC" / "FIX" in any case.
int projfile_dimension_name_is_arc(Document* doc, int dimension);
int projfile_dimension_name_is_fixed(Document* doc, int dimension);
// Dimensions: whether the name asks for a value.
int projfile_dimension_name_asks_value(Document* doc, int dimension);
// Application shell: the camera type of the single-pane 3D view (0 none).
int ui2_single_view_camera_type();

// ---- scripting of the stand-ins (tests) --------------------------------------------------
// The next value the user would type for dim_set_value; with none queued
// the user cancels.
void dim_set_value_queue_answer(double value);
// Values dim_set_value was given or answered, in call order (cleared by
// dim_set_value_queue_clear).
const double* dim_set_value_calls(int* count);
void dim_set_value_queue_clear();
