// Drawing of the annotations of a view other than dimensions, through a
// drawing sink: the markers of associative sections (cut line, end symbols,
// designation letters) and the titles of section drawings, symbol objects,
// 2D texts and their leaders. Section markers are built as model points on
// the view's axis plane and projected with the view transform (a null
// transform hands the in-plane coordinates on unchanged); symbols, texts and
// leaders are already drawing coordinates of their view. The render pass
// calls the passes through ogl2/services_used.h, the plot viewport renderer
// likewise with its plot sink. Prefix annot_.
#pragma once

#include "model/document.h"

struct DrawSink;
struct ViewCamera;
struct ViewTransform;
struct SymbolObject;

// ---- section markers ----------------------------------------------------------------

// Every section's marker in the camera's view and its title where the view
// shows its drawing. Mode 1 (the screen pass) marks only sections on their
// own layer, with thick lines; mode 2 is plot output. With a part filter
// only the title of the section whose drawing is that part.
void annot_draw_section_markers(Document* doc, DrawSink* sink, const ViewCamera* camera, int mode,
                                int part_filter, const ViewTransform* view, int sheet,
                                int viewport);
// One section's cut line with its end symbols and designation letters.
void annot_draw_section_marker(Document* doc, int section, int view_type, int mode, DrawSink* sink,
                               const ViewTransform* view, int sheet, int viewport);
// The title ("Section A-A") at the top left of the section's drawing.
void annot_draw_section_title(Document* doc, int section, int view_type, int mode, DrawSink* sink,
                              const ViewTransform* view, int sheet, int viewport);
// One label text at view point (x, y) in the section's label style.
void annot_draw_section_label(Document* doc, int section, double x, double y, const char* text,
                              double angle, int anchor, DrawSink* sink, int sheet, int viewport);
// End symbols at in-plane point (u, v) of the view type, size h: an arrow
// pointing along phi (a filled head and a shaft behind it), or an open
// triangle on the line at angle theta pointing along phi.
void annot_draw_section_arrow(DrawSink* sink, const ViewTransform* view, int view_type, double u,
                              double v, double h, double phi, int pen);
void annot_draw_section_triangle(DrawSink* sink, const ViewTransform* view, int view_type, double u,
                                 double v, double h, double theta, double phi);

// ---- symbol objects -----------------------------------------------------------------

// The symbol objects of the camera's view type, at the scale of the viewport
// (sheet 0: the document's scale).
void annot_draw_symbols(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                        int viewport);
void annot_draw_symbol_segments(Document* doc, const SymbolObject* symbol, DrawSink* sink,
                                int sheet, int viewport);
// Texts keep their stored height at every scale; their positions scale.
void annot_draw_symbol_texts(Document* doc, const SymbolObject* symbol, double scale,
                             DrawSink* sink);

// ---- 2D texts and leaders -----------------------------------------------------------

// The visible texts of the camera's view type; a selected one in the
// highlight pen.
void annot_draw_texts(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                      int viewport);
void annot_draw_text(Document* doc, int text, DrawSink* sink, int sheet, int viewport);
// The leaders of those texts: a line from the text's side out and over to
// the end, which carries a filled arrowhead.
void annot_draw_text_points(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                            int viewport);
void annot_draw_text_leader(Document* doc, int leader, DrawSink* sink, int sheet, int viewport);
