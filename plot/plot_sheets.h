// The plot album: the Document's 1-based table of plot sheets, each with a
// 1-based table of viewports (anything placed on a sheet: a model view, a
// section view, a picture, a sheet text, a title block or other 2D content,
// a sheet dimension, a parts-list table, a QR-code label). This header holds
// both records, their allocation, growth, copy and deletion, the id
// counters, the current sheet, and the range-tested accessors through which
// every other module reads and writes them. Prefix plot_.
//
// Addressing: a sheet by its index ("row", 1..count), a viewport by its
// sheet and its index on that sheet ("col", 1..viewport count). Slot 0 of
// both tables exists once the table does and is never a sheet or viewport.
// Out of range, getters answer a fixed default and leave caller buffers
// untouched, setters do nothing.
//
// Units: sheet coordinates are plot units (40 a millimetre), origin at the
// paper's lower-left corner, y up. A model viewport maps model units onto
// the sheet by plot_viewport_factor; 2D content, texts and tables are placed
// in millimetres from their anchor.
//
// Ownership: the Document owns the sheet array; a sheet owns its devmode,
// pen arrays and viewports; a viewport owns its layer string, content text,
// content arrays, dimension with display cache, object list and code text.
// Records are values in their arrays: moving one is a byte copy followed by
// clearing the source.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"
#include "model/document.h"
#include "model/hatch_records.h"

struct ViewCamera;
struct ViewTransform;

// Layers a viewport's visibility string covers (characters 1..256).
inline constexpr int kPlotLayerCount = 256;
// Pens of a sheet (1..20), and the room of its two pen arrays.
inline constexpr int kPlotSheetPens = 20;
inline constexpr int kPlotPenColourSlots = 25;
inline constexpr int kPlotPenWidthSlots = 22;
// Bytes a DEVMODE block holds at least: its size words lie at 36 and 38.
inline constexpr int kPlotDevmodeMinBytes = 40;

// Viewport kinds (the signed kind word). Positive kinds are model views.
inline constexpr int kPlotKindTop = 1;
inline constexpr int kPlotKindFront = 2;
inline constexpr int kPlotKindSide = 3;
inline constexpr int kPlotKindAxonometric = 5;
inline constexpr int kPlotKindPerspective = 6;
inline constexpr int kPlotKindPicture = -1;
inline constexpr int kPlotKindFrameOnly = -2;
inline constexpr int kPlotKindSectionView = -4;
inline constexpr int kPlotKindTitleBlock = -5;
inline constexpr int kPlotKindSheetText = -10;
inline constexpr int kPlotKindSheetDimension = -23;
inline constexpr int kPlotKindObjectView = -24;
inline constexpr int kPlotKindPartsList = -25;
inline constexpr int kPlotKindCodeFirst = -28;  // QR-code labels: -28..-26
inline constexpr int kPlotKindCodeLast = -26;

// Display flags of a viewport (the flags word).
inline constexpr int kPlotFlagFrom3dView = 1;
inline constexpr int kPlotFlagEdges = 4;
inline constexpr int kPlotFlagSolid = 64;
inline constexpr int kPlotFlagHiddenEdges = 128;
inline constexpr int kPlotFlagShaded = 256;
inline constexpr int kPlotFlagHatching = 8192;
inline constexpr int kPlotFlagHatchingIslands = 16384;
inline constexpr int kPlotFlagMaterials = 65536;

