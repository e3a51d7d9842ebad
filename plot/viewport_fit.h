// Where viewports lie on their sheet and what they show: the outline of
// each kind, the window of what a viewport shows (the model, a section, a
// sheet dimension, a text or a table), the scale that fits a window into
// the sheet's inner frame, rescaling and centring, and the viewports made
// from the 3D view (a new view, a detail cut out of an existing one).
// Units as in plot_sheets.h: plot units on the sheet, model units in the
// windows of model views, millimetres in those of 2D content, texts and
// tables. Prefix plot_.
#pragma once

struct Document;
struct DimensionDisplayCache;
struct DimensionSegment;
struct PlotViewState;
struct ViewTransform;

// ---- outlines ----------------------------------------------------------------------------

// (plot_viewport_rect and plot_viewport_build_outline: plot_sheets.h.)

// Clears the outline of every viewport of the sheet.
void plot_invalidate_outlines(Document* doc, int row);
// The extent of viewport col's outline, or with col 0 of all outlines of
// the sheet (empty: minima the largest double, maxima its negative).
void plot_viewports_extent(Document* doc, int row, int col, double* xmin, double* xmax,
                           double* ymin, double* ymax);
// Rows of (viewport index, area of its outline's extent) sorted by
// ascending area into *rows (malloc'd, the caller frees), their number into
// *count; filter 2 takes sheet texts only. `outlines` (viewport count + 1
// rows of four corners) receives each outline when given. 0, or -1 when no
// row results or out of memory.
int plot_sort_viewports_by_area(Document* doc, int row, int* count, double** rows, int filter,
                                double (*outlines)[4][2]);

// The table's left edge and top for its anchor code, origin, width and
// height: the place the table is drawn and its outline both come from here.
void plot_partslist_table_anchor(int align, double ox, double oy, double w, double h, double* left,
                                 double* top);
// The four corners of a sheet text in millimetres from its anchor.
void plot_viewport_text_box(Document* doc, int row, int col, double corners[4][2]);

// ---- windows and scales --------------------------------------------------------------------

// The window of what the viewport shows, with only the layers visible that
// the viewport shows; outputs untouched for kinds without one.
void plot_viewport_window_from_model(Document* doc, int row, int col, double* x0, double* y0,
                                     double* x1, double* y1);
// Sets the window of a table (-25), sheet dimension (-23), sheet text (-10)
// or section view (-4) from its content; other kinds keep theirs.
void plot_fit_viewport_by_kind(Document* doc, int row, int col, int kind);
// Fits window (mode 2; keep: no margins, the window's own shape) or keeps
// it (mode 3) and sets the scale that fits it into the inner frame; with
// ask, a refit plot_confirm_refit refuses stops first. *status 1 when the
// scale was set.
void plot_fit_viewport_scale(Document* doc, int row, int col, int ask, int keep, int mode,
                             int* status);
// 1 when the scale of a view of that kind may be refitted: a plane view or
// picture only when it would leave the frame and the user agrees; axonometric
// and perspective views always; anything else never.
int plot_confirm_refit(Document* doc, int row, int col, int kind);
// Plot units per model unit that fit the window into the inner frame.
double plot_viewport_fit_factor(Document* doc, int row, int col);
// Sets the scale, keeping the window centre's place on the sheet (or
// putting it on the frame's lower left corner when it lay outside).
void plot_viewport_rescale(Document* doc, int row, int col, double scale);
// The scale for view col, or with col 0 every view of the sheet; a
// perspective view takes its reciprocal.
void plot_set_viewport_scale(Document* doc, int row, int col, double scale);
// plot_viewport_change_flags on view col or every view (col 0); the project
// is marked modified and the views redrawn.
void plot_viewports_change_flags(Document* doc, int row, int col, int set, int clear);
// The window centre onto the inner frame's centre.
void plot_viewport_centre_in_frame(Document* doc, int row, int col);
// Moves the viewport by the remembered plot-view centre less the frame centre.
void plot_viewport_centre_on_sheet(Document* doc, int row, int col);

// ---- viewports from the 3D view ---------------------------------------------------------------

// Fills viewport col as the 3D view shows the model in view type `type`.
void plot_viewport_init_from_view(Document* doc, int row, int col, int type, int fixed);
// Appends a view of the type, takes the 3D view's window (mode 1) or fits
// it (mode 2) and centres it; its index, or -1 out of memory. *status as
// plot_fit_viewport_scale.
int plot_add_view_viewport(Document* doc, int row, int type, int mode, int* status);
// The detail command: a rectangle dragged from the normalised point cuts a
// new viewport out of the model view or picture it touches. 1 when the drag
// ran, 0 without a sheet.
int plot_viewport_from_view(Document* doc, PlotViewState* state, const double press[2]);

// ---- sheet dimensions ------------------------------------------------------------------------

// The extents of a sheet dimension's display data seen through its first
// referenced viewport, grown by 1 % of their diagonal. The referenced
// viewport's index, 0 when it does not exist (extents untouched).
int plot_sheet_dimension_extents(Document* doc, int row, int col, double* xmin, double* ymin,
                                 double* xmax, double* ymax);
// Rebuilds and refits every sheet dimension of the sheet; those whose
// referenced viewports are gone are deleted.
void plot_refit_sheet_dimensions(Document* doc, int row);
// Grow ext (xmin, ymin, xmax, ymax) by the points of an arc piece (37
// points over the sweep, backwards for a negative radius) or by the two
// ends of a line piece of the display data, each taken from the display's
// plane frame into the view.
void plot_extend_arc_extents(const DimensionDisplayCache* display, const ViewTransform* view,
                             const DimensionSegment* arc, double ext[4]);
void plot_extend_segment_extents(const DimensionDisplayCache* display, const ViewTransform* view,
                                 const DimensionSegment* segment, double ext[4]);

// ---- the plot view commands the detail viewport uses --------------------------------------

// The drag loop of a viewport; 1 done, 2 cancelled, -1 without plot view.
int plot_drag_viewport(Document* doc, int row, int col, double x, double y, int follow_x,
                       int follow_y);
// The viewport properties command; 0 after OK, -1 after cancel.
int plot_viewport_properties(Document* doc, int col);
