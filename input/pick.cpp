// Picking: highlight lists and selection sets.
#include "model/face_copy_services.h"
#include "model/services_used.h"
#include "views/services_used.h"

void pick_clear_highlights() {
    // No highlight lists exist yet.
}

void pick_get_highlight_list(IntList* out) {
    // No highlight lists exist yet: the copy is empty.
    if (out) out->count = 0;
}

// Highlights are not drawn yet: the calls are noted so that callers can be
// checked.
HighlightCalls& highlight_calls() {
    static HighlightCalls calls;
    return calls;
}

void pick_highlight_range(Document* doc, int first_part) {
    if (!doc || first_part > doc->parts.count) return;
    ++highlight_calls().part_ranges;
    highlight_calls().last_first_part = first_part;
}

void pick_highlight_range_mode(Document*, int first, int last, int mode) {
    HighlightCalls& c = highlight_calls();
    ++c.mode_ranges;
    c.last_first = first;
    c.last_last = last;
    c.last_mode = mode;
}

void pick_deselect_faces(Document*, const IntList* faces, int) {
    HighlightCalls& c = highlight_calls();
    ++c.face_deselections;
    c.deselected_faces = faces ? faces->count : 0;
}

// The picking loops do not exist yet: no part is ever under the pointer.
int pick_part_under_cursor(Document*, PickContext*) {
    return 0;
}
