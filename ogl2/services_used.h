// What the renderer uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the renderer only calls it, so the
// compiler checks every call against the owner's signature and no include
// points up. (The UCS switch and conversion, which the model calls too, are
// declared in model/services_used.h.)
#pragma once

#include "foundation/text_records.h"
#include "model/settings_records.h"
#include "ogl2/draw_sink_records.h"

struct Document;
struct EdgeVertexBuffer;
struct FrameTexture;
struct GlCanvas;
struct GlTextParams;
struct IntList;
struct OffscreenBuffers;
class Ogl2RenderingContext;
class QPainter;
struct RenderPassArgs;
struct RenderTargetState;
struct ViewCamera;
struct ViewPaneFrame;
struct ViewPaneRect;
struct ViewParams;
struct ViewTransform;

// What the bitmap renderer uses of a GL view window: its render targets,
// its first canvas and its client size.
struct Ogl2WindowTargets {
    RenderTargetState* state;
    OffscreenBuffers* buffers;
    FrameTexture* accumulation;
    FrameTexture* subframe;
    GlCanvas* canvas;
    int client_width;
    int client_height;
};

// What every overlay of the 3D view is given: it draws through the line
// batch and the GL texts; the renderer relies on nothing it returns.
struct OverlayCall {
    Document* doc;
    ViewCamera* camera;
    ViewTransform* view;
    RenderPassArgs* args;
    GlCanvas* canvas;
    GlTextParams* text;  // null: the overlay makes its own from the canvas
    const ViewPaneRect* rect;
    const ViewPaneFrame* frame;
};

// A selection set as the renderer reads it: count and 1-based items, a
// positive number selected, zero or negative selected in the second state;
// the element sets carry a parallel 1-based column of owning part numbers in
// ascending order (null for the part set).
struct SelectionSet {
    int count;
    const int* items;
    const int* owners;
};

// Kinds of selection set.
inline constexpr int kSelectionParts = 0;
inline constexpr int kSelectionPoints = 1;
inline constexpr int kSelectionEdges = 2;
inline constexpr int kSelectionFaces = 3;

// Calls back with the four corners (x, y; view window coordinates) of the
// box of every visible text and dimension of the view. 0.
using HatchBoxCallback = void (*)(const double corners[8], void* user);

// ---- 3D views (views/) ------------------------------------------------------------------
// A zeroed default camera of a view type: pitch and yaw for type 5, the
// nine-double perspective block (may be null) for type 6.
void view_camera_init(ViewCamera* camera, int type, double pitch, double yaw,
                      const double* perspective_block);
// The view frame of a camera block: d the unit eye - target ((0, 1, 0) when
// they coincide), r and u the right and up vectors; 1 when the view looks
// straight up, else 0.
int view_frame_from_direction(double right[3], double up[3], double direction[3],
                              const ViewParams* block);
// The pens of the x, y and z axis: the UCS pen for all three while a user
// coordinate system is on, three pens when the axes are drawn in colour,
// else one pen for all.
void view_axis_pens(const Document& doc, int pens[3]);

// The GL window:
// Fills the record; 0, or -1 for a null window (the record zeroed).
int view_gl_window_targets(Ogl2RenderingContext* view, Ogl2WindowTargets* out);
// Makes the window's GL context current unless it is already. 0.
int view_gl_make_current(Ogl2RenderingContext* view);
// Asks the window to redraw the panes of the mask (message 0x8004).
void view_gl_redraw(Ogl2RenderingContext* view, unsigned pane_mask);

// Overlays:
void view_overlay_axis_lines(const OverlayCall& c);
void view_overlay_auxiliary_lines(const OverlayCall& c);
void view_overlay_curves(const OverlayCall& c);
void view_overlay_temp_points(const OverlayCall& c);
void view_overlay_temp_lines(const OverlayCall& c);
void view_overlay_pending_points(const OverlayCall& c);
void view_overlay_section_edit(const OverlayCall& c);
void view_overlay_sections(const OverlayCall& c);
void view_overlay_markers(const OverlayCall& c);
void view_overlay_polyline_buffer(const OverlayCall& c);
void view_overlay_symbol_table(const OverlayCall& c);
void view_overlay_point_numbers(const OverlayCall& c);
void view_overlay_edge_numbers(const OverlayCall& c);
void view_overlay_face_numbers(const OverlayCall& c);
void view_overlay_part_numbers(const OverlayCall& c);
void view_overlay_group_numbers(const OverlayCall& c);
void view_overlay_part_names(const OverlayCall& c);
void view_overlay_position_numbers(const OverlayCall& c);
void view_overlay_part_point_numbers(const OverlayCall& c);
void view_overlay_edge_end_numbers(const OverlayCall& c);
void view_overlay_group_boxes(const OverlayCall& c);
void view_overlay_curve_point_numbers(const OverlayCall& c);
void view_overlay_camera(const OverlayCall& c);
void view_overlay_view_frame_corners(const OverlayCall& c);
void view_overlay_light_sources(const OverlayCall& c);
void view_overlay_image_pane_border(const OverlayCall& c);
void view_overlay_caption(const OverlayCall& c);
void view_overlay_small_axes(const OverlayCall& c);
void view_overlay_axes(const OverlayCall& c);
void view_overlay_two_point_handle(const OverlayCall& c);
void view_overlay_cross_lines(const OverlayCall& c);

