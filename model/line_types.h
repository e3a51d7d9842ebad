// Line types: the program-wide table of named dash patterns (ten built-in
// types), the period length the plot output uses and the rasterisation of a
// pattern into pixel coverage, from which the renderer's line-type textures
// and the combo box's pattern brushes are made. Not part of a Document.
// Numbers outside 1..count read as type 1 ("Solid"). Prefixes linetype_, doc_.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PatternBrush;

struct LineTypeDef {
    std::string name;             // from the string table
    std::string pattern;          // picture of "-", "." and blanks for the combo box
    int32_t dash_count = 0;       // number of dash lengths
    std::vector<double> lengths;  // drawn, gap, drawn, ...; 0 is a dot; may be empty
};

// One line type's textures, made and freed by the renderer; the table keeps
// one beside each entry.
struct LineTypeTexture {
    int32_t built = 0;           // 1 when the textures exist
    uint32_t textures[16] = {};  // one per line width 1..16 pixels
    double scale = 1.0;          // 1 / pattern length; 1.0 while not built
};

// Builds the ten built-in types (run once at start-up); 0.
int linetype_table_init();
// A new zeroed entry at the end; its number, or -1 when the table cannot grow.
int linetype_append();
// Releases every entry and its textures; the count becomes 0.
void linetype_table_free();

int doc_linetype_count();
void linetype_set_count(int n);
const LineTypeDef& linetype_entry(int type);
LineTypeTexture& linetype_texture(int type);
int linetype_dash_count(int type);
// Dash length k (0-based); 1.0 when the type has no lengths or k is out of range.
double linetype_dash_length(int type, int k);
// One period: the lengths above the tolerance (1 per dash without lengths),
// times the line-type scale.
double doc_linetype_pattern_length(int type);
// The plot devices' names for the dash count and dash k (0-based).
inline int doc_linetype_dash_count(int type) {
    return linetype_dash_count(type);
}
inline double doc_linetype_dash_value(int type, int k) {
    return linetype_dash_length(type, k);
}
void linetype_set_scale(double scale);

using LineTypeCoverageFn = void (*)(void* target, int pixel, double coverage);
// Spreads one period over `pixels` pixels, handing each pixel's coverage
// (0..1) to the callback; dashes shorter than max(minimum, 2) pixels are
// widened at the cost of their neighbours.
void linetype_rasterize(int type, int pixels, void* target, int minimum_dash_pixels,
                        LineTypeCoverageFn callback);
// The callback of the pattern brush: target is a byte per pixel; a coverage
// above 0.5 clears the pixel's bit, any other sets it.
void linetype_bit_callback(void* target, int pixel, double coverage);
// A one-pixel-high pattern brush of one period at `dpi`; null when it cannot
// be made. Free with platform_pattern_brush_free.
PatternBrush* linetype_pattern_brush(int type, double dpi, int minimum_dash_pixels);

// Zeroes a record of four 32-bit words.
void doc_clear_16_bytes(void* record);
