// What the project-file module uses from the subsystems above it (application
// shell, renderer, 3D views, interactive input, dimensions, 2D drawing, plot
// layout, parts list, dialogs). Each function is defined by the subsystem that
// owns it; this header lets the compiler check the signatures without an
// include that points up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "foundation/vec_matrix.h"
#include "platform/window_message.h"

struct BitmapRenderOptions;
struct BitmapSize;
struct CommandArgs;
struct Dimension;
struct DimensionRef;
struct Document;
struct Drawing2D;
struct FaceHatchEntry;
struct HatchStyle;
class Ogl2RenderingContext;
struct PlaneFrame;
struct ProjfileReader;
struct RenderPassArgs;
struct Section;
struct SymbolObject;
struct ViewCamera;
struct ViewParams;

// Dialogs: the choice dialog of a placeholder part: a caption, the
// placeholder's name in its "Parameter" field and a list of entries, of
// which the second-last ("Select file") opens its own file dialog. DoModal
// answers the chosen entry (from 0) or -1 for Cancel; chosen_text the path
// the file dialog gave.
class CDummyObjekt {
public:
    CDummyObjekt(void* parent, const char* caption, const char* name);
    ~CDummyObjekt();
    CDummyObjekt(const CDummyObjekt&) = delete;
    CDummyObjekt& operator=(const CDummyObjekt&) = delete;
    // The list: `count` entries of `width` bytes each (NUL-padded).
    void set_choices(int count, const char* entries, int width);
    int DoModal();
    const char* chosen_text() const;
    void free_choices();

private:
    struct Impl;
    Impl* impl_;
};

// ---- the command core (app/) ------------------------------------------------------------

// Used by the placeholder replacement:
// Waits 0.4 x `seconds`, or until the user accepts or cancels (app/pause.h).
void time_pause_or_cancel(double seconds, int* cancelled);

// Used by the command-history section:
// Application shell: the current command id (a negative argument only reads;
// 0 when none), the number of commands run, the ring's last written slot and
// the id in a slot (0..32766) of the history ring.
int ui2_current_command_id(int id);
int ui2_command_history_count();
int ui2_command_history_index();
int ui2_command_history_at(int slot);

// Used by the open procedure:
// Application shell: the restore-menu-after-command flag (-1 only reads);
// the main window's mode (1 the 3D view, 2 the plot view, 3 the parts list);
// commands; remembered folders; the recent-file list of the application
// object; questions; cursors; the project lock setting.
int ui2_restore_menu_after_command(int value);
int ui2_execute_command(Document* doc, int id, CommandArgs* args);
int ui2_remembered_directory(char* text, int mode, int slot);
void ui2_push_wait_cursor(Document* doc);
void ui2_push_arrow_cursor(Document* doc);
int ui2_kvo_lock_switch();
// Application shell: an OK box with a text.
void ui2_message_box(std::string_view text);
// Questions: kind 2 Yes/No/Cancel, else Yes/No; 1 Yes, 0 No, 2 anything
// else. The Yes/No question answers 1 for Yes, else 0.
int ui2_question_box(std::string_view text, int kind);
int ui2_yes_no_question(std::string_view text);

// ---- the renderer (ogl2/) ---------------------------------------------------------------

// Used by the symbol sections:
// Renderer: the default display materials from the pens; the background image.
void ogl2_init_default_materials(Document* doc);
int ogl2_background_image_load(const char* path, void* reserved);

// Used by the project thumbnails:
// Renderer: renders the options' camera into `pixels` (BGRA, rows bottom
// up) through the view window's own targets. 0; -3 when the window has no
// client area.
int ogl2_render_to_bitmap(Document* doc, Ogl2RenderingContext* view, BitmapSize* size,
                          int row_length, std::uint8_t* pixels, const BitmapRenderOptions* options);

// Used by the merge and the placeholder replacement:
// Renderer: the plane frame through three points (out: room for 6 points).
void ogl2_plane_frame_from_triangle(const Point3* p1, const Point3* p2, const Point3* p3,
                                    double* out, PlaneFrame* frame);

// ---- 3D views (views/) ------------------------------------------------------------------

// Used by the symbol sections:
// 3D views: the camera block of a loaded project; view choice and refresh.
void view_params_copy_from(Document* doc, const Document& source);
void view_select_by_type(Document* doc, int type);
void view_refresh_cameras(Document* doc);

// Used by the perspective side file:
// 3D views: the Document's camera block; its fit switch (stored inverted;
// -1 only reads, answers the switch); the view frame (right, up and the
// normalised eye - target; 1 when looking straight up); the image size
// |2 tan(angle / 2) x distance| by |width / aspect|; the image size and
// corners recomputed; the perspective camera fitted to the whole model.
ViewParams* view_camera_block(Document* doc);
int view_camera_block_flag(ViewParams* block, int value);
int view_frame_from_direction(double right[3], double up[3], double direction[3],
                              const ViewParams* block);
