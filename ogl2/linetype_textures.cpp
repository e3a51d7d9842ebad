// Line types as textures (see linetype_textures.h).
#include "platform/gl_headers.h"

#include "ogl2/linetype_textures.h"

#include <cstdint>
#include <vector>

#include "model/services_used.h"
#include "ogl2/gl_features.h"
#include "ogl2/shared_context.h"

namespace {

// Eleven levels halve 1024 texels down to a single texel, which is the full mipmap chain that the
// GL_LINEAR_MIPMAP_NEAREST filter of set_filters needs.
constexpr int kLevels = 11;  // 1024, 512, ..., 1 texels
constexpr int kTexels = 1024;
// Each line type owns 16 GL names in its record and 16 consecutive layers of the array texture:
// line type n at width w uses layer 16 n + w - 1.
constexpr int kWidths = 16;  // line widths 1..16 pixels

// There is one pair for all line types. ensure creates it and delete_array_textures deletes it. A
// capacity of 0 makes build skip every layer and scale upload.
struct ArrayTextures {
    GLuint array = 0;  // GL_TEXTURE_1D_ARRAY_EXT, 16 layers a line type
    GLuint scale = 0;  // GL_TEXTURE_1D of float scales, one a line type
    int capacity = 0;  // line types (0 while absent)
};
ArrayTextures g_array;

// Whether begin switched alpha-to-coverage (1) or the alpha test (2) on.
int g_begin_mode = 0;

// Passed as the opaque target of linetype_rasterize. One row of 4 x 1024 bytes is reused for every
// width and level.
struct RowWriter {
    std::uint8_t* row;  // BGRA texels
    bool hard;          // level 0: dashes hard-edged
};

// The colour is always white and only alpha carries the dash; the pen colour comes from the other
// unit or the program. Level 0 is thresholded: coverage 0.6 gives 255 and 0.5 gives 0. Smaller
// levels round the clamped coverage, so 0.5 gives 128.
void write_texel(void* target, int pixel, double coverage) {
    auto* w = static_cast<RowWriter*>(target);
    std::uint8_t* t = w->row + 4 * pixel;
    t[0] = t[1] = t[2] = 255;
    if (w->hard) {
        t[3] = coverage > 0.5 ? 255 : 0;
    } else {
        const double c = coverage < 0 ? 0 : (coverage > 1 ? 1 : coverage);
        t[3] = static_cast<std::uint8_t>(c * 255.0 + 0.5);
    }
}

// GL_REPEAT wraps running lengths beyond one period back into the pattern. Magnification by
// nearest keeps the dash edges of level 0 hard.
void set_filters(GLenum target, GLint wrap) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Both the feature flag and a loaded glActiveTexture entry point are needed before unit 1 is
// touched.
bool multitexture() {
    return ogl2_gl_features().multitexture != 0 && glActiveTexture != nullptr;
}

// Resetting the record also sets capacity to 0, so a later build writes no layers until ensure
// runs again.
void delete_array_textures() {
    if (g_array.array != 0) glDeleteTextures(1, &g_array.array);
    if (g_array.scale != 0) glDeleteTextures(1, &g_array.scale);
    g_array = ArrayTextures{};
}

}  // namespace

// ---- records of the Document's line-type table ------------------------------------------

void ogl2_linetype_textures_reset(LineTypeTexture* record) {
    *record = LineTypeTexture{};
}

// Only a built record holds GL names; the textures belong to the shared context, so it is made
// current before deleting. The record is reset either way.
void ogl2_linetype_textures_free(LineTypeTexture* record) {
    if (record->built) {
        ogl2_make_shared_context_current();
        glDeleteTextures(kWidths, record->textures);
    }
    *record = LineTypeTexture{};
}

// Line types are numbered from 1 to the document's count.
void ogl2_linetype_textures_free_all() {
    for (int n = 1; n <= doc_linetype_count(); ++n)
        ogl2_linetype_textures_free(&linetype_texture(n));
}

// The context switch is skipped when there are no array textures to delete.
void ogl2_linetype_textures_cleanup() {
    ogl2_linetype_textures_free_all();
    if (g_array.array != 0 || g_array.scale != 0) ogl2_make_shared_context_current();
    delete_array_textures();
}

