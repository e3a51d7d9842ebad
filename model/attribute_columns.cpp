// Attribute columns.
#include "model/attribute_columns.h"

#include <cstdlib>

void doc_attr_free(AttributeColumns* c) {
    void* columns[] = {c->ids, c->group_keys, c->multiplier, c->weight, c->name,
                       c->article_number, c->designation, c->price_text, c->dimension_text,
                       c->custom_text1, c->custom_text2, c->custom_text3, c->custom_text4,
                       c->custom_text5, c->custom_text6, c->position_number,
                       c->construction_type, c->action_string, c->tags};
    for (void* p : columns) std::free(p);
    *c = AttributeColumns{};
}
