// Edge-length chains and edge adjacency. See edge_chains.h.
#include "model/edge_chains.h"

#include <cstdlib>

void doc_part_edge_lengths_free(Document* doc, int part) {
    if (doc->edge_lengths == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_part_edge_lengths_free_entry(&doc->edge_lengths[part]);
}

void doc_part_edge_lengths_free_entry(EdgeLengthCache* entry) {
    std::free(entry->lengths);
    *entry = EdgeLengthCache{};
}

void doc_part_edge_lengths_forget(EdgeLengthCache* entry) { *entry = EdgeLengthCache{}; }

void doc_part_edge_lengths_move(EdgeLengthCache* target, EdgeLengthCache* source) {
    *target = *source;
    *source = EdgeLengthCache{};
}

void doc_edge_length_caches_free_all(Document* doc) {
    if (doc->edge_lengths == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) {
        doc_part_edge_lengths_free_entry(&doc->edge_lengths[p]);
    }
}

void doc_part_free_adjacency(Document* doc, int part) {
    if (doc->adjacency == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_adjacency_free(&doc->adjacency[part]);
}

void doc_adjacency_free(EdgeAdjacencyTable* entry) {
    std::free(entry->hash);
    std::free(entry->keys);
    std::free(entry->edges);
    *entry = EdgeAdjacencyTable{};
}

void doc_adjacency_move(EdgeAdjacencyTable* target, EdgeAdjacencyTable* source) {
    *target = *source;
    *source = EdgeAdjacencyTable{};
}

void doc_free_adjacency_tables(Document* doc) {
    if (doc->adjacency == nullptr) return;
    for (int p = 0; p <= doc->parts.count; ++p) doc_adjacency_free(&doc->adjacency[p]);
}
