// Selection state. Nothing listens to it yet, so a change is only stored.
#include "app/selection_state.h"

namespace {
int g_selection_state = 0;
}

int ui2_set_selection_state(int value) {
    const int previous = g_selection_state;
    g_selection_state = value;
    return previous;
}

int ui2_selection_state() { return g_selection_state; }
