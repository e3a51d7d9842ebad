// What the document model uses from the subsystems above it. Each function
// is defined by the subsystem that owns it (project files, application
// shell, renderer, input, dimensions, 2D drawing); the model calls them by
// name and the final link resolves them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <cstdint>
#include <cstdio>

#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "foundation/renderer_records.h"
#include "model/document.h"
#include "model/hatch_records.h"
#include "model/line_types.h"

class CMiniImage;
struct CabinetConfig;
struct DimensionDisplayCache;
struct Document;
struct HatchDialogValues;
struct IntList;
struct NamesList;
struct PlaneFrame;
struct Point3;
struct PosnumOptions;
struct ProjfileReader;
struct ViewTransform;

// The "Layer - Attributes" dialog on the document with the current layer set,
// a mode (-1: choose layers), a title, the current layer and the addresses of
// the document's two layer settings, which it may change. It edits copies of
// the layer table and sets and writes them back on OK.
class CLayerAttribute {
public:
    CLayerAttribute(Document* doc, int layer_set, int mode, const char* title, int current_layer,
                    int* load_default_file, int* import_start_index);
    ~CLayerAttribute();
    CLayerAttribute(const CLayerAttribute&) = delete;
    CLayerAttribute& operator=(const CLayerAttribute&) = delete;
    // Runs the dialog; 2 when cancelled.
    int DoModal();
    // Copies the chosen layers into the vector; their number.
    int chosen_layers(std::vector<int>* layers) const;
    int result_value() const;

private:
    struct Impl;
    Impl* impl_;
};

// The quick layer selection: switches layers visible or hidden through the
// two callbacks, which get the caller's context value back (set: its result
// is not used; query: non-zero is on). `option` 1 lists only the layers in
// use (parts, dimensions or 2D texts), 0 all 256.
using LayerVisibleQuery = int (*)(Document* doc, int layer, void* context);

using LayerVisibleSet = int (*)(Document* doc, int layer, int on, void* context);

class QuickLayerSelection {
public:
    QuickLayerSelection(Document* doc, int option, LayerVisibleSet set_visible,
                        LayerVisibleQuery is_visible, void* context, int title_id);
    ~QuickLayerSelection();
    QuickLayerSelection(const QuickLayerSelection&) = delete;
    QuickLayerSelection& operator=(const QuickLayerSelection&) = delete;
    // Runs the dialog; 2 when cancelled.
    int DoModal();

private:
    struct Impl;
    Impl* impl_;
};

// Per-part triangle list: valid flag, per-face list (face k of the part at
// pair 2k, 2k+1: its first triangle and its triangle count), triangle count,
// corner table (triangle t's three corners, part-relative, at 3t..3t+2).
struct TriangleCache {
    int valid;
    int* face_triangles;
    int count;
    int* corners;
};

// One temporary highlight segment, copied as a block; the record begins with
// its two end points (world coordinates).
struct HighlightSegment {
    double start[3];
    double end[3];
    std::int32_t pen;        // display pen: the line colour
    std::int32_t width_pen;  // the pen whose width gives the line width
    std::int32_t wider;      // pixels added to that width (the hidden copy draws with 0)
    std::int32_t linetype;   // 1 solid
    float start_length;      // running length at the first end (dash phase)
    std::int32_t reserved;   // zero
};

static_assert(sizeof(HighlightSegment) == 72, "the segment is copied as a 72-byte block");

// The paged picker of thumbnails: it pages through an image source and
// ends with the chosen item. The caller keeps the source.
class CMiniUI {
public:
    CMiniUI();
    virtual ~CMiniUI();
    CMiniUI(const CMiniUI&) = delete;
    CMiniUI& operator=(const CMiniUI&) = delete;
    void set_image_source(CMiniImage* source);
    // The folder text (260 bytes) that the caller fills and reads back.
    char* folder();
    // 1 for OK.
    int DoModal();
    // The chosen item (0-based over all pages); -1 when none.
    int selected_index() const;

protected:
    struct Impl;
    Impl* impl_;
};

// The material picker (4 rows of 5 thumbnails); `mode` is not used.
class CKugelMat : public CMiniUI {
public:
    CKugelMat(int mode, void* parent);
};

