// Layers and layer sets. See layers.h.
#include "model/layers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/change_notify.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"

namespace {

// The layer-list-changed flag: tells the footer bar to refill its layer box.
int g_list_dirty = 0;

// The result buffer of doc_layer_name, shared with the default-name test.
char g_name[kLayerNameLength];

// Valid layers are 1..kLayerCount. Slot 0 exists in the columns but is never treated as a layer by
// these checks.
bool in_range(int layer) {
    return layer >= 1 && layer <= kLayerCount;
}

// Only the character '1' means on. A '0', or the zero byte a fresh column starts with, is off, and
// so is a missing column.
bool flag_on(const char* flags, int layer) {
    return flags && in_range(layer) && flags[layer] == '1';
}

char* zeroed_string(int n) {
    // Allocates n + 2 zeroed bytes, so indexes 0..n are usable and a terminating zero remains. For
    // n = 256 that is 258 bytes, with every switch starting off.
    return static_cast<char*>(std::calloc(static_cast<std::size_t>(n) + 2, 1));
}

// The layer a part is read on: its stored layer, or the current one where
// the stored value names no layer.
int part_layer(const Document& doc, int part) {
    return doc_part_layer_of(doc, part);
}

bool part_hidden(const Document& doc, int part) {
    return doc_part_is_hidden(doc, part) != 0;
}

// A part that does not exist is neither selectable nor changeable.
bool no_part(const Document& doc, int part) {
    // Parts outside 1..count and hidden parts count as missing.
    return part < 1 || part > doc.parts.count || part_hidden(doc, part);
}

}  // namespace

// =============================================================================
// Table life cycle
// =============================================================================

int doc_layer_flags_alloc(LayerFlags* f, int n) {
    // The old columns are freed first, so calling this again on the same flags does not leak. For
    // n < 0 the flags are left all null.
    doc_layer_flags_free(f);
    if (n < 0) return -1;
    f->visible = zeroed_string(n);
    f->selectable = zeroed_string(n);
    f->changeable = zeroed_string(n);
    // On any failed allocation all three columns are freed, so the flags are never left half
    // allocated.
    if (!f->visible || !f->selectable || !f->changeable) {
        doc_layer_flags_free(f);
        return -1;
    }
    return 0;
}

void doc_layer_flags_free(LayerFlags* f) {
    std::free(f->visible);
    std::free(f->selectable);
    std::free(f->changeable);
    *f = LayerFlags{};
}

int doc_layer_table_alloc(LayerTable* t, int n) {
    // The other columns are replaced too: what was there is freed first.
    std::free(t->names);
    std::free(t->pens);
    std::free(t->linetypes);
    t->names = nullptr;
    t->pens = nullptr;
    t->linetypes = nullptr;
    if (doc_layer_flags_alloc(&t->flags, n) < 0) {
        // State -1 marks the table as not allocated; the name, pen and line type columns are
        // already null at this point.
        t->state = -1;
        return -1;
    }
    const std::size_t slots = static_cast<std::size_t>(n) + 2;
    t->pens = static_cast<int*>(std::calloc(slots, sizeof(int)));
    t->linetypes = static_cast<int*>(std::calloc(slots, sizeof(int)));
    t->names = static_cast<char(*)[kLayerNameLength]>(std::calloc(slots, kLayerNameLength));
    if (!t->pens || !t->linetypes || !t->names) {
        // doc_layer_table_free frees whatever was allocated and sets state to -1.
        doc_layer_table_free(t);
        return -1;
    }
    t->state = 0;
    return 0;
}

void doc_layer_table_free(LayerTable* t) {
    doc_layer_flags_free(&t->flags);
    std::free(t->names);
    std::free(t->pens);
    std::free(t->linetypes);
    *t = LayerTable{};
    t->state = -1;
}

