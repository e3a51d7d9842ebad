// Picking of dimensions in a pane: the pick under the cursor that the object
// snap and the picking loops ask for, window selection, and the highlight
// that marks picked and selected dimensions. Only dimensions whose plane
// code is the pane's view type take part; a pick hits a dimension's value
// text or comes near one of its lines, a window takes the ends of its
// dimension line (the start and text point of a radial one, the arc ends of
// an angular one). Every test recomputes the dimension's geometry.
// Prefix dim_.
#pragma once

struct Document;
struct IntList;
struct PickContext;
struct PlaneFrame;
struct SnapResult;
struct ViewTransform;

// Angular slack of the arc tests, degrees.
inline constexpr double kDimPickArcSlack = 2.0;

// The pick over all model dimensions: a hit sets hit flag 0x8000 and the
// dimension's number in the result; the lowest-numbered hit wins.
void dim_pick(Document* doc, PickContext* context, SnapResult* result);
// The tests by kind of dimension: 1 hit, 0 not.
int dim_pick_linear(Document* doc, PickContext* context, int index);
int dim_pick_radial(Document* doc, PickContext* context, int index);
int dim_pick_angular(Document* doc, PickContext* context, int index);
// 1 when the pick's point on the frame's plane lies strictly inside the
// upright bounds of the value text's box of the model dimension's display
// cache.
int dim_text_box_hit(Document* doc, int index, const PickContext* context, const PlaneFrame* frame);
// 1 when the pick's view point lies within the aperture of the line through
// a and b and no farther from either end than the two are apart.
int dim_pick_segment(const PickContext* context, double ax, double ay, double bx, double by);

// Selects the dimensions a window (view coordinates, corners in any order)
// takes: both tested points inside, or one with `any` not 0. A selected
// dimension joins `list` once and is highlighted. The redraw's result, 0
// when no dimension is in use.
int dim_window_select(Document* doc, const PickContext* context, IntList* list, double x1,
                      double y1, double x2, double y2, int any);
// The window tests by kind (window ordered): 1 taken, 0 not.
int dim_window_test_linear(Document* doc, int index, const ViewTransform* view, double x1,
                           double y1, double x2, double y2, int any);
int dim_window_test_radial(Document* doc, int index, const ViewTransform* view, double x1,
                           double y1, double x2, double y2, int any);
int dim_window_test_angular(Document* doc, int index, const ViewTransform* view, double x1,
                            double y1, double x2, double y2, int any);

// The first used dimension on a changeable layer, 0 when none; a layer
// outside 1..256 is replaced by the current layer on the way.
int dim_first_pickable(Document* doc);
// Clears the highlight of every dimension.
void dim_clear_highlight_all(Document* doc);
// Clears the highlight of the listed dimensions and redraws the views.
void dim_deselect_list(Document* doc, const IntList* list);
