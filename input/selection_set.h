// The part selection set of the input module: part numbers in ascending
// order, each once; a part stored in the second state is held as its
// negative number. Picking fills it; commands read it. Prefix pick_.
#pragma once

#include "foundation/grow_array.h"

// The set (count and 1-based items); empty until something is selected.
const IntList* pick_selection_set();
// Empties the set and frees it (program exit, tests).
void pick_selection_free();