void doc_layer_table_defaults(LayerTable* t) {
    // Nothing is filled unless all six columns exist. The loop writes slots 0..kLayerCount
    // whatever n the table was allocated with, so the columns must hold at least kLayerCount + 1
    // entries. Slot 0 gets the name "000".
    if (!t->flags.visible || !t->flags.selectable || !t->flags.changeable || !t->names ||
        !t->pens || !t->linetypes)
        return;
    for (int i = 0; i <= kLayerCount; ++i) {
        t->flags.visible[i] = '1';
        t->flags.selectable[i] = '1';
        t->flags.changeable[i] = '1';
        t->pens[i] = 1;
        t->linetypes[i] = 1;
        doc_layer_default_name(i, t->names[i]);
    }
    // State 1 marks a table filled with defaults.
    t->state = 1;
}

void doc_layer_flags_copy(LayerFlags* d, const LayerFlags* s) {
    // Exactly kLayerFlagsLength bytes are copied per column. A column missing on either side is
    // skipped, and the destination keeps its old content there.
    const std::size_t n = kLayerFlagsLength;
    if (d->visible && s->visible) std::memcpy(d->visible, s->visible, n);
    if (d->selectable && s->selectable) std::memcpy(d->selectable, s->selectable, n);
    if (d->changeable && s->changeable) std::memcpy(d->changeable, s->changeable, n);
}

void doc_layer_table_copy(LayerTable* d, const LayerTable* s) {
    if (d == s) return;
    // The state is copied even when some columns are missing and skipped below.
    d->state = s->state;
    doc_layer_flags_copy(&d->flags, &s->flags);
    const std::size_t slots = kLayerCount + 2;
    if (d->pens && s->pens) std::memcpy(d->pens, s->pens, slots * sizeof(int));
    if (d->linetypes && s->linetypes) std::memcpy(d->linetypes, s->linetypes, slots * sizeof(int));
    if (d->names && s->names) std::memcpy(d->names, s->names, slots * kLayerNameLength);
}

void doc_layer_default_name(int n, char* buffer) {
    // The buffer must hold kLayerNameLength bytes. Layer 7 becomes "007" and layer 123 becomes
    // "123".
    std::snprintf(buffer, kLayerNameLength, "%03d", n);
}

int doc_reset_layer_table(LayerTable* table) {
    // On failure the table is left freed with state -1, and that result is passed on.
    const int rc = doc_layer_table_alloc(table, doc_layer_count_max());
    if (rc < 0) return rc;
    doc_layer_table_defaults(table);
    return 0;
}

// =============================================================================
// Per-layer queries
// =============================================================================

int doc_layer_count_max() {
    return kLayerCount;
}

int doc_layer_is_visible(const Document& doc, int layer, int sheet, int viewport) {
    if (!in_range(layer)) return 0;
    // Sheet 0 uses the document's own visible switches. Any other sheet uses the viewport's layer
    // string, and a missing string makes every layer invisible.
    if (sheet == 0) return flag_on(doc.layers.flags.visible, layer) ? 1 : 0;
    const char* own = plot_viewport_layer_string(doc, sheet, viewport);
    return own && own[layer] == '1' ? 1 : 0;
}

int doc_layer_is_selectable(const Document& doc, int layer) {
    return flag_on(doc.layers.flags.selectable, layer) ? 1 : 0;
}

int doc_layer_is_changeable(const Document& doc, int layer) {
    return flag_on(doc.layers.flags.changeable, layer) ? 1 : 0;
}

int doc_layer_set_visible(Document* doc, int layer, int on) {
    char* v = doc->layers.flags.visible;
    if (!in_range(layer) || !v) return -1;
    // Answers the previous switch (0 or 1), or -1 when the layer is out of range or the column is
    // missing. Callers can tell from this whether anything changed.
    const int was = v[layer] == '1' ? 1 : 0;
    v[layer] = on ? '1' : '0';
    return was;
}

const char* doc_layer_name(const Document& doc, int layer) {
    // The answer lives in the shared static buffer, so the next call overwrites it. Layer 0 is
    // accepted; out-of-range layers and a missing name column give "".
    if (!doc.layers.names || layer < 0 || layer > kLayerCount) {
        g_name[0] = '\0';
    } else {
        string_copy_bounded(g_name, doc.layers.names[layer], kLayerNameLength);
    }
    return g_name;
}

