// Shared vertex stores (see shared_buffers.h).
#include "platform/gl_headers.h"

#include "ogl2/shared_buffers.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "ogl2/gl_buffers.h"
#include "platform/process.h"

// ---- span bookkeeping ---------------------------------------------------------------

SpanAllocator::SpanAllocator(std::int64_t capacity, std::int64_t alignment)
    : capacity_(capacity), alignment_(std::max<std::int64_t>(alignment, 1)) {}

std::int64_t SpanAllocator::round_up(std::int64_t bytes) const {
    return (bytes + alignment_ - 1) / alignment_ * alignment_;
}

void SpanAllocator::insert_free(std::int64_t offset, std::int64_t bytes) {
    by_offset_.emplace(offset, bytes);
    by_size_.emplace(bytes, offset);
}

void SpanAllocator::erase_free(std::map<std::int64_t, std::int64_t>::iterator it) {
    by_size_.erase({it->second, it->first});
    by_offset_.erase(it);
}

std::int64_t SpanAllocator::allocate(std::int64_t bytes) {
    if (bytes <= 0) return -1;
    const std::int64_t need = round_up(bytes);
    // The smallest free span that fits keeps large spans for large parts.
    auto fit = by_size_.lower_bound({need, -1});
    if (fit != by_size_.end()) {
        const std::int64_t offset = fit->second;
        const std::int64_t span = fit->first;
        erase_free(by_offset_.find(offset));
        if (span > need) insert_free(offset + need, span - need);
        used_ += need;
        return offset;
    }
    if (need > capacity_ - top_) return -1;
    const std::int64_t offset = top_;
    top_ += need;
    used_ += need;
    return offset;
}

void SpanAllocator::release(std::int64_t offset, std::int64_t bytes) {
    if (bytes <= 0) return;
    std::int64_t begin = offset;
    std::int64_t end = offset + round_up(bytes);
    used_ -= end - begin;
    // Merge with the free span that ends here and the one that starts at the end.
    auto next = by_offset_.lower_bound(begin);
    if (next != by_offset_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == begin) {
            begin = prev->first;
            erase_free(prev);
        }
    }
    next = by_offset_.lower_bound(end);
    if (next != by_offset_.end() && next->first == end) {
        end += next->second;
        erase_free(next);
    }
    if (end == top_) {
        top_ = begin;
    } else {
        insert_free(begin, end - begin);
    }
}

// ---- the stores ---------------------------------------------------------------------

namespace {

constexpr std::int64_t kFirstStoreBytes = std::int64_t(1) << 18;  // 256 KiB
// The GL driver clears a whole store when it makes it, and the last store of
// a layout is filled only in part: a low ceiling keeps that unused tail (and
// the memory it takes at once) small, at the price of one more draw run for
// every 8 MiB of vertices. range_mark allows up to 2^26.
constexpr std::int64_t kLargestStoreBytes = std::int64_t(1) << 23;  // 8 MiB
// Whole vertices: a range's first vertex is its offset over the vertex size.
// Every range starts on 16 bytes, so that vertices can be streamed into it
// 16 bytes at a time: fixed-function edge vertices (24 bytes) two at a time.
constexpr std::int64_t kAlignment[kSharedBufferKinds] = {32, 16, 48, 32};

// A face store keeps, for each of its vertex slots, the slot a draw of
// positions alone reads instead (see ogl2_shared_buffer_position_indices):
// here, and in an element buffer made and brought up to date when a draw
// asks for it.
struct PositionIndices {
    std::unique_ptr<std::uint32_t[]> reads;  // written only where ranges were handed out
    GLuint elements = 0;
    std::int64_t from = std::numeric_limits<std::int64_t>::max(), to = 0;  // slots not uploaded
    bool failed = false;  // the element buffer could not be had: draws use the arrays
};

struct Store {
    GLuint name;
    SpanAllocator spans;
    std::unique_ptr<PositionIndices> positions;  // face stores only
};

struct Stores {
    std::vector<Store> of_kind[kSharedBufferKinds];
    // Counts the times the stores were forgotten (see range_mark).
    std::int32_t epoch = 0;
    bool in_use = true;
};

Stores g_stores;

// A store mapped whole for a write batch, with the spans written into it
// (adjacent ones merged) for the explicit flush at the batch's end.
struct BatchMapping {
    GLuint name;
    unsigned char* base;
    std::vector<std::pair<std::int64_t, std::int64_t>> written;  // offset, bytes
};

struct WriteBatch {
    bool open = false;
    std::vector<BatchMapping> mapped;
};

WriteBatch g_batch;

// The threads that write a batch's handed ranges (ogl2_shared_buffers_batch_write).
// Started on the first handed write and kept for the process: a frame opens
// a few batches, and threads started for each would cost more than the
// small ones save.
class BatchWriters {
public:
    ~BatchWriters() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Whether handed writes go to other threads.
    bool threaded() {
        start();
        return !threads_.empty();
    }

