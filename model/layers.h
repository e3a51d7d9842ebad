// Layers and layer sets. Every part, dimension and 2D text lies on one of
// 256 layers; a layer has a name, a pen, a line type and three switches
// (visible, selectable, changeable). The LayerSet list holds named snapshots
// of the switches (the layer states), one of them current. This module
// answers whether a part, face, edge or point is visible (in the model or in
// a plot viewport), selectable or changeable, and runs the two layer dialogs.
// Layer numbers are 1-based; slot 0 of every column exists and belongs to no
// layer. Callers: views, picking, plot, project reader, layer files and
// dialogs. Prefixes doc_layer_, doc_part_, doc_. UI thread only.
#pragma once

#include "foundation/grow_array.h"
#include "model/document.h"

inline constexpr int kLayerCount = 256;
// Byte length of a switch string: slots 0..256 and a terminator.
inline constexpr int kLayerFlagsLength = kLayerCount + 2;
inline constexpr int kLayerNameLength = 64;

// ---- table life cycle ----------------------------------------------------------------

// Frees any existing switch strings, then allocates the three switch strings
// (n + 2 bytes), pens and line types (n + 2 ints) and names (n + 2 entries),
// all zeroed; state 0. 0, or -1 (everything freed, state -1).
int doc_layer_table_alloc(LayerTable* table, int n);
// Frees the three strings, then allocates three zeroed strings of n + 2
// bytes. 0, or -1 with all three null.
int doc_layer_flags_alloc(LayerFlags* flags, int n);
void doc_layer_flags_free(LayerFlags* flags);
// Frees all columns, sets them to null and the state to -1.
void doc_layer_table_free(LayerTable* table);
// Slots 0..256: all switches '1', pen 1, line type 1, name "%03d"; state 1.
// Nothing when a column is missing.
void doc_layer_table_defaults(LayerTable* table);
// Copies state, switches, pens, line types and names into the destination's
// existing columns (a column missing on either side is skipped).
void doc_layer_table_copy(LayerTable* destination, const LayerTable* source);
void doc_layer_flags_copy(LayerFlags* destination, const LayerFlags* source);
// Writes "%03d" of n into a buffer of 64 bytes.
void doc_layer_default_name(int n, char* buffer);

// ---- per-layer queries (layers outside 1..256 give 0 unless said) ----------------------

int doc_layer_count_max();
// Sheet 0: the document's visible switch; else the layer's character of that
// viewport's own layer string.
int doc_layer_is_visible(const Document& doc, int layer, int sheet, int viewport);
int doc_layer_is_selectable(const Document& doc, int layer);
int doc_layer_is_changeable(const Document& doc, int layer);
// Stores '1' or '0'; the previous state (1 or 0), -1 for a layer out of range.
int doc_layer_set_visible(Document* doc, int layer, int on);
// The name in a static 64-byte buffer (shared with doc_layer_has_default_name):
// copy it before the next layer call. "" without names or outside 0..256.
const char* doc_layer_name(const Document& doc, int layer);
// 1 when the name is "%03d" or "%d" of the layer number.
int doc_layer_has_default_name(const Document& doc, int layer);
// The layer's pen / line type; 0 without the column or outside 0..256.
int doc_layer_pen(const Document& doc, int layer);
int doc_layer_linetype(const Document& doc, int layer);
// The layer when above 0, else the current layer.
int doc_layer_or_current(const Document& doc, int layer);
int doc_layer_part_count(const Document& doc, int layer);
int doc_layer_has_parts(const Document& doc, int layer);
// 1 when a dimension slot in use (type not -1) lies on the layer.
int doc_layer_used_by_dimensions(const Document& doc, int layer);
// 1 when a 2D text lies on the layer.
int doc_layer_used_by_texts(Document* doc, int layer);
// One above the highest layer a part lies on, at least 257.
int doc_layer_after_last(const Document& doc);
// Announces every part on the layer with mask 64; 1 when there was one.
int doc_layer_parts_changed(Document* doc, int layer);
// Switches the current layer visible, selectable and changeable.
void doc_layer_current_unlock(Document* doc);
// The standard layer state of a new run: the current layer's three switches
// on (doc_layer_current_unlock).
void doc_layers_set_standard(Document* doc);

// ---- per-part and per-element questions -------------------------------------------------
// A part stored on a layer outside 1..256 reads the current layer here (the
// repair itself is doc_part_layer's).