int doc_layer_has_default_name(const Document& doc, int layer) {
    // This call reuses the shared name buffer, so a name returned earlier by doc_layer_name is
    // overwritten. For layer 7 both "007" and "7" count as default.
    const char* name = doc_layer_name(doc, layer);
    char padded[kLayerNameLength];
    char plain[kLayerNameLength];
    std::snprintf(padded, sizeof padded, "%03d", layer);
    std::snprintf(plain, sizeof plain, "%d", layer);
    return std::strcmp(name, padded) == 0 || std::strcmp(name, plain) == 0 ? 1 : 0;
}

int doc_layer_pen(const Document& doc, int layer) {
    // Answers 0 for a missing column or a layer outside 0..kLayerCount; slot 0 is readable.
    if (!doc.layers.pens || layer < 0 || layer > kLayerCount) return 0;
    return doc.layers.pens[layer];
}

int doc_layer_linetype(const Document& doc, int layer) {
    if (!doc.layers.linetypes || layer < 0 || layer > kLayerCount) return 0;
    return doc.layers.linetypes[layer];
}

int doc_layer_or_current(const Document& doc, int layer) {
    // Any layer of 0 or below stands for the current layer.
    return layer > 0 ? layer : doc_current_layer(doc);
}

int doc_layer_part_count(const Document& doc, int layer) {
    int n = 0;
    for (int p = 1; p <= doc.parts.count; ++p) {
        // part_layer counts parts without a stored layer toward the current layer.
        if (part_layer(doc, p) == layer) ++n;
    }
    return n;
}

int doc_layer_has_parts(const Document& doc, int layer) {
    for (int p = 1; p <= doc.parts.count; ++p) {
        if (part_layer(doc, p) == layer) return 1;
    }
    return 0;
}

int doc_layer_used_by_dimensions(const Document& doc, int layer) {
    const Dimension* r = doc.dims.records;
    for (int i = 1; r && i <= doc.dims.count; ++i) {
        // Records are indexed from 1, and slots of type -1 are skipped.
        if (r[i].type != -1 && r[i].layer == layer) return 1;
    }
    return 0;
}

int doc_layer_used_by_texts(Document* doc, int layer) {
    for (int i = 1; i <= doc->text_count; ++i) {
        if (text2d_layer(doc, -1, i) == layer) return 1;
    }
    return 0;
}

int doc_layer_after_last(const Document& doc) {
    int highest = 0;
    for (int p = 1; p <= doc.parts.count; ++p) {
        const int l = part_layer(doc, p);
        if (l > highest) highest = l;
    }
    const int after = highest + 1;
    // The answer is the larger of highest + 1 and kLayerCount + 1. With a highest part layer of 12
    // and kLayerCount 256, that is 257.
    return after > kLayerCount + 1 ? after : kLayerCount + 1;
}

int doc_layer_parts_changed(Document* doc, int layer) {
    int any = 0;
    for (int p = 1; p <= doc->parts.count; ++p) {
        // Every part on the layer is announced with 0x40, not just the first one. The answer is 1
        // when at least one part was found.
        if (doc_part_layer(doc, p) == layer) {
            doc_part_update_and_notify(doc, p, 0x40, 0, 0, 0, 0, 0, 0);
            any = 1;
        }
    }
    return any;
}

void doc_layer_current_unlock(Document* doc) {
    const int layer = doc_current_layer(*doc);
    LayerFlags& f = doc->layers.flags;
    // Nothing changes unless the current layer is in range and all three switch columns exist.
    if (!in_range(layer) || !f.visible || !f.selectable || !f.changeable) return;
    f.visible[layer] = '1';
    f.selectable[layer] = '1';
    f.changeable[layer] = '1';
}

void doc_layers_set_standard(Document* doc) {
    doc_layer_current_unlock(doc);
}

