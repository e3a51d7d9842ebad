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
// Dimensions: the plane code of a dimension (the view type it lies in).
int dim_plane_code(Document* doc, int dimension);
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
// Project files: parses a dimension's name; 1 when it names a variable
// (its name copied into variable, at most size - 1 bytes), else 0.
int projfile_parse_dimension_name(Document* doc, int dimension, int value, char* variable,
                                  int size);
// Application shell: the camera type of the single-pane 3D view (0 none).
int ui2_single_view_camera_type();

// ---- scripting of the stand-ins (tests) --------------------------------------------------
// Dimension `dimension` names variable `name` (nullptr forgets all).
void projfile_dimension_name_script(int dimension, const char* name);
// The next value the user would type for dim_set_value; with none queued
// the user cancels.
void dim_set_value_queue_answer(double value);
// Values dim_set_value was given or answered, in call order (cleared by
// dim_set_value_queue_clear).
const double* dim_set_value_calls(int* count);
void dim_set_value_queue_clear();
