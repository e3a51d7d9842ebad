// Dimension blocks drawn through a sink. The display data of a dimension is
// not computed yet, so there is nothing to draw.
#include "drawing2d/dimension_drawing.h"

void annot_draw_dim_lines(Document*, int, DrawSink*, const ViewTransform*, int) {}
void annot_draw_dimension_extension_lines(Document*, int, DrawSink*, const ViewTransform*, int) {}
void annot_draw_dim_terminators(Document*, int, DrawSink*, const ViewTransform*, int) {}
void annot_draw_dimension_texts(Document*, int, DrawSink*, const ViewTransform*, int) {}
