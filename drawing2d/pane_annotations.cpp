// The 2D content of a 3D pane, drawn by the render pass through the screen
// sink. The section markers, symbols, texts and edge labels are not drawn
// into the panes yet: every step draws nothing. (Dimensions:
// dimension_drawing.cpp.)
#include "ogl2/services_used.h"

void annot_draw_section_markers(Document*, DrawSink*, const ViewCamera*, const ViewTransform*, int,
                                int) {}
void annot_draw_symbols(Document*, DrawSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_texts(Document*, DrawSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_text_points(Document*, DrawSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_edge_labels(Document*, DrawSink*, const ViewCamera*, const ViewTransform*, double) {
}
void annot_draw_edge_symbols(Document*, DrawSink*, const ViewCamera*, const ViewTransform*,
                             double) {}
void annot_draw_milling_symbols(Document*, DrawSink*, const ViewCamera*, const ViewTransform*,
                                double) {}
int annot_edge_attributes_shown(Document*, int, int) {
    return 0;
}
