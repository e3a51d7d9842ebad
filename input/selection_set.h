// The part selection set of the input module: part numbers in ascending
// order, each once; a part stored in the second state is held as its
// negative number. Picking fills it; commands read it. Prefix pick_.
#pragma once

#include "foundation/grow_array.h"

// The set (count and 1-based items); empty until something is selected.
const IntList* pick_selection_set();
// Empties the set and frees it (program exit, tests).
void pick_selection_free();
struct Document;
// Takes the listed parts out of the set and their highlight away.
void pick_deselect_list(Document* doc, const IntList* parts);
// Un-marks and empties the set (the parts are told of the change).
void pick_clear_selection_sets(Document* doc);
// Empties and frees the set without telling anyone (resets and exit).
void pick_free_selection_sets();
// Empties the list of point markers shown over the views.
void pick_clear_markers();

// The element selection sets (kSelectionPoints, kSelectionEdges,
// kSelectionFaces of ogl2/services_used.h): element numbers with the same
// sign rule, each with its owning part. Replaces the set of that kind with
// `count` entries of items and owners (0-based input); the entries are kept
// sorted by owner. -1 for another kind.
int pick_element_selection_set(int kind, int count, const int* items, const int* owners);
// Empties the three element sets.
void pick_element_selection_free();

// Storage of the pick highlights, the working lists of the part tools and
// the pick markers, freed at the program's exit.
void pick_free_highlights();
void pick_free_work_lists();
void pick_free_markers();