// The position-number dialog: edits a copy of the options; 1 OK, 2 Cancel.
class CPosnum_definieren {
public:
    CPosnum_definieren(void* parent, const PosnumOptions* options);
    ~CPosnum_definieren();
    CPosnum_definieren(const CPosnum_definieren&) = delete;
    CPosnum_definieren& operator=(const CPosnum_definieren&) = delete;
    int DoModal();
    void get_options(PosnumOptions* options) const;

private:
    struct Impl;
    Impl* impl_;
};

// The names dialog on a copy of the names list with a preselected entry and
// a caption string id; 1 OK, 2 Cancel.
class CNamen_dialog_4 {
public:
    CNamen_dialog_4(void* parent, const NamesList& names, int preselected, int caption_id);
    ~CNamen_dialog_4();
    CNamen_dialog_4(const CNamen_dialog_4&) = delete;
    CNamen_dialog_4& operator=(const CNamen_dialog_4&) = delete;
    int DoModal();
    // The selected index (-1 none) and the dialog's names into the list.
    void get_names(int* index, NamesList* names) const;
    void clear_names();

private:
    struct Impl;
    Impl* impl_;
};

// The hatch properties dialog on a copy of the values (live: each change
// applied to the faces at once; face_coating: the coating mode); 2 Cancel.
class CSchraffur_dialog {
public:
    CSchraffur_dialog(Document* doc, int live, int face_coating, const HatchDialogValues* values,
                      const IntList* faces, void* parent);
    ~CSchraffur_dialog();
    CSchraffur_dialog(const CSchraffur_dialog&) = delete;
    CSchraffur_dialog& operator=(const CSchraffur_dialog&) = delete;
    int DoModal();
    void get_values(HatchDialogValues* values) const;

private:
    struct Impl;
    Impl* impl_;
};

// Dimensions: the parts of a dimension's name (trimmed, at most 59 bytes).
// Text outputs hold kDimNameSize bytes; values is a table of 25-byte slots
// (slot 0 the name, 1..48 the values). Any output may be null.
// asks: the name asks for a value ("?"); kind: 0 the plain value, 1 name,
// "=" and value ("!" or "??"), 2 the name in place of the value;
// has_variable: the name is bound to the variable between its "$" signs
// (only found when variable_out is given); count: the number of values
// asked ("/n", else 1); the values of the bracketed list, times factor and
// formatted in the document unit. Always 1.
inline constexpr int kDimNameSize = 60;

// ---- project files (projectfile/) -------------------------------------------------------

// Get/set (-1 only reads) of the flag that a fresh empty document needs no
// undo snapshot; returns the flag.
int projfile_fresh_document_flag(int value);
// Frees the five project preview images and clears the slots.
void projfile_free_thumbnails(Document* doc);
// Section writer:
// Writes a whole section of `count` elements of `type`; 0, or negative.
int projfile_write_section(FILE* stream, const void* buffer, int64_t count, int type, int tag,
                           ProjfileReader* state);
// Begins a section whose bytes the caller then writes itself; negative on failure.
int projfile_begin_section(FILE* stream, int64_t count, int type, int tag, ProjfileReader* state);
// Closes the section begun last and patches its length; negative on failure.
int projfile_end_section(FILE* stream, int type, int tag, ProjfileReader* state);
// Takes an undo snapshot of the document as it stands.
void projfile_undo_checkpoint(Document* doc);
// Material libraries:
// Header, directory and NMAT of an open library: the number of materials;
// -1 no material library; -2 no NMAT.
int matlib_open(FILE* file);
// The names of the library opened last into names[1..n]; 0, or -2.
int matlib_read_names(FILE* file, int n, char (*names)[20]);
// At most `limit` names of a library file into names[0..]; *out_count the
// number read. 1; -1 names not read; 0 missing file or no materials; 2 no
// material library.
int matlib_list_names(const char* file_name, char (*names)[20], int* out_count, int limit);
// Thumbnail sizes (pairs) and B, G, R blocks of 172 x 128 pixels from entry
// 0, *count of them (all when 0). The number with a picture; negative when
// the file or its thumbnails cannot be read.
int matlib_read_thumbnails(int* count, int16_t* sizes, uint8_t* pixels, const char* file_name);
// Zeroed room for n thumbnails (freed with std::free); n, or -1.
int matlib_alloc_thumbnails(int n, int* bytes_per_thumbnail, int16_t** sizes, uint8_t** pixels);
// Project files: whether an active dimension in first..last has a name
// with a value to ask ("?").
int projfile_dimension_name_has_query(Document* doc, int first, int last);
// Project files: get/set (-1 only reads) whether undo snapshots are armed.
int projfile_undo_snapshots_armed(int value);