// One thing placed on a sheet; fields in stored order. Defaults are those
// of plot_viewport_init.
struct PlotViewport {
    std::int32_t id;                // unique over all sheets of the Document, > 0
    std::int32_t aux_id;            // set only by the conversion of old sheets; never copied
    std::int32_t kind;              // see the kind constants; -14 and -19 read as -23
    std::int32_t reserved_int;      // 0 when created; stored
    double reserved_a;              // stored and copied
    double reserved_b;              // copied
    char* layers;                   // 256 + 2 bytes: character n '1' (layer n visible) or '0'
    std::int32_t flags;             // display flags
    double reserved_c;              // stored and copied
    double axo_alpha, axo_beta;     // view angles (degrees) of an axonometric viewport
    double eye[3];                  // perspective eye point
    double target[3];               // perspective target point
    double perspective_param;       // taken over from the 3D view's perspective camera
    double scale;                   // N of the scale 1:N
    double scale_y;                 // 1.0; stored, not used
    double origin_x, origin_y;      // sheet position of the window's origin; anchor of texts
    std::uint8_t fixed_window;      // 1: the stored window is used unchanged
    double window[4];               // x0, y0, x1, y1 in model (or content) coordinates
    double size;                    // side of a QR code; size value of a picture
    double aspect;                  // picture aspect correction
    char text[260];                 // section number of a section view, file of a picture
    char* content_text;             // text of a sheet-text viewport, or null
    std::int32_t text_align;        // alignment code of a sheet text; 3 when created
    double reserved_d, reserved_e;  // stored and copied
    double text_layout_width;       // layout width of a sheet text
    double text_angle;              // degrees
    std::int32_t text_pen;
    std::int32_t text_bold, text_italic;
    double text_height;
    double text_width_ratio;
    char text_font[32];
    Drawing2D content;                       // 2D content: title blocks, drawings, labels
    Dimension* dimension;                    // own dimension (sheet dimensions), or null
    std::int32_t dim_ref_a, dim_ref_b;       // ids of the viewports a sheet dimension measures
    DimensionDisplayCache* dimension_cache;  // display data of `dimension`, made with it
    std::int32_t stored_a;                   // settings carried over from old sheets:
    double stored_b, stored_c, stored_d;     // stored and copied, never interpreted
    std::int32_t stored_e;
    double stored_f;
    std::int32_t stored_g, stored_h;
    std::int32_t selection;                // 0 none, 1 selected, above 1 the overlay's second style
    std::int32_t candidate;                // 0 none, 1 candidate of the running pick, 2 alternative
    std::int32_t label_row, label_column;  // 1-based cell on a label sheet
    std::int32_t object;                   // single-object view: > 0 part, < 0 group
    IntList object_list;                   // parts shown when object_mode is 2
    std::int32_t object_mode;
    std::int32_t outline_valid;  // outline is current
    double outline[4][2];        // corners on the sheet: (x0,y0) (x1,y0) (x1,y1) (x0,y1)
    std::int32_t asl_list_id;    // parts list shown by a parts-list table
    double asl_max_height;       // maximum table height
    std::int32_t asl_align;      // anchor code of the table: 1, 3, 7 or 9
    std::int32_t asl_text_pen;
    double asl_font_height;
    char asl_font_family[32];
    char* code_text;  // text a QR-code viewport encodes, or null
};

// One plot sheet; fields in stored order. Lengths are plot units.
struct PlotSheet {
    std::int32_t id;  // unique in the Document, > 0
    char name[256];
    char date_text[128];   // creation date in the user's short date format
    double width, height;  // paper size
    double offset_left, offset_bottom, offset_right, offset_top;  // unprintable margins
    double frame_left, frame_bottom, frame_right, frame_top;      // frame inside the printable area
    char printer_name[256];                                       // "" = none
    char paper_name[256];
    unsigned char* devmode;    // opaque printer block (dmSize + dmDriverExtra bytes), or null
    std::int32_t pen_count;    // 20
    double (*pen_colours)[3];  // 1-based RGB 0..1; room for 25, 20 used
    double* pen_widths;        // 1-based; room for 22, 20 used
    std::int32_t frame_mode;   // 1: drawn with its frame, drawing area = inner frame
    std::int32_t show_file_path;
    std::int32_t show_date;
    std::int32_t fold_ticks;
    std::int32_t viewports_as_bitmap;  // 1: model viewports are output as bitmaps
    std::int32_t file_path_pen;
    std::int32_t inner_frame_pen;
    std::int32_t outer_frame_pen;
    std::int32_t viewport_count;
    PlotViewport* viewports;  // slot 0 allocated and initialised, never a viewport
    char text_line_font[256];
    char text_line_text[256];
    std::int32_t text_line_pen;  // read back as 1 when below 1
    double text_line_width_ratio;
    double text_line_height;
    std::int32_t frame_selection;  // above 0: the drawing frame is highlighted
};

// =============================================================================
// Tables, records and ids
// =============================================================================

