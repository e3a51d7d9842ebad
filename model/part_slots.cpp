// Part slot life cycle.
#include "model/part_slots.h"

#include <cstdlib>

#include "model/attribute_columns.h"

void doc_free_part_tables(Document* doc) {
    std::free(doc->parts.entries);
    doc->parts.entries = nullptr;
    doc_attr_free(&doc->part_attributes);
    doc->parts.count = 0;
    doc->parts.capacity = 0;
    doc->part_id_max = 0;
    doc->refpoint_id_max = 0;
}