// ---- the command core (app/) ------------------------------------------------------------

// A box with an OK button titled with the product name (the foundation
// declares the same function).
void ui2_message_box(std::string_view text);
void ui2_read_dimension_units(void* app, Document* doc);
void ui2_read_dimension_styles(void* app, Document* doc, const char* section,
                               DimensionSettings* block, DimensionSettings* stored);
void ui2_read_plotter_pens(void* app, Document* doc);
void ui2_read_raytrace_background(void* app, Document* doc);
void ui2_read_background_colours(void* app, Document* doc);
void ui2_read_import_settings(void* app, Document* doc);
void ui2_read_project_header_settings(void* app, Document* doc);
// The text of a string-table id in a box with an OK button.
void ui2_message_box_id(int id);
// A Yes/No question (" ?" appended when the text holds no '?'); non-zero for Yes.
int ui2_yes_no_question(std::string_view text);
// Clears the command title text of the main frame.
void ui2_clear_menu_title_text();
// The wait and the arrow cursor, when the Document allows cursor feedback.
void ui2_push_wait_cursor(Document* doc);
void ui2_push_arrow_cursor(Document* doc);
// Takes at most `most` key events waiting for the main frame off the queue
// without delivering them; 1 when one of them was Esc, else 0.
int ui2_poll_escape_key(int most);
// Application shell: Yes/No/Cancel of the text trimmed of blanks, with "?"
// appended unless it already ends in one (1 Yes).
int ui2_question_box_with_mark(std::string_view text);

// ---- the renderer (ogl2/) ---------------------------------------------------------------

// Zeroes one line type's texture record (scale 1.0), deleting nothing.
void ogl2_linetype_textures_reset(LineTypeTexture* record);
// Deletes the record's textures when it holds any, then zeroes it (scale 1.0).
void ogl2_linetype_textures_free(LineTypeTexture* record);
void ogl2_group_caches_free_all(Document* doc);
// Loads the background image; 0, or a negative code when it cannot be read.
// `size` (a BackgroundImageSize, may be null) receives its size.
int ogl2_background_image_load(const char* path, void* size);
// Plane frames and the camera:
// The frame of the polygon of Document points numbers[1..count] (signs
// ignored): origin at the first point, the polygon normal, u along the first
// side. out (room for count + 3 points, point k at 3k .. 3k + 2) receives the
// plane coordinates (u first, v third). use_ucs 0 reads world coordinates
// even while the user coordinate system is on. Never axis-aligned.
void ogl2_plane_frame_from_vertices(Document* doc, int count, const int* numbers, double* out,
                                    PlaneFrame* frame, int use_ucs);
// u and v of a world point in the frame.
void ogl2_plane_project_point(double x, double y, double z, double* u, double* v,
                              const PlaneFrame* frame);
// The camera's eye as a homogeneous point: for an orthographic transform the
// direction towards the viewer with w = 0, else the eye with w = 1.
void ogl2_camera_eye_homogeneous(const ViewTransform* vt, double* out4);
// Frees both arrays of a triangle cache entry and zeroes it.
void ogl2_part_triangles_free(TriangleCache* entry);
// Zeroes a triangle cache entry without freeing its arrays.
void ogl2_triangle_cache_clear(TriangleCache* entry);
// The target takes the source's four words; the source is zeroed.
void ogl2_triangle_cache_move(TriangleCache* target, TriangleCache* source);
// Frees the triangle cache entry of every part 1..count (the array stays).
void ogl2_all_triangles_free(Document* doc);
// Clears the valid flag of the part's triangle cache and the corner-normal
// bit of its normal cache.
void ogl2_part_triangles_invalidate(Document* doc, int part);
// Forgets the GL objects and client data of an entry without deleting them.
void ogl2_element_cache_reset(PartGpuCache* entry);
// Frees what an entry holds and clears it.
void ogl2_element_cache_free(PartGpuCache* entry);
// The target takes the source's objects and cached values; the source is reset.
void ogl2_element_cache_move(PartGpuCache* target, PartGpuCache* source);
// Frees the entry of every part (the array stays).
void ogl2_element_caches_free_all(Document* doc);
// Drops what the part mask calls for: point data for bits of 0x13, both edge
// buffers and the dominant line type for 0x3B, the face buffer for 0x8F, the
// material link for 0xA0. Answers the part mask AND 0xA0.
int ogl2_element_cache_invalidate(Document* doc, int part, uint32_t part_mask, uint32_t group_mask,
                                  uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask);
