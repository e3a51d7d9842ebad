// 2D texts as pickable objects: the nine points of a text's box, the object
// snap to texts and to the ends of their leaders, window selection of texts
// and leaders, and the extents that texts and leaders add to a drawing. All
// of them work on a text's corner box (text2d_corner_box); the snap and the
// window selection measure the boxes they test afresh, only the nine box
// points of the snap come from the box stored in the text. The snaps are
// declared in input/services_used.h, where the object snap calls them.
// Prefix text2d_.
#pragma once

struct Document;
struct IntList;
struct PickContext;
struct PickState;
struct SnapResult;

// Kind of a snap hit inside a text's box (not on one of its nine points).
inline constexpr int kTextInsideBox = 10;
// Snap kinds and their captions.
inline constexpr int kSnapKindText = 14;
inline constexpr int kSnapCaptionText = 24151;
inline constexpr int kSnapKindLeader = 16;
inline constexpr int kSnapCaptionLeader = 24156;
// Snap-mode bit that lets the text snap try the nine box points.
inline constexpr unsigned long long kSnapTextBoxPoints = 0x1000000;

// The point of text i's stored box by kind (the anchor codes: 1 bottom
// left, 5 centre, 9 top right, ...); other kinds and texts outside the
// table leave the outputs untouched.
void text2d_point_by_kind(Document* doc, int text, int kind, double* x, double* y);

// Window selection in view coordinates of the pick's plane (the corners in
// any order). Mode 0 takes a text whose four corners lie in the window, mode
// 1 one that has a corner in it; leaders are taken whose end lies strictly
// inside. Texts join `texts` and are marked selected together with their
// leaders; leaders join `leaders`. Afterwards a leader stays in the list and
// selected only when its text is in `texts`.
void text2d_window_select(Document* doc, const PickContext* context, IntList* texts,
                          IntList* leaders, double x1, double y1, double x2, double y2, int mode);
// Its two steps.
void text2d_window_select_texts(Document* doc, const PickContext* context, IntList* texts,
                                IntList* leaders, double x1, double y1, double x2, double y2,
                                int mode);
void text2d_window_select_points(Document* doc, const PickContext* context, IntList* leaders,
                                 double x1, double y1, double x2, double y2, int mode);

// Widens the bounds by the visible texts of the plane filter (4: every
// plane) and their leaders: the top planes widen x and y, the front planes
// x and z, the side planes y and z, the sheet planes 5 and 6 the sheet
// bounds.
void text2d_extents(Document* doc, double& xmin, double& ymin, double& zmin, double& xmax,
                    double& ymax, double& zmax, double& sheet_xmin, double& sheet_ymin,
                    double& sheet_xmax, double& sheet_ymax, int plane_filter);
