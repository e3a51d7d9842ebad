// Auxiliary construction geometry: reset and release of the hint tables,
// their counts, and the ".hil" side file of a saved project.
#include "input/snap_aux.h"

#include <cstdio>
#include <cstdlib>

#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kLineCapacity = 1000;

}  // namespace

void snap_aux_free(Document* doc) {
    AuxHintTables& h = doc->hints;
    std::free(h.lines);
    std::free(h.circles);
    h = AuxHintTables{};
}

void snap_aux_reset(Document* doc) {
    AuxHintTables& h = doc->hints;
    snap_aux_free(doc);
    h.lines = static_cast<AuxLine*>(std::calloc(kLineCapacity + 1, sizeof(AuxLine)));
    if (!h.lines) return;
    h.line_capacity = kLineCapacity;
    // Two lines through the origin, at 0 and 90 degrees.
    h.lines[1] = AuxLine{0.0, 0.0, 0.0, 0};
    h.lines[2] = AuxLine{0.0, 0.0, 90.0, 0};
    h.line_count = 2;
}

// No command of the viewer draws transient construction geometry yet.
void snap_aux_temp_lines_clear() {}
void snap_aux_temp_points_clear() {}
void snap_aux_marked_circles_free() {}

int snap_aux_line_count(Document* doc, int n) {
    if (n != -1) doc->hints.line_count = n;
    return doc->hints.line_count;
}

int snap_aux_circle_count(Document* doc, int n) {
    if (n != -1) doc->hints.circle_count = n;
    return doc->hints.circle_count;
}

// The block tagged "Hint" is not written yet: the file the save opened for
// it is closed empty.
int snap_aux_write_hint_block(Document* /*doc*/, FILE* file) {
    if (file) std::fclose(file);
    return 0;
}
