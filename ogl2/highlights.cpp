// The highlight segment list. See highlights.h.
#include "ogl2/highlights.h"

#include <new>
#include <cstddef>
#include <vector>

namespace {

std::vector<HighlightSegment>& segments() {
    static std::vector<HighlightSegment> list;
    return list;
}

int g_switch = 0;

}  // namespace

int ogl2_highlight_switch(int value) {
    if (value >= 0) g_switch = value;
    return g_switch;
}

void ogl2_highlight_draw(double, int) {}

void ogl2_highlight_draw_shaded(ViewTransform*, double, int) {}

int ogl2_highlight_add(const HighlightSegment* segment) {
    try {
        segments().push_back(*segment);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(segments().size());
}

void ogl2_highlight_clear() {
    g_switch = 0;
    std::vector<HighlightSegment>().swap(segments());
}

int ogl2_highlight_count() {
    return static_cast<int>(segments().size());
}

void ogl2_highlight_get(HighlightSegment* out, int i) {
    if (i < 1 || i > ogl2_highlight_count()) return;
    *out = segments()[static_cast<size_t>(i) - 1];
}
