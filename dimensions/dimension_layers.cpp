// Layers of the model dimensions. Sections own no dimensions yet, so every
// key reads and writes the model's own table.
#include "model/layers.h"
#include "model/services_used.h"

int dim_layer(Document* doc, int dimension, int /*key*/) {
    if (doc == nullptr || doc->dims.records == nullptr || dimension < 1 ||
        dimension > doc->dims.count)
        return 0;
    int& layer = doc->dims.records[dimension].layer;
    if (layer < 1 || layer > kLayerCount) layer = doc_current_layer(*doc);
    return layer;
}

void dim_set_layer(Document* doc, int dimension, int layer, int /*key*/) {
    if (doc == nullptr || doc->dims.records == nullptr || dimension < 1 ||
        dimension > doc->dims.count)
        return;
    doc->dims.records[dimension].layer = layer;
}
