// Colour conversion between RGB and HSL, every component in 0..1.
// Used by the pens (muted colours) and the image adjustments. The `_f`
// variants take the same steps in single precision. Prefix color_.
#pragma once

void color_hsl_to_rgb(double* r, double* g, double* b, double hue, double saturation,
                      double lightness);
void color_hsl_to_rgb_f(float* r, float* g, float* b, float hue, float saturation, float lightness);

// A colour whose channels differ by less than 0.001 counts as grey: hue and
// saturation 0.
void color_rgb_to_hsl(double* hue, double* saturation, double* lightness, double r, double g,
                      double b);
void color_rgb_to_hsl_f(float* hue, float* saturation, float* lightness, float r, float g, float b);
