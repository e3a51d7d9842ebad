// The selection state of the running command, which the menus and bars
// follow. Prefix ui2_.
#pragma once

// Stores the state (0: nothing is being selected); the previous one.
int ui2_set_selection_state(int value);
int ui2_selection_state();