// Grows the sheet table by one cleared slot (creating it with slot 0 and its
// viewport slot 0 first). The new count (= the new sheet's index), or -1
// when out of memory (nothing changed).
int plot_grow_sheet_table(Document* doc);
// Gives sheet row (0..count) without viewports its viewport slot 0,
// initialised with scale 1.0 and fixed_window 0. 0, or -1 out of memory or
// range.
int plot_sheet_alloc_viewports(Document* doc, int row);
// Gives sheet row (0..count) its pen arrays, zeroed, and pen_count 20. 0,
// or -1 out of memory or range (nothing changed).
int plot_sheet_alloc_pens(Document* doc, int row);
// Appends a viewport to sheet row, initialised with the Document's drawing
// scale and fixed_window 1. Its index, or -1 out of memory or range
// (nothing changed).
int plot_append_viewport(Document* doc, int row);
// Clears the record (freeing nothing) and sets it up: a new id, the scale
// and fixed_window given, all layers visible, text alignment 3, the sheet
// text style of the Document's current plot-sheet text settings with its
// sample layout width. 0, or -1 when the layer string could not be made.
int plot_viewport_init(Document* doc, PlotViewport* vp, double scale, int fixed_window);
// Replaces the layer string by one with every layer '1'; false (old string
// kept) when out of memory.
bool plot_viewport_reset_layers(PlotViewport* vp);
// Replaces the viewport's own dimension and its display cache by zeroed
// ones; both or neither. 0, or -1 out of memory (both pointers null).
int plot_viewport_alloc_dimension(PlotViewport* vp);
// Makes target a copy of source, but the target keeps its id, aux_id and
// outline, and its content text when the source has none.
void plot_viewport_copy(PlotViewport* target, const PlotViewport* source);
// Deletes viewport col of sheet row; the following ones move down with
// their ids.
void plot_delete_viewport(Document* doc, int row, int col);
// Frees everything the viewport owns and clears the record.
void plot_viewport_free(PlotViewport* vp);
// Frees viewports 0..count with their array, the pen arrays and the
// devmode, and clears the record.
void plot_free_sheet(PlotSheet* sheet);
// Clears a sheet record (freeing nothing).
void plot_sheet_clear(PlotSheet* sheet);
// Byte copy of sheet `from` into slot `to` (0..count each), then `from`
// cleared. The target slot must own nothing.
void plot_move_sheet(Document* doc, int to, int from);
// Frees every sheet, slot 0 included, and the array; the count ends at 0.
void plot_free_sheet_table(Document* doc);

// Raise the highest id by one; the new id.
int plot_next_viewport_id(Document* doc);
int plot_next_sheet_id(Document* doc);
int plot_highest_sheet_id(const Document& doc);
void plot_set_max_viewport_id(Document* doc, int id);
void plot_set_max_sheet_id(Document* doc, int id);
// The highest id := the largest id in use (0 when none); that value.
int plot_recount_viewport_ids(Document* doc);
int plot_recount_sheet_ids(Document* doc);

// -1 reads the sheet count; any other value is stored as the count, and 0
// also resets the highest sheet id.
int plot_sheet_count(Document* doc, int n);
// First sheet 1..count with that id; 0 when none.
int plot_sheet_index_by_id(const Document& doc, int id);
// The viewport of sheet row with that id, searched from the last; 0 when
// none or for a row out of range.
int plot_viewport_index_by_id(const Document& doc, int row, int id);
// The index of the current sheet (found by id from the last sheet; 1 when
// the id is not found and sheets exist, 0 without sheets); then, when index
// is within 1..count, that sheet becomes current. Answers the index found
// before the change.
int plot_current_sheet(Document* doc, int index);
// -1 reads the viewport last picked in the plot view; other values are stored.
int plot_clicked_viewport(Document* doc, int value);
// dmSize + dmDriverExtra of the sheet's printer block; 0 when none.
int plot_sheet_devmode_size(const Document& doc, int row);

// (sheet_creation.cpp) Appends a sheet for each source sheet 1..count: made
// as plot_create_sheet makes it, with the source's name, then a copy of the
// source sheet (plot_copy_sheet, printer included). Copied viewports keep
// their ids unless the album already used them (sheet dimensions name
// their viewports by id and follow a renumbered one).
void plot_append_sheets(Document* doc, int count, const Document& source);
// (sheet_creation.cpp) A new last sheet from the sheet settings, named
// `name` (null: the name the settings make), with its pens and viewport
// slot 0; with `first_sheet` set, into an empty album, and the settings
// asking for a template project, that project's sheets instead. The last
// sheet becomes current. 1 when a sheet was made, 0 when the template's
// sheets were taken, -1 out of memory.
int plot_create_sheet(Document* doc, const char* name, int first_sheet);
// Test hook: the n-th allocation of the album from now on fails (0: none).
void plot_fail_allocation_after(int n);

