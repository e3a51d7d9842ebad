// Pens as textures (see pen_textures.h).
#include "platform/gl_headers.h"

#include "ogl2/pen_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "model/pens.h"
#include "ogl2/gl_features.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"

namespace {

// Pens 1 to this number take their colour and width from a plot sheet row when a row is given;
// higher pens always take the document's own values.
constexpr int kUserPens = 20;

// CPU copies of both textures, indexed by pen number. The colour bytes are kept in the order that
// matches the GL_BGRA uploads, so a row can be handed to glTexSubImage1D as it is.
struct PenTables {
    std::uint8_t colours[kPenTableSize][4];  // blue, green, red, alpha
    float widths[kPenTableSize];             // pixels
    // What the textures hold since the last upload: a sheet sets the same
    // pens in every render, and an upload costs a software renderer more
    // than the comparison.
    std::uint8_t uploaded_colours[kPenTableSize][4];
    float uploaded_widths[kPenTableSize];
    // The flags start false, so the first upload always happens, even when the value-initialised
    // tables already equal the zeroed copies.
    bool colours_uploaded = false, widths_uploaded = false;
};

// GL names are 0 while not created; width also stays 0 without float textures, while colour and
// tables may exist.
struct PenTextures {
    GLuint colour = 0;
    GLuint width = 0;
    std::unique_ptr<PenTables> tables;  // null while absent
};
// The one set of pen textures that every function here reads and writes.
PenTextures g_pens;

bool in_table(int pen) {
    return pen >= 0 && pen < kPenTableSize;
}

// Clamps to 0..1 and then rounds to the nearest byte: 0.5 gives lround(127.5) = 128, -0.2 gives 0
// and 1.3 gives 255.
std::uint8_t channel(double v) {
    const double c = std::clamp(v, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(c * 255.0));
}

// Needs non-null tables and a pen in 0..39; the fillers ensure both through ready() and their
// 1..39 loops. Alpha is always opaque.
void set_colour(int pen, double r, double g, double b) {
    std::uint8_t* c = g_pens.tables->colours[pen];
    c[0] = channel(b);
    c[1] = channel(g);
    c[2] = channel(r);
    c[3] = 255;
}

// Acts on the texture bound to GL_TEXTURE_1D. Nearest filtering and edge clamping make a
// coordinate at a texel centre return exactly one pen's value, with no blending of neighbouring
// pens.
void parameters() {
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Texels 1..39 of the colour texture from the table, unless it holds them.
void upload_colours() {
    PenTables& t = *g_pens.tables;
    // The comparison covers all 40 entries, but the upload below starts at texel 1 with 39 texels
    // taken from colours[1], so texel 0 keeps the value written at creation.
    if (t.colours_uploaded && std::memcmp(t.uploaded_colours, t.colours, sizeof t.colours) == 0)
        return;
    glBindTexture(GL_TEXTURE_1D, g_pens.colour);
    glTexSubImage1D(GL_TEXTURE_1D, 0, 1, kPenTableSize - 1, GL_BGRA, GL_UNSIGNED_BYTE,
                    t.colours[1]);
    glBindTexture(GL_TEXTURE_1D, 0);
    std::memcpy(t.uploaded_colours, t.colours, sizeof t.colours);
    t.colours_uploaded = true;
}

void upload_widths() {
    // Without float textures the table is still filled, so ogl2_pen_width keeps answering the new
    // widths.
    if (g_pens.width == 0) return;
    PenTables& t = *g_pens.tables;
    if (t.widths_uploaded && std::memcmp(t.uploaded_widths, t.widths, sizeof t.widths) == 0) return;
    glBindTexture(GL_TEXTURE_1D, g_pens.width);
    // Unlike the colours, all 40 widths are uploaded, pen 0 included.
    glTexSubImage1D(GL_TEXTURE_1D, 0, 0, kPenTableSize, GL_ALPHA, GL_FLOAT, t.widths);
    glBindTexture(GL_TEXTURE_1D, 0);
    std::memcpy(t.uploaded_widths, t.widths, sizeof t.widths);
    t.widths_uploaded = true;
}

int ready() {
    // This is the same test as the early return in ogl2_pen_textures_create, checked here so that
    // an existing set is not freed and rebuilt.
    if (g_pens.colour != 0 && g_pens.tables) return 0;
    return ogl2_pen_textures_create();
}

}  // namespace

int ogl2_pen_textures_create() {
    if (g_pens.colour != 0 && g_pens.tables) return 0;
    // Clears any partial state, such as tables without a colour texture, before building a fresh
    // set.
    ogl2_pen_textures_free();
    // Value-initialisation zeroes every colour and sets both uploaded flags to false; nothrow
    // turns an allocation failure into the -1 below.
    g_pens.tables.reset(new (std::nothrow) PenTables{});
    if (!g_pens.tables) return -1;
    PenTables& t = *g_pens.tables;
    t.colours[0][0] = 255;  // pen 0: opaque blue
    t.colours[0][3] = 255;
    for (float& w : t.widths) w = 1.0f;
    glGenTextures(1, &g_pens.colour);
    // A failed glGenTextures leaves the name 0. Freeing also drops the tables just allocated, so
    // ready() will try again on the next call.
    if (g_pens.colour == 0) {
        ogl2_pen_textures_free();
        return -1;
    }
    glBindTexture(GL_TEXTURE_1D, g_pens.colour);
    // Allocates all 64 texels with no data and then writes only texel 0; the fillers supply pens
    // 1..39.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, kPenTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexSubImage1D(GL_TEXTURE_1D, 0, 0, 1, GL_BGRA, GL_UNSIGNED_BYTE, t.colours[0]);
    parameters();
    // GL_ALPHA32F_ARB keeps each width as a single unrounded float channel, so fractional widths
    // reach the program.
    if (ogl2_gl_features().texture_float) {
        glGenTextures(1, &g_pens.width);
        glBindTexture(GL_TEXTURE_1D, g_pens.width);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA32F_ARB, kPenTextureSize, 0, GL_ALPHA, GL_FLOAT,
                     nullptr);
        glTexSubImage1D(GL_TEXTURE_1D, 0, 0, 1, GL_ALPHA, GL_FLOAT, t.widths);
        parameters();
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    return 0;
}

void ogl2_pen_textures_free() {
    if (g_pens.colour != 0 || g_pens.width != 0) {
        // The textures belong to the shared context, so it is made current before deletion, and
        // only when there is a name to delete.
        ogl2_make_shared_context_current();
        if (g_pens.colour != 0) glDeleteTextures(1, &g_pens.colour);
        if (g_pens.width != 0) glDeleteTextures(1, &g_pens.width);
    }
    // Resetting the record also destroys the tables through the unique_ptr and zeroes both names.
    g_pens = PenTextures{};
}

unsigned ogl2_pen_colour_texture() {
    return g_pens.colour;
}
unsigned ogl2_pen_width_texture() {
    return g_pens.width;
}

// ---- fillers ----------------------------------------------------------------------------

int ogl2_pen_colours_from_document(Document* doc) {
    if (ready() < 0) return -1;
    // Pen 0 is never refilled and keeps the opaque blue written at creation.
    for (int p = 1; p < kPenTableSize; ++p) {
        double r = 0, g = 0, b = 0;
        doc_pen_colour(*doc, p, 1, &r, &g, &b);
        set_colour(p, r, g, b);
    }
    upload_colours();
    return 0;
}

int ogl2_pen_colours_for_plot(Document* doc, int row) {
    if (ready() < 0) return -1;
    for (int p = 1; p < kPenTableSize; ++p) {
        double r = 0, g = 0, b = 0;
        if (p > kUserPens) {
            doc_pen_colour(*doc, p, 1, &r, &g, &b);
        } else if (row >= 1) {
            plot_sheet_pen_colour(*doc, row, p, &r, &g, &b);
        } else {
            doc_pen_colour(*doc, p, 2, &r, &g, &b);
        }
        set_colour(p, r, g, b);
    }
    upload_colours();
    return 0;
}

int ogl2_pen_widths_for_plot(Document* doc, double factor, int row) {
    if (ready() < 0) return -1;
    for (int p = 1; p < kPenTableSize; ++p) {
        // Example: a width of 0.35 with factor 10 gives 3.5 + 0.5 = 4.0, and a width of 0.02 gives
        // 0.7, which is raised to 1.0.
        const double w = (p <= kUserPens && row >= 1) ? plot_sheet_pen_width(*doc, row, p)
                                                      : doc_pen_width(*doc, p);
        g_pens.tables->widths[p] = static_cast<float>(std::max(w * factor + 0.5, 1.0));
    }
    upload_widths();
    return 0;
}

int ogl2_pen_widths_fixed(Document* doc, int set) {
    if (ready() < 0) return -1;
    for (int p = 1; p < kPenTableSize; ++p) {
        // The negated set is overwritten for set 0 and set > 0, so it remains only when set is
        // negative: set -3 gives 3 pixels for every pen.
        int w = -set;
        if (set == 0) w = doc_pen_screen_width(*doc, p);
        if (set > 0) w = doc_pen_pixel_width(*doc, p, set);
        g_pens.tables->widths[p] = static_cast<float>(w);
    }
    upload_widths();
    return 0;
}

// ---- readers and GL state ---------------------------------------------------------------

void ogl2_pen_colour_rgba(int pen, unsigned char out[4]) {
    // Zeroing first makes absent tables and out-of-range pens read as transparent black.
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!g_pens.tables || !in_table(pen)) return;
    std::copy_n(g_pens.tables->colours[pen], 4, out);
}

