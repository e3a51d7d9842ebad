// The model's names for the newest items (input/newest_items.h) and the
// part under the cursor.
#include "input/newest_items.h"
#include "input/pick_loops.h"
#include "model/face_copy_services.h"
#include "model/services_used.h"
#include "model/variable_services.h"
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

// The picking loops do not exist yet: no part is ever under the pointer.
int pick_part_under_cursor(Document*, PickContext*) {
    return 0;
}

// The edge and face picking loops do not exist yet: no edge or face is
// ever picked, so the commands that ask for one end at their first pick.
int pick_edge_for_measure(Document*, PickContext*, SnapResult*, PointInputSettings*,
                          const PointInputOptions&, int* edge, int, int) {
    if (edge) *edge = 0;
    return 0;
}

int pick_face(Document*, PickContext*, int* part, const char*) {
    if (part) *part = 0;
    return 0;
}
