// Per-part edge-length chains and edge adjacency tables, built on first use
// and dropped by change masks and the part slot life cycle. Prefixes
// doc_part_edge_lengths_, doc_adjacency_.
#pragma once

#include "model/document.h"

// One part's edge-length chains: the number of edges and the start and end
// distance of each edge along its chain.
struct EdgeLengthCache {
    int count;
    double* lengths;
};

// One part's adjacency: the hash mask and three arrays (hash slots, keys,
// edges).
struct EdgeAdjacencyTable {
    int mask;
    int* hash;
    int* keys;
    int* edges;
};

// Frees the part's chains and zeroes count and pointer.
void doc_part_edge_lengths_free(Document* doc, int part);
// The same for an entry given directly.
void doc_part_edge_lengths_free_entry(EdgeLengthCache* entry);
// Zeroes count and pointer without freeing.
void doc_part_edge_lengths_forget(EdgeLengthCache* entry);
// Moves the entry and zeroes the source.
void doc_part_edge_lengths_move(EdgeLengthCache* target, EdgeLengthCache* source);
// Frees every part's chains (entries 1..count) and zeroes them.
void doc_edge_length_caches_free_all(Document* doc);

// Frees the part's three arrays and zeroes its entry.
void doc_part_free_adjacency(Document* doc, int part);
// The same for an entry given directly.
void doc_adjacency_free(EdgeAdjacencyTable* entry);
// Moves the four fields and zeroes the source.
void doc_adjacency_move(EdgeAdjacencyTable* target, EdgeAdjacencyTable* source);
// Frees every entry 0..count (the array stays).
void doc_free_adjacency_tables(Document* doc);
