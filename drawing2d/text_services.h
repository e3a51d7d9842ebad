// What the application shell asks of the 2D texts at start and exit.
// Prefixes text2d_, startup_.
#pragma once

// Computes the text bounding boxes of the built-in fonts (start-up).
void startup_text_bounding_box_calculation();
void text2d_gdiplus_surface_free();
void text2d_font_cache_free();
// Forgets the cached font metrics (text_draw_gdiplus.cpp).
void text2d_font_cache_clear();

struct Document;
// Clears the selection marks of all texts and text points.
void text2d_clear_selection(Document* doc);
