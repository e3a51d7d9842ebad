// Merging the layers of a read project into the open document: the merged
// project's parts, dimensions and texts arrive after the document's own,
// still on the layers of the other project. Its layers are matched to the
// document's by name, from the layer import start index on; layers without a
// counterpart take free document layers with their names, pens and line
// types; then the arrived elements move to their new layers.
// Prefix doc_layer. UI thread only.
#pragma once

#include "model/document.h"

// The arrived elements are those after the given last old part, dimension
// and text. 0 on success; -1 only when the work arrays cannot be had
// (nothing changed then).
int doc_layers_merge_from(Document* doc, int last_old_part, int last_old_dimension,
                          int last_old_text, const LayerTable* source);
// Clears flags 1..256, then sets the layer of every part, used dimension
// slot (type not -1) and text in the ranges to 1. Layers outside 1..256 are
// ignored. `flags` holds at least 258 ints.
void doc_layers_flag_used(Document* doc, int* flags, int first_part, int last_part,
                          int first_dimension, int last_dimension, int first_text, int last_text);
// Flags each document layer that has a default name and is not used by old
// elements; answers the number of layers whose names are not default names.
int doc_layers_flag_free(Document* doc, int* free_flags, const int* old_used);
// Matches each source layer used by the arrived elements to a document layer
// (see layer_merge.cpp); map[i] < 0 asks for layer -map[i] to be filled from
// source layer i.
void doc_layers_match_by_name(Document* doc, int* map, const int* new_used, int* free_flags,
                              const LayerTable* source, const int* old_used, int start);
// Copies every non-empty source name into the document layer of the same
// number and marks the layer list changed; answers 256.
int doc_layer_names_take(Document* doc, const LayerTable* source);