// =============================================================================
// Kind classes
// =============================================================================

// 1, 2, 3, 5, 6, 11, 12, 13.
int plot_is_model_view_kind(int kind);
// -24, -22, -21, -20, -18, -17, -16, -15, -13, -12, -11, -6, -5.
int plot_is_2d_kind(int kind);
int plot_viewport_is_model_view(const Document& doc, int row, int col);
int plot_viewport_is_2d(const Document& doc, int row, int col);
// Neither 2D content nor -28, -27, -26, -25, -23, -10, -2, -1 (so 1 for a
// viewport out of range, whose kind reads 0).
int plot_viewport_is_view(const Document& doc, int row, int col);
// A view or a parts-list table.
int plot_viewport_is_view_or_table(const Document& doc, int row, int col);

// =============================================================================
// Viewport getters (default out of range after the colon)
// =============================================================================

int plot_viewport_id(const Document& doc, int row, int col);    // 0
int plot_viewport_kind(const Document& doc, int row, int col);  // 0
// The kind; for a section view the axis of its section (0 when none).
int plot_viewport_view_kind(const Document& doc, int row, int col);      // 0
double plot_viewport_scale(const Document& doc, int row, int col);       // 1.0
double plot_viewport_scale_unit(const Document& doc, int row, int col);  // 1.0 always
double plot_viewport_origin_x(const Document& doc, int row, int col);    // 0
double plot_viewport_origin_y(const Document& doc, int row, int col);    // 0
// x0, y0, x1, y1: 0, 0, 1, 1.
void plot_viewport_window(const Document& doc, int row, int col, double* x0, double* y0, double* x1,
                          double* y1);
int plot_viewport_fixed_window(const Document& doc, int row, int col);      // 0; 1 for kind 6
int plot_viewport_flags(const Document& doc, int row, int col);             // 0
int plot_viewport_is_solid(const Document& doc, int row, int col);          // 0
int plot_viewport_hidden_edges(const Document& doc, int row, int col);      // 0
int plot_viewport_hatching(const Document& doc, int row, int col);          // 0
int plot_viewport_hatching_islands(const Document& doc, int row, int col);  // 0
void plot_viewport_angles(const Document& doc, int row, int col, double* alpha, double* beta);
void plot_viewport_eye(const Document& doc, int row, int col, double eye[3]);        // 0, 0, 0
void plot_viewport_target(const Document& doc, int row, int col, double target[3]);  // 1, 0, 0
double plot_viewport_perspective_param(const Document& doc, int row, int col);       // 1.0
double plot_viewport_size(const Document& doc, int row, int col);                    // 0
double plot_viewport_aspect(const Document& doc, int row, int col);                  // 1.0
// Copies the text into buffer (length bytes, whole characters, always
// terminated); buffer untouched out of range.
void plot_viewport_text(const Document& doc, int row, int col, char* buffer, int length);
// Reallocates *buffer (a malloc'd block or null) to the text length + 3 and
// copies the content text. 0; -1 out of range, without text or out of memory.
int plot_viewport_content_text(const Document& doc, int row, int col, char** buffer);
int plot_viewport_text_align(const Document& doc, int row, int col);            // 0
int plot_viewport_text_pen(const Document& doc, int row, int col);              // 0
double plot_viewport_text_angle(const Document& doc, int row, int col);         // 0
double plot_viewport_text_layout_width(const Document& doc, int row, int col);  // 1.0
// height 1.0, width ratio 0.
void plot_viewport_text_height_ratio(const Document& doc, int row, int col, double* height,
                                     double* ratio);
