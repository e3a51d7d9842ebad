// The part selection set. See selection_set.h.
#include "input/selection_set.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/change_notify.h"
#include "model/services_used.h"

namespace {

IntList g_selection{};

int magnitude(int v) { return v < 0 ? -v : v; }

}  // namespace

const IntList* pick_selection_set() { return &g_selection; }

void pick_selection_free() { array_free(&g_selection); }

void pick_select_list(Document* doc, const IntList* parts, int state) {
    if (!parts || parts->count < 1 || !parts->items) return;
    std::vector<int> members;
    for (int i = 1; i <= g_selection.count; ++i) members.push_back(g_selection.items[i]);
    for (int i = 1; i <= parts->count; ++i) {
        const int part = magnitude(parts->items[i]);
        if (part < 1) continue;
        // A part is held once, in the state it was selected last.
        std::erase_if(members, [part](int m) { return magnitude(m) == part; });
        members.push_back(state != 0 ? -part : part);
    }
    std::sort(members.begin(), members.end(),
              [](int a, int b) { return magnitude(a) < magnitude(b); });
    g_selection.count = 0;
    for (int m : members) {
        if (array_int_append(m, &g_selection) < 0) break;
    }
    // Highlighting is part of the parts' display data: announce it.
    doc_parts_update_and_notify(doc, parts, 0x10, 0, 0, 0, 0, 0);
}

void input_refresh_command_ui() {
    // No main frame exists yet: nothing to bring up to date.
}
