// The selection state and its listeners (see selection_state.h).
#include "app/selection_state.h"

#include <new>

namespace {

// One registration in a singly linked list; new ones are pushed at the head, which is why
// listeners are called newest first.
struct Listener {
    Ui2SelectionListener callback;
    void* data;
    Listener* next;
};

Listener* g_head = nullptr;
int g_state = 0;

}  // namespace

// Adding the same callback and data twice makes two entries, and both are called. The answer is
// the current state, so a new listener can start in step without waiting for a change.
int ui2_add_selection_listener(Ui2SelectionListener callback, void* data) {
    if (!callback) return -2;
    auto* l = new (std::nothrow) Listener{callback, data, g_head};
    if (!l) return -1;
    g_head = l;
    return g_state;
}

int ui2_set_selection_state(int value) {
    const int previous = g_state;
    if (value == g_state) return previous;
    // Listeners run before `g_state` is updated, so a callback that asks `ui2_selection_state()`
    // still sees the previous value.
    for (Listener* l = g_head; l; l = l->next) l->callback(value, l->data);
    g_state = value;
    return previous;
}

int ui2_selection_state() {
    return g_state;
}

void ui2_free_selection_listeners() {
    while (g_head) {
        Listener* next = g_head->next;
        delete g_head;
        g_head = next;
    }
}

// Walks a pointer to each link, so the head and inner entries are unlinked the same way, and every
// entry with matching `data` goes.
void ui2_remove_selection_listener(void* data) {
    Listener** link = &g_head;
    while (*link) {
        if ((*link)->data == data) {
            Listener* gone = *link;
            *link = gone->next;
            delete gone;
        } else {
            link = &(*link)->next;
        }
    }
}
