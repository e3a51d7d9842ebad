// Edge attributes (edge banding and router paths), the de-duplicated router
// table that routed edges of a kind above 1 refer to, the Document's three
// switches (banding present, router paths present, attributes shown) and
// the search for a part's reference edge by line type. The per-edge records
// live in the edge table (geometry_tables.h). Callers: the geometry tables,
// the views' edge display, the project files, edge banding labels.
// Prefixes doc_edge_, doc_fbl_.
#pragma once

#include "model/document.h"

// Layers of one router table entry.
inline constexpr int kFblLayers = 5;
// The router table never grows beyond this many entries (a growth past it
// fails like one that runs out of memory).
inline constexpr int kFblMaxEntries = 0x3fffffff;

// One router table entry: flags, then five layers stored field by field.
struct FblRecord {
    int32_t in_use;     // 1
    int32_t zero_flag;  // 1 when the first layer's first double is below the tolerance
    double first[kFblLayers];
    double second[kFblLayers];
    int32_t first_int[kFblLayers];
    int32_t second_int[kFblLayers];
    char text[kFblLayers][128];
};

// The empty record given to new and cleared edges: all zero except
// router_int2, which is -1.
const EdgeAttributes& doc_edge_attributes_empty();

// Switches; value -1 only reads. Each answers 0 when the document has no
// per-edge attribute table. Switching banding or router paths on also
// switches the display on; switching them off leaves it.
int doc_edge_attributes_display(Document* doc, int value);
int doc_edge_banding_switch(Document* doc, int value);
int doc_edge_attributes_enabled(Document* doc, int value);
// Derives the switches from the edges (last to first): clears the display
// switch, then banding sets banding and display, a router kind above 0 sets
// router and display. 1 as soon as an edge sets one while the other is on,
// else the display switch.
int doc_edge_attribute_switches_update(Document* doc);

// Readers (edge sign ignored; 0 or "" without a table or without banding).
int doc_edge_has_attributes(const Document& doc, int edge);
int doc_edge_has_router_path(const Document& doc, int edge);
int doc_edge_attribute_count(const Document& doc, int edge);
const char* doc_edge_attribute_text(const Document& doc, int edge);
double doc_edge_attribute_value(const Document& doc, int edge);
// Copies a record; a source code of -5 arrives as 10.
void doc_edge_attributes_copy(EdgeAttributes* target, const EdgeAttributes* source);
// Gives the edge the empty record (when the table exists).
void doc_edge_attributes_clear(Document* doc, int edge);

// The router table's count (-1 only reads).
int doc_fbl_count(Document* doc, int count);
// Appends a copy of the entry: the new count; when the table cannot grow,
// shows text 10100 and returns the old count (the table unchanged).
int doc_fbl_append(Document* doc, const FblRecord* entry);
// The first equal entry (flags equal; per layer both doubles within the
// tolerance, both ints and the texts equal); none: with append the new
// entry's number (0 when the table cannot grow), else 0.
int doc_fbl_find_or_append(Document* doc, const FblRecord* entry, int append);
// Gives an edge with a router kind above 1 and no entry its router table
// entry (a failed growth leaves it at 0).
void doc_edge_router_register(Document* doc, int edge);

int doc_edge_is_linetype_19(const Document& doc, int edge);
int doc_edge_is_linetype_20(const Document& doc, int edge);

// The arguments of doc_part_find_reference_edge.
struct ReferenceEdgeQuery {
    Document* doc;
    int* edge;      // receives the edge found
    int part;       // 0: all edges
    int use_faces;  // 1: fall back to an edge of the part's largest face
};
// 1 with the first edge of line type 19; else 2 with the first of line type
// 20; else, with use_faces and a part, 3 with the first edge of the part
// that borders the part's largest face; else 0.
int doc_part_find_reference_edge(ReferenceEdgeQuery query);

// Derives the Document's edge-attribute switches from its edges (see
// doc_edge_attribute_switches_update); the flag is passed through unused.
void doc_edge_attributes_detect(Document* doc, int flag);
// Turns an edge's old-style coating data into a router-table entry. Old
// coating data is not kept in the records, so there is nothing to convert.
void doc_edge_coating_from_attributes(Document* doc, int edge);
// The Document's router table becomes a copy of the source's entries, in order.
void doc_fbl_replace_from(Document* doc, const Document& source);
