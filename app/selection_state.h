// The shared selection state (0 nothing selected; 4 after a selection has
// been built) and the listeners told of its changes. Prefix ui2_.
#pragma once

using Ui2SelectionListener = void (*)(int value, void* data);
// -2 without callback, -1 when memory is short; else the current value.
int ui2_add_selection_listener(Ui2SelectionListener callback, void* data);
// Tells the listeners (newest first) when the value changes, then stores
// it; answers the previous value.
int ui2_set_selection_state(int value);
int ui2_selection_state();
void ui2_free_selection_listeners();
// Removes every registration with this data (a listener that goes away).
void ui2_remove_selection_listener(void* data);
