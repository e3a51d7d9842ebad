// Layers and layer sets of the Document. Prefix doc_layer_.
#pragma once

#include "model/document.h"

// Frees all columns, sets them to null and the state to -1.
void doc_layer_table_free(LayerTable* table);
// Frees every set and the array; count 0.
void doc_layer_sets_free(LayerSetList* list);
