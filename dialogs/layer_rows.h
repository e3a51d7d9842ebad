// One row per layer, shared by the layer attributes dialog and the quick
// layer selection: what the list shows of a layer. Lists hold a row's
// layer number with each item, never rely on an item's position, since the
// lists are sorted. Prefix dlg_layer_row_.
#pragma once

#include <cstdint>

struct Document;

struct LayerRow {
    uint8_t visible = 0;
    uint8_t selectable = 0;
    uint8_t changeable = 0;
    char name[64] = {};  // at most 63 bytes, cut at a whole UTF-8 character
    int pen = 1;         // 1..20
    int linetype = 1;    // 1..the number of line types
    uint8_t used_by_texts = 0;
    uint8_t used_by_dimensions = 0;
    int part_count = 0;
    int layer = 0;  // 1..256
};

// Fills name, pen, line type, number, the used-by flags and the part count of
// `layer` from the Document (the three switches stay as they are).
void dlg_layer_row_fill(Document* doc, int layer, LayerRow* row);
// Stores a name cut to 63 bytes at a whole UTF-8 character.
void dlg_layer_row_set_name(LayerRow* row, const char* name);
// Whether the layer holds parts, dimensions or 2D texts.
inline bool dlg_layer_row_in_use(const LayerRow& row) {
    return row.part_count > 0 || row.used_by_dimensions || row.used_by_texts;
}
// Names beginning with a letter before names beginning with a digit: -1 when
// only a begins with a character above '9', 1 when only b does, 0 otherwise.
int dlg_layer_name_letters_first(const char* a, const char* b);
