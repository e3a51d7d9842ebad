// Texts in the 3D views: drawn at model points of a pane through the
// canvas (ogl2/canvas.h) in the Document's screen font, coloured by pen.
// The overlays and the 2D drawing of the panes call it. Prefix ogl2_.
#pragma once

#include "foundation/renderer_records.h"
#include "ogl2/camera_setup.h"

class QPainter;
struct Document;
struct FontMetrics;
struct GlCanvas;

// How model points of a view window map to the canvas of its pane.
struct GlTextParams {
    QPainter* canvas;        // the painter of the view's canvas
    double minus_x0;         // -x0 of the view window
    double minus_y0;         // -y0 of the view window
    double pixels_per_unit;  // pane width in pixels / (x1 - x0)
    double dots_per_mm;      // the canvas's vertical resolution (whole dots per inch) / 25.4
    ViewPaneRect pane;
};

// Resolution used when the canvas cannot tell its own.
inline constexpr int kGlTextDefaultDpi = 96;

// Fills the parameters for a pane. A canvas without image has its graphics
// status set and the default resolution is taken.
void ogl2_text_params_from_view(GlTextParams* params, GlCanvas* canvas, const ViewPaneRect* pane,
                                const ViewTransform* view);
// Draws the text at model point (x, y) with its height in model units and
// its angle in degrees, in the pen's screen colour; pen 0 draws nothing.
// box (left, top, right, bottom in window pixels from the bottom left; may
// be null) grows to include the drawn text. The text code's result.
int ogl2_draw_text(const Document& doc, const GlTextParams* params, double x, double y,
                   const char* text, double height, int pen, int alignment, int bold, double angle,
                   int box[4]);
// What ogl2_draw_text was asked to draw, as a test observer receives it
// (the text is the caller's and lives only during the call).
struct GlTextRecord {
    double x, y;
    const char* text;
    double height;
    int pen;
    int alignment;
    int bold;
    double angle;
};
// Test hook: called by every ogl2_draw_text before it draws (also when
// there is no painter to draw on); null switches it off.
void ogl2_set_text_observer(void (*observer)(const GlTextRecord& record));
// The text's box (left, right, top, bottom) as the text code measures it,
// scaled by dots per millimetre / pixels per unit and moved to (x, y).
void ogl2_text_extent(const Document& doc, const GlTextParams* params, double box[4], double x,
                      double y, const char* text, double height, int alignment, int bold);
// The font entry of the Document's screen font (not italic).
const FontMetrics* ogl2_text_style(const Document& doc, int bold);