// Moves the part's cached display data by a translation without rebuilding.
void ogl2_element_cache_translate(Document* doc, int part, double dx, double dy, double dz);
// Triangles of the faces:
// 1 when the part's triangle cache is valid; otherwise frees the entry and
// tessellates the part: 0 done, negative when that fails.
int ogl2_part_triangles_ensure(Document* doc, int part);
// 0 with the count and the corner table (triangle t at 3t .. 3t + 2) when the
// cache is valid; otherwise -1 with 0 and null.
int ogl2_part_triangles_get(const Document& doc, int part, int* count, const int** corners);
// The absolute face of triangle 1..count of the part; 0 for a number outside
// the part's triangles or a cache that is not valid.
int ogl2_face_of_triangle(const Document& doc, int part, int triangle);
// Highlight segments:
int ogl2_highlight_count();
// Copies segment i (1-based) into out; out untouched for a number out of range.
void ogl2_highlight_get(HighlightSegment* out, int i);
// Picking and snapping:
// Renderer: the pick ray through the view point (x, y) met with the axis
// plane of the view type at `depth` along its normal axis (user coordinates
// while that system is on); *u and *v are the hit's two in-plane
// coordinates, 0 when the ray misses the plane. 0, or the negative code of
// the miss.
int ogl2_view_point_to_plane_coords(Document* doc, int view_type, const ViewTransform* vt, double x,
                                    double y, double depth, double* u, double* v);
// Group display caches:
// Forgets a group's display cache record without deleting its GPU objects.
void ogl2_group_cache_reset(Document* doc, int group);
// Frees a group's display cache.
void ogl2_group_cache_free(Document* doc, int group);
// The target takes the source's display cache; the source is reset.
void ogl2_group_cache_move(Document* doc, int target, int source);
// The triangle cache of part `from` copied for part `to`; 0, or -1.
int ogl2_part_triangles_copy(Document* doc, int to, int from);

// View x and y of a model point (divided by the depth for a perspective
// transform when the depth exceeds the tolerance).
void geom_project_point_to_view(const ViewTransform* vt, double x, double y, double z,
                                double* view_x, double* view_y);

// ---- 3D views (views/) ------------------------------------------------------------------

// Redraws every registered view window, all panes.
intptr_t view_redraw_all(Document* doc);
// The drawing scale of a viewport of a plot sheet; sheet 0 gives the
// document's scale, a sheet or viewport out of range 1.0.
double view_drawing_scale(const Document& doc, int sheet, int viewport);
// Runs the view command of a stored view type and remembers the type.
void view_select_by_type(Document* doc, int type);
// The 3D view's current view applied again after the document changed.
void view_refresh_cameras(Document* doc);
// Overlay markers:
// Appends a marker (end-symbol flag, pen, width, line type, arrow half-angle);
// the new count or -1.
int view_markers_add(const Document& doc, int end_symbol, int pen, int width, int linetype,
                     double half_angle);
// Start and end point of the newest marker.
void view_marker_set_start(double x, double y, double z);
void view_marker_set_end(double x, double y, double z);
// Camera block:
int view_camera_block_flag(ViewParams* block, int value);
// Makes every registered view window paint at once.
void view_update_all();
// 3D views: refresh after a model change; the flag is the sections'
// regeneration mode (0 none, 1 with an undo checkpoint, 3 without).
// Answers the views' result.
int view_refresh_after_change(Document* doc, int flag);

// ---- interactive input (input/) ---------------------------------------------------------

