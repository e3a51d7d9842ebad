// Per-part info columns: the least the part slot life cycle needs until the
// columns are filled in. See part_info_columns.h.
#include "model/part_info_columns.h"

#include <cstdlib>

#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/scales_images.h"

namespace {

constexpr int kPairLinkWords = 4;

}  // namespace

int doc_info_resize_present(PartInfoColumns* columns, int n, int all) {
    (void)all;
    if (columns->layer != nullptr) {
        void* grown = std::realloc(columns->layer, sizeof(int) * static_cast<size_t>(n));
        if (grown != nullptr) columns->layer = static_cast<int*>(grown);
    }
    return 0;
}

void doc_info_free(PartInfoColumns* columns) {
    std::free(columns->layer);
    *columns = PartInfoColumns{};
}

int doc_part_info_defaults(Document* doc, int part) {
    (void)doc;
    (void)part;
    return 0;
}

void doc_info_copy_item(int no_create, int grow_to, PartInfoColumns* target, int target_part,
                        const PartInfoColumns* source, int source_part, int keep_ids,
                        int copy_history) {
    (void)no_create;
    (void)grow_to;
    (void)keep_ids;
    (void)copy_history;
    if (target == nullptr || source == nullptr) return;
    if (target->layer != nullptr && source->layer != nullptr) {
        target->layer[target_part] = source->layer[source_part];
    }
}

int doc_part_copy_attributes(Document* doc, int target, int source, int mode,
                             int keep_ref_points) {
    if (keep_ref_points == 0) doc_refpts_copy_item(target, source, &doc->part_refpts);
    doc_own_coos_copy(target, source, doc->own_coos);
    doc_part_set_type(doc, target, doc_part_type(*doc, source));
    doc_attr_copy_item(1, 0, &doc->part_attributes, target, &doc->part_attributes, source, mode);
    doc_info_copy_item(1, 0, &doc->part_info, target, &doc->part_info, source, mode, 1);
    return 0;
}

void doc_part_pair_move(Document* doc, int target, int source) {
    if (target == source || doc_part_pair_count(doc, -1) < 1) return;
    int* links = doc->part_pair_links;
    if (links == nullptr) return;
    int* t = &links[kPairLinkWords * target];
    int* s = &links[kPairLinkWords * source];
    for (int w = 0; w < kPairLinkWords; ++w) {
        t[w] = s[w];
        s[w] = 0;
    }
    // Word 1 is the partner: point it back at the new slot.
    const int partner = t[1];
    if (partner >= 1) {
        if (partner <= doc->parts.capacity) links[kPairLinkWords * partner + 1] = target;
        return;
    }
    for (int i = 1; i <= doc->parts.count; ++i) {
        if (i != target && i != source && links[kPairLinkWords * i + 1] == source) {
            links[kPairLinkWords * i + 1] = target;
            return;
        }
    }
}

int doc_part_layer(Document* doc, int part) {
    (void)doc;
    (void)part;
    return 1;
}

int doc_persistent_counter_update(Document* doc) {
    (void)doc;
    return 0;
}

int doc_part_assign_persistent_number(Document* doc, int part) {
    if (part < 1 || part > doc->parts.count) return -1;
    return 0;
}

int doc_part_set_workshop_flags(Document* doc, int part, int value, int no_create) {
    (void)value;
    (void)no_create;
    if (part < 1 || part > doc->parts.count) return -1;
    return 0;
}
