// Lights of the Document: the light table that the ray tracer, the
// perspective side file and the light overlay work with, the default light
// of a new document, the merge of a read project's lights, and the window
// selection and object snap on lights. Prefix doc_light_ / doc_lights_.
// UI thread only.
#pragma once

#include "model/document.h"

struct IntList;
struct PickContext;
struct PickState;
struct SnapResult;

// One light, fields in stored order.
struct LightSource {
    int selected;  // 1 while selected (drawn highlighted)
    int type;      // 1..5; 2 and 4 are directed (spots)
    double position[3];
    double colour[3];     // red, green, blue
    double direction[3];  // not normalised
    double cone_angle;    // full opening angle, degrees
    double intensity;     // for type 4 also the length of the aim line
};

// ---- table ---------------------------------------------------------------------

// -1 only reads; any other value is stored as the count. Answers the count.
int doc_light_count(Document* doc, int n);
// Appends a light of the type (selected 0, position, colour, direction and
// cone angle 0, intensity 100). Its number, or -1 when the table cannot grow
// (the table is kept).
int doc_light_add(Document* doc, int type);
// Appends a light of type 1 at (-100, -250, 350), white, intensity 100.
void doc_light_add_default(Document* doc);
// Frees the table; count 0.
void doc_lights_free(Document* doc);
// Appends each light of the source that has no equal light among the lights
// the document held before the call.
void doc_lights_append_from(Document* doc, const Document& source);

// ---- per light -------------------------------------------------------------------
// Light numbers outside 1..count read 0 and write nothing.

int doc_light_is_selected(const Document& doc, int light);
void doc_light_set_selected(Document* doc, int light, int value);
int doc_light_type(const Document& doc, int light);
void doc_light_position(const Document& doc, int light, double* x, double* y, double* z);
void doc_light_set_position(Document* doc, int light, double x, double y, double z);
void doc_light_colour(const Document& doc, int light, double* r, double* g, double* b);
void doc_light_set_colour(Document* doc, int light, double r, double g, double b);
void doc_light_direction(const Document& doc, int light, double* x, double* y, double* z);
void doc_light_set_direction(Document* doc, int light, double x, double y, double z);
double doc_light_cone_angle(const Document& doc, int light);
void doc_light_set_cone_angle(Document* doc, int light, double value);
double doc_light_intensity(const Document& doc, int light);
void doc_light_set_intensity(Document* doc, int light, double value);

// ---- derived values ----------------------------------------------------------------

// 1 for the types 2 and 4.
int doc_light_is_directed(const Document& doc, int light);
int doc_light_count_of_type(const Document& doc, int type);
// Type 2: the model size / 6; other types: the intensity.
double doc_light_aim_length(const Document& doc, int light);
// The position; type 2 plus direction x model size / 6; type 4 plus
// direction x intensity.
void doc_light_aim_point(const Document& doc, int light, double* x, double* y, double* z);

// ---- selection and snapping --------------------------------------------------------

// Sets selected to the value for each listed light, then redraws all views.
void doc_lights_set_selected_list(Document* doc, int value, const IntList* lights);
void doc_lights_deselect_all(Document* doc);
// Appends the lights inside the pane window (crossing: position or aim point
// inside; else both) to out and selects them; answers doc_list_unique's
// result on out (the number of lights in it).
int doc_lights_select_in_window(Document* doc, const PickContext* context, const PickState* state,
                                IntList* out, double x_min, double y_min, double x_max,
                                double y_max, int crossing);
// Snaps to the nearest light position (kind 18) or aim point (kind 19) within
// the pick radius; fills the snap result and the context's points.
void doc_lights_snap(Document* doc, PickContext* context, SnapResult* result,
                     const PickState* state);
