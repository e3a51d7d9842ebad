// The drawing of dimensions through a drawing sink. Nothing is computed
// here: every element comes from the dimension's display cache, which is
// rebuilt when it is missing or stale and then walked block by block
// (dimension lines, extension lines, terminators, texts). Points of the
// cache are plane coordinates (u, 0, v) of the cache's frame; each is turned
// into a world point through the frame and projected by the view transform.
//
// Owner 0 names a model dimension; otherwise the sheet whose viewport
// `index` owns the dimension drawn (the plot sheet's own dimensions).
// Prefix annot_draw_.
#pragma once

struct Document;
struct DrawSink;
struct IntList;
struct ViewCamera;
struct ViewTransform;

// Draws every visible model dimension whose plane is the camera's view
// type. parts: only dimensions that depend on these parts (null or empty:
// all). sheet and viewport are 0 on screen and name the sheet viewport on
// plot output (its layer visibility and drawing scale). On screen nothing
// is drawn while the 3D view's objects are hidden; the Document's
// dimension switch holds everywhere.
void annot_draw_dimensions(Document* doc, DrawSink* sink, const ViewCamera* camera,
                           const IntList* parts, const ViewTransform* view, int sheet,
                           int viewport);

// One block of one dimension's cache, each with its own pen: the Document's
// highlight pen while a model dimension is picked, else the dimension's
// line, extension, terminator or text pen.
void annot_draw_dim_lines(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                          int owner);
void annot_draw_dimension_extension_lines(Document* doc, int index, DrawSink* sink,
                                          const ViewTransform* view, int owner);
void annot_draw_dim_terminators(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner);
void annot_draw_dimension_texts(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner);

// Elements, converted through the frame of the dimension's cache. Points
// are (u, 0, v); the segment with three coordinates also uses the second.
void annot_draw_dim_segment(Document* doc, int index, int plane, const double p1[3],
                            const double p2[3], DrawSink* sink, const ViewTransform* view,
                            int owner);
void annot_draw_dim_segment3(Document* doc, int index, int plane, const double p1[3],
                             const double p2[3], DrawSink* sink, const ViewTransform* view,
                             int owner);
// 144 separate pieces from `start` over `sweep` degrees; a negative radius
// runs the sweep the other way.
void annot_draw_dim_arc(Document* doc, int index, int plane, double centre_u, double centre_v,
                        double radius, double start, double sweep, DrawSink* sink,
                        const ViewTransform* view, int owner);
// A filled disc of `segments` triangles (0 means 144), each outlined only
// on its rim edge; the first triangle is empty.
void annot_draw_dim_disc(Document* doc, int index, int plane, int pen, const double centre[3],
                         double radius, int segments, DrawSink* sink, const ViewTransform* view,
                         int owner);
// A filled triangle outlined on all three edges.
void annot_draw_dim_triangle(Document* doc, int index, int plane, int pen, const double p1[3],
                             const double p2[3], const double p3[3], DrawSink* sink,
                             const ViewTransform* view, int owner);