    // Writes are gathered into groups of about kGroupBytes before a writer
    // takes them: waking a thread costs more than a small part's write.
    void hand(std::function<void()> write, std::int64_t bytes) {
        if (!threaded()) {
            write();
            return;
        }
        try {
            gathering_.push_back(std::move(write));
        } catch (const std::bad_alloc&) {
            write();  // no room to keep it: written now
            return;
        }
        gathered_bytes_ += bytes;
        if (gathered_bytes_ >= kGroupBytes) send_gathered();
    }

    // Until every handed write has finished; the caller writes those no
    // writer has taken yet.
    void wait() {
        if (!gathering_.empty()) send_gathered();
        if (!handed_) return;
        std::unique_lock lock(mutex_);
        while (!queue_.empty()) run_oldest(lock);
        done_.wait(lock, [this] { return outstanding_ == 0; });
        handed_ = false;
    }

private:
    using Group = std::vector<std::function<void()>>;
    // Groups that may wait for a writer.
    static constexpr std::size_t kMostWaiting = 8;
    static constexpr std::int64_t kGroupBytes = std::int64_t(1) << 20;

    void send_gathered() {
        Group group;
        group.swap(gathering_);
        gathered_bytes_ = 0;
        std::unique_lock lock(mutex_);
        // The writers are behind: the caller writes the oldest group itself,
        // so that what the waiting writes hold (blocks some of them own)
        // stays bounded.
        while (queue_.size() >= kMostWaiting) run_oldest(lock);
        try {
            queue_.push_back(std::move(group));
        } catch (const std::bad_alloc&) {
            lock.unlock();
            for (const std::function<void()>& write : group)
                write();  // kept whole by the failed push
            return;
        }
        ++outstanding_;
        handed_ = true;
        const bool wake = idle_ > 0;
        lock.unlock();
        if (wake) work_.notify_one();
    }

    void start() {
        if (started_) return;
        started_ = true;
        // The caller places the next ranges meanwhile: one processor is its.
        const int count = std::min(platform_usable_processors(), 8) - 1;
        for (int t = 0; t < count; ++t) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (...) {
                break;  // those started, or the caller, write
            }
        }
    }

