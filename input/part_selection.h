// The part selection of the part tools: a loop in which the user clicks
// parts (or whole object groups in group mode), drags rectangles, types part
// numbers or names with "*", picks project-tree items or chooses an option
// of the selection's option bar (menu 4), until the selection is confirmed.
// The list is mirrored into the part selection set so the views highlight
// it. Prefix pick_. UI thread only.
#pragma once

#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "app/input_context.h"

struct Document;

// The option bar's menu.
inline constexpr int kMenuPartOptions = 4;

// Process-wide switches (-1 reads, another value stores; answers the value):
// group mode (0 at start) and whether a rectangle also takes 2D texts (1).
int pick_group_mode(int value);
int pick_select_in_box(int value);
// The defaults of the thickness and material filters.
double pick_thickness_default(double value);  // a negative value reads

// Runs the selection for one command: 0 when a selection was made or the
// loop ended normally, 1 when the user ended it without one (a cancel).
// *all_taken becomes 1 when the option "all parts" ended it.
int pick_selection_for_command(Document* doc, int single, IntList* parts, IntList* texts,
                               IntList* text_points, int all_parts_mode, int question, int command,
                               int* all_taken, const char* count_text);
// The inner loop: 0, or 3 when the user chose an option (in the context).
int pick_parts_loop(Document* doc, PickContext* context, int group_mode, IntList* parts,
                    IntList* texts, IntList* text_points, int select_in_box, int question,
                    int single, int command, int groups_exist, const char* prompt);
// One pick of the loop (options: the point-input option bits).
int pick_parts_one(Document* doc, PickContext* context, SnapResult* result, PickState* state,
                   int selected, double* corner1, double* corner2, int* crossing, int accel_count,
                   const InputAccelerator* accels, int options, int keep_finish);
// One part: with a one-part model 1 at once; 0 after a cancel or without one.
int pick_one_part(Document* doc, PickContext* context, const char* prompt, int a);
// Fills the option bar (menu 4) and makes it current.
void pick_option_menu_setup(Document* doc, int select_in_box, int group_mode, int command);
// Keeps parts that may be changed, one in single mode, without repeats.
void pick_parts_finish(Document* doc, IntList* parts, int single);
// Rectangle selection of parts (window: all points inside; crossing: one),
// and of the texts inside it when with_texts.
void pick_window_parts(Document* doc, PickContext* context, IntList* parts, IntList* texts,
                       IntList* text_points, double x0, double y0, double x1, double y1,
                       int crossing, int with_texts);
// Rectangle selection of object groups with their member parts.
void pick_window_groups(Document* doc, PickContext* context, IntList* parts, IntList* groups,
                        double x0, double y0, double x1, double y1, int crossing);
// Typed part numbers, or a name pattern with "*" matched against the parts'
// display names without regard to case: 0 when something was taken.
int pick_parts_by_typed_text(Document* doc, PointInputSettings* settings, const char* text,
                             IntList* parts, int part_count);
// Groups whose display name equals the name (appended to groups, their
// member parts to parts with with_parts); the first one, or 0.
int pick_groups_by_name(Document* doc, const char* name, int with_parts, IntList* parts,
                        IntList* groups);
// Widening to enclosing groups: the accelerator moves *level (not below 0)
// and the list is rebuilt from `previous` with the groups of that level.
void pick_group_level(Document* doc, int accelerator, IntList* parts, int* level,
                      const IntList* previous);
// Appends the four group-level keys (Ctrl+Up / Ctrl+'+', Ctrl+Down /
// Ctrl+'-') to table[*count..]; the table must have room for them.
void pick_group_level_accelerators(int* count, InputAccelerator* table);

// ---- filters: each fills the list, selects it and redraws; 0, or -1 when
// the user cancelled its question (the list then stays as it was) ----------------------------
int pick_all_parts(Document* doc, IntList* parts, int command, int mode);
int pick_parts_by_pen(Document* doc, IntList* parts);
int pick_parts_by_thickness(Document* doc, IntList* parts);
int pick_parts_like_sample(Document* doc, IntList* parts);
int pick_parts_by_material(Document* doc, IntList* parts);