// ---- interactive input (input/) ---------------------------------------------------------

// The user coordinate system:
// The user system's origin (three doubles) and its world-to-user rotation
// (3x3, row by row).
void input_get_ucs_frame(const Document& doc, double* origin, double* rotation);
// The origin and the user-to-world rotation (3x3, row by row).
void input_get_ucs_frame_to_world(const Document& doc, double* origin, double* rotation);

// Selection sets and edge picking:
SelectionSet pick_selection_set_of(int kind);
// The edge filter of edge picking: 1 all edges (at start), 2 visible only, 3
// invisible only; -1 reads, another value stores it. Answers the filter.
int pick_edge_visibility_filter(int value);

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------

// The screen sink:
// (the records: ogl2/draw_sink_records.h; the base and the plot sink:
// drawing2d/draw_sink.h)
// Starts the screen sink of this pane: the base and the screen table, the
// line batch begun in view coordinates with the pass's line-type scale, the
// canvas's painter and the text transform of the view's window and the
// pane's width, the texts-off and lines-off switches of the pass. 0; -1 when
// the batch cannot be begun (the sink then draws no lines).
int sink_gl_init(GlDrawSink* sink, const RenderPassArgs* args, GlCanvas* canvas,
                 const ViewPaneRect* rect, const ViewTransform* view);
// Flushes and ends the line batch and clears the whole sink.
void sink_gl_free(GlDrawSink* sink);
// The 2D content of the pane's plane drawn into the sink.
// Dimensions: only those depending on the listed parts (null: all); sheet
// and viewport 0 on screen.
void annot_draw_dimensions(Document* doc, DrawSink* sink, const ViewCamera* camera,
                           const IntList* parts, const ViewTransform* view, int sheet,
                           int viewport);
// Section markers and titles: mode 1 on screen (own-layer sections, thick
// lines), 2 on plot output; with a part filter only that part's title.
// Sheet and viewport 0: the model's views.
void annot_draw_section_markers(Document* doc, DrawSink* sink, const ViewCamera* camera, int mode,
                                int part_filter, const ViewTransform* view, int sheet,
                                int viewport);
void annot_draw_symbols(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                        int viewport);
void annot_draw_texts(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                      int viewport);
void annot_draw_text_points(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                            int viewport);
// Labels of laid-flat parts (part 0: all, -1: the viewport's part); plot
// mode 0 on screen. *size holds 5.5 on entry and receives the size the
// labels took, which the milling symbols are then drawn with.
void annot_draw_flat_part_labels(Document* doc, DrawSink* sink, const ViewTransform* view,
                                 const ViewCamera* camera, const FlatTextStyle* settings, int part,
                                 int sheet, int viewport, int plot_mode, double* size);
// Edge-attribute strokes and texts of the camera's view type; flag: fixed
// text heights, part: 0 all parts.
void annot_draw_edge_symbols(Document* doc, DrawSink* sink, const ViewCamera* camera,
                             const ViewTransform* view, const FlatTextStyle* settings, int flag,
                             int sheet, int viewport, int part);
// Milling squares and arrows; with single_part only the viewport's part
// and its second pieces.
void annot_draw_milling_symbols(Document* doc, DrawSink* sink, int view_type,
                                const ViewTransform* view, double size, int single_part, int sheet,
                                int viewport);
// 1 when edge or milling attribute symbols are drawn for the part (0: all
// parts) in this view type.
int annot_edge_attributes_shown(Document* doc, int view_type, int part);

