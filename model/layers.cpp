// Layers and layer sets.
#include "model/layers.h"

#include <cstdlib>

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
