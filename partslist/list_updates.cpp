// How the parts lists follow the model's element changes: every list whose
// items are built updates the element's item (list_items.cpp); the next
// evaluation places what changed.
#include "model/services_used.h"
#include "partslist/list_internal.h"

void pl_update_lists_for_element_change(Document* doc, int kind, int element, uint32_t part_mask,
                                        uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                        uint32_t fifth_mask) {
    if (!doc || (kind != kPLKindPart && kind != kPLKindGroup && kind != kPLKindObject)) return;
    const int key = pl_element_id(*doc, kind, element);
    if (key == 0) return;
    for (int n = 1; n <= pl_list_count(*doc); ++n) {
        PLList* list = pl_list_ptr(doc, n);
        if (!list->items_built) continue;
        pl_update_item(doc, list, kind, element, key, part_mask, group_mask, ngo_mask, doc_mask,
                       fifth_mask);
    }
}

bool pl_lists_follow_elements(const Document& doc) {
    for (int n = 1; n <= pl_list_count(doc); ++n)
        if (pl_list_ptr(doc, n)->items_built) return true;
    return false;
}
