// The built-in textures (see builtin_textures.h).
#include "platform/gl_headers.h"

#include "ogl2/builtin_textures.h"

#include <array>
#include <cmath>
#include <vector>

#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"

namespace {

GLuint g_sprite = 0;
GLuint g_shadow = 0;

// Opaque column spans of the star, row by row: up to two inclusive spans;
// {-1, -1} ends a row.
struct Span {
    int first, last;
};
struct StarRow {
    Span a, b;
};
constexpr Span kNone{-1, -1};
constexpr std::array<StarRow, kStarSpriteSize> kStarRows = {{
    {{15, 16}, kNone},   {{15, 16}, kNone},   {{15, 16}, kNone},                      // 0-2
    {{14, 17}, kNone},   {{14, 17}, kNone},                                           // 3-4
    {{13, 18}, kNone},   {{13, 18}, kNone},   {{13, 18}, kNone},                      // 5-7
    {{12, 19}, kNone},   {{12, 19}, kNone},                                           // 8-9
    {{2, 29}, kNone},    {{1, 30}, kNone},    {{2, 29}, kNone},    {{3, 28}, kNone},  // 10-13
    {{4, 27}, kNone},    {{6, 25}, kNone},    {{7, 24}, kNone},    {{8, 23}, kNone},  // 14-17
    {{9, 22}, kNone},    {{9, 22}, kNone},                                            // 18-19
    {{8, 23}, kNone},    {{8, 23}, kNone},    {{8, 23}, kNone},    {{8, 23}, kNone},  // 20-23
    {{7, 13}, {18, 24}}, {{7, 12}, {19, 24}}, {{7, 10}, {21, 24}},                    // 24-26
    {{6, 9}, {22, 25}},  {{6, 7}, {24, 25}},                                          // 27-28
    {kNone, kNone},      {kNone, kNone},      {kNone, kNone},                         // 29-31
}};

// The shadow's edge profile: 0 at the open side, 255 at the covered side,
// an S-curve that is point-symmetric about (127.5, 127.5), so that
// f(255 - x) = 255 - f(x). On the lower half it is a monotone cubic through
// these knots (the last slope is the one at the centre).
constexpr double kKnotX[] = {0, 2, 16, 31, 64, 127.5};
constexpr double kKnotY[] = {0, 0, 7, 18, 50, 127.5};
constexpr int kKnots = 6;
constexpr double kCentreSlope = 1.25;

double profile_lower_half(double x) {
    double slope[kKnots];
    double secant[kKnots - 1];
    for (int i = 0; i + 1 < kKnots; ++i)
        secant[i] = (kKnotY[i + 1] - kKnotY[i]) / (kKnotX[i + 1] - kKnotX[i]);
    slope[0] = 0.0;
    slope[kKnots - 1] = kCentreSlope;
    for (int i = 1; i + 1 < kKnots; ++i) {
        // Weighted harmonic mean keeps the curve monotone (Fritsch-Carlson).
        const double h0 = kKnotX[i] - kKnotX[i - 1];
        const double h1 = kKnotX[i + 1] - kKnotX[i];
        if (secant[i - 1] * secant[i] <= 0.0) {
            slope[i] = 0.0;
        } else {
            const double w1 = 2 * h1 + h0;
            const double w2 = h1 + 2 * h0;
            slope[i] = (w1 + w2) / (w1 / secant[i - 1] + w2 / secant[i]);
        }
    }
    int i = 0;
    while (i + 2 < kKnots && x > kKnotX[i + 1]) ++i;
    const double h = kKnotX[i + 1] - kKnotX[i];
    const double t = (x - kKnotX[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * kKnotY[i] + (t3 - 2 * t2 + t) * h * slope[i] +
           (-2 * t3 + 3 * t2) * kKnotY[i + 1] + (t3 - t2) * h * slope[i + 1];
}

double profile(double x) {
    return x <= 127.5 ? profile_lower_half(x) : 255.0 - profile_lower_half(255.0 - x);
}

void set_filters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

GLuint make_sprite() {
    // The levels are made here rather than by glGenerateMipmap: a software
    // driver compiles a shader for that, which costs more of the start than
    // everything else about the textures.
    std::vector<std::uint8_t> level(kStarSpriteSize * kStarSpriteSize * 4);
    std::vector<std::uint8_t> next(level.size() / 4);
    ogl2_star_sprite_pixels(level.data());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    set_filters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int l = 0, size = kStarSpriteSize;; ++l, size /= 2) {
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        if (size == 1) break;
        ogl2_sprite_half_level(level.data(), size, next.data());
        level.swap(next);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

GLuint make_shadow() {
    std::vector<std::uint8_t> level0(kShadowSize * kShadowSize);
    ogl2_shadow_alpha(level0.data());
    std::vector<std::uint8_t> level(level0.size());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    set_filters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int l = 0; l < kShadowLevels; ++l) {
        const int size = kShadowSize >> l;
        const std::uint8_t* data = level0.data();
        if (l > 0) {
            ogl2_shadow_level(level0.data(), l, level.data());
            data = level.data();
        }
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, size, size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, data);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

}  // namespace

void ogl2_star_sprite_pixels(std::uint8_t out[kStarSpriteSize * kStarSpriteSize * 4]) {
    for (int row = 0; row < kStarSpriteSize; ++row) {
        const StarRow& r = kStarRows[static_cast<size_t>(row)];
        for (int col = 0; col < kStarSpriteSize; ++col) {
            const bool inside =
                (col >= r.a.first && col <= r.a.last) || (col >= r.b.first && col <= r.b.last);
            std::uint8_t* p = out + (row * kStarSpriteSize + col) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = inside ? 255 : 0;
        }
    }
}

void ogl2_sprite_half_level(const std::uint8_t* rgba, int size, std::uint8_t* out) {
    // Two texels are blended first along x, then the two results along y,
    // each time rounding a half up: not the rounded mean of all four.
    const auto half = [](int a, int b) { return (a + b + 1) / 2; };
    const int half_size = size / 2;
    for (int y = 0; y < half_size; ++y)
        for (int x = 0; x < half_size; ++x)
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int dx, int dy) {
                    return int{rgba[((2 * y + dy) * size + 2 * x + dx) * 4 + c]};
                };
                out[(y * half_size + x) * 4 + c] = static_cast<std::uint8_t>(
                    half(half(at(0, 0), at(1, 0)), half(at(0, 1), at(1, 1))));
            }
}

void ogl2_shadow_alpha(std::uint8_t out[kShadowSize * kShadowSize]) {
    double f[kShadowSize];
    for (int x = 0; x < kShadowSize; ++x) f[x] = profile(x);
    // Product of the profile across x and the mirrored profile down y; the
    // product is what makes the table symmetric about the anti-diagonal.
    for (int y = 0; y < kShadowSize; ++y)
        for (int x = 0; x < kShadowSize; ++x)
            out[y * kShadowSize + x] =
                static_cast<std::uint8_t>(std::lround(f[x] * f[kShadowSize - 1 - y] / 255.0));
}

void ogl2_shadow_level(const std::uint8_t* level0, int level, std::uint8_t* out) {
    const int size = kShadowSize >> level;
    const int block = 1 << level;
    const long count = static_cast<long>(block) * block;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            long sum = 0;
            for (int by = 0; by < block; ++by)
                for (int bx = 0; bx < block; ++bx)
                    sum += level0[(y * block + by) * kShadowSize + x * block + bx];
            out[y * size + x] = static_cast<std::uint8_t>((sum + count / 2) / count);
        }
}

unsigned ogl2_point_sprite_texture() {
    return g_sprite;
}
unsigned ogl2_shadow_texture() {
    return g_shadow;
}

int ogl2_create_hard_coded_textures() {
    ogl2_make_shared_context_current();
    if (QOpenGLContext::currentContext() == nullptr) return 0;
    if (g_sprite == 0) g_sprite = make_sprite();
    if (g_shadow == 0) g_shadow = make_shadow();
    return 0;
}

void ogl2_delete_hard_coded_textures() {
    if (ogl2_shared_context() == nullptr) {
        g_sprite = g_shadow = 0;  // gone with the context
        return;
    }
    ogl2_make_shared_context_current();
    for (GLuint* name : {&g_sprite, &g_shadow}) {
        if (*name != 0) glDeleteTextures(1, name);
        *name = 0;
    }
}
