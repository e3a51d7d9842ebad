// The pure rules of the render passes (see render_passes.h): which edge
// runs a request draws, and the colours of the ground plane.
#include "ogl2/render_passes.h"

#include <algorithm>

#include "model/pens.h"

// A run is requested when each of its ordinary, no-faces and highlighted bits is also in request;
// other flag bits are ignored, and a run with none of the three always passes. Example: ordinary
// plus highlighted against a request of highlighted alone leaves the ordinary bit, so 0.
int ogl2_edge_run_requested(int run_flags, int request) {
    const int kinds = run_flags & (kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted);
    return (kinds & ~request) == 0 ? 1 : 0;
}

void ogl2_ground_plane_colour(const Document& doc, float out[4]) {
    double r, g, b;
    doc_background_mean_colour(doc, &r, &g, &b);
    out[0] = float(r);
    out[1] = float(g);
    out[2] = float(b);
    // The plane keeps the background's mean colour and is drawn at alpha 0.4.
    out[3] = 0.4f;
}

void ogl2_shadow_colour(const Document& doc, int overlay_mode, float out[4]) {
    // Outside an interactive window the shadow is a fixed translucent black.
    if (overlay_mode != kOverlayWindow) {
        out[0] = out[1] = out[2] = 0;
        out[3] = 0.25f;
        return;
    }
    double r, g, b;
    doc_background_mean_colour(doc, &r, &g, &b);
    // To hue, saturation, lightness; less saturated and darker; back.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d > 0) {
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // Quarter the saturation; lightness drops by 0.2 but not below 0.
    s *= 0.25;
    l = std::max(0.0, l - 0.2);
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // A grey background gives d = 0 and so s = 0. Example: mean (0.5, 0.5, 0.5) gives l = 0.3 and
    // a shadow of (0.3, 0.3, 0.3, 0.4).
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3);
        g = hue(p, q, h);
        b = hue(p, q, h - 1.0 / 3);
    }
    out[0] = float(r);
    out[1] = float(g);
    out[2] = float(b);
    out[3] = 0.4f;
}
