// What the application shell asks of the 2D texts at start and exit.
// Prefixes text2d_, startup_.
#pragma once

// Creates the process-wide measuring surface of the texts (start-up);
// nothing is measured yet.
void startup_text_bounding_box_calculation();
// Frees the measuring surface (exit).
void text2d_gdiplus_surface_free();
// Frees the font-metrics cache (exit; text_fonts.h).
void text2d_font_cache_free();

// Width of the sample string "MMMMMM" in the font with the height as text
// height and the width factor (top left anchor, not bold, not italic): the
// default layout width of sheet texts. 0 when fonts are not available.
double text2d_sample_width(const char* face, double height, double width_factor);
// Width of the text measured the same way, bold and italic as given: the
// layout width of a text that is sized to its content. 0 when fonts are not
// available.
double text2d_measure_string(const char* text, const char* face, double height, double width_ratio,
                             int bold, int italic);

struct Document;
// Clears the selection marks of all texts and text points.
void text2d_clear_selection(Document* doc);
