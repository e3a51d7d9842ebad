// Picking: highlight lists and selection sets.
#include "model/services_used.h"

void pick_clear_highlights() {
    // No highlight lists exist yet.
}

void pick_get_highlight_list(IntList* out) {
    // No highlight lists exist yet: the copy is empty.
    if (out) out->count = 0;
}
