// The 2D text table: free annotations in a drawing plane (top, front, side,
// their reverses, the planes of plot sheets), optionally attached to a point
// of a part, each with any number of leaders. Owns the TextObject and
// TextPoint records, their 1-based tables in the Document, the accessors with
// their guards and defaults, creation, copying, deletion with renumbering,
// upkeep after model points are removed, selection and layers. The project
// file's text sections are in text_sections.h. Prefix text2d_.
#pragma once

#include "model/document.h"

struct IntList;

// One 2D text. Leaders refer to it by `serial`, which stays when the text
// moves to another index.
struct TextObject {
    char* text;  // owned, malloc'd; UTF-8, line feeds separate lines
    int serial;  // unique within the document
    int anchor;  // which point of the text box lies at (x, y): 3 x column + row, 12/15/18 base line
    int plane;   // 1/-1 top, 2/-2 front, 3/-3 side, 4 any (filter), 5 and 6 plot sheets
    int ownerPartId;  // persistent id of the part the text is attached to; 0 = free text
    int ownerPoint;   // point number within the owner part (1-based); 0 = none
    double x, y;  // anchor in the plane; for an attached text an offset from the point's projection
    double width;      // box width as measured at creation; only its absolute value is used
    double angle;      // degrees
    int layer;         // 1..256
    int pen;           // 1..20
    int relativeSize;  // 1: height and width are paper sizes (divided by the viewport scale)
    int bold;          // 0 or 1
    int italic;        // 0 or 1
    double height;
    double widthFactor;  // average character width / height; 0 = the font's own
    char fontName[32];
    int selected;
    int overlayFlag;       // read by the section overlay, cleared with the selection
    int boxValid;          // 1 when corners is current
    double corners[4][2];  // bottom-left, bottom-right, top-right, top-left
};

// One leader: a line from a side of its text to an end point, free or on a
// point of a part.
struct TextPoint {
    int textSerial;   // serial of the text the leader belongs to
    int partId;       // persistent id of the part holding the end point; 0 = free end
    int pointNumber;  // end point within that part (1-based); 0 = none
    double x, y;      // free end in the text's plane
    int pen;
    int lineType;
    double length;
    int side;  // anchor code of the text side the leader starts at
    double arrowLength;
    int selected;
};

// ---- counts and table upkeep ---------------------------------------------------

// -1 only reads; any other value is stored. Both answer the count.
int text2d_count(Document* doc, int n);
int text2d_point_count(Document* doc, int n);
// Room for n more texts: when count + n exceeds the capacity it grows by n,
// the new entries zeroed. 0, or -1 when the table cannot grow (unchanged).
int text2d_reserve(Document* doc, int n);
// The leader table grows by one zeroed entry (the caller fills it); the new
// count, or -1 when it cannot grow.
int text2d_point_grow(Document* doc);
// Serial counter := max(counter, value) / max(counter, largest serial).
void text2d_serial_at_least(Document* doc, int value);
void text2d_serial_refresh(Document* doc);
// Frees every text string and both tables; counts and capacity 0.
void text2d_free_texts(Document* doc);

// ---- creation and copies --------------------------------------------------------

// A new text at the end of the table with the next serial; its index, or -1
// when the table cannot grow. A layer outside 1..256 becomes 1, the pen is
// clamped to 1..20; weight above 400 is bold, weights 0 and 1 are kept as
// the bold flag, others are not bold; the font name is cut to 31 bytes.
int text2d_create(Document* doc, const char* text, int anchor, int plane, int ownerPoint,
                  int ownerPartId, double x, double y, double width, double angle, int layer,
                  int pen, int relativeSize, int weight, int italic, double height,
                  double widthFactor, const char* fontName);
// Deep copy of every field except the selection flags, which become 0.
void text2d_copy_record(TextObject* destination, const TextObject* source);
// A copy of text i moved by an offset, with copies of its leaders placed at
// their current ends (detached) moved by the same offset. With usePlane 0 the
// offset is (dx, dy); with 1 it follows the text's plane. Index of the copy,
// or -1.
int text2d_copy_with_offset(Document* doc, int usePlane, int text, double dx, double dy, double dz);
// Every text owned by old_id (from the last down) is copied, the copy owned
// by new_id, and the source's index appended to `sources`.
void text2d_reassign_owner(Document* doc, int old_id, int new_id, IntList* sources);

// ---- deletion and renumbering ---------------------------------------------------

// Deletes text i with its leaders; the last text moves into the slot. With
// checkLayer, a text on a layer that is not changeable stays.
void text2d_delete(Document* doc, int text, int checkLayer);
// Deletes leader j; the last leader moves into the slot.
void text2d_point_delete(Document* doc, int leader);
// Appends a copy of leader j that belongs to the text of that serial; the
// new leader's index, or -1.
int text2d_point_copy_to(Document* doc, int leader, int textSerial);
// Before parts first..last are deleted: their texts and the leaders ending on
// them go.
void text2d_delete_for_groups(Document* doc, int first, int last);
// After the absolute points first..last were removed: texts and leaders on
// removed points (or on parts wholly inside the range) go, later point
// numbers of the last part come down.
void text2d_elements_removed(Document* doc, int first, int last);

// ---- accessors of a text (no range check unless stated) ----------------------------