    // Takes the oldest waiting write and runs it unlocked.
    void run_oldest(std::unique_lock<std::mutex>& lock) {
        Group group = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        for (const std::function<void()>& write : group) write();
        group.clear();  // what the writes held goes before the count drops
        lock.lock();
        if (--outstanding_ == 0) done_.notify_all();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;  // stopping
            run_oldest(lock);
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Group> queue_;  // handed, not taken
    int outstanding_ = 0;      // groups handed, not finished
    int idle_ = 0;             // writers waiting for a group
    bool stop_ = false;
    // By the GL thread only, as threads_: whether the writers were started,
    // and whether a write was handed to them since the last wait.
    bool started_ = false;
    bool handed_ = false;
    Group gathering_;  // handed, not yet sent
    std::int64_t gathered_bytes_ = 0;
    std::vector<std::thread> threads_;
};

BatchWriters& batch_writers() {
    static BatchWriters writers;
    return writers;
}

// Handed writes finish before a range or a store they may write into is
// given back, unmapped or forgotten.
void finish_handed_writes() {
    batch_writers().wait();
}

BatchMapping* batch_mapping(GLuint name) {
    for (BatchMapping& m : g_batch.mapped)
        if (m.name == name) return &m;
    return nullptr;
}

// The store mapped for the batch: its mapping when it has one, else one made
// now over the whole store (its other ranges kept: no invalidation); null
// when the GL cannot map it.
BatchMapping* batch_map(const Store& store) {
    if (BatchMapping* m = batch_mapping(store.name)) return m;
    if (glFlushMappedBufferRange == nullptr) return nullptr;
    glBindBuffer(GL_ARRAY_BUFFER, store.name);
    void* at = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(store.spans.capacity()),
                                GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (at == nullptr) return nullptr;
    g_batch.mapped.push_back(BatchMapping{store.name, static_cast<unsigned char*>(at), {}});
    return &g_batch.mapped.back();
}

void batch_written(BatchMapping* m, std::int64_t offset, std::int64_t bytes) {
    if (!m->written.empty() && m->written.back().first + m->written.back().second == offset) {
        m->written.back().second += bytes;
        return;
    }
    m->written.emplace_back(offset, bytes);
}

// A record of a range keeps the buffer record's layout: name = the store,
// size = the range's bytes, data = null, and capacity = -(1 + offset + epoch
// x 2^26), negative, which no buffer of its own has. Stores that take more
// than one range are at most 2^26 bytes, so the offset fits below the epoch;
// the epoch (counted modulo 16) tells the ranges of stores that went with an
// earlier context from those of the current one.
constexpr int kOffsetBits = 26;
constexpr std::int32_t kOffsetMask = (std::int32_t(1) << kOffsetBits) - 1;
constexpr std::int32_t kEpochs = 16;

std::int32_t range_mark(std::int64_t offset) {
    return -(1 + static_cast<std::int32_t>(offset) + ((g_stores.epoch % kEpochs) << kOffsetBits));
}
std::int32_t range_offset(const GlBufferObject& b) {
    return (-b.capacity - 1) & kOffsetMask;
}
bool current_epoch(const GlBufferObject& b) {
    return ((-b.capacity - 1) >> kOffsetBits) == g_stores.epoch % kEpochs;
}
// The buffer now names `bytes` of the store from `offset`: no data of its own.
// Each vertex slot of a face range reads itself until its builder says
// otherwise: a range handed out again must not keep the slots of the vertices
// that were there before.
void lend_range(GlBufferObject* buffer, const Store& store, int bytes, std::int64_t offset) {
    buffer->name = store.name;
    buffer->size = bytes;
    buffer->capacity = range_mark(offset);
    buffer->data = nullptr;
    if (PositionIndices* p = store.positions.get()) {
        const std::int64_t vertex = kAlignment[static_cast<int>(SharedBufferKind::Faces)];
        const std::int64_t first = offset / vertex, end = (offset + bytes + vertex - 1) / vertex;
        for (std::int64_t k = first; k < end; ++k) p->reads[k] = static_cast<std::uint32_t>(k);
        p->from = std::min(p->from, first);
        p->to = std::max(p->to, end);
    }
}

Store* find_store(GLuint name, int* kind_out) {
    for (int k = 0; k < kSharedBufferKinds; ++k) {
        for (Store& s : g_stores.of_kind[k]) {
            if (s.name == name) {
                *kind_out = k;
                return &s;
            }
        }
    }
    return nullptr;
}

int drain_gl_errors() {
    int count = 0;
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) ++count;
    return count;
}

// A range of `bytes` in a store of the kind, opening a new store (twice the
// last one, or as large as the range needs) when none has room.
Store* place(int kind, std::int64_t bytes, std::int64_t* offset) {
    std::vector<Store>& stores = g_stores.of_kind[kind];
    // The newest store first: it is where free room usually is.
    for (auto it = stores.rbegin(); it != stores.rend(); ++it) {
        // A store made for one range larger than the others takes no more.
        if (it->spans.capacity() > kLargestStoreBytes) continue;
        const std::int64_t at = it->spans.allocate(bytes);
        if (at >= 0) {
            *offset = at;
            return &*it;
        }
    }
    std::int64_t size = stores.empty()
                            ? kFirstStoreBytes
                            : std::min(2 * stores.back().spans.capacity(), kLargestStoreBytes);
    if (bytes > kLargestStoreBytes) {
        size = (bytes + kAlignment[kind] - 1) / kAlignment[kind] * kAlignment[kind];
    } else {
        while (size < bytes) size *= 2;
    }
    drain_gl_errors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // No data: the store's bytes are written range by range as parts are built.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (name == 0 || drain_gl_errors() > 0) {
        if (name != 0) glDeleteBuffers(1, &name);
        return nullptr;
    }
    std::unique_ptr<PositionIndices> positions;
    if (kind == static_cast<int>(SharedBufferKind::Faces)) {
        // Uninitialised: the slots are written as ranges are handed out, so
        // the pages of a store's unused tail are never touched. Without the
        // memory the store's draws read the arrays.
        auto* reads =
            new (std::nothrow) std::uint32_t[static_cast<std::size_t>(size / kAlignment[kind])];
        if (reads != nullptr) {
            positions.reset(new (std::nothrow) PositionIndices);
            if (positions)
                positions->reads.reset(reads);
            else
                delete[] reads;
        }
    }
    stores.push_back(Store{name, SpanAllocator(size, kAlignment[kind]), std::move(positions)});
    *offset = stores.back().spans.allocate(bytes);
    return &stores.back();
}

