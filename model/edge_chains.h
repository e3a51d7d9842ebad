// Per-part edge-length chains (running distances along consecutive edges of
// the same pen and line type that turn by less than the smoothing angle, so
// that dash patterns run on from edge to edge; the same for the segments of
// a 2D drawing) and per-part edge adjacency (a hash table from a face's
// traversal of a side to the edge carrying it). Both are built on first use
// and dropped by change masks and the part slot life cycle. Also the
// allocation and reset of per-edge attribute records. Callers: renderer,
// hidden lines, plot, the edges-of-faces collection. Prefixes
// doc_part_edge_lengths_, doc_adjacency_, hash_face_side_.
#pragma once

#include <cstdint>

#include "model/document.h"

// One part's chains: the part's edge count when built (0 when none) and,
// for the part's edge first + i, its start distance at 2i and end distance
// at 2i + 1. A null pointer means not built.
struct EdgeLengthCache {
    int count;
    double* lengths;
};

// One part's adjacency: mask (table size - 1), hash slots (0 = empty), keys
// (face, from point, to point; part-relative, 1-based; three ints a slot)
// and values (the part-relative edge, 1-based). A null hash array means not
// built.
struct EdgeAdjacencyTable {
    int mask;
    uint32_t* hash;
    int* keys;
    int* edges;
};

// Builds the part's chains when not built; 0 or -1.
int doc_part_edge_lengths_ensure(Document* doc, int part);
// Allocates and fills the entry; 0, or -1 when the part has no edges or
// memory runs out.
int doc_part_edge_lengths_build(Document* doc, int part, EdgeLengthCache* entry);
// Start and end distance of an absolute edge of the part; -1 when the
// chains are not built or the edge lies outside the part, else 0.
int doc_part_edge_length_entry(Document* doc, int part, int edge, double* start, double* end);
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
// Fills the drawing's start and end distance arrays from its segments (the
// limit angle is the document's rounding angle); 0, or -1 when either array
// is missing.
int drawing2d_segment_lengths_build(const Document* doc, Drawing2D* drawing);
// The plot devices' name for the same.
inline int doc_drawing_path_lengths(const Document* doc, Drawing2D* drawing) {
    return drawing2d_segment_lengths_build(doc, drawing);
}

// Builds the part's adjacency unless built: 1 existed, 0 built, -1 out of
// memory (the entry freed and zeroed).
int doc_part_adjacency_build(Document* doc, int part);
// The absolute edge that the face (absolute) traverses from one point to
// the other (absolute; signs ignored); 0 when none or not built.
int doc_part_edge_of_face_side(const Document* doc, int part, int face, int from, int to);
// The slot holding the key (three ints) with hash h; -1 when an empty slot
// is reached or the hash array is null.
int hash_face_side_find(const uint32_t* hash, const int* keys, int mask, const int* key,
                        uint32_t h);
// Stores the key in the first empty slot of its probe sequence; the slot.
int hash_face_side_insert(uint32_t* hash, int* keys, int mask, const int* key);
// Frees the part's three arrays and zeroes its entry.
void doc_part_free_adjacency(Document* doc, int part);
// The same for an entry given directly.
void doc_adjacency_free(EdgeAdjacencyTable* entry);
// Moves the four fields and zeroes the source.
void doc_adjacency_move(EdgeAdjacencyTable* target, EdgeAdjacencyTable* source);
// Frees every entry 0..count (the array stays).
void doc_free_adjacency_tables(Document* doc);

// Allocates count empty edge attribute records (router_int2 -1); the pointer
// stays null on failure.
void doc_edge_attributes_alloc(EdgeAttributes** out, int count);
// Frees the array and sets the pointer to null.
void doc_edge_attributes_free(EdgeAttributes** records);
// Sets one record to the empty record.
void doc_edge_attributes_reset(EdgeAttributes* record);
