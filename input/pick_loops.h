// Picking loops: the generic element pick with its selection lists,
// toggling, rectangle selection and typed element numbers; the face pick by
// boundary points and edges; the edge pick, directly or by its two end
// points; and the part under the pointer. Every change of a list is
// mirrored into the selection sets (input/selection_set.h) so that the
// views highlight it. Prefix pick_. UI thread only.
#pragma once

#include "foundation/grow_array.h"
#include "foundation/pick_records.h"

struct Document;

// Pick types of the generic loop.
inline constexpr int kPickPoints = 1;
inline constexpr int kPickEdges = 2;
inline constexpr int kPickFaces = 3;
inline constexpr int kPickTexts = 5;
inline constexpr int kPickDimensions = 7;
inline constexpr int kPickLights = 9;

// The caller's selection lists, one per element kind (1-based, freed by
// pick_lists_free); the loop works on the list of its pick type.
struct PickLists {
    IntList points{};
    IntList edges{};
    IntList faces{};
    IntList texts{};
    IntList text_points{};
    IntList dimensions{};
    IntList lights{};
    IntList extra{};
};
void pick_lists_free(PickLists* lists);
// The list of a pick type; null for a type without one.
IntList* pick_list_of_type(PickLists* lists, int type);

// Set to 1 when an edge selection used a rectangle.
int pick_rectangle_flag(int value);

// ---- the loops -----------------------------------------------------------------------------
// One face: its number, with its part through *part; -1 when cancelled, 0
// when the user finished without a face. With one face in the model that
// face is selected and answered at once.
int pick_face(Document* doc, PickContext* context, int* part, const char* prompt);
// One dimension (the dimension display is switched on first): its number,
// 0 when finished without one. Unless skip_shortcuts, a model with one
// dimension slot, or one dimension in use, answers it without waiting.
int pick_dimension(Document* doc, PickContext* context, int skip_shortcuts, const char* prompt);
// The generic loop on the list of `type`: 0 when it ended, -1 after a
// cancel, or the option command chosen. With `single` one element is kept.
// `prompt` empty shows no count. The end points of an edge picked by its
// points go to start and end (three doubles each, may be null).
int pick_loop(Document* doc, PickContext* context, SnapResult* result, PointInputSettings* settings,
              PickState* state, int options, PickLists* lists, int chain, int single, int by_points,
              int type, int command, const char* prompt, double* start, double* end);
// Prompt text 3 := the count, " selected; " and "Accept with Ok-key";
// nothing with an empty or null prompt.
void pick_show_count_prompt(const char* prompt, int count);
// Appends the element numbers typed as "n" or "n,m" entries separated by
// ";" (numbers outside 1..count skipped, ranges clamped to it). 0 for a
// valid list, 1 for an empty text, an entry starting with "," or ";", or
// one with a second comma (appended as its first range only when it is the
// last entry). With the one-part rule of the settings, points (type 1) and
// edges (type 2) of another part than the first are skipped.
int pick_parse_number_list(Document* doc, PointInputSettings* settings, const char* text,
                           IntList* list, int count, int type);

// ---- rectangle selections (view coordinates; crossing: touching suffices) -------------
void pick_window_faces(Document* doc, PickContext* context, IntList* list, int single, double x0,
                       double y0, double x1, double y1, int crossing, int command);
void pick_window_edges(Document* doc, PickContext* context, IntList* list, int single, double x0,
                       double y0, double x1, double y1, int crossing, PointInputSettings* settings);
void pick_window_points(Document* doc, PickContext* context, IntList* list, int single, double x0,
                        double y0, double x1, double y1, int crossing,
                        PointInputSettings* settings);
void pick_window_texts(Document* doc, PickContext* context, IntList* texts, IntList* text_points,
                       double x0, double y0, double x1, double y1, int crossing);
void pick_window_dimensions(Document* doc, PickContext* context, IntList* list, double x0,
                            double y0, double x1, double y1, int crossing);
void pick_window_lights(Document* doc, PickContext* context, PickState* state, IntList* list,
                        double x0, double y0, double x1, double y1, int crossing);
// Faces on changeable layers, without repeats in picking order, one in
// single mode; unless the command is 40940 they join the face set.
void pick_faces_finish(Document* doc, IntList* list, int single, int command);
void pick_edges_finish(Document* doc, IntList* list, int single);
void pick_points_finish(Document* doc, IntList* list, int single);

// ---- small tests ---------------------------------------------------------------------------
// Whether (x, y) lies in the box, edges included: the x bounds in either
// order, y from y0 up to y1. The rectangle form takes {x0, y0, x1, y1}.
int pick_point_in_box_2d(double x, double y, double x0, double y0, double x1, double y1);
int pick_point_in_rect(double x, double y, const double* rect);
// Whether model point `point` projects into the box.
int pick_point_in_window(Document* doc, const PickContext* context, int point, double x0, double y0,
                         double x1, double y1);
// 0 when the one-part rule of the settings allows the edge (the first one
// fixes the part), -1 when not.
int pick_same_part_edge(Document* doc, PointInputSettings* settings, int edge);

// ---- face by boundary ----------------------------------------------------------------------
// One boundary item of the face pick: a point (kind 1) or an edge (kind 2)
// with the faces that contain it.
struct PickBoundaryItem {
    int element = 0;
    int kind = 0;
    IntList faces{};
};
// The face pick of the loop: a face or face-centre hit, or up to three
// boundary points and edges that leave one face. Sets result->face (0 none)
// and answers the last point-input result.
int pick_face_by_boundary(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, PickState* state,
                          const PointInputOptions& options, IntList* faces, double* corner1,
                          double* corner2, int* crossing, int command);
// Removes item `index` (0-based) of `count` items, freeing its face list.
void pick_boundary_remove(Document* doc, int index, int* count, PickBoundaryItem* items);
// Marks (unmark 0) or unmarks items first..last (0-based) in the point and
// edge sets and redraws.
void pick_toggle_boundary_items(Document* doc, int first, int last, PickBoundaryItem* items,
                                int unmark);

// ---- edges ---------------------------------------------------------------------------------
// One edge through *edge (0 none), with its end coordinates through start
// and end (three doubles each, may be null). With by_points a point hit
// asks for a second point and takes the edge between the two. Answers the
// point input's result (-1 cancelled).
int pick_edge(Document* doc, PickContext* context, SnapResult* result, PointInputSettings* settings,
              PickState* state, const PointInputOptions& options, int* edge, double* corner1,
              double* corner2, int* crossing, double* start, double* end, int live, int first_pick,
              int by_points);
// pick_edge with a fresh state for edges and edge centres, not by points.
int pick_edge_for_measure(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, const PointInputOptions& options, int* edge,
                          int live, int first_pick);

// ---- the part under the pointer ----------------------------------------------------------
// The changeable part under the pointer's last position (0 none); the
// context is filled from that position when given.
int pick_part_under_cursor(Document* doc, PickContext* context);