void delete_store(int kind, Store* store) {
    std::vector<Store>& stores = g_stores.of_kind[kind];
    const GLuint name = store->name;
    // Deleting a mapped store unmaps it.
    std::erase_if(g_batch.mapped, [name](const BatchMapping& m) { return m.name == name; });
    if (!ogl2_buffers_going_with_context() && glDeleteBuffers != nullptr) {
        glDeleteBuffers(1, &name);
        if (store->positions && store->positions->elements != 0)
            glDeleteBuffers(1, &store->positions->elements);
    }
    stores.erase(stores.begin() + (store - stores.data()));
}

}  // namespace

void ogl2_shared_buffers_use(int on) {
    g_stores.in_use = on != 0;
}

int ogl2_shared_buffers_in_use() {
    return g_stores.in_use ? 1 : 0;
}

int ogl2_shared_buffer_upload(SharedBufferKind kind, GlBufferObject* buffer, const void* data,
                              int bytes) {
    if (!g_stores.in_use || bytes <= 0 || !ogl2_buffer_entry_points_present()) return 1;
    // A store mapped for a batch takes no glBufferSubData: through the mapping.
    if (void* at = g_batch.open ? ogl2_shared_buffer_map(kind, buffer, bytes) : nullptr) {
        std::memcpy(at, data, static_cast<std::size_t>(bytes));
        return ogl2_shared_buffer_unmap(buffer, 1);
    }
    const int k = static_cast<int>(kind);
    std::int64_t offset = -1;
    Store* store = place(k, bytes, &offset);
    if (store == nullptr || offset < 0) return 2;
    drain_gl_errors();
    glBindBuffer(GL_ARRAY_BUFFER, store->name);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), bytes, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (drain_gl_errors() > 0) {
        store->spans.release(offset, bytes);
        return 2;
    }
    lend_range(buffer, *store, bytes, offset);
    return 0;
}

void* ogl2_shared_buffer_map(SharedBufferKind kind, GlBufferObject* buffer, int bytes) {
    if (!g_stores.in_use || bytes <= 0 || !ogl2_buffer_entry_points_present() ||
        !(GLEW_VERSION_3_0 || GLEW_ARB_map_buffer_range) || glMapBufferRange == nullptr ||
        glUnmapBuffer == nullptr)
        return nullptr;
    const int k = static_cast<int>(kind);
    std::int64_t offset = -1;
    Store* store = place(k, bytes, &offset);
    if (store == nullptr || offset < 0) return nullptr;
    drain_gl_errors();
    if (g_batch.open) {
        BatchMapping* m = batch_map(*store);
        if (m == nullptr || drain_gl_errors() > 0) {
            store->spans.release(offset, bytes);
            return nullptr;
        }
        lend_range(buffer, *store, bytes, offset);
        return m->base + offset;
    }
    glBindBuffer(GL_ARRAY_BUFFER, store->name);
    // Invalidating the range, as glBufferSubData would overwrite it: the
    // driver waits for queued draws that read the store, as it does there.
    void* at = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), bytes,
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (at == nullptr || drain_gl_errors() > 0) {
        if (at != nullptr) glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        store->spans.release(offset, bytes);
        return nullptr;
    }
    lend_range(buffer, *store, bytes, offset);
    return at;
}

int ogl2_shared_buffer_unmap(GlBufferObject* buffer, int keep) {
    if (BatchMapping* m = g_batch.open ? batch_mapping(buffer->name) : nullptr) {
        if (keep) {
            batch_written(m, range_offset(*buffer), buffer->size);
        } else {
            ogl2_shared_buffer_release(buffer);
        }
        return 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    const bool kept = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (kept && drain_gl_errors() == 0 && keep) return 0;
    ogl2_shared_buffer_release(buffer);
    return keep ? 2 : 0;
}

void ogl2_shared_buffers_batch_begin() {
    g_batch.open = true;
}

int ogl2_shared_buffers_batch_end() {
    if (!g_batch.open) return 0;
    finish_handed_writes();
    g_batch.open = false;
    bool lost = false;
    for (const BatchMapping& m : g_batch.mapped) {
        glBindBuffer(GL_ARRAY_BUFFER, m.name);
        for (const auto& [offset, bytes] : m.written)
            glFlushMappedBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                                     static_cast<GLsizeiptr>(bytes));
        if (glUnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE) lost = true;
    }
    if (!g_batch.mapped.empty()) glBindBuffer(GL_ARRAY_BUFFER, 0);
    g_batch.mapped.clear();
    if (drain_gl_errors() > 0) lost = true;
    return lost ? 2 : 0;
}

