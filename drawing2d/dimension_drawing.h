// The drawing of one dimension's display data through a drawing sink, block
// by block: dimension lines, extension lines, terminators and texts. Owner 0
// is a model dimension; otherwise the sheet whose viewport `index` owns the
// dimension drawn. Callers: the plot sheet's dimensions. Prefix annot_draw_.
#pragma once

struct Document;
struct DrawSink;
struct ViewTransform;

void annot_draw_dim_lines(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                          int owner);
void annot_draw_dimension_extension_lines(Document* doc, int index, DrawSink* sink,
                                          const ViewTransform* view, int owner);
void annot_draw_dim_terminators(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner);
void annot_draw_dimension_texts(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner);
