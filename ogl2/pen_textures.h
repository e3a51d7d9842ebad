// Pens as textures: pen n is texel n of a 64-texel 1D pen colour texture
// (pens 1..20 the user pens, 21..39 the special pens; texel 0 opaque blue)
// and, for the pen-line program, of a float pen width texture (pixels).
// The tables are filled for the screen or for plotting before each paint or
// output that needs other colours or widths. UI thread. Prefix ogl2_.
#pragma once

struct Document;
struct GlslProgram;

inline constexpr int kPenTableSize = 40;  // pens 0..39
inline constexpr int kPenTextureSize = 64;

// Creates both tables and textures (texel 0 written): 0, or -1 with
// everything freed when the colour texture cannot be had. The width texture
// needs float textures and is simply absent without them. Every filler
// below calls it first while the colour texture does not exist.
int ogl2_pen_textures_create();
// Makes the shared context current, deletes both textures, frees the tables.
void ogl2_pen_textures_free();
// GL names; 0 when absent.
unsigned ogl2_pen_colour_texture();
unsigned ogl2_pen_width_texture();

// Pens 1..39: the screen colours, each channel round(v x 255), alpha 255.
int ogl2_pen_colours_from_document(Document* doc);
// Pens 1..20 from the plot sheet row (row >= 1) or the print colours; 21..39
// the screen colours.
int ogl2_pen_colours_for_plot(Document* doc, int row);
// Pens 1..39: max(width x factor + 0.5, 1.0), kept fractional; pens 1..20
// from the plot sheet row (row >= 1) or the Document, 21..39 the Document's.
int ogl2_pen_widths_for_plot(Document* doc, double factor, int row);
// Pens 1..39: the screen widths (set 0), the pixel widths for a reference
// of `set` pixels (set > 0), or -set pixels each (set < 0).
int ogl2_pen_widths_fixed(Document* doc, int set);

// The stored bytes of a pen: blue, green, red, alpha (zeros while absent).
void ogl2_pen_colour_rgba(int pen, unsigned char out[4]);
// The stored red, green and blue / 255; 0.25 each for a negative pen.
void ogl2_pen_colour_rgb(int pen, double* r, double* g, double* b);
// glColor4ub of the pen.
void ogl2_set_pen_colour(int pen);
// The pen's width in pixels (1.0 while absent or out of range).
float ogl2_pen_width(int pen);
// glLineWidth(width of the pen + extra); answers that width.
float ogl2_pen_line_width(int pen, float extra);
// Enables 1D texturing on the current unit with the pen colour texture
// (GL_REPLACE) and pushes a texture matrix that takes a pen number to the
// centre of its texel: s' = s / 64 + 0.5 / 64.
void ogl2_pen_texture_on();

// ---- the pen-line program (its program in use) ---------------------------------------

// Pen colour texture on unit 0, pen width texture on unit 1; the program's
// colour and width samplers := 0 and 1.
void ogl2_line_program_bind_pens(const GlslProgram* program);
// Line-type array texture on unit 3 and scale texture on unit 2 (samplers
// := 3 and 2), back to unit 0; the model-to-millimetre uniform := scale.
// With multisampling on alpha-to-coverage and alpha-to-one with alpha offset
// 0, otherwise the alpha test GL_EQUAL 1 with offset 0.5.
void ogl2_line_program_bind_linetypes(const GlslProgram* program, double scale);
// Unbinds units 3 and 2, back to unit 0, alpha-to-coverage or the alpha test off.
void ogl2_line_program_textures_end();
