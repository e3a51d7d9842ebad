// Associative sections: the geometry-changed flag that the section
// generator reads and clears.
#include "model/services_used.h"

namespace {

int geometry_changed = 0;

}  // namespace

int section_generation_mark(int value) {
    if (value != -1) geometry_changed = value;
    return geometry_changed;
}

// The regeneration of the sections after a model change is not built yet:
// the views' refresh calls it, and it regenerates nothing so far.
int section_regenerate_if_enabled(Document*, int) {
    return 0;
}
