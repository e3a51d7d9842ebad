// The part selection set. See selection_set.h.
#include "input/selection_set.h"

#include "app/frame_access.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/call_journal.h"
#include "model/change_notify.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"

namespace {

IntList g_selection{};

// An element set with slot 0 unused in both columns, as the readers index
// them from 1.
struct ElementSet {
    std::vector<int> items{0};
    std::vector<int> owners{0};
};
ElementSet g_elements[4];  // by kind; slot 0 (parts) unused
int g_edge_filter = 1;

int magnitude(int v) {
    return v < 0 ? -v : v;
}

}  // namespace

const IntList* pick_selection_set() {
    return &g_selection;
}

void pick_selection_free() {
    array_free(&g_selection);
}

int pick_element_selection_set(int kind, int count, const int* items, const int* owners) {
    if (kind < kSelectionPoints || kind > kSelectionFaces || count < 0) return -1;
    std::vector<std::pair<int, int>> entries;  // (owner, item)
    for (int i = 0; i < count; ++i) entries.emplace_back(owners[i], items[i]);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ElementSet& set = g_elements[kind];
    set = ElementSet{};
    for (const auto& [owner, item] : entries) {
        set.owners.push_back(owner);
        set.items.push_back(item);
    }
    return 0;
}

void pick_element_selection_free() {
    for (ElementSet& set : g_elements) set = ElementSet{};
}

SelectionSet pick_selection_set_of(int kind) {
    if (kind == kSelectionParts) {
        return SelectionSet{g_selection.items ? g_selection.count : 0, g_selection.items, nullptr};
    }
    if (kind < kSelectionPoints || kind > kSelectionFaces) return SelectionSet{0, nullptr, nullptr};
    const ElementSet& set = g_elements[kind];
    return SelectionSet{static_cast<int>(set.items.size()) - 1, set.items.data(),
                        set.owners.data()};
}

int pick_edge_visibility_filter(int value) {
    if (value != -1) g_edge_filter = value;
    return g_edge_filter;
}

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

// Menu checks and button texts follow at once.
void input_refresh_command_ui() {
    ui2_refresh_main_frame_command_ui();
}

void pick_deselect_list(Document* doc, const IntList* parts) {
    if (!parts || parts->count < 1 || !parts->items || g_selection.count < 1) return;
    int kept = 0;
    for (int i = 1; i <= g_selection.count; ++i) {
        const int member = g_selection.items[i];
        bool listed = false;
        for (int j = 1; j <= parts->count && !listed; ++j)
            listed = magnitude(parts->items[j]) == magnitude(member);
        if (!listed) g_selection.items[++kept] = member;
    }
    g_selection.count = kept;
    if (doc) doc_parts_update_and_notify(doc, parts, 0x10, 0, 0, 0, 0, 0);
}

void pick_clear_selection_sets(Document* doc) {
    if (g_selection.count < 1) return;
    IntList members{};
    for (int i = 1; i <= g_selection.count; ++i) array_int_append(g_selection.items[i], &members);
    g_selection.count = 0;
    if (doc) doc_parts_update_and_notify(doc, &members, 0x10, 0, 0, 0, 0, 0);
    array_free(&members);
}

void pick_free_selection_sets() {
    pick_selection_free();
    pick_element_selection_free();
}

void pick_select_one(Document* doc, int part) {
    if (part < 1) return;
    IntList one{};
    array_int_append(part, &one);
    pick_select_list(doc, &one, 0);
    array_free(&one);
}

void pick_deselect_one(Document* doc, int part) {
    if (part < 1) return;
    IntList one{};
    array_int_append(part, &one);
    pick_deselect_list(doc, &one);
    array_free(&one);
}

namespace {

// Adds a face to the face set or takes it out, then shows the change.
void face_selection(Document* doc, int face, bool on) {
    if (face < 1 || !doc) return;
    ElementSet& set = g_elements[kSelectionFaces];
    std::vector<int> items, owners;
    for (std::size_t i = 1; i < set.items.size(); ++i) {
        if (magnitude(set.items[i]) == face) continue;
        items.push_back(set.items[i]);
        owners.push_back(set.owners[i]);
    }
    if (on) {
        items.push_back(face);
        owners.push_back(doc_part_of_face(*doc, face));
    }
    pick_element_selection_set(kSelectionFaces, static_cast<int>(items.size()), items.data(),
                               owners.data());
    view_redraw_all(doc);
    view_update_all();
}

}  // namespace

void pick_select_face(Document* doc, int face) {
    face_selection(doc, face, true);
}

void pick_deselect_face(Document* doc, int face) {
    face_selection(doc, face, false);
}

// The point markers of the picking loops come with those loops.
void pick_clear_markers() {}

// The highlights, work lists and markers of picking keep no storage of their
// own yet: the frees are noted.
void pick_free_highlights() {
    call_journal_note("pick_free_highlights");
}
void pick_free_work_lists() {
    call_journal_note("pick_free_work_lists");
}
void pick_free_markers() {
    call_journal_note("pick_free_markers");
}
