// Scales, background images, import variables and part pairs of the
// Document. Prefix doc_.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/services_used.h"
#include "model/document.h"

// A background image: its file path (a Windows path, kept as stored), its
// placement and one further int; the texture and pixel size are set when
// the image is loaded. The placement doubles, in stored order: position x,
// y (model units); offset x, y (pixels); reference points x1, y1, x2, y2;
// reference length; resolution; ratio numerator; width, height (pixels);
// ratio denominator.
struct ImageRecord {
    char path[260];
    double placement[14];
    int value;
    unsigned texture;
    int width;
    int height;
};
enum ImagePlacement {
    kImgPosX = 0,
    kImgPosY,
    kImgOffsetX,
    kImgOffsetY,
    kImgRefX1,
    kImgRefY1,
    kImgRefX2,
    kImgRefY2,
    kImgRefLength,
    kImgResolution,
    kImgRatioNum,
    kImgWidth,
    kImgHeight,
    kImgRatioDen,
};

// One named value applied to parametric dimensions.
struct ImportVariable {
    char name[64];
    double value;
};

// The current drawing scale.
double doc_drawing_scale(const Document& doc);
// Store the drawing scale, with `also_copy` also its stored copy; 0, or -1
// (nothing stored) when the scale is below geom_tolerance or not a number.
int doc_set_drawing_scale(Document* doc, double scale, int also_copy);
// A new drawing scale from the footer bar: dimension caches dropped, the
// scale and its copy stored, text boxes recomputed, views redrawn. Nothing
// happens when it equals the current one within geom_tolerance.
void doc_change_drawing_scale(Document* doc, double scale);
// The scale as shown to the user: "M 4:1", "M 1:50", "1:12500".
void format_drawing_scale(char* buffer, size_t size, double scale);

// ---- scale list ----------------------------------------------------------------
// The 15 built-in scales 1, 2, 2.5, 5, 10, 15, 20, 25, 30, 33.33, 40, 50, 75,
// 100, 125, each with use time -1.
void doc_scale_list_defaults(Document* doc);
int doc_scale_list_count(const Document& doc);
// Value i (1..count), 0 out of range.
double doc_scale_list_value(const Document& doc, int i);
// Sets the count to n (1-based entries), growing the arrays; new entries are
// 0 with use time -1. KV_OK, or an error code with the list unchanged.
int doc_scale_list_resize(Document* doc, int n);
// Set entry i (1..count); out of range changes nothing. A negative time is -1.
void doc_scale_list_set_value(Document* doc, int i, double value);
void doc_scale_list_set_time(Document* doc, int i, double time);
// A scale was used: an existing user entry gets the clock's time, a built-in
// entry stays; a new scale is inserted in order with the clock's time.
// Scales below geom_tolerance are ignored.
void doc_scale_list_use(Document* doc, double scale);
// The position of the document's drawing scale in the list; 1 when absent.
int doc_scale_list_find_current(const Document& doc);
// Frees both arrays; count 0.
void doc_scale_list_free(Document* doc);

// ---- images ----------------------------------------------------------------------
// A value below 0 only reads; otherwise stores the show switch. Returns it.
int doc_background_image_shown(Document* doc, int value);
// Current image -1, scale 1.0.
void doc_images_reset_current(Document* doc);
// Loads image `index` (0-based, below the count) from `file_name` as the
// view background and records its name, size and resolution. The loader's
// result (negative on failure; -1 also for a bad index).
int doc_image_load(Document* doc, int index, const char* file_name, double* width, double* height);
// The current image's frame in model units; -1 when the image is not shown
// or there is no current image, else 0. Stores the scale in effect.
int doc_image_current_frame(Document* doc, double* x, double* y, double* width, double* height);
// Appends the images of a read project; see the implementation.
void doc_images_append_from(Document* doc, const Document& source);
// Frees the image array; count, switches and mode 0, current image -1,
// scale 1.0.
void doc_images_free(Document* doc);

// ---- import variables (program-wide) ----------------------------------------------
// 1 and *value for the first variable named exactly `name`; 0 when none.
int doc_variable_find(const char* name, double* value);
// Appends a variable (name cut to 63 bytes on a whole character); nothing is
// added when the table cannot grow.
void doc_variable_add(double value, const char* name);
int doc_variable_count();
// Count 0, storage freed; with the flag a message says so.
void doc_variables_free(int show_message);
// After placeholder parts were resolved: every new linear dimension (after
// `last_old_dimension`) that names a variable gets its value (asked when the
// variable is unknown, which then adds it), and one whose name asks a value
// ("?") is asked; finally the variables without
// "*" among their first three characters are dropped. 0, or -1 when the
// user cancelled a value (dimensions already set stay set).
int doc_apply_variables(Document* doc, int last_old_dimension, double value, int skip_view_switch);
// Drops every variable without "*" among the first three characters of its
// name (the last record takes its place).
void doc_variables_drop_unstarred();
// One parametric dimension's value to set: the dimension, the last dimension
// before those considered with it, the value and whether it is given (else
// the user is asked); *used receives the value set. The parts to stretch
// and the groups whose reference points move with them; the replacement
// part whose reference points ref_point1 -> ref_point2 give the direction of
// a fitted stretch; plain_stretch -1 takes the Document's setting.
struct DimensionValueRequest {
    Document* doc = nullptr;
    int dimension = 0;
    int base = 0;
    double value = 0;
    int value_given = 1;
    double* used = nullptr;
    const IntList* parts = nullptr;
    const IntList* groups = nullptr;
    int ref_part = 0;
    int ref_point1 = 0;
    int ref_point2 = 0;
    int plain_stretch = -1;
};
// Parses the dimension's name (its name, count and offered values),
// disarms the undo snapshot and sets the value in mode 2 (the model beyond
// the dimension's plane moves). The setter's result: 1 done, -1 no length
// or an unusable value, -2 the user cancelled.
int doc_dimension_apply_value(const DimensionValueRequest& request);

// ---- part pairs ------------------------------------------------------------------
// Get/set of the part-pair count (-1 only reads); 0 also frees the links.
int doc_part_pair_count(Document* doc, int n);
// Pair records for the part capacity + 4 slots, all zero. KV_OK or KV_FAIL.
int doc_part_pairs_reset(Document* doc);
// Dissolves the pair the part belongs to; -1 for a part below 1, 0 when
// there are no pairs, -2 without pair records or when the part has no role.
int doc_part_pair_release(Document* doc, int part);

// Answers its argument (a no-op step).
int doc_return_self(int value);
