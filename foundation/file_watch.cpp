// File-change watches over the platform's folder watcher and a process-wide
// open-addressing table of watch records.
#include "foundation/file_watch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/grow_array.h"
#include "platform/file_watcher.h"

namespace {

// Removed slots keep their hash (probe chains stay whole) and still count.
std::uint32_t* g_hashes = nullptr;
// Parallel to g_hashes slot by slot; a slot whose watch was removed holds nullptr here while its
// hash stays, so lookups step over it and go on probing.
FileWatchEntry** g_records = nullptr;
// Capacity minus one, with capacity a power of two from 32 up, so "& mask" wraps an index; -1
// while no table exists, which makes lookups answer -1 and the capacity 0.
int g_mask = -1;
// Insertions so far; removing a watch does not lower it, so removed slots still count toward
// growth.
int g_count = 0;

// Existence and modification time of a file.
bool file_look(const std::string& path, std::int64_t* mtime_ns) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    *mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

void platform_callback(void* context) {
    // The context is the record that watch_create handed to the platform watcher; the timer
    // argument is always 0 here.
    watch_callback(static_cast<FileWatchEntry*>(context), 0);
}

bool same_key(const FileWatchEntry& a, const FileWatchEntry& b) {
    return a.window == b.window && a.message == b.message && a.path == b.path;
}

}  // namespace

std::uint32_t watch_key_hash(const char* path, WindowHandle window, unsigned message) {
    const std::size_t n = std::strlen(path);
    // Window bytes, then message bytes, then the path without its terminator, laid out in one
    // buffer so the hash runs over contiguous memory.
    std::vector<unsigned char> bytes(sizeof window + sizeof message + n);
    std::memcpy(bytes.data(), &window, sizeof window);
    std::memcpy(bytes.data() + sizeof window, &message, sizeof message);
    std::memcpy(bytes.data() + sizeof window + sizeof message, path, n);
    return hash_super_fast(bytes.data(), static_cast<int>(bytes.size()));
}

FileWatchEntry* watch_create(const char* path, WindowHandle window, unsigned message) {
    // The nothrow form turns an allocation failure into nullptr, which watch_file_add answers as
    // -1.
    auto* record = new (std::nothrow) FileWatchEntry;
    if (record == nullptr) return nullptr;
    record->references = 1;
    record->window = window;
    record->message = message;
    record->path = path;
    std::int64_t t = 0;
    // A file missing at start leaves exists at 0, so its later creation is posted as kind 2.
    if (file_look(record->path, &t)) {
        record->exists = 1;
        record->last_write = t;
    }
    record->platform_watch = platform_file_watch_start(path, platform_callback, record);
    // An id of 0 means the platform watch could not start.
    if (record->platform_watch == 0) {
        delete record;
        return nullptr;
    }
    return record;
}

void watch_callback(FileWatchEntry* record, int /*timer*/) {
    std::int64_t t = 0;
    if (file_look(record->path, &t)) {
        // Creation is posted before the change check, so a file that appears with a new time sends
        // kind 2 and then kind 3.
        if (record->exists == 0) {
            watch_notify(record, 2);
            record->exists = 1;
        }
        if (t != record->last_write) {
            watch_notify(record, 3);
            record->last_write = t;
        }
    } else if (record->exists != 0) {
        watch_notify(record, 1);
        record->exists = 0;
    }
}

void watch_notify(const FileWatchEntry* record, int kind) {
    // The message carries its own copy of the path, of any length.
    if (record->window == nullptr) return;
    platform_post_message_text(record->window, record->message, static_cast<uintptr_t>(kind),
                               record->path);
}

void watch_release(FileWatchEntry* record) {
    // The callback runs on this thread, so once the watch is stopped nothing
    // uses the record any more.
    if (record == nullptr) return;
    // The platform watch is stopped first, so no callback can reach the record once it is deleted.
    platform_file_watch_stop(record->platform_watch);
    delete record;
}

int watch_table_find(const std::uint32_t* hashes, FileWatchEntry* const* records, int mask,
                     const FileWatchEntry& key, std::uint32_t hash) {
    if (mask < 0 || hashes == nullptr) return -1;
    const std::uint32_t m = static_cast<std::uint32_t>(mask);
    // The step is odd, so with a power-of-two capacity the probe meets every slot before
    // repeating; mask 31 and hash 0x00050013 start at slot 19 and step by 5.
    const std::uint32_t step = ((hash >> 16) & m) | 1;
    std::uint32_t i = hash & m;
    // The table is never more than half full, so an empty slot ends every chain.
    while (hashes[i] != 0) {
        // A slot with a null record is a removed watch: it does not match, but its hash keeps the
        // chain going.
        if (hashes[i] == hash && records[i] != nullptr && same_key(*records[i], key))
            return static_cast<int>(i);
        i = (i + step) & m;
    }
    return -1;
}

