// Layers: the 256 layers with their visible, selectable and changeable
// switches, pens and line types, and the questions whether a part or an
// element may be seen, picked or changed. Prefix doc_layer_, doc_part_is_.
// The layer table is filled in a later step; until then every layer is
// open and answers pen 1 and line type 1.
#pragma once

#include "model/document.h"

// Frees all columns, sets them to null and the state to -1.
void doc_layer_table_free(LayerTable* table);
// Frees every set and the array; count 0.
void doc_layer_sets_free(LayerSetList* list);

// The layer's pen and line type.
int doc_layer_pen(const Document& doc, int layer);
int doc_layer_linetype(const Document& doc, int layer);
// 0 for a part below 1 or hidden; else 1 when its layer may be changed.
int doc_part_is_changeable(const Document& doc, int part);
// 0 for point 0; otherwise whether the point's part passes the flag bits
// (4 changeable, 2 selectable, 1 visible); the owner goes to *part.
int doc_point_part_allowed(const Document& doc, int point, int* part, int flags, int sheet,
                           int viewport);
