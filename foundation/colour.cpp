// RGB <-> HSL, written once as a template so both precisions take the same steps.
#include "foundation/colour.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
void hsl_to_rgb(T* r, T* g, T* b, T hue, T sat, T light) {
    // The chroma c is 2 sat min(light, 1 - light): with sat 1 and light 0.5, c is 1.
    const T c = T(2) * sat * (light < T(0.5) ? light : T(1) - light);
    const T h = T(6) * hue;
    // With hue 1/12, h is 0.5 and x is c (1 - |0.5 - 1|) = 0.5 c.
    const T x = c * (T(1) - std::abs(std::fmod(h, T(2)) - T(1)));
    // m lifts all three channels so that their mean of the largest and smallest equals light.
    const T m = light - c / T(2);
    T rr, gg, bb;
    // Each branch is one sixth of the hue circle; hue 1 (h = 6) reaches the last branch with x =
    // 0, so it gives the same red as hue 0.
    if (h < T(1)) {
        rr = c + m, gg = x + m, bb = m;
    } else if (h < T(2)) {
        rr = x + m, gg = c + m, bb = m;
    } else if (h < T(3)) {
        rr = m, gg = c + m, bb = x + m;
    } else if (h < T(4)) {
        rr = m, gg = x + m, bb = c + m;
    } else if (h < T(5)) {
        rr = x + m, gg = m, bb = c + m;
    } else {
        rr = c + m, gg = m, bb = x + m;
    }
    *r = rr;
    *g = gg;
    *b = bb;
}

template <typename T>
void rgb_to_hsl(T* hue, T* sat, T* light, T r, T g, T b) {
    // Worked: (1, 0.5, 0) gives mx 1, mn 0, d 1 and l 0.5; red is the maximum, so h = 0.5 and hue
    // = 1/12; l is not below 0.5, so sat = 0.5 / 0.5 = 1, which is the colour hsl_to_rgb makes
    // from those values.
    const T mx = std::max({r, g, b});
    const T mn = std::min({r, g, b});
    const T d = mx - mn;
    const T l = (mx + mn) / T(2);
    *light = l;
    if (d < T(0.001)) {
        *hue = T(0);
        *sat = T(0);
        return;
    }
    T h;
    // A tie for the maximum goes to red first, then green; adding 6 before fmod keeps a red hue
    // with g < b in [0, 6).
    if (r == mx)
        h = std::fmod((g - b) / d + T(6), T(6));
    else if (g == mx)
        h = (b - r) / d + T(2);
    else
        h = (r - g) / d + T(4);
    *hue = h / T(6);
    *sat = l < T(0.5) ? d / T(2) / l : d / T(2) / (T(1) - l);
}

}  // namespace

// These wrappers only pick the precision in which the shared template runs.
void color_hsl_to_rgb(double* r, double* g, double* b, double hue, double saturation,
                      double lightness) {
    hsl_to_rgb(r, g, b, hue, saturation, lightness);
}

void color_hsl_to_rgb_f(float* r, float* g, float* b, float hue, float saturation,
                        float lightness) {
    hsl_to_rgb(r, g, b, hue, saturation, lightness);
}

void color_rgb_to_hsl(double* hue, double* saturation, double* lightness, double r, double g,
                      double b) {
    rgb_to_hsl(hue, saturation, lightness, r, g, b);
}

void color_rgb_to_hsl_f(float* hue, float* saturation, float* lightness, float r, float g,
                        float b) {
    rgb_to_hsl(hue, saturation, lightness, r, g, b);
}
