// Layers and layer sets; until the layer table is filled in, every layer is
// open and answers pen 1 and line type 1.
#include "model/layers.h"

#include <cstdlib>

#include "model/part_table.h"

void doc_layer_table_free(LayerTable* t) {
    std::free(t->visible);
    std::free(t->selectable);
    std::free(t->changeable);
    std::free(t->names);
    std::free(t->pens);
    std::free(t->linetypes);
    *t = LayerTable{};
    t->state = -1;
}

void doc_layer_sets_free(LayerSetList* list) {
    for (int i = 0; list->sets && i <= list->count; ++i) {
        std::free(list->sets[i].visible);
        std::free(list->sets[i].selectable);
        std::free(list->sets[i].changeable);
    }
    std::free(list->sets);
    list->sets = nullptr;
    list->count = 0;
}

int doc_layer_pen(const Document& doc, int layer) {
    (void)doc;
    (void)layer;
    return 1;
}

int doc_layer_linetype(const Document& doc, int layer) {
    (void)doc;
    (void)layer;
    return 1;
}

int doc_part_is_changeable(const Document& doc, int part) {
    (void)doc;
    return part >= 1 ? 1 : 0;
}

int doc_point_part_allowed(const Document& doc, int point, int* part, int flags, int sheet,
                           int viewport) {
    (void)flags;
    (void)sheet;
    (void)viewport;
    if (point == 0) return 0;
    if (point > doc.points.count) return 1;
    const int owner = doc_part_of_point(doc, point);
    if (part != nullptr) *part = owner;
    return 1;
}