// 0 for part 0 or a hidden part; else whether its layer is visible in that
// sheet and viewport (sheet 0: the model views). Asked for every part of
// every frame: inline, reading the columns directly.
inline int doc_part_is_visible(const Document& doc, int part, int sheet, int viewport) {
    if (part < 1 || part > doc.parts.count) return 0;
    const PartInfoColumns& c = doc.part_info;
    if (c.hidden && c.hidden[part]) return 0;
    int layer = 1;
    if (c.layer) {
        const int v = c.layer[part];
        layer = v < 0 ? -v : v;
        if (layer == 0 || layer > kLayerCount) layer = doc.current_layer;
    }
    if (sheet != 0) return doc_layer_is_visible(doc, layer, sheet, viewport);
    const char* visible = doc.layers.flags.visible;
    return visible && layer >= 1 && layer <= kLayerCount && visible[layer] == '1' ? 1 : 0;
}
// 0 for a part outside 1..count or hidden; else whether its layer is
// selectable / changeable.
int doc_part_is_selectable(const Document& doc, int part);
int doc_part_is_changeable(const Document& doc, int part);
// 0 for a part outside 1..count or hidden; else 1 when every asked condition holds:
// bit 4 changeable, 2 selectable, 1 visible in the sheet and viewport.
int doc_part_check_layer_flags(const Document& doc, int part, int flags, int sheet, int viewport);
// 0 for element 0; the owning part goes to *part; 1 when no part owns the
// element; else doc_part_check_layer_flags (faces: sheet 0).
int doc_face_part_allowed(const Document& doc, int face, int* part, int flags);
int doc_edge_part_allowed(const Document& doc, int edge, int* part, int flags, int sheet,
                          int viewport);
// Also 1, without storing a part, for a point above the point count.
int doc_point_part_allowed(const Document& doc, int point, int* part, int flags, int sheet,
                           int viewport);

// ---- layer sets ---------------------------------------------------------------------------

// Stores n unless it is -1 (a value below 1 becomes 1); the current set.
int doc_layer_set_current(Document* doc, int n);
// Copies the switches of set n (1..count) into the layer table; a set that
// does not exist, or a table without switches, changes nothing.
void doc_layer_set_apply(Document* doc, int n);
// Resizes the list to n sets (see layers.cpp). 0, the negative sum of failed
// switch allocations of new sets, or -1 when the array cannot grow.
int doc_layer_sets_resize(LayerSetList* list, int n);
// Frees every set and the array; count 0.
void doc_layer_sets_free(LayerSetList* list);
// Copies name, status and switches into the destination's existing strings.
void doc_layer_set_copy(LayerSet* destination, const LayerSet* source);
// An empty list becomes one set "Original layers" with the current switches,
// made current: 1. A list whose current number lies in 1..count: 0; else set
// 1 becomes current: 1.
int doc_layer_sets_ensure(Document* doc);
// Copies the document's switches into set n when it is editable (after
// doc_layer_sets_ensure found the list in order).
void doc_layer_set_store_current(Document* doc, int n);
// The first set (status not -1) whose switches equal the document's at every
// layer; 0 when none.
int doc_layer_set_find_matching(const Document& doc);
// -1 only reads the layer-list-changed flag; any other value stores it.
int doc_layer_list_dirty(int value);

// ---- commands and dialogs ------------------------------------------------------------------

// Lets the user choose layers and selects their parts: -1 and nothing
// selected when nothing was chosen or a chosen layer is not changeable; else
// the parts of each chosen layer in turn are added to `selection`, selected
// and the views redrawn: 0.
int doc_select_parts_by_layer(Document* doc, IntList* selection);
// Runs the "Layer - Attributes" dialog; -1 when cancelled. With mode -1 and a
// list the number of chosen layers (written to the list), else the dialog's
// result number.
int doc_layer_attributes_dialog(Document* doc, int mode, const char* title, IntList* layers);
// Runs the quick layer selection on the model's visible switches.
int doc_quick_layer_selection(Document* doc);
int doc_layer_visible_callback(Document* doc, int layer);
// Sets the layer's visible switch; when it changed, the layer's parts are
// announced (doc_layer_parts_changed). The switch's state before.
int doc_layer_set_visible_callback(Document* doc, int layer, int on);

// Module clean-up (tests): clears the layer-list-changed flag.
void doc_layers_cleanup();
