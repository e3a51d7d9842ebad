// How the parts lists follow the model's element changes. No parts list is
// evaluated yet, so there is nothing to update.
#include "model/services_used.h"

#include <cstdlib>

void pl_update_lists_for_element_change(Document* doc, int kind, int element, uint32_t part_mask,
                                        uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                        uint32_t fifth_mask) {
    (void)doc;
    (void)kind;
    (void)element;
    (void)part_mask;
    (void)group_mask;
    (void)ngo_mask;
    (void)doc_mask;
    (void)fifth_mask;
}
