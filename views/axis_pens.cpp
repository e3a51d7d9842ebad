// The pens of the axes, as the axis cross and the overlays draw them.
#include "model/document.h"
#include "ogl2/services_used.h"

namespace {

// Overlay pens at their default numbers.
constexpr int kUcsAxisPen = 27;
constexpr int kXAxisPen = 23;
constexpr int kYAxisPen = 24;
constexpr int kZAxisPen = 33;
constexpr int kAxisPen = 25;

}  // namespace

void view_axis_pens(const Document& doc, int pens[3]) {
    if (doc.ucs.on) {
        pens[0] = pens[1] = pens[2] = kUcsAxisPen;
    } else if (doc.settings.AchsenFarbig) {
        pens[0] = kXAxisPen;
        pens[1] = kYAxisPen;
        pens[2] = kZAxisPen;
    } else {
        pens[0] = pens[1] = pens[2] = kAxisPen;
    }
}