void plot_viewport_text_style(const Document& doc, int row, int col, int* bold, int* italic);
// As plot_viewport_text, for the font face name.
void plot_viewport_text_font(const Document& doc, int row, int col, char* buffer, int length);
// The layer string; a static string whose 256 layers are all '0' out of
// range or without one.
const char* plot_viewport_layer_string(const Document& doc, int row, int col);
// 1 when the layer's character is not '0', else 0; -1 out of range or
// without string.
int plot_viewport_layer_visible(const Document& doc, int row, int col, int layer);
char plot_viewport_layer_char(const Document& doc, int row, int col, int layer);  // 0
// The content record; a static empty record out of range.
const Drawing2D* plot_viewport_content(const Document& doc, int row, int col);
Drawing2D* plot_viewport_content_mut(Document* doc, int row, int col);
// Kind -24: text `index` of the content read as an unsigned decimal number;
// other kinds 0.
unsigned plot_viewport_content_number(const Document& doc, int row, int col, int index);
unsigned plot_viewport_object_number(const Document& doc, int row, int col);
// The position number of the part an object viewport shows ("" when none).
const char* plot_viewport_object_position_number(const Document& doc, int row, int col);
// The viewport's own dimension; null out of range or when none.
Dimension* plot_viewport_dimension(Document* doc, int row, int col);
DimensionDisplayCache* plot_viewport_dimension_cache(Document* doc, int row, int col);
void plot_sheet_dimension_refs(const Document& doc, int row, int col, int* a, int* b);  // 0, 0
// Col -1: the sheet's frame selection.
int plot_viewport_selection(const Document& doc, int row, int col);  // 0
int plot_viewport_candidate(const Document& doc, int row, int col);  // 0
void plot_viewport_label_cell(const Document& doc, int row, int col, int* label_row,
                              int* label_column);               // 0, 0
int plot_viewport_part(const Document& doc, int row, int col);  // 0
// Frees the caller's list, then makes it a copy of the object list; the list
// untouched out of range.
void plot_viewport_object_list(const Document& doc, int row, int col, IntList* list);
int plot_viewport_object_mode(const Document& doc, int row, int col);    // 0
int plot_viewport_outline_valid(const Document& doc, int row, int col);  // 0
// The four corners on the sheet, rebuilt first when not valid; zeros out of
// range.
void plot_viewport_rect(Document* doc, int row, int col, double corners[4][2]);
// Computes the outline by kind and stores it.
void plot_viewport_build_outline(Document* doc, int row, int col);
const char* plot_viewport_code_text(const Document& doc, int row, int col);         // null
int plot_viewport_partslist_id(const Document& doc, int row, int col);              // 0
int plot_viewport_partslist_align(const Document& doc, int row, int col);           // 0
int plot_viewport_partslist_text_pen(const Document& doc, int row, int col);        // 0
double plot_viewport_partslist_max_height(const Document& doc, int row, int col);   // 0
double plot_viewport_partslist_font_height(const Document& doc, int row, int col);  // 0
// The family name; a static empty string out of range.
const char* plot_viewport_partslist_font(const Document& doc, int row, int col);
PlotViewport* plot_viewport_ptr(Document* doc, int row, int col);  // null
const PlotViewport* plot_viewport_ptr(const Document& doc, int row, int col);
int plot_viewport_count(const Document& doc, int row);  // 0

// =============================================================================
// Viewport setters (nothing out of range)
// =============================================================================

void plot_viewport_set_id(Document* doc, int row, int col, int id);
void plot_viewport_set_kind(Document* doc, int row, int col, int kind);
void plot_viewport_set_scale(Document* doc, int row, int col, double scale);
void plot_viewport_set_origin_x(Document* doc, int row, int col, double x);
void plot_viewport_set_origin_y(Document* doc, int row, int col, double y);
// Stores the window and marks the outline to be rebuilt.
void plot_viewport_set_window(Document* doc, int row, int col, double x0, double y0, double x1,
                              double y1);
