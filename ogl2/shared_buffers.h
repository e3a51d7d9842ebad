// Shared vertex stores: the display caches of parts keep their vertices as
// ranges of a few large GL array buffers, one series of stores per vertex
// layout, instead of one buffer object each. A project of many small parts
// then costs a few allocations and lets the passes draw runs of parts with
// one call. Each new store of a layout is twice the size of the one before
// (up to a ceiling), so existing ranges never move; a dropped range goes back
// to its store's free list. The stores live in the shared context. Prefix
// ogl2_shared_.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "foundation/renderer_records.h"

// The vertex layouts that get stores of their own. A store holds ranges of
// one layout only, each starting at a whole vertex, so that a range's first
// vertex is its byte offset divided by the vertex size. Edges are stored
// interleaved there (the planar arrays of a buffer of its own, one vertex
// after the other).
enum class SharedBufferKind : int {
    Faces = 0,         // FaceVertex, 32 bytes
    Points = 1,        // PointVertex, 16 bytes
    FixedEdges = 2,    // fixed-function edge vertex: position, pen, length, edge flag; 24 bytes
    ProgramEdges = 3,  // pen-line edge vertex: position, normal, length, 4 bytes; 32 bytes
};
inline constexpr int kSharedBufferKinds = 4;

// First-fit-by-size bookkeeping of one store: spans of bytes handed out and
// given back. Allocation takes the smallest free span that fits (falling back
// to the untouched end); released spans merge with free neighbours, and a
// free span that reaches the untouched end gives its bytes back to it.
class SpanAllocator {
public:
    SpanAllocator(std::int64_t capacity, std::int64_t alignment);
    // The offset of `bytes` (rounded up to the alignment), or -1 when no span fits.
    std::int64_t allocate(std::int64_t bytes);
    // Gives back a span handed out by allocate with the same size.
    void release(std::int64_t offset, std::int64_t bytes);
    std::int64_t capacity() const { return capacity_; }
    std::int64_t used() const { return used_; }
    bool empty() const { return used_ == 0; }
    // Free spans below the untouched end (after merging).
    std::size_t free_span_count() const { return by_offset_.size(); }

private:
    std::int64_t round_up(std::int64_t bytes) const;
    void insert_free(std::int64_t offset, std::int64_t bytes);
    void erase_free(std::map<std::int64_t, std::int64_t>::iterator it);

    std::int64_t capacity_;
    std::int64_t alignment_;
    std::int64_t top_ = 0;   // bytes below this have been handed out at least once
    std::int64_t used_ = 0;  // bytes handed out now
    std::map<std::int64_t, std::int64_t> by_offset_;           // free spans: offset -> bytes
    std::set<std::pair<std::int64_t, std::int64_t>> by_size_;  // (bytes, offset)
};

// Whether part caches go into shared stores (1, the start) or into buffer
// objects of their own (0). Takes effect for buffers built afterwards; those
// built before keep what they have until dropped.
void ogl2_shared_buffers_use(int on);
int ogl2_shared_buffers_in_use();

// Copies `bytes` bytes of `data` into a range of a store of `kind` and makes
// the record describe it: name = the store, size = bytes, data = null
// (nothing is freed or kept: the caller owns `data`), and a negative capacity
// that marks the range and holds its first byte (ogl2_shared_buffer_offset). 0; 1 without the
// GL 1.5 buffer entry points, stores switched off or an empty range; 2 after a GL error. On any
// non-zero answer the record is untouched.
int ogl2_shared_buffer_upload(SharedBufferKind kind, GlBufferObject* buffer, const void* data,
                              int bytes);
