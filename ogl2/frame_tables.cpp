// The pure tables of frame rendering (see frame.h): jittered sub-frame
// samples and their weights, the tiles of a bitmap, un-premultiplying.
#include "ogl2/frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// ---- jitter tables ----------------------------------------------------------------

constexpr int kJitterRows = 17;
// The largest row: ogl2_jitter_sample_count clamps any larger request to it, and it sizes each row
// of the weight table.
constexpr int kJitterMax = 16;

// Samples used for a requested count 0..16.
constexpr int kSampleCount[kJitterRows] = {0, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 16};

// A sample position inside the pixel, each coordinate in 0..1. Subtracting 0.5 gives the offset
// from the centre, so {0.25, 0.75} becomes (-0.25, +0.25).
struct JitterPoint {
    double x, y;
};

// The accumulation-buffer jitter tables of the OpenGL Programming Guide, in
// their published order; positions in 0..1 of a pixel.
constexpr JitterPoint kJitter1[] = {{0.5, 0.5}};
constexpr JitterPoint kJitter2[] = {{0.25, 0.75}, {0.75, 0.25}};
constexpr JitterPoint kJitter4[] = {{0.375, 0.25}, {0.125, 0.75}, {0.875, 0.25}, {0.625, 0.75}};
constexpr JitterPoint kJitter8[] = {{0.5625, 0.4375}, {0.0625, 0.9375}, {0.3125, 0.6875},
                                    {0.6875, 0.8125}, {0.8125, 0.1875}, {0.9375, 0.5625},
                                    {0.4375, 0.0625}, {0.1875, 0.3125}};
constexpr JitterPoint kJitter12[] = {
    {0.4166666666, 0.625}, {0.9166666666, 0.875}, {0.25, 0.375},         {0.4166666666, 0.125},
    {0.75, 0.125},         {0.0833333333, 0.125}, {0.75, 0.625},         {0.25, 0.875},
    {0.5833333333, 0.375}, {0.9166666666, 0.375}, {0.0833333333, 0.625}, {0.5833333333, 0.875}};
constexpr JitterPoint kJitter16[] = {
    {0.375, 0.4375}, {0.625, 0.0625}, {0.875, 0.1875}, {0.125, 0.0625},
    {0.375, 0.6875}, {0.875, 0.4375}, {0.625, 0.5625}, {0.375, 0.9375},
    {0.625, 0.3125}, {0.125, 0.5625}, {0.125, 0.8125}, {0.375, 0.1875},
    {0.875, 0.9375}, {0.875, 0.6875}, {0.125, 0.3125}, {0.625, 0.8125}};

// Only the counts that kSampleCount yields have a row; 0 gives null, which ogl2_jitter_sample
// never indexes because no i passes its bound check then.
const JitterPoint* jitter_row(int samples) {
    switch (samples) {
        case 1:
            return kJitter1;
        case 2:
            return kJitter2;
        case 4:
            return kJitter4;
        case 8:
            return kJitter8;
        case 12:
            return kJitter12;
        case 16:
            return kJitter16;
        default:
            return nullptr;
    }
}

// Rows 1, 2 and 4 weigh their samples equally; rows 8, 12 and 16 by
// exp(-4 r^2) of the distance r from the pixel centre, normalised over the
// row and kept to six significant digits.
struct JitterWeights {
    // Indexed by the sample count itself, not by a row number. Slots at or past a row's count stay
    // zero.
    std::array<std::array<double, kJitterMax>, kJitterRows> w{};
    JitterWeights() {
        for (int n : {1, 2, 4}) {
            for (int i = 0; i < n; ++i) w[n][i] = 1.0 / n;
        }
        for (int n : {8, 12, 16}) {
            const JitterPoint* row = jitter_row(n);
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const double dx = row[i].x - 0.5, dy = row[i].y - 0.5;
                // Example: the sample at (0.5625, 0.4375) has dx 0.0625, dy -0.0625 and r²
                // 0.0078125, so its raw weight is exp(-0.03125) ≈ 0.9692 before normalising.
                w[n][i] = std::exp(-4 * (dx * dx + dy * dy));
                sum += w[n][i];
            }
            for (int i = 0; i < n; ++i) {
                // Printing with %.6g and parsing back rounds each weight to six significant
                // digits, so a row's weights sum to 1 only to that precision.
                char text[32];
                std::snprintf(text, sizeof text, "%.6g", w[n][i] / sum);
                w[n][i] = std::strtod(text, nullptr);
            }
        }
    }
};

const JitterWeights& jitter_weights() {
    // A function-local static: the table is computed once, on the first call, with initialisation
    // that C++ makes thread-safe.
    static const JitterWeights weights;
    return weights;
}

}  // namespace

int ogl2_jitter_sample_count(int requested) {
    // Negative requests give 0 samples. Others step down to the nearest row: 5 gives 4, 13 gives
    // 12, and anything from 16 up gives 16.
    if (requested < 0) return 0;
    return kSampleCount[std::min(requested, kJitterMax)];
}

int ogl2_jitter_sample(int n, int i, double* dx, double* dy, double* weight) {
    const int samples = ogl2_jitter_sample_count(n);
    if (i < 0 || i >= samples) return -1;
    const JitterPoint& p = jitter_row(samples)[i];
    *dx = p.x - 0.5;
    *dy = p.y - 0.5;
    *weight = jitter_weights().w[samples][i];
    return 0;
}

// ---- bitmaps ------------------------------------------------------------------------

int ogl2_bitmap_tiles(int width, int height, int side, BitmapTile* out, int capacity) {
    // A non-positive width or height also yields no tiles.
    if (side < 1 || width < 1 || height < 1) return 0;
    int n = 0;
    for (int y = 0; y < height; y += side) {
        for (int x = 0; x < width; x += side) {
            // Tiles past `capacity` are counted but not stored, so a call with capacity 0 returns
            // the number needed. Example: 100x70 with side 64 gives (0,0,64,64), (64,0,36,64),
            // (0,64,64,6), (64,64,36,6).
            if (n < capacity)
                out[n] = BitmapTile{x, y, std::min(side, width - x), std::min(side, height - y)};
            ++n;
        }
    }
    return n;
}

void ogl2_unpremultiply_pixels(std::uint8_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        // The offset is widened before multiplying, so 4*i cannot overflow int for large counts.
        std::uint8_t* p = pixels + 4 * static_cast<std::ptrdiff_t>(i);
        const int a = p[3];
        if (a <= 0) continue;
        for (int k = 0; k < 3; ++k) {
            // Example: 100 at alpha 128 gives 100*255/128 + 0.5 = 199.7, truncated to 199. A
            // channel above its alpha clamps: 200 at alpha 100 gives 510, stored as 255.
            const int v = static_cast<int>(p[k] * 255.0 / a + 0.5);
            p[k] = static_cast<std::uint8_t>(std::min(255, v));
        }
    }
}