// 1 for kind 6, else 1 for a non-zero value, else 0.
void plot_viewport_set_fixed_window(Document* doc, int row, int col, int value);
void plot_viewport_set_flags(Document* doc, int row, int col, int flags);
// flags := set | (flags & ~clear), refused for a section view when set is
// exactly 64. The flags before; 0 out of range.
int plot_viewport_change_flags(Document* doc, int row, int col, int set, int clear);
void plot_viewport_set_angles(Document* doc, int row, int col, double alpha, double beta);
void plot_viewport_set_eye(Document* doc, int row, int col, const double eye[3]);
void plot_viewport_set_target(Document* doc, int row, int col, const double target[3]);
void plot_viewport_set_perspective_param(Document* doc, int row, int col, double value);
// '1' or '0'; answers 1 or 0, -1 without string or out of range.
int plot_viewport_set_layer_visible(Document* doc, int row, int col, int layer, int visible);
void plot_viewport_set_layer_char(Document* doc, int row, int col, int layer, char c);
// Col -1: the sheet's frame selection.
void plot_viewport_set_selection(Document* doc, int row, int col, int value);
void plot_viewport_set_candidate(Document* doc, int row, int col, int value);
// Stores the outline and marks it valid.
void plot_viewport_set_rect(Document* doc, int row, int col, const double corners[4][2]);
void plot_viewport_set_outline_valid(Document* doc, int row, int col, int valid);
void plot_viewport_set_partslist_id(Document* doc, int row, int col, int id);
void plot_viewport_set_partslist_max_height(Document* doc, int row, int col, double height);
void plot_viewport_set_partslist_align(Document* doc, int row, int col, int align);
void plot_viewport_set_partslist_text_pen(Document* doc, int row, int col, int pen);
// At most 31 bytes of whole characters and the terminator.
void plot_viewport_set_partslist_font(Document* doc, int row, int col, const char* family);
// Stores the count (row 0 allowed); the count stored, 0 out of range.
int plot_sheet_set_viewport_count(Document* doc, int row, int count);

// =============================================================================
// Sheets (rows 0..count; out of range a cleared sheet's values)
// =============================================================================

int plot_sheet_id(const Document& doc, int row);
// Copies the name into buffer (length bytes, whole characters).
void plot_sheet_name(const Document& doc, int row, char* buffer, int length);
// The name; "" out of range.
const char* plot_sheet_name_ptr(const Document& doc, int row);
void plot_sheet_size(const Document& doc, int row, double* width, double* height);
void plot_sheet_offsets(const Document& doc, int row, double* left, double* bottom, double* right,
                        double* top);
// Rectangles as x0, x1, y0, y1.
void plot_sheet_printable_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                               double* y1);
void plot_sheet_frame_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                           double* y1);
void plot_sheet_frame_size(const Document& doc, int row, double* width, double* height);
// The inner frame for frame mode 1, else the printable rectangle.
void plot_sheet_drawing_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                             double* y1);
int plot_sheet_frame_mode(const Document& doc, int row);
int plot_sheet_show_file_path(const Document& doc, int row);
int plot_sheet_show_date(const Document& doc, int row);
int plot_sheet_fold_ticks(const Document& doc, int row);
int plot_sheet_viewports_as_bitmap(const Document& doc, int row);  // 1 for a stored 1, else 0
int plot_sheet_file_path_pen(const Document& doc, int row);
int plot_sheet_inner_frame_pen(const Document& doc, int row);
int plot_sheet_outer_frame_pen(const Document& doc, int row);
void plot_sheet_text_line_font(const Document& doc, int row, char* buffer, int length);
void plot_sheet_text_line_text(const Document& doc, int row, char* buffer, int length);
int plot_sheet_text_line_pen(const Document& doc, int row);  // below 1 reads 1
double plot_sheet_text_line_width_ratio(const Document& doc, int row);
double plot_sheet_text_line_height(const Document& doc, int row);
int plot_sheet_frame_selection(const Document& doc, int row);
const char* plot_sheet_printer_name(const Document& doc, int row);
const unsigned char* plot_sheet_devmode(const Document& doc, int row);
// Pen n outside 1..20 is pen 1; (0.5, 0.5, 0.5) without a colour array.
int plot_sheet_pen_colour(const Document& doc, int row, int pen, double* r, double* g, double* b);
// Pen n outside 1..20 is pen 1; 0 without a width array.
double plot_sheet_pen_width(const Document& doc, int row, int pen);

// Setters ignore row 0 unless said otherwise, and rows out of range.
void plot_sheet_set_id(Document* doc, int row, int id);
void plot_sheet_set_name(Document* doc, int row, const char* name);       // 255 bytes
void plot_sheet_set_date_text(Document* doc, int row, const char* text);  // 127 bytes
void plot_sheet_set_size(Document* doc, int row, double width, double height);
void plot_sheet_set_offsets(Document* doc, int row, double left, double bottom, double right,
                            double top);
void plot_sheet_set_frame_margins(Document* doc, int row, double left, double bottom, double right,
                                  double top);
// The printer name (255 bytes) and, when a block is given, a copy of its
// dmSize + dmDriverExtra bytes in place of the old one. A block shorter than
// 40 bytes or than its own size words is refused: nothing changes, -1.
int plot_sheet_set_printer(Document* doc, int row, const char* printer, const void* devmode,
                           int length);