// A range of `bytes` bytes in a store of `kind`, mapped for writing: the
// caller writes the range's bytes straight where GL keeps them (no copy of
// its own) and then calls ogl2_shared_buffer_unmap. The record describes the
// range as after ogl2_shared_buffer_upload. Null (the record untouched)
// where ogl2_shared_buffer_upload answers non-zero, or when the GL cannot
// map a range of a buffer: the caller then uploads from its own memory.
void* ogl2_shared_buffer_map(SharedBufferKind kind, GlBufferObject* buffer, int bytes);
// Ends the writing of a mapped range. keep 1: 0 when the range holds what was
// written; 2 when the store lost it (the range is given back and the record
// emptied: the caller uploads otherwise). keep 0 (the writing failed): the
// range is given back and the record emptied; 0.
int ogl2_shared_buffer_unmap(GlBufferObject* buffer, int keep);
// A write batch: while one is open, the ranges ogl2_shared_buffer_map hands
// out are pieces of one mapping of their store, made for the store's first
// range of the batch, and ogl2_shared_buffer_unmap only ends the writing of
// its range (giving it back when keep is 0); the batch's end flushes the
// written spans and unmaps the stores. Many small ranges then cost a few
// maps instead of one each (the driver also formats a warning for every
// write to a static store after the first few). Nothing may draw from the
// stores while a batch is open. Batches do not nest: a second begin is
// ignored. The end answers 0, or 2 when a store lost its contents on
// unmapping: the ranges written in the batch are then undefined and the
// caller drops them.
void ogl2_shared_buffers_batch_begin();
int ogl2_shared_buffers_batch_end();
// Writes of a batch on other threads. While a batch is open, a builder that
// has mapped a range may hand its writing to the batch's writers and place
// the next part's range meanwhile. `write` must write only into ranges
// mapped in this batch (with streaming stores fenced) and read only what
// stays unchanged until the batch ends; it cannot fail. `bytes`: about how
// many it writes (small writes go to a writer together). Every handed write
// has finished when the batch ends, when any range is given back (so before
// its store can go), and when the stores are forgotten. Without an open
// batch it runs at once.
void ogl2_shared_buffers_batch_write(std::function<void()> write, std::int64_t bytes);
// Whether handed writes now run on other threads: a batch is open with a
// store mapped, and the writers could start (the process may run on more
// than one processor). Otherwise a builder had better write itself.
bool ogl2_shared_buffers_batch_writers();
// Whether the record describes a range of a shared store.
bool ogl2_shared_buffer_is_range(const GlBufferObject& buffer);
// The first byte of the record's data in its GL buffer: the range's offset
// in its store; 0 for a buffer of its own.
int ogl2_shared_buffer_offset(const GlBufferObject& buffer);
// Gives the record's range back to its store and empties the record; a range
// of a store that has gone with its context is only forgotten. No GL call
// unless a store made for one large range becomes empty (it is deleted); other
// empty stores stay for the builds that follow, until the next trim.
void ogl2_shared_buffer_release(GlBufferObject* buffer);
// Deletes the empty stores, except the newest of each layout. The frame calls
// it when it ends.
void ogl2_shared_buffers_trim();
// The shared context has gone (or is going): the stores are forgotten; the
// ranges still recorded anywhere become stale and are never given back.
void ogl2_shared_buffers_forget();

// Position indices of face ranges. A draw that reads only positions (the
// shadow and the depth of the solid faces) need not transform each corner
// of every triangle: where vertices of a range share their position it can
// read one of them through an element buffer, and the driver transforms
// each once. Every slot of a face range reads itself when the range is
// handed out (also when it is handed out again); the range's builder may
// then set a slot to an earlier slot of the same range whose vertex has the
// same position, bit for bit. The range's entries, from its first vertex
// on; null when the record is not a current face range.
std::uint32_t* ogl2_shared_buffer_position_indices(const GlBufferObject& range);
// The element buffer (GL_UNSIGNED_INT) of a face store with the position
// indices of all its slots, brought up to date first; 0 when the name is not
// a face store, during a write batch, or when the GL has no element buffer
// for it (the draw then reads the arrays).
unsigned ogl2_shared_buffer_position_elements(unsigned store);

// What the stores hold, for tests and benchmarks.
struct SharedBufferStats {
    int stores = 0;
    std::int64_t capacity = 0;  // bytes of all stores
    std::int64_t used = 0;      // bytes in live ranges
};
SharedBufferStats ogl2_shared_buffer_stats(SharedBufferKind kind);
