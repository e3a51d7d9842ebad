// Picking: highlight lists and selection sets.
#include "model/services_used.h"

void pick_clear_highlights() {
    // No highlight lists exist yet.
}
