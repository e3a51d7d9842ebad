// Dimension highlights and the pick of the object snap. Dimensions are not
// picked yet: none is highlighted and none lies under the cursor.
#include "dimensions/dimension_picking.h"

#include "input/services_used.h"

void dim_clear_highlight_all(Document*) {}

void dim_pick(Document*, PickContext*, SnapResult*) {}
