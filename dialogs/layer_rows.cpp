// Layer rows of the layer dialogs (see layer_rows.h).
#include "dialogs/layer_rows.h"

#include "foundation/string_utils.h"
#include "model/layers.h"

void dlg_layer_row_fill(Document* doc, int layer, LayerRow* row) {
    row->layer = layer;
    dlg_layer_row_set_name(row, doc_layer_name(*doc, layer));
    row->pen = doc_layer_pen(*doc, layer);
    row->linetype = doc_layer_linetype(*doc, layer);
    // Both used-by flags are stored as exactly 0 or 1, whatever the Document's calls return.
    row->used_by_dimensions = doc_layer_used_by_dimensions(*doc, layer) ? 1 : 0;
    row->used_by_texts = doc_layer_used_by_texts(doc, layer) ? 1 : 0;
    row->part_count = doc_layer_part_count(*doc, layer);
}

void dlg_layer_row_set_name(LayerRow* row, const char* name) {
    // A null name is stored as an empty name.
    row->name[0] = '\0';
    string_copy_bounded(row->name, name ? name : "", sizeof row->name);
}

int dlg_layer_name_letters_first(const char* a, const char* b) {
    // Any byte above '9' counts as a letter, so ':' or '@' and the lead byte of a multi-byte UTF-8
    // character do too, while an empty name counts with the digits; "Wall" against "10" gives -1,
    // "10" against "12" gives 0.
    const bool letter_a = static_cast<unsigned char>(a[0]) > '9';
    const bool letter_b = static_cast<unsigned char>(b[0]) > '9';
    if (letter_a == letter_b) return 0;
    return letter_a ? -1 : 1;
}
