// The view history (see view_history.h).
#include "views/view_history.h"

#include <cstring>
#include <new>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "views/view_messages.h"

namespace {

// Value-initialises every field (null links, zero sequence, layout and cameras, empty plot_state)
// and stamps the entry with the current tick; null when allocation fails, which the push functions
// answer with -1.
ViewHistoryEntry* new_entry() {
    auto* e = new (std::nothrow) ViewHistoryEntry{};
    if (e) e->stamp = ui2_tick_count();
    return e;
}

// A push close behind the cursor replaces it: step back first so that the
// append drops the cursor entry. With a single entry there is nothing to
// step back to, and the push is appended.
int push(ViewHistory* h, ViewHistoryEntry* e) {
    // Stamps are unsigned, so the difference stays small across a clock wrap. Example: cursor
    // stamped 1000, new entry 1300, so 300 < 500 and the cursor steps back; the append then frees
    // the old cursor along with everything newer. The result of view_history_back is ignored: at
    // the first entry it fails, the cursor stays, and the append keeps both entries.
    if (h->cursor && e->stamp - h->cursor->stamp < kViewHistoryMergeMs) view_history_back(h);
    return view_history_append(h, e);
}

constexpr int kGateClassView = 4;
// The plot view's commands ask with the plot class: the 3D view's class
// would switch the main window to the 3D view first.
constexpr int kGateClassPlotView = 16;

// Steps in one direction, hands the view to the window, and steps back when
// the window refuses it.
int step(ViewHistory* h, WindowHandle window, bool backwards, bool plot) {
    // A refused gate returns -1 before the cursor moves.
    if (!ui2_command_gate(plot ? kGateClassPlotView : kGateClassView, 0, nullptr)) return -1;
    // At either end, or in an empty history, -1 is returned and nothing is sent.
    if ((backwards ? view_history_back(h) : view_history_forward(h)) != 0) return -1;
    ViewHistoryEntry* e = h->cursor;
    const intptr_t answer =
        plot ? platform_send_message(window, kViewMsgSetPlotView, 0,
                                     reinterpret_cast<intptr_t>(e->plot_state.data()))
             : platform_send_message(window, kViewMsgSetLayout, static_cast<uintptr_t>(e->layout),
                                     reinterpret_cast<intptr_t>(e->cameras));
    // The reverse step always succeeds because the cursor has just moved in the other direction,
    // so it lands on the entry it started from.
    if (answer < 0) {
        if (backwards)
            view_history_forward(h);
        else
            view_history_back(h);
        return -2;
    }
    // Only an accepted view is redrawn, and across all panes.
    platform_send_message(window, kViewMsgRedraw, kViewAllPanes, 0);
    return 0;
}

}  // namespace

void view_history_init(ViewHistory* h, int maximum) {
    h->cursor = nullptr;
    h->oldest = nullptr;
    h->maximum = maximum < 1 ? 1 : maximum;
}

void view_history_free_chain(ViewHistoryEntry* e) {
    while (e) {
        ViewHistoryEntry* next = e->next;
        delete e;
        e = next;
    }
}

void view_history_free(ViewHistory* h) {
    view_history_free_chain(h->oldest);
    h->oldest = nullptr;
    h->cursor = nullptr;
}

int view_history_append(ViewHistory* h, ViewHistoryEntry* e) {
    // Going back and then appending drops the forward entries. Example: cursor at sequence 3 with
    // newer entries 4 and 5; those two are freed and the new entry gets sequence 4.
    if (h->cursor) {
        view_history_free_chain(h->cursor->next);
        h->cursor->next = e;
        e->previous = h->cursor;
        e->next = nullptr;
        e->sequence = h->cursor->sequence + 1;
        h->cursor = e;
        view_history_trim(h);
    } else {
        // With no cursor, whatever is still linked from oldest is freed, and the entry starts the
        // chain at sequence 0.
        view_history_free(h);
        e->previous = nullptr;
        e->next = nullptr;
        e->sequence = 0;
        h->cursor = e;
        h->oldest = e;
    }
    return 0;
}

void view_history_trim(ViewHistory* h) {
    // Sequences are never renumbered, so cursor minus oldest plus 1 is the count up to the cursor.
    // Example: maximum 128, oldest 0, cursor 128 gives 129 > 128, so entry 0 is dropped; with
    // oldest 1 the count is 128 and the loop stops. The oldest != cursor test always keeps the
    // cursor.
    while (h->cursor && h->oldest && h->oldest != h->cursor &&
           h->cursor->sequence - h->oldest->sequence + 1 > h->maximum) {
        ViewHistoryEntry* old = h->oldest;
        h->oldest = old->next;
        // Because old is not the cursor, a newer entry exists, so the new oldest is not null.
        h->oldest->previous = nullptr;
        delete old;
    }
}

int view_history_back(ViewHistory* h) {
    if (!h->cursor) return -2;
    if (!h->cursor->previous) return -1;
    h->cursor = h->cursor->previous;
    return 0;
}

int view_history_forward(ViewHistory* h) {
    if (!h->cursor) return -2;
    if (!h->cursor->next) return -1;
    h->cursor = h->cursor->next;
    return 0;
}

int view_history_count(const ViewHistory* h) {
    int n = 0;
    // Counts the entries newer than the cursor as well.
    for (const ViewHistoryEntry* e = h->oldest; e; e = e->next) ++n;
    return n;
}

int view_history_push_3d(ViewHistory* h, int layout, const ViewCamera* cameras) {
    ViewHistoryEntry* e = new_entry();
    if (!e) return -1;
    e->layout = layout;
    // A null cameras pointer leaves the zeroed cameras in place.
    if (cameras) std::memcpy(e->cameras, cameras, sizeof(ViewCamera) * (layout == 1 ? 1 : 4));
    return push(h, e);
}

int view_history_push_plot(ViewHistory* h, const void* state, std::size_t size) {
    ViewHistoryEntry* e = new_entry();
    if (!e) return -1;
    // assign may throw std::bad_alloc; the entry is freed and -1 returned. A null state records an
    // empty plot_state whatever its size.
    try {
        const auto* bytes = static_cast<const unsigned char*>(state);
        if (bytes) e->plot_state.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        delete e;
        return -1;
    }
    return push(h, e);
}

int view_history_previous_3d(ViewHistory* h, WindowHandle w) {
    return step(h, w, true, false);
}
int view_history_next_3d(ViewHistory* h, WindowHandle w) {
    return step(h, w, false, false);
}
int view_history_previous_plot(ViewHistory* h, WindowHandle w) {
    return step(h, w, true, true);
}
int view_history_next_plot(ViewHistory* h, WindowHandle w) {
    return step(h, w, false, true);
}
