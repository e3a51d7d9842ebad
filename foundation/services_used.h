// What the foundation uses from the subsystems above it: the model's part
// histories, drawing units and texture search, the command core's message
// boxes, the renderer's plane frames and the typed-input history. Each
// function is defined by the subsystem that owns it; the foundation only
// calls it, so the compiler checks every call against the owner's signature
// and no include points up.
#pragma once

#include <string>
#include <string_view>

struct Document;
struct PlaneFrame;

// ---- the document model (model/) --------------------------------------------------------
// History text of a part ("" for a part out of range or without history).
const char* doc_part_history(const Document& doc, int part);

// Drawing units (model/drawing_units.h):
// With -1 the inch mode; any other value is stored and returned.
int unit_inch_mode(Document* doc, int value);
// The number of decimals lengths of the document's unit are shown with.
int unit_kind(const Document& doc);
// Metres of the unit lengths are held in.
double unit_metres_per_unit(const Document& doc);
// Millimetres from the document's unit and back.
double unit_to_mm(const Document& doc, double value);
double unit_from_mm(const Document& doc, double value);
// The document's imperial style (1 fractional inches, 2 decimal inches, 3
// feet and fractional inches, 4 decimal feet) and its fraction exponent n
// (denominators down to 1/2^n), both as stored.
int unit_imperial_style(const Document& doc);
int unit_imperial_potenz(const Document& doc);
// The Document's workshop separator text (setting "werkstatt_trennzeichen");
// "" when it has none.
const char* doc_workshop_separator(const Document& doc);

// Looks for a missing file by its name under the texture folders; 0 with
// `path` replaced by the file found, -1 with `path` unchanged.
int texture_find(std::string& path);

// ---- the command core (app/) ------------------------------------------------------------

// A message box with an OK button titled with the product name.
void ui2_message_box(std::string_view text);
// The Yes/No/All/Cancel question: 1 Yes, 7 No, 42 All, 2 Cancel.
int ui2_yes_no_all_question(std::string_view text);
// A Yes/No question (" ?" appended when the text holds no '?'); non-zero for Yes.
int ui2_yes_no_question(std::string_view text);

// ---- the renderer (ogl2/) ---------------------------------------------------------------

// Plane frames and view projection:
// Sets up the frame of the polygon of the listed points (1-based numbers,
// signs ignored, into a 1-based point array: point k at 3k .. 3k + 2) and
// writes their frame coordinates into out (the same layout, entries
// 1..count). snap: axis-aligned frame for a plane parallel to two world axes.
void ogl2_plane_frame_from_points(int count, const int* numbers, const double* points, double* out,
                                  PlaneFrame* frame, int snap);
// World point of the plane coordinates (u, v).
void ogl2_plane_point_to_world(double u, double v, double* x, double* y, double* z,
                               const PlaneFrame* frame);
// ---- interactive input (input/) ---------------------------------------------------------
// Pushes the text to the typed-input history (newest first) and puts it on the
// clipboard; returns the clipboard result (0, or a negative code callers may
// ignore). Every parsed length text passes through it.
int input_history_commit(const char* text);