void doc_set_current_layer(Document* doc, int layer) {
    char* visible = doc->layers.flags.visible;
    // Choosing the layer that is already current only turns it visible again.
    if (layer == doc_current_layer(*doc)) {
        if (visible && in_range(layer)) visible[layer] = '1';
        return;
    }
    // Layer 0 changes nothing; numbers beyond the table name no layer.
    if (!in_range(layer)) return;
    // A new current layer is made visible and brings its line type and pen along as the current
    // ones.
    doc_set_current_layer_number(doc, layer);
    if (visible) visible[layer] = '1';
    if (doc->layers.linetypes) doc_set_current_linetype(doc, doc->layers.linetypes[layer]);
    if (doc->layers.pens) doc_set_current_pen(doc, doc->layers.pens[layer]);
}

// =============================================================================
// Per-part and per-element questions
// =============================================================================

int doc_part_is_selectable(const Document& doc, int part) {
    // Missing or hidden parts answer 0 before their layer is looked at.
    if (no_part(doc, part)) return 0;
    return doc_layer_is_selectable(doc, part_layer(doc, part));
}

int doc_part_is_changeable(const Document& doc, int part) {
    if (no_part(doc, part)) return 0;
    return doc_layer_is_changeable(doc, part_layer(doc, part));
}

int doc_part_check_layer_flags(const Document& doc, int part, int flags, int sheet, int viewport) {
    if (no_part(doc, part)) return 0;
    const int layer = part_layer(doc, part);
    // Bit 4 asks for changeable, bit 2 for selectable and bit 1 for visible, and every requested
    // bit must pass. With flags 3, a part on a visible layer that is not selectable gives 0; with
    // flags 0, any existing shown part gives 1.
    if ((flags & 4) && !doc_layer_is_changeable(doc, layer)) return 0;
    if ((flags & 2) && !doc_layer_is_selectable(doc, layer)) return 0;
    if ((flags & 1) && !doc_layer_is_visible(doc, layer, sheet, viewport)) return 0;
    return 1;
}

int doc_face_part_allowed(const Document& doc, int face, int* part, int flags) {
    // Face 0 is refused. A face that belongs to no part is allowed. The owner is written to *part
    // before the check, and visibility is judged on sheet 0.
    if (face == 0) return 0;
    const int owner = doc_part_of_face(doc, face);
    if (part) *part = owner;
    if (owner == 0) return 1;
    return doc_part_check_layer_flags(doc, owner, flags, 0, 0);
}

int doc_edge_part_allowed(const Document& doc, int edge, int* part, int flags, int sheet,
                          int viewport) {
    if (edge == 0) return 0;
    const int owner = doc_part_of_edge(doc, edge);
    if (part) *part = owner;
    if (owner == 0) return 1;
    return doc_part_check_layer_flags(doc, owner, flags, sheet, viewport);
}

int doc_point_part_allowed(const Document& doc, int point, int* part, int flags, int sheet,
                           int viewport) {
    if (point == 0) return 0;
    // Point numbers above the point count are allowed without any owner lookup, and *part is left
    // untouched.
    if (point > doc.points.count) return 1;
    const int owner = doc_part_of_point(doc, point);
    if (part) *part = owner;
    if (owner == 0) return 1;
    return doc_part_check_layer_flags(doc, owner, flags, sheet, viewport);
}

// =============================================================================
// Layer sets
// =============================================================================

int doc_layer_set_current(Document* doc, int n) {
    // n = -1 only reads the number. Values below 1 are raised to 1, so the answer is at least 1
    // even when the list is empty.
    if (n != -1) doc->layer_sets.current = n;
    if (doc->layer_sets.current < 1) doc->layer_sets.current = 1;
    return doc->layer_sets.current;
}

void doc_layer_set_apply(Document* doc, int n) {
    const LayerSetList& list = doc->layer_sets;
    // Set numbers outside 1..count are ignored, and the document keeps its switches.
    if (!list.sets || n < 1 || n > list.count) return;
    doc_layer_flags_copy(&doc->layers.flags, &list.sets[n].flags);
}

void doc_layer_sets_free(LayerSetList* list) {
    // Slots 0..count are freed, slot 0 included.
    for (int i = 0; list->sets && i <= list->count; ++i) doc_layer_flags_free(&list->sets[i].flags);
    std::free(list->sets);
    list->sets = nullptr;
    list->count = 0;
}

