// The ordered-dither matrix of the ray tracer: one 16 x 16 matrix shared by
// the texture conversion (raytracer/rt_texture.h) and the output encoding
// (raytracer/rt_output.h), so re-quantised texels and output pixels carry
// the same pattern. Element k = 16 x row + column; a byte is made as
// floor(v x 255 + 0.5 + D[k']) with a channel's own index k' into it.
// Prefix rt_.
#pragma once

#include <array>
#include <cstdint>

// The rank of each element, a permutation of 0..255.
inline constexpr std::array<uint8_t, 256> kRtDitherRanks = {
    140, 29,  177, 9,   193, 64,  130, 72,  158, 98,  194, 22,  209, 78,  178, 119,  //
    70,  245, 110, 219, 47,  242, 18,  215, 38,  247, 55,  134, 48,  249, 3,   213,  //
    171, 16,  150, 77,  157, 102, 167, 122, 152, 87,  190, 118, 184, 86,  147, 96,   //
    50,  210, 57,  234, 21,  197, 41,  207, 2,   226, 30,  239, 19,  223, 39,  236,  //
    129, 90,  174, 116, 137, 94,  251, 89,  133, 103, 160, 92,  141, 105, 164, 127,  //
    33,  252, 1,   224, 35,  198, 15,  187, 37,  196, 54,  186, 67,  203, 11,  221,  //
    182, 109, 144, 79,  168, 59,  146, 74,  232, 125, 217, 13,  255, 51,  191, 76,   //
    60,  201, 26,  218, 123, 238, 107, 176, 8,   159, 80,  142, 117, 163, 97,  148,  //
    243, 43,  179, 66,  149, 56,  208, 63,  246, 46,  227, 36,  214, 27,  230, 6,    //
    121, 136, 101, 248, 10,  183, 23,  128, 95,  153, 108, 170, 71,  132, 84,  172,  //
    228, 17,  195, 83,  202, 114, 229, 69,  200, 25,  185, 0,   244, 111, 212, 45,   //
    68,  173, 52,  156, 28,  139, 49,  165, 120, 231, 93,  205, 61,  161, 24,  151,  //
    220, 88,  240, 106, 216, 75,  241, 5,   192, 31,  135, 40,  188, 81,  253, 113,  //
    34,  131, 4,   169, 42,  162, 100, 143, 82,  250, 73,  211, 126, 138, 12,  166,  //
    189, 99,  225, 124, 254, 20,  206, 44,  180, 112, 154, 7,   237, 58,  199, 91,   //
    53,  204, 62,  145, 85,  181, 115, 233, 14,  222, 65,  175, 104, 155, 32,  235,  //
};

// The offsets D[k] = (rank + 0.5) / 256 - 0.5, each in -0.498..0.498.
inline constexpr std::array<float, 256> kRtDither = [] {
    std::array<float, 256> d{};
    for (int k = 0; k < 256; ++k)
        d[k] = (static_cast<float>(kRtDitherRanks[k]) + 0.5f) / 256.0f - 0.5f;
    return d;
}();

// floor(v x 255 + 0.5 + offset), kept in 0..255 (v may lie outside 0..1 and
// may be NaN, which gives 0).
inline uint8_t rt_dither_byte(float v, float offset) {
    const float x = v * 255.0f + 0.5f + offset;
    if (!(x >= 1.0f)) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<int>(x));
}