// ---- building ------------------------------------------------------------------------------

int ogl2_linetype_array_capacity() {
    return g_array.capacity;
}
unsigned ogl2_linetype_array_texture() {
    return g_array.array;
}
unsigned ogl2_linetype_scale_texture() {
    return g_array.scale;
}

// Layers are indexed by the line type number itself, so count + 1 are needed and layer 0 stays
// unused. For example, count 7 needs 8 and keeps capacity 8; count 8 needs 9 and doubles to 16.
void ogl2_linetype_array_textures_ensure(int count) {
    const GlFeatures f = ogl2_gl_features();
    if (!f.texture_array || g_array.capacity >= count + 1) return;
    int capacity = 8;
    while (capacity < count + 1) capacity *= 2;
    ogl2_make_shared_context_current();
    delete_array_textures();
    glGenTextures(1, &g_array.array);
    glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, g_array.array);
    // Storage for every level is allocated without data; build fills the layers later with
    // glTexSubImage2D.
    for (int j = 0; j < kLevels; ++j) {
        glTexImage2D(GL_TEXTURE_1D_ARRAY_EXT, j, GL_RGBA, kTexels >> j, kWidths * capacity, 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    set_filters(GL_TEXTURE_1D_ARRAY_EXT, GL_REPEAT);
    glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, 0);
    // Scale texels start at 1.0 until build writes the line type's own scale into texel n.
    if (f.texture_float) {
        glGenTextures(1, &g_array.scale);
        glBindTexture(GL_TEXTURE_1D, g_array.scale);
        const std::vector<float> ones(static_cast<size_t>(capacity), 1.0f);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA32F_ARB, capacity, 0, GL_ALPHA, GL_FLOAT,
                     ones.data());
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_1D, 0);
    }
    g_array.capacity = capacity;
    // The patterns live in the array too: build them all again into the new one.
    ogl2_linetype_textures_free_all();
}

// Each width gets all eleven levels rasterised at 1024 >> j texels, hard-edged at level 0 and soft
// below. The same row goes into the line type's own texture and, when the array has room, into
// layer 16 n + w - 1; for line type 3 at width 2 that is layer 49.
int ogl2_linetype_textures_build(int n) {
    LineTypeTexture& entry = linetype_texture(n);
    std::vector<std::uint8_t> row(4 * kTexels);
    glGenTextures(kWidths, entry.textures);
    // n must be below capacity, because layer 16 n + 15 has to exist.
    const bool in_array = g_array.array != 0 && n < g_array.capacity;
    for (int w = 1; w <= kWidths; ++w) {
        glBindTexture(GL_TEXTURE_1D, entry.textures[w - 1]);
        for (int j = 0; j < kLevels; ++j) {
            const int size = kTexels >> j;
            RowWriter writer{row.data(), j == 0};
            linetype_rasterize(n, size, &writer, w, write_texel);
            glTexImage1D(GL_TEXTURE_1D, j, GL_RGBA, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, row.data());
            if (in_array) {
                glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, g_array.array);
                glTexSubImage2D(GL_TEXTURE_1D_ARRAY_EXT, j, 0, kWidths * n + w - 1, size, 1,
                                GL_BGRA, GL_UNSIGNED_BYTE, row.data());
                glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, 0);
            }
        }
        set_filters(GL_TEXTURE_1D, GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    // A pattern without length (nothing above the tolerance) repeats once a
    // model unit rather than dividing by zero.
    const double length = doc_linetype_pattern_length(n);
    // The running length times this scale counts periods: a pattern 10 long gives 0.1, so a
    // running length of 25 lands 2.5 periods in.
    entry.scale = length > 0.0 ? 1.0 / length : 1.0;
    if (g_array.scale != 0 && n < g_array.capacity) {
        const float s = static_cast<float>(entry.scale);
        glBindTexture(GL_TEXTURE_1D, g_array.scale);
        glTexSubImage1D(GL_TEXTURE_1D, 0, n, 1, GL_ALPHA, GL_FLOAT, &s);
        glBindTexture(GL_TEXTURE_1D, 0);
    }
    // The built flag gates freeing, update's rebuild and ogl2_linetype_texture_drawn.
    entry.built = 1;
    return 0;
}

