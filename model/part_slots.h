// The part slot life cycle. Besides its PartEntry a part owns one entry in
// each per-part table of the Document (reference points, own coordinate
// system, info and attribute columns, pair link, boxes and the derived
// caches: triangles, normals, face centres, edge lengths, adjacency, GPU
// data, hierarchy, thickness). These functions keep all of them in step
// when slots are grown, cleared, released, copied, moved or freed; the
// PartEntry runs are never touched here (callers set them). Called by the
// part table, deletion, compaction and the project merge. Prefix doc_.
//
// A slot is free (beyond the count; stale memory), new (cleared by
// doc_part_clear_slot), live, released (owns nothing but still counted) or
// moved-from (owns no memory; its column values and boxes are leftovers).
#pragma once

#include "model/document.h"

// Grows the part table and every per-part table by n slots (to capacity +
// n + 4 entries each); new entries are not zeroed, except in the cache
// arrays (doc_grow_part_caches). 0, or -1 at the first failed reallocation
// (the capacity then stays; tables grown before keep their larger room).
int doc_grow_parts(Document* doc, int n, int current_count);
// doc_grow_parts that also answers in *zero_from the first slot from which
// every derived-cache entry is zero (above the highest slot whose entry in
// some cache array is not).
int doc_grow_parts_zeroed(Document* doc, int n, int current_count, int* zero_from);
// The cache part of doc_grow_parts: grows every cache array by n slots and
// raises the capacity by n. Each array is made anew zero-filled, and of the
// old slots only the entries that are not zero are copied into it. 0 or -1.
int doc_grow_part_caches(Document* doc, int n);
// The GPU cache array is made when a part's display cache is first asked
// for, not with the part table: a large project that is read and compacted
// before it is drawn touches none of its pages. Makes the array (zero-filled,
// one entry for every slot of the part table's room) when there is none. 0,
// or -1 when the memory cannot be had.
int doc_part_gpu_caches_make(Document* doc);
// Makes a new or reused slot empty in every per-part table without freeing
// anything (its memory may be stale).
void doc_part_clear_slot(Document* doc, int part);
// Opens n slots behind the count, each cleared as doc_part_clear_slot
// clears it (the PartEntry runs are left to the caller), growing the tables
// when the room is short. zero_from: what doc_grow_parts_zeroed answered,
// with no part opened and no cache built beyond the count since, or 0. The
// cache entries of slots from there on are known to be empty and are not
// read: a large project added behind the parts makes the system hand out no
// pages for caches that hold nothing. 0, or -1 when the tables cannot grow
// (nothing opened).
int doc_parts_append_slots(Document* doc, int n, int zero_from);
// Gives a Document that holds no parts (its slots freed or released) n
// parts, every slot cleared: doc_grow_parts when the room is short, then
// doc_part_clear_slot for each. When the Document has no cache arrays yet
// (a new or reset Document), the growth makes them zero-filled, which is the
// empty state of every cache, and only the slots' columns are cleared: a
// large project does not write every cache record up front. 0, or -1 when
// the tables cannot grow (the count then stays).
int doc_parts_open_slots(Document* doc, int n);
// doc_parts_open_slots for a loaded Document `from` holding parts 1..n at
// part capacity n: when the Document holds no part table and no info or
// attribute column at all (new or reset) and each of from's reference-point
// items is empty or has all three blocks, from's reference-point table, own
// coordinate systems, part entries (when it has them: at least entries
// 0..n), info columns but the persistent numbers, and attribute columns
// change hands (from keeps none) instead of being made, cleared and copied:
// every slot then holds from's rows, a column from lacks reads as a cleared
// row, and the persistent numbers are 0 (from keeps its own). The
// Document's part capacity is then n. 1 when they changed hands, 0 when the
// slots were opened as by doc_parts_open_slots, -1 when the tables cannot
// grow.
int doc_parts_open_slots_from(Document* doc, int n, Document* from);
// Forgets every cache entry of the slot without freeing it and drops the
// model extents.
void doc_part_invalidate_caches(Document* doc, int part);
// Frees everything the slot owns and resets its columns; the PartEntry stays.
void doc_part_release(Document* doc, int part);
// Announces the last part's removal (mask 0x800) while it still counts,
// releases it and lowers the count. Answers the new count.
int doc_remove_last_part(Document* doc);
// Copies the part data of source onto target (reference points unless
// keep_ref_points, own coordinate system, the kind as a positive type word,
// attribute and info rows with column_mode, the pair link when move_pair,
// the boxes) and leaves the target's derived caches empty.
void doc_part_copy_data(Document* doc, int target, int source, int column_mode, int keep_ref_points,
                        int move_pair);
// Moves the source slot into the target slot: the target takes everything
// the source owned; the source keeps its column values and boxes but owns no
// memory. The target's type word becomes the source's kind. Nothing when
// target == source.
void doc_part_move(Document* doc, int target, int source);
// Frees the derived caches of all parts; the arrays stay.
void doc_parts_free_caches(Document* doc);
// Frees the part table and every per-part table; count, capacity and the
// highest part and reference-point ids become 0.
void doc_free_part_tables(Document* doc);
// Deep-copies the triangle and normal caches of every part of a loaded
// scratch Document into the target arrays at slots offset + 1 ..
// offset + count (the target arrays must have that room). An entry whose
// copy cannot get its memory is left empty and invalid.
void doc_copy_part_caches(int offset, const Document& source, TriangleCache* target_triangles,
                          PartNormalCache* target_normals);
// Copies one hierarchy entry onto another and zeroes the source.
void doc_part_texts_move(PartBvh* target, PartBvh* source);