bool ogl2_shared_buffers_batch_writers() {
    return g_batch.open && !g_batch.mapped.empty() && batch_writers().threaded();
}

void ogl2_shared_buffers_batch_write(std::function<void()> write, std::int64_t bytes) {
    if (g_batch.open) {
        batch_writers().hand(std::move(write), bytes);
    } else {
        write();
    }
}

int ogl2_shared_buffer_offset(const GlBufferObject& buffer) {
    return ogl2_shared_buffer_is_range(buffer) ? range_offset(buffer) : 0;
}

bool ogl2_shared_buffer_is_range(const GlBufferObject& buffer) {
    return buffer.capacity < 0 && buffer.name != 0;
}

void ogl2_shared_buffer_release(GlBufferObject* buffer) {
    if (!ogl2_shared_buffer_is_range(*buffer)) return;
    // A handed write may still be writing into it.
    finish_handed_writes();
    int kind = 0;
    Store* store = current_epoch(*buffer) ? find_store(buffer->name, &kind) : nullptr;
    if (store != nullptr) {
        store->spans.release(range_offset(*buffer), buffer->size);
        // A store made for one large range takes no other: empty, it gives
        // its memory back at once. Any other empty store waits for the end of
        // the frame (ogl2_shared_buffers_trim): a change drops the caches of
        // many parts, and the frame after it builds them again into the same
        // stores, where a new store would be cleared and faulted in by the
        // driver.
        if (store->spans.empty() && store->spans.capacity() > kLargestStoreBytes)
            delete_store(kind, store);
    }
    *buffer = GlBufferObject{};
}

void ogl2_shared_buffers_trim() {
    for (int k = 0; k < kSharedBufferKinds; ++k) {
        std::vector<Store>& stores = g_stores.of_kind[k];
        // The newest store stays even when empty: it takes the next parts.
        for (std::size_t i = stores.size(); i-- > 0;) {
            if (i + 1 < stores.size() && stores[i].spans.empty()) delete_store(k, &stores[i]);
        }
    }
}

void ogl2_shared_buffers_forget() {
    finish_handed_writes();
    for (auto& stores : g_stores.of_kind) stores.clear();
    g_batch = WriteBatch{};
    ++g_stores.epoch;
}

std::uint32_t* ogl2_shared_buffer_position_indices(const GlBufferObject& range) {
    if (!ogl2_shared_buffer_is_range(range) || !current_epoch(range)) return nullptr;
    int kind = 0;
    Store* store = find_store(range.name, &kind);
    if (store == nullptr || !store->positions) return nullptr;
    return &store->positions->reads[range_offset(range) / kAlignment[kind]];
}

unsigned ogl2_shared_buffer_position_elements(unsigned store_name) {
    if (g_batch.open || !ogl2_buffer_entry_points_present()) return 0;
    int kind = 0;
    Store* store = find_store(store_name, &kind);
    if (store == nullptr || !store->positions) return 0;
    PositionIndices& p = *store->positions;
    if (p.failed) return 0;
    if (p.elements != 0 && p.from >= p.to) return p.elements;
    drain_gl_errors();
    bool made = false;
    if (p.elements == 0) {
        glGenBuffers(1, &p.elements);
        made = p.elements != 0;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.elements);
    if (made) {
        const std::int64_t vertices = store->spans.capacity() / kAlignment[kind];
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(4 * vertices), nullptr,
                     GL_STATIC_DRAW);
    }
    if (p.from < p.to)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(4 * p.from),
                        static_cast<GLsizeiptr>(4 * (p.to - p.from)), &p.reads[p.from]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (p.elements == 0 || drain_gl_errors() > 0) {
        if (p.elements != 0) glDeleteBuffers(1, &p.elements);
        p.elements = 0;
        p.failed = true;
        return 0;
    }
    p.from = std::numeric_limits<std::int64_t>::max();
    p.to = 0;
    return p.elements;
}

SharedBufferStats ogl2_shared_buffer_stats(SharedBufferKind kind) {
    SharedBufferStats s;
    for (const Store& store : g_stores.of_kind[static_cast<int>(kind)]) {
        ++s.stores;
        s.capacity += store.spans.capacity();
        s.used += store.spans.used();
    }
    return s;
}