void ogl2_linetype_textures_update() {
    // Growing the array texture frees the old patterns in the shared
    // context; the frame or batch that asked goes on drawing in its own.
    const Ogl2KeepCurrentContext keep;
    // ensure may free every record, so the loop that follows rebuilds all of them into the new
    // array.
    const int count = doc_linetype_count();
    ogl2_linetype_array_textures_ensure(count);
    for (int n = 1; n <= count; ++n) {
        if (!linetype_texture(n).built) ogl2_linetype_textures_build(n);
    }
}

int ogl2_linetype_width_index(float width) {
    // Rounds to the nearest pixel: 1.4 gives 1, 2.5 gives 3, and 20 is clamped to 16.
    const int w = static_cast<int>(width + 0.5f);
    if (w < 2) return 1;
    return w > kWidths ? kWidths : w;
}

// ---- fixed-function line drawing --------------------------------------------------------

void ogl2_linetype_texture_begin() {
    if (!multitexture()) return;
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_1D);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // The chosen mode is remembered so that end switches off exactly what was switched on.
    g_begin_mode = ogl2_texture_alpha_cut_begin();
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

int ogl2_texture_alpha_cut_begin() {
    if (glIsEnabled(GL_MULTISAMPLE)) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_SAMPLE_ALPHA_TO_ONE);
        return 1;
    }
    if (ogl2_gl_features().texture_env_combine) {
        // Colour from the previous unit; alpha = coverage + 0.5, so that
        // only a coverage of at least one half reaches 1.
        const GLfloat half[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        // Texture alpha plus the constant 0.5 is clamped to 1, so a texel alpha of 128 (about
        // 0.502) reaches 1 and passes GL_EQUAL 1, while 127 (about 0.998) fails.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
    } else {
        // Without the combiner, alpha is texture alpha times fragment alpha, and only a product of
        // exactly 1 passes the test.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_EQUAL, 1.0f);
    return 2;
}

void ogl2_linetype_texture_select(int linetype, double scale, float width) {
    if (!multitexture()) return;
    GLint mode = GL_MODELVIEW;
    // The caller's matrix mode is restored at the end, because the scale is loaded into
    // GL_TEXTURE.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glActiveTexture(GL_TEXTURE1);
    if (ogl2_linetype_texture_drawn(linetype) != 1) {
        const LineTypeTexture& entry = linetype_texture(linetype);
        glBindTexture(GL_TEXTURE_1D, entry.textures[ogl2_linetype_width_index(width) - 1]);
        glEnable(GL_TEXTURE_1D);
        // The texture matrix multiplies the running length in s by the line type's scale times the
        // caller's scale, so one period spans one texture unit and GL_REPEAT repeats it. For
        // example, 0.1 times 2 gives 0.2.
        const double k = entry.scale * scale;
        const GLdouble m[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixd(m);
    } else {
        glDisable(GL_TEXTURE_1D);
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(static_cast<GLenum>(mode));
}

int ogl2_linetype_texture_drawn(int linetype) {
    // The range check comes before the record lookup, so an unknown line type is never looked up
    // and draws solid.
    const bool dashed =
        linetype > 1 && linetype <= doc_linetype_count() && linetype_texture(linetype).built;
    return dashed ? linetype : 1;
}

void ogl2_linetype_texture_end() {
    if (!multitexture()) return;
    glActiveTexture(GL_TEXTURE1);
    if (g_begin_mode == 1) {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    } else if (g_begin_mode == 2) {
        glDisable(GL_ALPHA_TEST);
    }
    g_begin_mode = 0;
    // GL_MODULATE is restored in case the alpha cut left the combiner mode on unit 1.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, 0);
    glMatrixMode(GL_TEXTURE);
    // Pops the matrix that begin pushed; each end must pair with one begin.
    glPopMatrix();
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

// Acts on whichever unit is active and pops that unit's texture matrix, so a push on it must come
// first.
void ogl2_linetype_texture_off() {
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Unit 1 is only touched with multitexturing; the final unbind hits the active unit, which is unit
// 0 on the paths above.
void ogl2_linetype_units_unbind() {
    if (multitexture()) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_1D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_1D, 0);
}