void view_params_window_size(const ViewParams* block, double out[2]);
void view_params_frame(ViewParams* block);
void projfile_perspective_zoom_extents(Document* doc);

// Used by the project thumbnails:
// 3D views: the GL window behind a view window handle (null when it is none).
Ogl2RenderingContext* view_gl_window_of(WindowHandle window);
// 3D views: completes a camera for its type around the model (flag: 0).
void view_camera_complete(Document* doc, ViewCamera* camera, int flag);

// ---- interactive input (input/) ---------------------------------------------------------

// Used by the symbol sections:
// Interactive input: the user coordinate systems of a loaded project.
void input_copy_ucs(Document* doc, const Document& source);

// Used by saving a project:
// Interactive input: prompt text 2 (shows the first non-empty prompt).
void input_prompt2_set(const char* text);
// Interactive input: the numbers of auxiliary lines and circles (-1 only
// reads, another value stores); the ".hil" block tagged "Hint" into an open
// file, which it closes (0).
int snap_aux_line_count(Document* doc, int n);
int snap_aux_circle_count(Document* doc, int n);
int snap_aux_write_hint_block(Document* doc, FILE* file);

// Used by the merge and the placeholder replacement:
// Interactive input: the text put back into the command input edit, from a
// string-table id (answers the stored text).
const char* input_set_edit_default_id(int id);

// ---- dimensions (dimensions/) -----------------------------------------------------------
// Dimensions: number of dimension slots; -1 only reads, another value sets it.
int dim_count(Document* doc, int n);

// Used by the project reader and writer:
// Dimensions: the third and fourth references of a dimension (sheet 0: the
// model's own).
void dim_get_ref3(Document* doc, int dimension, DimensionRef* third, DimensionRef* fourth,
                  int sheet);
// Dimensions: writes the current-format dimension runs; 0, or -1 at the
// first failed write; nothing below one slot.
int dim_write_sections(Document* doc, FILE* stream);
// Dimensions: reads the current-format dimension runs into dims[1..N]; 0,
// or -1 when a required section is missing or short (the old-format path
// is then taken). N below 1 reads nothing.
int projfile_read_new_dimensions(Document* doc, FILE* stream, int N, Dimension* dims,
                                 ProjfileReader* reader);
// Dimensions: reads the old-format dimension records into the module's work
// arrays; *count becomes 0 on failure. 1 when the conversion may run.
int dim_legacy_read(FILE* stream, Document* doc, const int info[22], int* count,
                    ProjfileReader* reader);
// Dimensions: the rest of the old-format import (NEUMASS1, value split,
// conversion into current records), given the parts' first reference points
// (projfile_collect_part_ref_points); frees the work arrays.
int dim_legacy_import(FILE* stream, Document* doc, const unsigned char* part_ref_points,
                      ProjfileReader* reader);

// Used by the merge and the placeholder replacement:
// Dimensions: the formula text of a dimension (sheet 0: the model's own).
const char* dim_formula_text(Document* doc, int index, int sheet);
// Dimensions: 0 and the dimension's number when a linear dimension from
// `first` on measures between reference points a and b of the part (either
// order); -1 otherwise.
int dim_find_between_ref_points(Document* doc, int part, int* dimension, int first, int a, int b);

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------
// 2D drawing: numbers of 2D texts and of text leaders (-1 only reads).
int text2d_count(Document* doc, int n);
int text2d_leader_count(Document* doc, int n);
// 2D drawing: number of associative sections (-1 only reads).
int section_count(Document* doc, int n);
// 2D drawing: declares the five symbol-object sections (tags 101..105) with
// the element counts that the Document's symbol objects need; 0 or -1.
int annot_declare_symbol_sections(FILE* stream, Document* doc);

