// The front end of the part tools: a command that works on picked parts.
// Prefix pick_.
#pragma once

#include "foundation/grow_array.h"

struct Document;

// Runs the part tool of `command` on `parts` (empty: the user picks them);
// `single` limits the pick to one part.
void pick_run_part_tool(Document* doc, int command, IntList* parts, int single);