int doc_layer_sets_resize(LayerSetList* list, int n) {
    if (n < 0) return -1;
    if (n == 0) {
        // Resizing to 0 frees the whole list.
        if (list->count > 0 || list->sets) doc_layer_sets_free(list);
        return 0;
    }
    const int old = list->sets ? list->count : 0;
    // Sets above n are released; 1..n stay whole.
    for (int i = n + 1; i <= old; ++i) doc_layer_flags_free(&list->sets[i].flags);
    const bool was_empty = list->sets == nullptr;
    // n + 1 slots are requested because sets are numbered from 1 and slot 0 is unused.
    void* grown = std::realloc(list->sets, (static_cast<std::size_t>(n) + 1) * sizeof(LayerSet));
    // On failure the count stays; sets above n hold null switches by now.
    if (!grown) return -1;
    list->sets = static_cast<LayerSet*>(grown);
    // Slot 0 is zeroed only when the array is first created.
    if (was_empty) list->sets[0] = LayerSet{};
    if (n <= old) {
        list->count = n;
        return 0;
    }
    int result = 0;
    for (int i = old + 1; i <= n; ++i) {
        LayerSet& s = list->sets[i];
        s = LayerSet{};
        // New sets start with every switch off and a placeholder name, e.g. "-=-=-03-=-=-" for set
        // 3. Each failed allocation adds -1 to the result, while count still becomes n.
        result += doc_layer_flags_alloc(&s.flags, kLayerCount);
        std::snprintf(s.name, sizeof s.name, "-=-=-%02d-=-=-", i);
    }
    list->count = n;
    return result;
}

void doc_layer_set_copy(LayerSet* d, const LayerSet* s) {
    if (d == s) return;
    // The whole name array is copied. The switches go into d's existing columns, so d must already
    // own them.
    std::memcpy(d->name, s->name, sizeof d->name);
    d->status = s->status;
    doc_layer_flags_copy(&d->flags, &s->flags);
}

int doc_layer_sets_ensure(Document* doc) {
    LayerSetList& list = doc->layer_sets;
    if (list.count < 1) {
        // Answers 1 whenever the list or its current number had to be created or corrected, and
        // also when creating the first set failed. It answers 0 only when nothing needed doing.
        if (doc_layer_sets_resize(&list, 1) < 0 || list.count < 1) return 1;
        LayerSet& s = list.sets[1];
        // The first set is made from the document's present switches and becomes the current set.
        s.status = 0;
        string_load_resource(24009, s.name, sizeof s.name);
        doc_layer_flags_copy(&s.flags, &doc->layers.flags);
        doc_layer_set_current(doc, 1);
        return 1;
    }
    if (list.current >= 1 && list.current <= list.count) return 0;
    doc_layer_set_current(doc, 1);
    return 1;
}

void doc_layer_set_store_current(Document* doc, int n) {
    if (n < 1) return;
    // Nothing is stored when ensure had to act. A newly created first set already holds the
    // present switches.
    if (doc_layer_sets_ensure(doc) == 1) return;
    if (n > doc->layer_sets.count) return;
    LayerSet& s = doc->layer_sets.sets[n];
    // Only sets with status 0 take the document's switches.
    if (s.status == 0) doc_layer_flags_copy(&s.flags, &doc->layers.flags);
}

int doc_layer_set_find_matching(const Document& doc) {
    const LayerFlags& cur = doc.layers.flags;
    // Answers 0 when the document lacks a switch column or no sets exist.
    if (!cur.visible || !cur.selectable || !cur.changeable || !doc.layer_sets.sets) return 0;
    for (int i = 1; i <= doc.layer_sets.count; ++i) {
        const LayerSet& s = doc.layer_sets.sets[i];
        // Sets with status -1 and sets missing a column are skipped. Layers 1..kLayerCount are
        // compared and slot 0 is ignored, so the first set with equal switches wins.
        if (s.status == -1 || !s.flags.visible || !s.flags.selectable || !s.flags.changeable)
            continue;
        bool same = true;
        for (int l = 1; l <= kLayerCount && same; ++l) {
            same = s.flags.visible[l] == cur.visible[l] &&
                   s.flags.selectable[l] == cur.selectable[l] &&
                   s.flags.changeable[l] == cur.changeable[l];
        }
        if (same) return i;
    }
    return 0;
}

