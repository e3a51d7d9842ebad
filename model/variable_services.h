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
// Dimensions: sets a parametric dimension's value by stretching the parts
// (and the groups' reference points) beyond one or more planes across it,
// asking the user with the parameter value dialog when value_known is 0
// (the name's offered values: cells 1..value_count of `values`). mode 0
// after a merge (division positions when plain_stretch is 0), 2 when a
// placeholder's replacement is fitted (its reference points ref_point1 and
// ref_point2 of ref_part give the direction); `first_new` is the last
// dimension before those considered with it; name and section_count as the
// name's parse gave them. *value: in the value given, out the value set.
// *flag (may be null) 1 when the model changed; direction (3 doubles, may
// be null) receives a 3D stretch's direction. 1 done or nothing to do, -1
// no length or an unusable value, -2 the user cancelled.
int dim_set_value(Document* doc, int mode, int dimension, int first_new, const char* name,
                  int section_count, double* value, int value_known, int ref_part, int ref_point1,
                  int ref_point2, const IntList* parts, const IntList* groups, int* flag,
                  int value_count, const char (*values)[25], double* direction, int plain_stretch);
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
