// What the application shell asks of the 2D texts at start and exit.
// Prefixes text2d_, startup_.
#pragma once

// Computes the text bounding boxes of the built-in fonts (start-up).
void startup_text_bounding_box_calculation();
void text2d_gdiplus_surface_free();
void text2d_font_cache_free();
// The box buffer of the hatching, freed at the program's exit.
void hatch_free_box_buffer();
// Forgets the cached font metrics (text_draw_gdiplus.cpp).
void text2d_font_cache_clear();

// Width of the sample string "MMMMMM" in the font at the text height (top
// anchor, not bold, not italic): the default layout width of sheet texts.
// The width factor is not applied yet. 0 when fonts are not available.
double text2d_sample_width(const char* face, double height, double width_factor);
// Width in millimetres of the text in the font at the height (mm), as the
// layout width of a text that is sized to its content. The width ratio is
// not applied yet; bold and italic are the two last arguments. 0 when
// fonts are not available.
double text2d_measure_string(const char* text, const char* face, double height, double width_ratio,
                             int bold, int italic);

struct Document;
// Clears the selection marks of all texts and text points.
void text2d_clear_selection(Document* doc);
