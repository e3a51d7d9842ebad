// Attribute columns: the least the part table and the part slot life cycle
// need until the columns are filled in. See attribute_columns.h.
#include "model/attribute_columns.h"

int doc_attr_resize_present(AttributeColumns* columns, int n, int all) {
    (void)columns;
    (void)n;
    (void)all;
    return 0;
}

void doc_attr_defaults(int item, int capacity, AttributeColumns* columns) {
    (void)item;
    (void)capacity;
    (void)columns;
}

void doc_attr_copy_item(int no_create, int grow_to, AttributeColumns* target, int target_item,
                        const AttributeColumns* source, int source_item, int mode) {
    (void)no_create;
    (void)grow_to;
    (void)target;
    (void)target_item;
    (void)source;
    (void)source_item;
    (void)mode;
}

#include <cstdlib>

void doc_attr_free(AttributeColumns* columns) {
    void* arrays[] = {columns->ids,            columns->group_keys,     columns->multiplier,
                      columns->weight,         columns->name,           columns->article_number,
                      columns->designation,    columns->price_text,     columns->dimension_text,
                      columns->custom_text1,   columns->custom_text2,   columns->custom_text3,
                      columns->custom_text4,   columns->custom_text5,   columns->custom_text6,
                      columns->position_number, columns->construction_type,
                      columns->action_string,  columns->tags};
    for (void* array : arrays) std::free(array);
    *columns = AttributeColumns{};
}

int doc_part_id(const Document& doc, int part) {
    (void)doc;
    (void)part;
    return 0;
}

int doc_part_set_id(Document* doc, int part, int id) {
    (void)id;
    if (part < 1 || part > doc->parts.count) return -1;
    return 0;
}

int doc_part_index_by_id(const Document& doc, int id) {
    (void)doc;
    (void)id;
    return 0;
}

int doc_part_id_max(const Document& doc) { return doc.part_id_max; }

int doc_set_part_id_max(Document* doc, int value) {
    doc->part_id_max = value;
    return 0;
}
