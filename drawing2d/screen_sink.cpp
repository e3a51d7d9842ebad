// The screen sink of the 3D view's 2D drawing. The dimensions, section
// markers, symbols, texts and edge labels are not drawn into GL yet: the
// sink is not made and every step draws nothing.
#include "ogl2/services_used.h"

ScreenSink* sink_gl_init(const RenderPassArgs*, GlCanvas*, const ViewPaneRect*,
                         const ViewTransform*) {
    return nullptr;
}

void sink_gl_free(ScreenSink*) {}

void annot_draw_dimensions(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*, int) {}
void annot_draw_section_markers(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*,
                                int, int) {}
void annot_draw_symbols(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_texts(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_text_points(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*) {}
void annot_draw_edge_labels(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*,
                            double) {}
void annot_draw_edge_symbols(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*,
                             double) {}
void annot_draw_milling_symbols(Document*, ScreenSink*, const ViewCamera*, const ViewTransform*,
                                double) {}
int annot_edge_attributes_shown(Document*, int, int) {
    return 0;
}
