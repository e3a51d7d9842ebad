// Dimensions that follow copied parts. The copies of dimensions are not made
// yet: a copy of parts takes no dimension along.
#include "model/services_used.h"

int dim_copy_with_parts(Document* /*doc*/, int /*point_before*/, int /*edge_before*/,
                        const IntList* /*parts*/) {
    return 0;
}
