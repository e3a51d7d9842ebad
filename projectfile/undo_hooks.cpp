// Undo hooks the model calls. Undo snapshots are not kept yet: the calls are
// noted so that callers can be checked.
#include <cstring>

#include "model/document.h"
#include "model/unit_change_services.h"

namespace {
int g_snapshots_armed = 1;
}

UnitChangeCalls& unit_change_calls() {
    static UnitChangeCalls calls;
    return calls;
}

void projfile_undo_checkpoint(Document* doc) {
    UnitChangeCalls& c = unit_change_calls();
    ++c.undo_checkpoints;
    std::memcpy(c.undo_unit, doc->unit_name, sizeof c.undo_unit);
    c.undo_unit[sizeof c.undo_unit - 1] = 0;
}

int projfile_undo_snapshots_armed(int value) {
    if (value != -1) g_snapshots_armed = value;
    return g_snapshots_armed;
}
