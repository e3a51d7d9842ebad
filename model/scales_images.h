// Scales, background images, import variables and part pairs of the
// Document. Prefix doc_.
#pragma once

#include "foundation/services_used.h"
#include "model/document.h"

// The current drawing scale.
double doc_drawing_scale(const Document& doc);
// Store the drawing scale, with `also_copy` also its stored copy; 0, or -1
// (nothing stored) when the scale is below geom_tolerance or not a number.
int doc_set_drawing_scale(Document* doc, double scale, int also_copy);

// A background image: its file path (a Windows path, kept as stored), its
// placement and one further int; the texture and pixel size are set when
// the image is loaded.
struct ImageRecord {
    char path[260];
    double placement[14];
    int value;
    unsigned texture;
    int width;
    int height;
};

// Frees the image array; count, switches and mode 0, current image -1,
// scale 1.0.
void doc_images_free(Document* doc);
// Appends the source's images; an empty table also takes the source's
// current index, two ints, scale and shown switch. Nothing when the table
// cannot grow.
void doc_images_append_from(Document* doc, const Document& source);
// The switch that shows the background image; a negative value only reads.
int doc_background_image_shown(Document* doc, int value);

// Count 0, storage freed; with the flag a message says so.
void doc_variables_free(int show_message);

// Get/set of the part-pair count (-1 only reads); 0 also frees the links.
int doc_part_pair_count(Document* doc, int n);
// Dissolves the pair the part belongs to; -1 for a part below 1, 0 when
// there are no pairs.
int doc_part_pair_release(Document* doc, int part);

// ---- scale list ----------------------------------------------------------------
// The 15 built-in scales 1, 2, 2.5, 5, 10, 15, 20, 25, 30, 33.33, 40, 50, 75,
// 100, 125, each with use time -1.
void doc_scale_list_defaults(Document* doc);
// The scale becomes the most recently used one (inserted in order when new).
void doc_scale_list_use(Document* doc, double scale);
int doc_scale_list_count(const Document& doc);
// Sets the count to n (1-based entries), growing the arrays; new entries are
// 0 with use time -1. KV_OK, or an error code with the list unchanged.
int doc_scale_list_resize(Document* doc, int n);
// Set entry i (1..count); out of range changes nothing. A negative time is -1.
void doc_scale_list_set_value(Document* doc, int i, double value);
void doc_scale_list_set_time(Document* doc, int i, double time);
