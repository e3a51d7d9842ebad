// Edge attributes (edge banding and router paths) and the router table.
// Callers: the geometry tables, the renderer's edge display, the project
// files. Prefix doc_edge_.
#pragma once

#include "model/document.h"

// The empty record given to new and cleared edges: all zero except
// router_int2, which is -1.
const EdgeAttributes& doc_edge_attributes_empty();

// 0 when the document has no per-edge attribute table; else stores the
// value (unless -1) and returns the display switch.
int doc_edge_attributes_display(Document* doc, int value);