int doc_layer_list_dirty(int value) {
    // A value of -1 only reads the flag.
    if (value != -1) g_list_dirty = value;
    return g_list_dirty;
}

// =============================================================================
// Commands and dialogs
// =============================================================================

int doc_layer_attributes_dialog(Document* doc, int mode, const char* title, IntList* layers) {
    // The dialog gets pointers to the two settings and may change them directly.
    CLayerAttribute dialog(doc, doc_layer_set_current(doc, -1), mode, title,
                           doc_current_layer(*doc), &doc->settings.Layer_Vorgabedatei_immer_laden,
                           &doc->settings.Layer_Import_Startindex);
    // A DoModal result of 2 answers -1.
    if (dialog.DoModal() == 2) return -1;
    // In mode -1 the caller's list is emptied and refilled with the chosen layers; filling stops
    // at the first failed append. The answer is the dialog's count, not the list's.
    if (mode == -1 && layers) {
        std::vector<int> chosen;
        const int n = dialog.chosen_layers(&chosen);
        layers->count = 0;
        for (int layer : chosen) {
            if (array_int_append(layer, layers) < 0) break;
        }
        return n;
    }
    return dialog.result_value();
}

int doc_select_parts_by_layer(Document* doc, IntList* selection) {
    char title[256];
    string_load_resource(10117, title, sizeof title);
    IntList layers{};
    const int n = doc_layer_attributes_dialog(doc, -1, title, &layers);
    input_refresh_command_ui();
    // Selection is all or nothing: no layer chosen, or any chosen layer that is not changeable,
    // refuses the whole command and frees the list.
    bool refused = n < 1 || layers.count < 1;
    for (int i = 1; !refused && i <= layers.count; ++i) {
        refused = !doc_layer_is_changeable(*doc, layers.items[i]);
    }
    if (refused) {
        array_free(&layers);
        return -1;
    }
    for (int i = 1; i <= layers.count; ++i) {
        const int layer = layers.items[i];
        for (int p = 1; p <= doc->parts.count; ++p) {
            // A failed append only ends the part scan for this layer; the next chosen layer is
            // still scanned.
            if (doc_part_layer(doc, p) == layer && array_int_append(p, selection) < 0) break;
        }
    }
    array_free(&layers);
    // The selection is handed to picking, then every view is redrawn.
    pick_select_list(doc, selection, 0);
    view_redraw_all(doc);
    return 0;
}

int doc_layer_visible_callback(Document* doc, int layer) {
    // Visibility is judged with the document's own switches: sheet 0, viewport 0.
    return doc_layer_is_visible(*doc, layer, 0, 0);
}

int doc_layer_set_visible_callback(Document* doc, int layer, int on) {
    const int was = doc_layer_set_visible(doc, layer, on);
    // The layer's parts are announced, so that what lists parts by their
    // visibility (the project tree) follows the switch, as after the layer
    // attributes dialog.
    if (was >= 0 && was != (on ? 1 : 0)) doc_layer_parts_changed(doc, layer);
    return was;
}

int doc_quick_layer_selection(Document* doc) {
    // The lambdas adapt the two callbacks to the dialog's signatures; the user pointer is passed
    // as nullptr and ignored.
    QuickLayerSelection dialog(
        doc, 1,
        [](Document* d, int layer, int on, void*) {
            return doc_layer_set_visible_callback(d, layer, on);
        },
        [](Document* d, int layer, void*) { return doc_layer_visible_callback(d, layer); }, nullptr,
        24696);
    return dialog.DoModal();
}

void doc_layers_cleanup() {
    // Resets the dirty flag and empties the shared name buffer.
    g_list_dirty = 0;
    g_name[0] = '\0';
}