int watch_table_place(std::uint32_t* hashes, FileWatchEntry** records, int mask,
                      FileWatchEntry* record, std::uint32_t hash) {
    const std::uint32_t m = static_cast<std::uint32_t>(mask);
    const std::uint32_t step = ((hash >> 16) & m) | 1;
    std::uint32_t i = hash & m;
    while (hashes[i] != 0) i = (i + step) & m;
    hashes[i] = hash;
    records[i] = record;
    return static_cast<int>(i);
}

int watch_table_insert(std::uint32_t** hashes, FileWatchEntry*** records, int* mask, int* count,
                       FileWatchEntry* record, std::uint32_t hash) {
    const int capacity = *mask + 1;
    // Keeps the table at most half full after the insert: at capacity 32, count 15 fits and makes
    // 16; count 16 grows to 64. With no table the capacity is 0 and the first size is 32.
    if (2 * *count + 2 > capacity) {
        int grown = capacity * 2 > 32 ? capacity * 2 : 32;
        while (2 * *count >= grown) grown *= 2;
        auto* new_hashes = static_cast<std::uint32_t*>(std::calloc(grown, sizeof(std::uint32_t)));
        auto* new_records =
            static_cast<FileWatchEntry**>(std::calloc(grown, sizeof(FileWatchEntry*)));
        if (new_hashes == nullptr || new_records == nullptr) {
            std::free(new_hashes);
            std::free(new_records);
            return -1;
        }
        // Every slot with a hash moves, removed ones (null record) included, so their hashes
        // survive the rehash.
        for (int i = 0; i < capacity; ++i)
            if ((*hashes)[i] != 0)
                watch_table_place(new_hashes, new_records, grown - 1, (*records)[i], (*hashes)[i]);
        std::free(*hashes);
        std::free(*records);
        *hashes = new_hashes;
        *records = new_records;
        *mask = grown - 1;
    }
    watch_table_place(*hashes, *records, *mask, record, hash);
    ++*count;
    return 0;
}

int watch_file_add(const char* path, WindowHandle window, unsigned message) {
    if (path == nullptr) return -1;
    const std::uint32_t hash = watch_key_hash(path, window, message);
    FileWatchEntry key;
    key.window = window;
    key.message = message;
    key.path = path;
    const int slot = watch_table_find(g_hashes, g_records, g_mask, key, hash);
    // A watch with the same key gains a reference instead of a second platform watch.
    if (slot >= 0) {
        ++g_records[slot]->references;
        return g_records[slot]->exists;
    }
    FileWatchEntry* record = watch_create(path, window, message);
    if (record == nullptr) return -1;
    if (watch_table_insert(&g_hashes, &g_records, &g_mask, &g_count, record, hash) != 0) {
        // Releasing stops the new platform watch and frees the record, so a failed insert leaves
        // nothing behind.
        watch_release(record);
        return -1;
    }
    return record->exists;
}

int watch_file_remove(const char* path, WindowHandle window, unsigned message) {
    if (path == nullptr) return -1;
    const std::uint32_t hash = watch_key_hash(path, window, message);
    FileWatchEntry key;
    key.window = window;
    key.message = message;
    key.path = path;
    const int slot = watch_table_find(g_hashes, g_records, g_mask, key, hash);
    if (slot < 0) return -1;
    FileWatchEntry* record = g_records[slot];
    if (--record->references > 0) return record->references;
    // The record goes but the slot's hash and g_count stay.
    g_records[slot] = nullptr;
    watch_release(record);
    return 0;
}

void watch_shutdown_all() {
    for (int i = 0; i <= g_mask; ++i) {
        // Slots that are empty or removed hold nullptr, which watch_release ignores.
        watch_release(g_records[i]);
        g_records[i] = nullptr;
    }
    std::free(g_hashes);
    std::free(g_records);
    g_hashes = nullptr;
    g_records = nullptr;
    // Back to no table, so the next add builds a fresh one of 32 slots.
    g_mask = -1;
    g_count = 0;
}

int watch_table_capacity() {
    return g_mask + 1;
}
int watch_table_count() {
    return g_count;
}