// Puts a text (up to 256 characters) into prompt text 1 of the main frame.
void input_prompt1_set(const char* text);
// -1 only reads, 0 switches off, above 0 on; answers the state before the call.
int input_ucs_enabled(Document* doc, int value);
void input_ucs_to_world(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void input_world_to_ucs(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void pick_clear_highlights();
// Adds the listed parts to the sorted selection set (state non-zero: stored as
// negative numbers), highlights them and announces their change.
void pick_select_list(Document* doc, const IntList* parts, int state);
// Brings menus and bars up to date with the current enabled and checked states.
void input_refresh_command_ui();
void snap_aux_reset(Document* doc);
void snap_aux_free(Document* doc);
// Picking and snapping:
// Converts a world point into the user coordinate system; out may be in.
void input_world_to_ucs_safe(const Document& doc, Point3* out, const Point3* in, int flag);
// Shows a text in the prompt line's edit window / empties that window.
void input_set_edit_text(const char* text);
void input_clear_edit_text();
// Reads one typed line in an input context of its own: 1 with the text in
// out (size bytes with the terminator; a text that does not fit gives the
// empty text), 0 when cancelled (the input loops' abort flag is then 1).
int input_read_line(const char* title, const char* preset, char* out, int size);
// Ask until the typed line gives the values or the user cancels: -1 when
// cancelled (nothing stored), else 0. Empty or missing fields are 0; ints
// are cut toward zero.
int input_ask_double(Document* doc, double* out, const char* prompt, const char* preset);
int input_ask_int(Document* doc, int* out, const char* prompt, const char* preset);
int input_ask_three_ints(Document* doc, int* out1, int* out2, int* out3, const char* prompt,
                         const char* preset);
// How the last input was confirmed (1 plain, 2 the alternative); -1 only reads.
int input_confirm_kind(int kind);
void input_prompt1_clear();
void input_prompt2_set(const char* text);
void input_prompt2_clear();
// Takes the listed parts out of the selection set and their highlight away.
void pick_deselect_list(Document* doc, const IntList* parts);
// One part into or out of the selection set (ignored below 1).
void pick_select_one(Document* doc, int part);
void pick_deselect_one(Document* doc, int part);
// One face into or out of the face selection set (ignored below 1); then all
// views are redrawn and painted.
void pick_select_face(Document* doc, int face);
void pick_deselect_face(Document* doc, int face);
// What applying import variables uses from the subsystems above the model
// (input, dimensions, project files, application shell). Each function is
// defined by the subsystem that owns it; the final link resolves them.
// Input: copies the current highlight list (part numbers) into out.
void pick_get_highlight_list(IntList* out);
// Input: the parts from `first_part` to the last part become the newest
// items; nothing when `first_part` is above the part count.
void pick_highlight_range(Document* doc, int first_part);
// Input: the faces first..last become the newest items (mode 1: with their
// edges and points).
void pick_highlight_range_mode(Document* doc, int first, int last, int mode);
// Input: takes the listed faces out of the face selection set.
void pick_deselect_faces(Document* doc, const IntList* faces, int flag);

// ---- dimensions (dimensions/) -----------------------------------------------------------

// Clears the display caches of all dimensions (the drawing scale changed).
void dim_reset_display_all(Document* doc);
// Dimensions: `count` display caches, zeroed; null when out of memory or
// count below 1. Freed by dim_display_free (null allowed).
DimensionDisplayCache* dim_display_alloc_array(int count);
void dim_display_free(DimensionDisplayCache* display);
// Appends a dimension slot; its number, or -1 when the table cannot grow.
int dim_add(Document* doc);
// Copies source dimension `source_number` of `source` into slot `target_number`
// of `doc`, shifting its references by the offsets.
int dim_copy_from(Document* doc, int target_number, int source_number,
                  const DimensionMergeOffsets* offsets, const Dimension* source_records,
                  const DimensionRemap* remap);
// Marks invalid the display data of the dimensions that depend on the part.
void dim_invalidate_part_display(Document* doc, int part);
// The same for every part of the table in one pass over the dimensions.
void dim_invalidate_all_parts_display(Document* doc);
// When the part (a part number) shows a section, marks invalid the display
// caches of that section's dimensions.
void dim_invalidate_section_display(Document* doc, int part);
// References into the geometry tables:
// Number of model dimension slots in use (type not -1).
int dim_used_count(Document* doc);
// Point references above last drop by shift, a reference into first..last
// deletes its dimension (model and plot viewports).
void dim_renumber_references(Document* doc, int first, int last, int shift, int section_key);
// Part references of linear dimensions above last drop by the range length;
// one into first..last deletes the dimension.
void dim_parts_removed(Document* doc, int first, int last);
// Edge references of angle dimensions above last drop by count; one into
// first..last deletes the dimension.
void dim_angle_refs_removed(Document* doc, int first, int last, int count, int section_key);
// Drops trailing free dimension slots.
void dim_compact(Document* doc);
// The type 0..18 of a dimension, -1 for a free slot (sheet 0: the model).
int dim_type(Document* doc, int dimension, int sheet);
// The angle rounded toward zero to four decimals, in 0..360, and turned by
// 180 degrees when it lies in (90, 270], so that text along it reads upright.
double dim_upright_text_angle(double angle);
// The layer of a dimension (key 0: the model's own); a stored layer outside
// 1..256 is replaced by the current layer, stored and answered.
int dim_layer(Document* doc, int dimension, int key);
// Stores the layer of a dimension (key 0: the model's own).
void dim_set_layer(Document* doc, int dimension, int layer, int key);
// The key of the section that owns a dimension; 0 for the model's own.
int dim_section_key(Document* doc, int dimension);
// Frees a dimension slot.
void dim_delete(Document* doc, int dimension);
// The two main references of a dimension.
void dim_get_refs(Document* doc, int dimension, DimensionRef* first, DimensionRef* second,
                  int sheet);
void dim_set_refs(Document* doc, int dimension, const DimensionRef* first,
                  const DimensionRef* second, int sheet);
// The two edges of an angle dimension (type 3).
void dim_get_angle_refs(Document* doc, int dimension, int* first, int* second, int sheet);
void dim_set_angle_refs(Document* doc, int dimension, int first, int second, int sheet);
// The further reference pair (the direction elements of types 2 and above).
void dim_get_ref3(Document* doc, int dimension, DimensionRef* third, DimensionRef* fourth,
                  int sheet);
void dim_set_ref3(Document* doc, int dimension, const DimensionRef* third,
                  const DimensionRef* fourth, int sheet);
// The two direction points of types 5 and 15-17, read as absolute values.
void dim_get_index_pair(Document* doc, int dimension, int* first, int* second, int sheet);
void dim_set_index_pair(Document* doc, int dimension, int first, int second, int sheet);
// The three points of a radial dimension (type 4): start, middle, end.
void dim_get_radial_points(Document* doc, int dimension, int* start, int* middle, int* end,
                           int sheet);
void dim_set_radial_points(Document* doc, int dimension, int start, int middle, int end, int sheet);
// Display caches:
// Marks the display data of all model dimensions invalid.
void dim_invalidate_display_all(Document* doc);
// Copies the dimensions that refer only to the copied parts for their
// copies, whose points and edges follow point_before and edge_before; -1
// when the dimension table cannot grow, else 0.
int dim_copy_with_parts(Document* doc, int point_before, int edge_before, const IntList* parts);
// Dimensions: 1 for the linear types (0 to 2 and 5 to 18), else 0.
int dim_is_linear_type(Document* doc, int dimension, int sheet_key);
// Dimensions: the plane code of a dimension (the view type it lies in);
// sheet 0 for the model's own.
int dim_plane(Document* doc, int dimension, int sheet);
// Dimensions: highlights or unhighlights a dimension.
void dim_set_highlight(Document* doc, int dimension, int on);
// Dimensions: sets a parametric dimension's value by stretching the parts
// (and the groups' reference points) beyond one or more planes across it,
// asking the user with the parameter value dialog when value_known is 0
// (the name's offered values: cells 1..value_count of `values`). mode 0
// after a merge (division positions when plain_stretch is 0), 2 when a
// placeholder's replacement is fitted (its reference points ref_point1 and
// ref_point2 of ref_part give the direction); `first_new` is the last
// dimension before those considered with it; name and section_count as the
// name's parse gave them. *value: in the value given, out the value set.
// *flag (may be null) 1 when the model changed; direction (3 doubles, may
// be null) receives a 3D stretch's direction. 1 done or nothing to do, -1
// no length or an unusable value, -2 the user cancelled.
int dim_set_value(Document* doc, int mode, int dimension, int first_new, const char* name,
                  int section_count, double* value, int value_known, int ref_part, int ref_point1,
                  int ref_point2, const IntList* parts, const IntList* groups, int* flag,
                  int value_count, const char (*values)[25], double* direction, int plain_stretch);
int projfile_parse_dimension_name(Document* doc, int dimension, double factor, int* asks, int* kind,
                                  int* has_variable, char* name_out, char* variable_out, int* count,
                                  int* value_count, char (*values)[25], char* expression);
// Dimensions: scales every dimension by the factor; `inch_changed` when the
// unit went between inch and metric.
void dim_rescale(Document* doc, double factor, int inch_changed);
// Dimensions: converts a cabinet configuration's dimension style record.
void unit_convert_dimension_style(Document* doc, CabinetConfig* config, double factor);

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------

// Recomputes the corner boxes of all 2D texts.
void text2d_update_boxes(Document* doc);
// Covering id of a face's hatch record; 0 for none or a bad face number.
int hatch_face_covering_id(const Document& doc, int face);
// Layer of 2D text `index` with layer -1; otherwise stores it and answers it.
int text2d_layer(Document* doc, int layer, int index);
// Get/set (-1 only reads) of the model-changed flag of the section regeneration.
int section_model_changed(int value);
void hatch_clear_face_entry(Document* doc, int face);
// Frees the style and pattern tables (every pattern's own arrays with them)
// and zeroes both counts and pointers.
void hatch_free_tables(int* style_count, HatchStyle** styles, int* pattern_count,
                       Drawing2D** patterns);
// Clears the cached hatch positions of every face of the part.
void hatch_clear_part_face_cache(Document* doc, int part);
// Texts and sections tied to parts and points:
// Deletes the 2D texts and text points owned by parts first..last.
void text2d_delete_for_groups(Document* doc, int first, int last);
// After points first..last were removed: deletes the texts anchored on them
// and lowers the point references above them.
void text2d_elements_removed(Document* doc, int first, int last);
// The number of the part whose persistent id section `section` holds as its
// section part; 0 when none or out of range.
int section_part(const Document& doc, int section);
// Stores the section part's persistent id; ignored out of range.
void section_set_part(Document* doc, int section, int id);
// Number of sections (-1 only reads).
int section_count(Document* doc, int n);
// References to persistent part ids:
// The persistent id of the section part; 0 out of range.
int section_part_id(const Document& doc, int section);
// The section's list of persistent part ids: its length, entry k (1-based;
// 0 out of range) and a store into entry k (ignored out of range).
int section_input_count(const Document& doc, int section);
int section_input_id(const Document& doc, int section, int k);
void section_set_input_id(Document* doc, int section, int k, int id);
// Frees the section table with every section's list.
void section_free_all(Document* doc);
// Frees every symbol object and the list; the symbol count becomes 0.
void annot_symbols_free_all(Document* doc);
// Number of 2D texts / of text reference points (-1 only reads).
int text2d_count(Document* doc, int n);
int text2d_point_count(Document* doc, int n);
// The owner key (a persistent part id, 0 = free text) of 2D text `text`.
int text2d_owner_key(const Document& doc, int text);
void text2d_set_owner_key(Document* doc, int text, int key);
// The value by which a text reference point names its owner (a persistent
// part id).
int text2d_point_text(const Document& doc, int point);
void text2d_set_point_text(Document* doc, int point, int value);
// Frees the texts with their strings and the leaders (counts 0), and the
// project reader's column blocks of texts (count entries) and leaders.
void text2d_free_texts(Document* doc);
void text2d_free_table(int count, TextColumns* block);
void text2d_free_point_table(int flag, LeaderColumns* block);
// The covering text of a face ("" when it has none or for a bad face).
const char* hatch_face_pattern_file_by_key(const Document& doc, int face);
// Gives the face a covering hatch with the text (an empty text: none).
void hatch_set_face_covering_text(Document* doc, int face, const char* text);
// The index of the hatch style with the key; -1 when none.
int hatch_find_style(const Document& doc, int key);
// The key of a hatch style equal to the values, made when there is none.
int hatch_style_find_or_create(Document* doc, const HatchDialogValues* values);
// The fields of hatch style `index` (0 for a bad index).
int hatch_style_type(const Document& doc, int index);
double hatch_style_angle(const Document& doc, int index);
double hatch_style_spacing(const Document& doc, int index);
int hatch_style_linetype(const Document& doc, int index);
int hatch_style_pen(const Document& doc, int index);
int hatch_style_mode(const Document& doc, int index);
int hatch_style_flags(const Document& doc, int index);
// The pattern file of the style with the key ("" when none).
const char* hatch_pattern_file_by_key(const Document& doc, int key);
// Every 2D text owned by old_id gets a copy owned by new_id; the texts
// copied are appended to the list.
void text2d_reassign_owner(Document* doc, int old_id, int new_id, IntList* sources);
// 2D drawing: scales the two lengths of text `text` / text reference point
// `point` by the factor.
void text2d_scale_text(Document* doc, int text, double factor);
void text2d_scale_point(Document* doc, int point, double factor);
// What the extrusion and the face copies use from the subsystems above the
// model (2D drawing, interactive input). Each function is defined by the
// subsystem that owns it; the final link resolves them.
// 2D drawing: copies the hatch entry of face `source` to face `target`.
void hatch_copy_face_entry(Document* doc, int target, int source);

// ---- plot layout (plot/) ----------------------------------------------------------------

// Runs the plot pen dialog (template 42824) on the document, starting with
// number `start`; answers 2 when cancelled, and the chosen number in *chosen.
int dlg_pen_dialog_run(Document* doc, int ignored, int start, int* chosen);
// The viewport's own layer string (position n: '1' when layer n is visible);
// for a sheet or viewport out of range or a viewport without one, a static
// string in which every layer is '0'.
const char* plot_viewport_layer_string(const Document& doc, int sheet, int viewport);
// The (signed) part number a viewport of one part shows; 0 when none.
int plot_viewport_part(const Document& doc, int sheet, int viewport);
// Frees every plot sheet with all it owns, and the sheet table; the count
// ends at 0.
void plot_free_sheet_table(Document* doc);
// Model size and object views:
// Length of the diagonal of the plot drawing's model extents (flat axes
// widened); geom_tolerance when it exceeds 1e12.
double plot_model_size(Document* doc);
// Deletes every viewport showing one object whose id is the persistent id of
// a part in first..last.
void plot_remove_deleted_object_views(Document* doc, int first, int last);

// ---- parts lists (partslist/) -----------------------------------------------------------

// Tells every built parts list that an element changed (kind 4 part, 6 group,
// 17 non-geometric object).
void pl_update_lists_for_element_change(Document* doc, int kind, int element, uint32_t part_mask,
                                        uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                        uint32_t fifth_mask);
// Whether any parts list has built its items, which follow element changes.
bool pl_lists_follow_elements(const Document& doc);
// Frees every node of the parts lists' tree index and zeroes its head.
void pl_clear_tree_index(PartTreeIndex* index);
// Frees every parts list with everything it owns; count, capacity and both
// id counters become 0.
void pl_free_lists(Document* doc);
// The caption of a parts-list data code ("SL011" ...) as the parts list
// holds it; "" for an unknown code.
const char* pl_data_code_caption(const char* code);

// ---- dialogs (dialogs/) -----------------------------------------------------------------

// The file-open dialog for a file type (9: material libraries) starting in
// remembered folder `slot`; the number of files chosen (1), 0 when
// cancelled. `path` (260 bytes) receives the path; `selection` is null here.
int dlg_file_open(int slot, int type, int combined, char* path, char (**selection)[517]);

// ---- the program's shell (shell/) -------------------------------------------------------

Document* ui2_reset_document_start_state(Document* doc);
// Program menus:
// Sets (any value but -1) and answers the current program menu number.
int ui2_current_menu(int menu);
// Hands the menu number and flag to the main frame; a non-zero number
// becomes the current menu.
void ui2_select_menu(int menu, int flag);
// The position of the command's item in the menu; 0 when absent.
int ui2_menu_item_index(int menu, int command);
// Stores the text (at most 22 characters) as the item's label and flags the
// menus for repainting.
void ui2_set_menu_item_text(int menu, int position, const char* text);
// =============================================================================
// What the attribute checks, the assignments to parts, the copies of parts
// and the material picker use from the floors above.
// =============================================================================
// -1 reads the abort flag of the input loops; any other value stores it.
int ui2_abort_flag(int value);
// Display-flag bit 16 of the 3D views (materials shown): -1 reads, 0 or 1
// sets; answers the state afterwards (0 without a view).
int ui2_view_materials(Document* doc, int value, int redraw);
// Application shell: the camera type of the single-pane 3D view (0 none).
int ui2_single_view_camera_type();