const char* text2d_text(const Document& doc, int i);
// The text copied into *buffer, grown with realloc to its length + 3.
void text2d_copy_text(const Document& doc, int i, char** buffer);
void text2d_set_text(Document* doc, int i, const char* text);
// UTF-16 units of the text (the length the file stores); 0 outside the table.
int text2d_wide_text(Document* doc, int i);
int text2d_serial(const Document& doc, int i);
int text2d_anchor(const Document& doc, int i);
int text2d_plane(const Document& doc, int i);
int text2d_italic(const Document& doc, int i);
// Owner part id (0 outside the table).
int text2d_owner_key(const Document& doc, int i);
void text2d_set_owner_key(Document* doc, int i, int key);
int text2d_owner_point_number(const Document& doc, int i);
void text2d_set_owner_point_number(Document* doc, int i, int number);
// Index of the owner part; 0 for a free text or an id no part has.
int text2d_owner_group(const Document& doc, int i);
// Absolute number of the attached point; 0 unless attached to an existing
// part; a number beyond the part's points counts as 1.
int text2d_owner_point(const Document& doc, int i);
void text2d_position(const Document& doc, int i, double* x, double* y);
// The anchor in the plane: for an attached text the point projected into the
// view of the text's plane, plus the stored offset.
void text2d_anchor_position(Document* doc, int i, double* x, double* y);
double text2d_width(const Document& doc, int i);
double text2d_width_scaled(const Document& doc, int i, int sheet, int viewport);
// 10 for i below 1; the height, divided by the viewport scale when relative.
double text2d_height(const Document& doc, int i, int sheet, int viewport);
double text2d_raw_height(const Document& doc, int i);
// Reduced to 0 up to but excluding 360.
double text2d_angle(const Document& doc, int i);
double text2d_width_factor(const Document& doc, int i);
// Copies the 32 bytes of the font name.
void text2d_font_name(const Document& doc, int i, char buffer[32]);
int text2d_bold(const Document& doc, int i);
int text2d_relative_size(const Document& doc, int i);
int text2d_pen(const Document& doc, int i);
// The layer when within 1..256; otherwise the text takes the current layer.
int text2d_layer_or_current(Document* doc, int i);
// With layer -1 text2d_layer_or_current; otherwise stores it (outside
// 1..256: 1) and answers it.
int text2d_layer(Document* doc, int layer, int i);
int text2d_is_visible(const Document& doc, int i, int sheet, int viewport);
// The flags; 0 outside 1..count.
int text2d_selected(const Document& doc, int i);
int text2d_overlay_flag(const Document& doc, int i);
void text2d_set_box_valid(Document* doc, int i, int flag);
// x and y times the factor (unit change, merge).
void text2d_scale_text(Document* doc, int i, double factor);

// ---- accessors of a leader ----------------------------------------------------------

// Index of the leader's text; 0 when none or j beyond the count.
int text2d_point_owner_index(const Document& doc, int j);
// Index of the text of that serial (searched from the last down); 0 when none.
int text2d_index_by_serial(const Document& doc, int serial);
// The end's part id (0 beyond the count); the setter ignores j beyond it.
int text2d_point_text(const Document& doc, int j);
void text2d_set_point_text(Document* doc, int j, int value);
// Index of the end part; 0 when free or no part has the id.
int text2d_point_part(const Document& doc, int j);
int text2d_point_number(const Document& doc, int j);
void text2d_set_point_number(Document* doc, int j, int number);
// Absolute end point: 0 unless attached to an existing part.
int text2d_point_absolute(const Document& doc, int j);
// The end in the plane of text `text`: the stored x, y, or for an attached
// end the part point projected into the view of the plane.
void text2d_point_position(Document* doc, int j, double* x, double* y);
// The end as a 3D point; 1 when attached, 0 for a free end.
int text2d_point_world(Document* doc, int j, int text, double* x, double* y, double* z);
// Stored x, y; (0, 0) beyond the count.
void text2d_point_raw(const Document& doc, int j, double* x, double* y);
int text2d_point_pen(const Document& doc, int j);
int text2d_point_linetype(const Document& doc, int j);
int text2d_point_side(const Document& doc, int j);
double text2d_point_length(const Document& doc, int j);
double text2d_point_arrow_length(const Document& doc, int j);
int text2d_point_serial(const Document& doc, int j);
int text2d_point_selected(const Document& doc, int j);
void text2d_point_set_selected(Document* doc, int j, int flag);
void text2d_scale_point(Document* doc, int j, double factor);
// The factor by which leader sizes of text i are divided.
double text2d_leader_scale(const Document& doc, int i, int sheet, int viewport);
// The text's angle turned by the side the leader starts at.
double text2d_leader_angle(const Document& doc, int i, int j);
// Appends a leader with the settings' pen, line type, length and arrow
// length; its index, or -1.
int text2d_point_add(Document* doc, int textSerial, int pointNumber, int partId, double x, double y,
                     int side, const LeaderSettings* settings);

// ---- selection --------------------------------------------------------------------

// Setting needs the text's layer to be visible (0 answered otherwise);
// clearing always works. Answers the flag as it stands afterwards.
int text2d_set_selected(Document* doc, int i, int flag);
int text2d_set_overlay_flag(Document* doc, int i, int flag);
// Process-wide text selection mode; -1 reads.
int text2d_selection_mode(int mode);
void text2d_clear_selection(Document* doc);
void text2d_select_list(Document* doc, const IntList* list);
void text2d_deselect_list(Document* doc, const IntList* list);

// ---- corner boxes ---------------------------------------------------------------------

// Measures text i's box (its sizes as in that viewport of the sheet; sheet 0
// the model) and stores it as current / the same for every text, without a
// viewport.
void text2d_update_box(Document* doc, int i, int sheet, int viewport);
void text2d_update_boxes(Document* doc);
// The stored box of text i (bottom-left, bottom-right, top-right, top-left
// in its plane): 1, or 0 with corners untouched when the box is not
// current or i is outside the table.
int text2d_box_corners(const Document& doc, int i, double corners[4][2]);
