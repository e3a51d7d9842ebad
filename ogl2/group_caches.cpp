// Per-group GPU display caches of the object groups.
#include "model/services_used.h"

void ogl2_group_caches_free_all(Document* /*doc*/) {
    // No group display caches exist yet.
}
