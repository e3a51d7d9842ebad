// Pens of the Document (screen colours, print colours, widths) and its
// current pen and line type. Pens 1..20 are the drawing pens; screen colour
// entries 21..39 are further colours addressed by number. The renderer, the
// plot output and the pen dialog ask the colour and width questions here.
// Prefix doc_.
#pragma once

#include "model/document.h"

// The stored current pen, at least 1.
int doc_current_pen(const Document& doc);
// The stored current line type clamped to 1..20.
int doc_current_linetype(const Document& doc);
// Stores values above 0, ignores others.
void doc_set_current_pen(Document* doc, int pen);
// Stores values 1 to 20, ignores others.
void doc_set_current_linetype(Document* doc, int linetype);

// The last pen and line type chosen in the footer bar (module values,
// initially 1); values below 1 are ignored.
void doc_set_pending_pen(Document* doc, int pen);
void doc_set_pending_linetype(Document* doc, int linetype);
int doc_pending_pen();
int doc_pending_linetype();

// ---- overlay pens ---------------------------------------------------------------
// The overlays of the views name their colours by the default numbers of
// the fifteen overlay pens of the current settings (21 to 30, 33, 35, 37,
// 38, 39): the pen that the word of that default holds now. Any other
// number is answered as it stands.
int doc_overlay_pen(const Document& doc, int number);

// ---- colours and widths -----------------------------------------------------------
int doc_pen_count();  // 20
// Kinds 1 and 4 and pens above 20 read the screen colours, other kinds the
// print colours in use; pens outside 0..39 read pen 1. Kind 4 mutes the
// colour (less saturated, lighter toward the middle) and answers -1 for pen 1
// and for black, leaving the colour unmuted. 0 otherwise.
int doc_pen_colour(const Document& doc, int pen, int kind, double* r, double* g, double* b);
// Kinds 1 and 4 and pens 21..39 write the screen colour; other kinds the
// edited print colour of pens 1..20, seen by drawing after doc_pen_colours_copy.
void doc_set_pen_colour(Document* doc, int pen, int kind, double r, double g, double b);
void doc_pen_colours_copy(Document* doc);
// Millimetres; pens outside 1..20 read pen 1.
double doc_pen_width(const Document& doc, int pen);
void doc_set_pen_width(Document* doc, int pen, double width);
// trunc(width / width of pen 1 x reference + 0.5); a result below 2 is 1.
// Pens outside 1..20 count as pen 1; pen 1 below the tolerance counts 0.35.
int doc_pen_pixel_width(const Document& doc, int pen, int reference_pixels);
// Screen line width by the setting globale_zeichendicken.objektkante.
int doc_pen_screen_width(const Document& doc, int pen);
// The pen of the n-th item of a series: 5, 3, 10, 6, 1, 2, 4, 7, 8, 9, 11..20.
int doc_pen_cycle(int n);
// Mean of the four background corner colours.
void doc_background_mean_colour(const Document& doc, double* r, double* g, double* b);

// Runs the pen dialog with `mode` as its starting number; when it is not
// cancelled all views are redrawn and the chosen number answered; -1 when
// cancelled.
int doc_pen_dialog(Document* doc, int mode);

// ---- defaults -------------------------------------------------------------------------
void doc_monitor_pen_colours_defaults(double colours[40][3]);
// Either buffer may be null: widths of pens 1..20 (20 values), print colours
// of pens 1..20 (20 triples).
void doc_plot_pens_defaults(double* widths, double (*colours)[3]);
void doc_background_colours_defaults(double colours[12]);
