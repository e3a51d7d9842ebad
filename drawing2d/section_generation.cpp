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
