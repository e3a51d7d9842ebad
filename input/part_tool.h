// The front end of the part tools: a command that works on picked parts.
// Each tool gets a title in the selection's option bar, a selection prompt,
// a check that the model has what it needs, and then the part selection;
// the selection goes to the tool's action and the tool repeats with a new
// selection until the user cancels. Prefix pick_.
#pragma once

#include "foundation/grow_array.h"

struct Document;

// One row of the command table: the title and selection prompt string ids,
// whether "?" searches for parts whose attribute is undefined, and whether
// an undo checkpoint comes before the selection. Attribute commands take
// their texts from a parts-list data code instead (code not null).
struct PartToolCommand {
    int title = 0;
    int prompt = 0;
    const char* code = nullptr;
    int question = 0;
    int undo = 0;
};
// The row of a command id; false (and an empty row) for an id not in it.
bool pick_part_tool_command(int command, PartToolCommand* row);

// Runs the part tool of `command` on `parts` (empty: the user picks them),
// with lists for texts and text points of its own; `single` limits the pick
// to one part.
void pick_run_part_tool(Document* doc, int command, IntList* parts, int single);
// Checks the preconditions, sets title and prompt, and runs the repeat loop.
void pick_part_tool_dispatch(Document* doc, int command, IntList* parts, IntList* texts,
                             IntList* text_points, int single);
// The repeat loop: select, act, until a cancel or nothing is left.
void pick_part_tool_selection(Document* doc, int single, IntList* parts, IntList* texts,
                              IntList* text_points, int command, int all_parts_mode, int question,
                              int texts_allowed);
