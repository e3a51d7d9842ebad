// The model's names for the newest items (input/newest_items.h) and the
// part under the cursor.
#include "input/newest_items.h"
#include "input/pick_loops.h"
#include "model/services_used.h"
#include "views/services_used.h"

void pick_clear_highlights() {
    pick_newest_clear();
}

void pick_get_highlight_list(IntList* out) {
    pick_newest_parts_get(out);
}

void pick_highlight_range(Document* doc, int first_part) {
    pick_newest_parts_from(doc, first_part);
}

void pick_highlight_range_mode(Document* doc, int first, int last, int mode) {
    pick_newest_faces_range(doc, first, last, mode);
}
