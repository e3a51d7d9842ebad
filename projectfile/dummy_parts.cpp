// Placeholder parts and their replacement. Projects hold no placeholder
// parts yet, so there is nothing to replace.
#include "projectfile/save_project.h"

int projfile_resolve_dummy_parts(Document* /*doc*/, int /*first*/, double /*factor*/,
                                 int /*dimension_start*/, int /*flag*/) {
    return 1;
}