void plot_sheet_set_paper_name(Document* doc, int row, const char* name);
void plot_sheet_set_frame_mode(Document* doc, int row, int mode);
void plot_sheet_set_show_file_path(Document* doc, int row, int value);
void plot_sheet_set_show_date(Document* doc, int row, int value);
void plot_sheet_set_fold_ticks(Document* doc, int row, int value);
void plot_sheet_set_viewports_as_bitmap(Document* doc, int row, int value);  // 1 for 1, else 0
void plot_sheet_set_file_path_pen(Document* doc, int row, int pen);
void plot_sheet_set_inner_frame_pen(Document* doc, int row, int pen);
void plot_sheet_set_outer_frame_pen(Document* doc, int row, int pen);
void plot_sheet_set_text_line_font(Document* doc, int row, const char* font);
void plot_sheet_set_text_line_text(Document* doc, int row, const char* text);
void plot_sheet_set_text_line_pen(Document* doc, int row, int pen);
void plot_sheet_set_text_line_width_ratio(Document* doc, int row, double ratio);
void plot_sheet_set_text_line_height(Document* doc, int row, double height);
void plot_sheet_set_frame_selection(Document* doc, int row, int value);  // row 0 allowed
// Pen n outside 1..20 is pen 1; nothing without the pen arrays.
void plot_sheet_set_pen_colour(Document* doc, int row, int pen, double r, double g, double b);
void plot_sheet_set_pen_width(Document* doc, int row, int pen, double width);
// The sheet's 20 pen colours become the Document's plot pen colours.
void plot_sheet_pens_to_document(Document* doc, int row);

// =============================================================================
// Coordinates (viewport_coords.cpp)
// =============================================================================

// Plot units per model unit: 40000 / scale x metres per drawing unit; 0 for
// a scale within the shared tolerance of 0.
double plot_viewport_factor(const Document& doc, int row, int col);
// 40000 / factor x metres per unit; 0 for a factor within the tolerance of 0.
double plot_scale_from_factor(double factor, double metres_per_unit);
// origin + factor x value.
double plot_viewport_to_sheet_x(const Document& doc, int row, int col, double value);
double plot_viewport_to_sheet_y(const Document& doc, int row, int col, double value);
// origin_x - factor x value.
double plot_viewport_to_sheet_x_mirrored(const Document& doc, int row, int col, double value);
// (value - origin) / factor; the value itself for a factor within the
// tolerance of 0.
double plot_viewport_from_sheet_x(const Document& doc, int row, int col, double value);
double plot_viewport_from_sheet_y(const Document& doc, int row, int col, double value);
// origin + 40 x value: a length in millimetres from the anchor.
double plot_viewport_offset_x_mm(const Document& doc, int row, int col, double value);
double plot_viewport_offset_y_mm(const Document& doc, int row, int col, double value);
// In place: a kind above 10 becomes 10 - kind (11 -> -1, 12 -> -2, 13 -> -3).
void plot_kind_to_view_type(int* kind);
// The camera and view transform through which viewport (row, col) shows the
// model as `kind`: its window is the drawing rectangle in model units,
// widened per side by the fixed window when there is one.
void plot_viewport_view_transform(Document* doc, ViewCamera* camera, ViewTransform* vt, int kind,
                                  int row, int col);
// The perspective camera block: eye, target, view angle 1.0, the
// perspective parameter, aspect 1.0.
void plot_viewport_perspective_camera(const Document& doc, int row, int col, double block[9]);

// Shows the plot view on sheet `sheet` (1..count) or else on the current
// sheet.
void plot_open_sheet_view(Document* doc, int show, int sheet);
// Whether a command number is one of the plot view's commands.
int plot_is_plot_command(int number);
// The row of the sheet the main frame's plot view shows; 0 when none.
int plot_sheet_of_active_view(Document* doc);
// Shows sheet n (1..count) in the plot view; 0 out of range.
int plot_show_sheet(Document* doc, int n);

// The state flags of a sheet, and of each of its viewports, back to 0; the
// views are redrawn. The plot header bar calls both before it changes the
// current sheet.
int plot_sheet_reset_states(Document* doc, int sheet, int flag);
int plot_sheet_reset_viewport_states(Document* doc, int sheet, int flag);
// Frees the label records (program exit).
void plot_label_records_free();