// Used by the project reader and writer:
// 2D drawing: number of symbol objects (-1 only reads).
int annot_symbol_count(Document* doc, int n);
// 2D drawing: UTF-16 code units of text `index` (terminator not counted).
int text2d_wide_text(Document* doc, int index);
// 2D drawing: entries of the input part list of a section (-1: all parts).
int section_input_count(const Document& doc, int section);
// 2D drawing: the hatch style and pattern sections; 0 or non-zero.
int hatch_write_styles(Document* doc, FILE* stream);
int hatch_write_patterns(Document* doc, FILE* stream);
// 2D drawing: FSCHRAFFUR_INTS and FBELAGID_INTS from values[1..F].
int hatch_write_face_hatch_keys(const int* values, int F, FILE* stream);
int hatch_write_face_covering_ids(const int* values, int F, FILE* stream);
// 2D drawing: the text sections; 0 or negative.
int text2d_write_sections(Document* doc, FILE* stream);
// 2D drawing readers, in the project reader's order; results not checked.
int text2d_read_count(FILE* stream, Document* doc, ProjfileReader* reader);
int text2d_read_header(FILE* stream, Document* doc, ProjfileReader* reader);
// old_format: the file holds the old text records (NEU_TEXTS at least 1).
int text2d_read_table(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
int text2d_read_leaders(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
int hatch_read_styles(FILE* stream, Document* doc, int face_count, ProjfileReader* reader);

// Used by the project load:
// 2D drawing: face hatch entries, hatch styles and patterns of a loaded
// project. A face takes the source face's entry, or the default entry when
// there are no source entries.
void hatch_face_entry_default(Document* doc, const FaceHatchEntry* source, int source_face,
                              int face);
void hatch_release_pattern_displays(Document* doc);
// Entry i (1-based) of a pattern or style array.
const Drawing2D* hatch_pattern_at(const Drawing2D* patterns, int i);
const HatchStyle* hatch_style_at(const HatchStyle* styles, int i);
HatchStyle* hatch_style_at_mut(HatchStyle* styles, int i);
int hatch_pattern_key(const Drawing2D* pattern);
int hatch_style_key(const HatchStyle* style);
// The pattern key a style refers to, 0 for none.
int hatch_style_pattern(const HatchStyle* style);
void hatch_style_set_pattern(HatchStyle* style, int key);
// Equal within the shared tolerance; with flag 1 the keys are not compared.
int hatch_pattern_equal(int flag, const Drawing2D* a, const Drawing2D* b);
int hatch_style_equal(int flag, const HatchStyle* a, const HatchStyle* b);
// Appends a copy with the key one above the largest; its index, or -1.
int hatch_pattern_append(Document* doc, const Drawing2D* pattern);
int hatch_style_append(Document* doc, const HatchStyle* style);
int hatch_face_hatch_key(const Document& doc, int face);
void hatch_set_face_hatch_key(Document* doc, int face, int key);
int hatch_face_covering_id(const Document& doc, int face);
void hatch_set_face_covering_id(Document* doc, int face, int id);
// 2D drawing: section records of a loaded project. The table gets room for
// n records (the records already there kept); 0 or -1 (unchanged).
int section_table_reserve(Document* doc, int n);
Section* section_record(Document* doc, int i);
const Section* section_record_of(const Document& doc, int i);
void section_copy_record(Section* target, const Section* source);
// Adds an offset to the section's number, and a non-zero owner part id's.
void section_shift_number(Section* section, int offset);
void section_shift_owner(Section* section, int offset);
// 2D drawing: the texts of a loaded project behind the Document's first
// `existing` ones, their serials moved above the largest there (*serial_base);
// then their leaders, moved by that base. With shift_owners above 0 owner
// part ids move as well.
int text2d_remap_points(Document* doc, int n, int existing, int shift_owners, int part_id_offset,
                        int* serial_base, const Document& source);
int text2d_append_points(Document* doc, int k, int serial_base, int shift_owners,
                         const Document& source);
// 2D drawing: copies of the source's symbol objects behind `start`.
void annot_symbols_append_from(Document* doc, const Document& source, int start);

// Used by the symbol sections:
// 2D drawing: the symbol object at entry i (1..count), null outside.
SymbolObject* annot_symbol_at(Document* doc, int i);
// 2D drawing: the values the symbol sections need (see annot_symbols_from_arrays).
void annot_symbol_sizes(Document* doc, int64_t* ints, int64_t* doubles, int64_t* items,
                        int64_t* colours);
// 2D drawing: builds the Document's count symbols from the section arrays:
// per symbol its kind, format word, segment count and text count, then pen
// and line type per segment, then pen per text item; four doubles of the
// placement, four per segment, five per text item; one text and one font
// row of 256 bytes per text item (UTF-8, terminated). A symbol running past
// the arrays ends the building; the count becomes the symbols built.
int annot_symbols_from_arrays(Document* doc, const int32_t* ints, int64_t n_ints,
                              const double* doubles, int64_t n_doubles, const char* texts,
                              const char* fonts, int64_t n_items);
// 2D drawing: what the symbol writer reads of one object (segment and text
// item numbers 1-based).
int annot_symbol_kind(const SymbolObject* s);
int annot_symbol_format_word(const SymbolObject* s);
int annot_symbol_segment_count(const SymbolObject* s);
int annot_symbol_text_count(const SymbolObject* s);
int annot_symbol_segment_pen(const SymbolObject* s, int i);
int annot_symbol_segment_linetype(const SymbolObject* s, int i);
Point3 annot_symbol_segment_point(const SymbolObject* s, int i, int end);
Point3 annot_symbol_frame_vector(const SymbolObject* s, int which);
bool annot_symbol_text_item(const SymbolObject* s, int i, int* pen, Point3* anchor, double* angle,
                            double* height, double* width_factor, const char** text,
                            const char** font, int* anchor_code, double* spacing);

// Used by the merge and the placeholder replacement:
// 2D drawing: the highest associative-section number in use.
int section_max_number(const Document& doc);

// ---- plot layout (plot/) ----------------------------------------------------------------
// Plot layout: number of plot sheets (-1 only reads).
int plot_sheet_count(Document* doc, int n);

// Used by the project reader and writer:
// Plot layout: the album (plot sheet) sections.
int plot_write_album(Document* doc, FILE* stream);
int plot_read_album(FILE* stream, Document* doc, ProjfileReader* reader);

// Used by the symbol sections:
// Plot layout: copies of the sheets of a loaded project, ids as stored;
// the highest viewport and sheet ids := the largest in use (returned).
void plot_append_sheets(Document* doc, int count, const Document& source);
int plot_recount_viewport_ids(Document* doc);
int plot_recount_sheet_ids(Document* doc);
// 1 when all points (coordinates 3n+1..3n+3) lie flat in z, 2 in y, 3 in x,
// 5 otherwise; 0 without points.
int plot_point_set_plane(int n, const double* coords);
// The same for points whose finite coordinates span min..max per axis.
int plot_extent_plane(const double min[3], const double max[3]);

// ---- parts lists (partslist/) -----------------------------------------------------------

// Used by the project reader and writer:
// Parts list: the parts-list sections (written only when there are lists).
int pl_write_lists(FILE* stream, Document* doc);
int pl_read_lists(FILE* stream, Document* doc, ProjfileReader* reader);
// Parts list: copies the lists of a scratch Document a project was read into
// (ids kept; the loader recounts the counters afterwards). Always 0.
int pl_merge_lists(Document* doc, const Document& scratch);

// Used by the symbol sections:
// Parts list: the largest list and column ids in use.
void pl_update_max_ids(Document* doc);

// ---- dialogs (dialogs/) -----------------------------------------------------------------

// Used by the open procedure:
// Dialogs: the file-open dialog for a file type (1: project files) starting
// in remembered folder `slot`, into path (260 bytes), positive when a file
// was chosen (`selection`: null here); the three-way choice of text id `id`
// and the four ids after it, answering 1, 2 or 3.
int dlg_file_open(int slot, int type, int combined, char* path, char (**selection)[517]);
int dreifach_wahl(int id);

// Used by saving a project:
// Dialogs: the save dialog for a file type (1: project files) starting in
// remembered folder `slot`, proposing a name without folder. 0 when
// cancelled; else positive with the chosen path (260 bytes) and its file
// name (256 bytes); a choice that does not fit counts as cancelled.
int dlg_file_save(int slot, const char* proposed, int type, char* path, char* name);
// The file of the last choice was not written or opened: its slot gets
// back the folder it held before, so that the next dialog starts where the
// last write or open worked.
void dlg_file_choice_failed();

// Used by the merge and the placeholder replacement:
// Dialogs: the folder picker starting at `folder` (`size` bytes); 0 with the
// chosen folder in `folder`, ending in '/', else -1. `title` may be null.
int select_folder2(char* folder, int size, const char* title);

// ---- the program's shell (shell/) -------------------------------------------------------

// Used by the project reader and writer:
// Application shell: the grid display switch (value -1 only reads) and the
// camera type of the single 3D view (four = 1 and type 0 with four panes).
int ui2_view_grid(int value, int flag);
void ui2_view_camera_type(int* type, int* four);
// Application shell: sets the main frame's title from the Document's file name.
void ui2_update_main_title(Document* doc);
// Application shell: the main frame's title says that the file `name` is
// being opened, until the next ui2_update_main_title.
void ui2_show_opening_title(const char* name);

// Used by the open procedure:
void ui2_switch_main_view(Document* doc, int mode, int index);
// Copies recent-file entry n (0-based) into buffer (260 bytes); 0, or -1
// with "" when there is no such entry. The list is not changed.
int ui2_recent_file_path(int n, char* buffer);
// The path moves to the front of the recent-file list (7 entries at most);
// nothing without an application object.
void ui2_add_recent_file(const char* path);

// Used by the project thumbnails:
// The camera, pass arguments and bitmap records are plain data:
// foundation/renderer_records.h.
// Application shell: the 3D view window (null without a main frame) and its
// display-flag word (null when there is none).
WindowHandle ui2_active_view_window();
uint32_t* ui2_view_display_flags();
