// File-change watches: a window asks to be told when a file (a texture, a
// material library, a background image) is deleted (1), created (2) or
// changed (3) and receives its message with that kind as wparam and the
// file's path as a text the message owns. Watches are keyed by (path,
// window, message), shared and reference-counted; watch_shutdown_all ends
// every watch at exit. UI thread only.
// Prefix watch_.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_message.h"

struct FileWatchEntry {
    int references = 0;
    WindowHandle window = nullptr;
    unsigned message = 0;
    std::string path;
    int exists = 0;               // the file existed at the last look
    std::int64_t last_write = 0;  // its modification time then, in nanoseconds
    int platform_watch = 0;       // id of the folder/file watch
};

// Starts a watch or adds a reference to the one of the same key. Answers 1
// when the file exists now, 0 when not, -1 when no watch can be set up.
int watch_file_add(const char* path, WindowHandle window, unsigned message);
// Drops one reference; the last one ends the watch. -1 when there is no
// such watch, otherwise 0 or more.
int watch_file_remove(const char* path, WindowHandle window, unsigned message);
// Ends every watch and frees the table.
void watch_shutdown_all();

// ---- the steps inside (open for tests) ----------------------------------------------

// The hash of a key: over the window handle's bytes, the message's 4 bytes
// and the path's characters; the top bit is always set.
std::uint32_t watch_key_hash(const char* path, WindowHandle window, unsigned message);
FileWatchEntry* watch_create(const char* path, WindowHandle window, unsigned message);
// Looks at the file again and posts what changed since the last look.
void watch_callback(FileWatchEntry* record, int timer);
void watch_notify(const FileWatchEntry* record, int kind);
void watch_release(FileWatchEntry* record);
// Open addressing over parallel hash and record arrays of mask + 1 slots.
// Answers the slot of the record with the key, or -1.
int watch_table_find(const std::uint32_t* hashes, FileWatchEntry* const* records, int mask,
                     const FileWatchEntry& key, std::uint32_t hash);
// Puts a record into the first empty slot of its probe chain; answers the slot.
int watch_table_place(std::uint32_t* hashes, FileWatchEntry** records, int mask,
                      FileWatchEntry* record, std::uint32_t hash);
// Grows the table when needed and places the record. 0 on success, -1 when
// the memory for a larger table cannot be had (the table is unchanged).
int watch_table_insert(std::uint32_t** hashes, FileWatchEntry*** records, int* mask, int* count,
                       FileWatchEntry* record, std::uint32_t hash);
// Slots of the process-wide table (0 while there is none) and its insertions.
int watch_table_capacity();
int watch_table_count();
