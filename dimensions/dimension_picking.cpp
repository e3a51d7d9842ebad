// Dimension highlights. Dimensions are not picked yet, so none is highlighted.
#include "dimensions/dimension_picking.h"

void dim_clear_highlight_all(Document*) {}
