// Picking and moving viewports in the plot view: selection and candidate
// flags of a sheet's viewports, the hit test in area order, the pick loop
// that shows the hovered viewport's scale beside the cursor, the drag loop
// that moves one viewport (or all) with snapping to the drawing frame and to
// other viewports, and the viewport properties command. Sheet coordinates
// are plot units. The loops run in input contexts of the shell and return
// when their context ends. Prefix plot_.
#pragma once

struct Document;

// Snap tolerance on each axis: 4 mm.
inline constexpr double kPlotSnapTolerance = 160.0;

// What the pick loop leaves behind: the last sheet point, a copy of it, the
// clear switch and the option command that ended the loop (0 none).
struct PlotPickState {
    double x = 0, y = 0;
    double copy_x = 0, copy_y = 0;
    int clear = 0;
    int option = 0;
};

// Every viewport's selection := value (0 also clears the frame selection);
// redraw.
void plot_select_all_viewports(Document* doc, int row, int value);
// Every viewport's candidate := value; redraw.
void plot_candidate_all_viewports(Document* doc, int row, int value);
// candidate := 1 for every viewport, or with filter 2 for sheet texts only; redraw.
void plot_flag_candidates(Document* doc, int row, int filter);

// The first viewport in area order (rows of plot_sort_viewports_by_area,
// `count` of them) whose outline (outlines[col]) holds the point and that
// passes the kind filter: with `views` a view (or with `tables` a view or
// table); without it anything when `tables` is 0, else views and tables.
// -1 when none.
int plot_viewport_hit(Document* doc, double x, double y, const double (*outlines)[4][2], int count,
                      const double* rows, int row, int views, int tables);
// The click pick of the plot view: the first viewport in area order whose
// outline holds the point, selected; the point becomes the remembered
// plot-view centre. -1 when none or out of memory.
int plot_viewport_at_point(Document* doc, int row, double x, double y);

// The pick loop over rows sorted by area: the picked viewport, 0 for all
// (mode 1 and an accept), -1 when cancelled or without plot view.
int plot_pick_viewport(Document* doc, PlotPickState* pick, int row, int count, const double* rows,
                       int mode, int show_scale, int views, int tables);
// Prepares the candidates (mode 2: sheet texts only) and runs the pick loop;
// a sheet with one viewport gives 1 at once.
int plot_pick_viewport_command(Document* doc, int row, int mode, int show_scale, int views,
                               int tables);

// (plot_drag_viewport and plot_viewport_properties: viewport_fit.h.)

// Adjusts the displacement (dx, dy) that moves viewport col from its
// present origin so that its edges (origin + x or y offsets), at the
// candidate origin, meet the drawing frame or another viewport within the
// tolerance; without snap_x (snap_y) that displacement becomes 0. The
// viewports snapped to are selected. 1 when anything snapped.
int plot_snap_viewport(Document* doc, int row, int col, int snap_x, int snap_y, double candidate_x,
                       double candidate_y, const double* x_offsets, int x_count,
                       const double* y_offsets, int y_count, double* dx, double* dy);
// For each offset o: when |edge - (o + candidate)| is below *best it becomes
// *best and *displacement := edge - (o + origin). 1 when any did.
int plot_snap_test(double candidate, double origin, const double* offsets, int count, double edge,
                   double* best, double* displacement);