// Hatch styles of faces and hatch patterns:
// Faces are absolute face numbers; a face without a style reads 0 ("" for
// the file), its line type 1 when the face does not exist. Patterns are
// indices 1..count into the pattern table (only the low 24 bits count),
// points and segments 1-based.
// 0 and 9 no hatch here; 5 solid; 8 bitmap; 6 pattern; 2 crossed; 7 lines
// alternating solid and dashed; any other parallel lines.
int hatch_face_type(const Document& doc, int face);
int hatch_face_pen(const Document& doc, int face);
int hatch_face_linetype(const Document& doc, int face);
// Index of the face's hatch pattern; 0 (or below) for none.
int hatch_face_pattern(const Document& doc, int face);
// Non-zero when the style's sizes are in object units.
int hatch_face_flags(const Document& doc, int face);
// The picture file of a bitmap hatch.
const char* hatch_face_pattern_file(const Document& doc, int face);
// The hatch frame of a face for a model-to-millimetre factor: the origin,
// the line direction and the spacing direction (unit vectors), the spacing
// (patterns and pictures: the two axes and the scale). 0, or -1 without a
// frame (nothing is drawn).
int hatch_face_line_params(Document* doc, int part, int face, double factor, double origin[3],
                           double first[3], double second[3], double* spacing);
// n = -1 reads the number of patterns; any other n stores it. Answers it.
int hatch_pattern_count(Document* doc, int n);
int hatch_pattern_segment_count(const Document& doc, int pattern);
// The repeat of the pattern's tile along x and y.
double hatch_pattern_tile_width(const Document& doc, int pattern);
double hatch_pattern_tile_height(const Document& doc, int pattern);
// Point numbers of a segment's ends, its pen and line type.
int hatch_pattern_segment_start(const Document& doc, int pattern, int segment);
int hatch_pattern_segment_end(const Document& doc, int pattern, int segment);
int hatch_pattern_segment_pen(const Document& doc, int pattern, int segment);
int hatch_pattern_segment_linetype(const Document& doc, int pattern, int segment);
double hatch_pattern_point_x(const Document& doc, int pattern, int point);
double hatch_pattern_point_y(const Document& doc, int pattern, int point);
// The renderer's two slots in the pattern's record: the block buffer of
// copies of the pattern and its two repeat counts (copies across, up). Both
// null for a pattern that does not exist.
void hatch_pattern_display_slots(Document* doc, int pattern, EdgeVertexBuffer** buffer,
                                 int** repeats);
int hatch_visible_text_dim_boxes(Document* doc, int view_type, double pitch, double yaw,
                                 const ViewTransform* view, HatchBoxCallback callback, void* user,
                                 int sheet, int viewport);

// True-type texts:
// (drawing2d/text_measure.h; the records are in foundation/text_records.h)
// Draws the text at point (x, y) of the drawing through the text transform,
// in the colour the provider gives its pen. box (may be null) receives the
// drawn pixel box relative to the painter's origin with y up (left, bottom,
// right, top). 0, or -1 for a painter that cannot draw; a pen of 0 draws
// nothing and leaves the box untouched.
int text2d_draw_gdiplus(QPainter* graphics, const GlTextTransform* transform, double x, double y,
                        const DrawTextSpec* spec, PenColourProvider colour, int box[4]);
// The extent of the text in drawing units about its anchor. 0; -1 for a
// null spec or text, or without fonts (extent zeroed).
int text2d_measure(const DrawTextSpec* spec, TextExtent* out);
// The cached metrics of a face and style, read on a miss.
const FontMetrics* text2d_font_lookup(const char* face, int bold, int italic);

// ---- plot layout (plot/) ----------------------------------------------------------------

// The pens of a plot sheet row:
// Colour (0..1) of plot pen 1..20 of a plot sheet row (pen 1 for other numbers). 0.
int plot_sheet_pen_colour(const Document& doc, int row, int pen, double* r, double* g, double* b);
// Width in millimetres of plot pen 1..20 of a plot sheet row.
double plot_sheet_pen_width(const Document& doc, int row, int pen);

// Drawing extents:
// The number of segments an arc of radius r is drawn with in the view
// (|r| against the window's smaller side: 12 .. 3600); 36 without a view.
int plot_arc_segment_count(const ViewTransform* view, double radius);
// Stores a scale above 0 and answers the stored one: every frame tells it
// the millimetres on paper per model unit of the pane it renders.
double plot_remember_render_scale(double value);

// ---- the program's shell (shell/) -------------------------------------------------------
// The main frame window, which file watches of the renderer notify.
void* ui2_main_frame_window();
int ui2_view_selection_highlight(int value, int redraw);