void ogl2_pen_colour_rgb(int pen, double* r, double* g, double* b) {
    // Only negative pens get the grey; pens above 39 go through the lookup and come back as 0.
    if (pen < 0) {
        *r = *g = *b = 0.25;
        return;
    }
    unsigned char c[4];
    ogl2_pen_colour_rgba(pen, c);
    *r = c[2] / 255.0;
    *g = c[1] / 255.0;
    *b = c[0] / 255.0;
}

void ogl2_set_pen_colour(int pen) {
    unsigned char c[4];
    ogl2_pen_colour_rgba(pen, c);
    // Swaps the stored blue, green, red order into glColor4ub's red, green, blue order.
    glColor4ub(c[2], c[1], c[0], c[3]);
}

float ogl2_pen_width(int pen) {
    if (!g_pens.tables || !in_table(pen)) return 1.0f;
    return g_pens.tables->widths[pen];
}

float ogl2_pen_line_width(int pen, float extra) {
    const float w = ogl2_pen_width(pen) + extra;
    // Changes the GL line width of the current context as a side effect.
    glLineWidth(w);
    return w;
}

void ogl2_pen_texture_on() {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, g_pens.colour);
    // GL_REPLACE makes fragments take the texel colour and ignore the vertex colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    // The texture matrix pushed here stays on the stack until a caller pops it, so ending pen
    // texturing needs a matching pop in GL_TEXTURE mode.
    glPushMatrix();
    const double k = 1.0 / kPenTextureSize;
    // Column-major: element 0 scales s by 1/64 and element 12 adds 0.5/64. Pen 5 goes to 5.5/64,
    // the centre of texel 5.
    const GLdouble m[16] = {k, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5 * k, 0, 0, 1};
    glLoadMatrixd(m);
    // Leaves the matrix mode on modelview, where the rest of the drawing expects it.
    glMatrixMode(GL_MODELVIEW);
}
