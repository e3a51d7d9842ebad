// Measuring and drawing of true-type texts: every text of the program that
// is drawn as true-type text (2D texts, dimension values, symbol texts,
// title blocks, parts-list tables on sheets, labels) is laid out here, so
// its box is the same on screen, on a sheet and in the hatch clearance.
// Texts are measured on the measuring surface at 1024 surface units per
// drawing unit and drawn on a painter the caller holds (the GL views'
// canvas, a plot device). The renderer reaches text2d_measure and
// text2d_draw_gdiplus through ogl2/services_used.h. Prefix text2d_.
#pragma once

#include "foundation/text_records.h"
#include "platform/text_paint.h"

class QPainter;
struct Document;

// Alignment of a DrawTextSpec's anchor code: horizontal 1-3 and 12 near, 4-6
// and 15 centre, 7-9 and 18 far; vertical 1, 4, 7 far (the bottom at the
// origin), 2, 5, 8 centre, 3, 6, 9 near (the top at the origin), 12, 15, 18
// near with the origin moved up by the cell ascent so the base line lies on
// the anchor. Other codes leave format and origin as they are. em is the em
// size in the format's units; origin is (x, y), y down.
void text2d_layout_draw_spec(int anchor, double em, const FontMetrics& metrics,
                             PlatformTextFormat* format, double origin[2]);
// The same for a TextItemSpec, aligned in the square (0, 0, b, b) that
// `rect` receives (x, y, width, height) moved so the anchor lies at (0, 0);
// the format shows partial lines.
void text2d_layout_symbol_spec(int anchor, double em, const FontMetrics& metrics,
                               PlatformTextFormat* format, double box, double rect[4]);

// The extent of the text in drawing units about its anchor. 0; -1 for a
// null spec or text, or without fonts (extent zeroed).
int text2d_measure(const DrawTextSpec* spec, TextExtent* out);
// The extent of a 2D text or symbol text aligned in its layout width.
int text2d_measure_box(const TextItemSpec* spec, TextExtent* out);
// Width of the widest of the text's lines (separated by line feeds), each
// measured with the font, height and width factor of `spec`; 0 when every
// line is empty.
double text2d_widest_line(const char* text, const DrawTextSpec* spec);

// The four corners (bottom left, bottom right, top right, top left) of a
// text placed at (x, y): a text's box has its stored width times the scale
// whatever the font gives, an empty text the box of "MMMMMM" at that width;
// turned by the angle (degrees) about the anchor.
void text2d_text_box(double corners[4][2], double angle, int anchor, double width, const char* text,
                     const char* face, double height, double width_factor, int bold, int italic,
                     double scale, double x, double y);
// The box of 2D text i in its plane, its sizes in a viewport of the sheet
// (sheet 0: the model), `third` handed to the viewport scale factor as it
// comes. 0; -1 for a text that does not exist (corners zeroed).
int text2d_corner_box(Document* doc, int i, double corners[4][2], int sheet, int viewport,
                      int third);

// Draws a 2D text or symbol text at (x, y) through the text transform in the
// colour the provider gives its pen; a pen of 0 draws nothing. 0, or -1 for a
// painter that cannot draw.
int text2d_draw_spec(QPainter* graphics, const GlTextTransform* transform, double x, double y,
                     const TextItemSpec* spec, PenColourProvider colour);
