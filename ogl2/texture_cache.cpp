// The texture cache (see texture_cache.h).
#include "platform/gl_headers.h"

#include "ogl2/texture_cache.h"

#include <new>
#include <vector>

#include "foundation/file_watch.h"
#include "foundation/image_file.h"
#include "foundation/paths.h"
#include "ogl2/materials.h"
#include "ogl2/name_hash_table.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/texture_upload.h"

namespace {

// The message registered with watch_file_add for each cached file. It is removed again with the
// same window and id in release.
constexpr unsigned kMsgTextureChanged = 0x8015;
// The largest size given to ogl2_texture_upload.
constexpr int kTextureLimit = 1024;

// A hash table of owned TextureCacheEntry pointers, slots 0 to mask. A negative mask means there
// is no table (see ogl2_texture_cache_free).
NameHashTable g_cache;

// Collisions are told apart by comparing the full normalised name.
bool same_file(const void* entry, const void* wanted) {
    return static_cast<const TextureCacheEntry*>(entry)->file_name ==
           *static_cast<const std::string*>(wanted);
}

std::uint32_t file_key(const std::string& key) {
    // The hash covers the terminating zero (size + 1). Find and insert both go through here, so
    // their keys match.
    return ogl2_name_key(key.c_str(), static_cast<int>(key.size() + 1));
}

// Deletes the entry's texture (when a GL context can be had) and releases
// its watch.
void release(TextureCacheEntry* e, bool gl) {
    // When no context could be had, the GL name is left as it is, but the entry and its watch are
    // still released.
    if (gl && e->texture != 0) {
        GLuint t = e->texture;
        glDeleteTextures(1, &t);
    }
    if (!e->file_name.empty() && !e->watched.empty())
        watch_file_remove(e->watched.c_str(), ui2_main_frame_window(), kMsgTextureChanged);
    delete e;
}

}  // namespace

unsigned ogl2_texture_cache_get(const char* file_name, double* aspect) {
    if (file_name == nullptr || file_name[0] == '\0') return 0;
    std::string key;
    try {
        // Copying can throw bad_alloc, which is answered as not cached.
        key = file_name;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Normalised as at load, so "A/B.png" and "a\b.png" find the same entry.
    path_lower_backslash(key);
    const int slot = ogl2_hash_table_find(&g_cache, file_key(key), same_file, &key);
    // On a miss, 0 is returned and aspect is left untouched.
    if (slot < 0) return 0;
    const auto* e = static_cast<const TextureCacheEntry*>(g_cache.entries[slot]);
    if (aspect) *aspect = e->aspect;
    return e->texture;
}

int ogl2_texture_cache_load(const char* file_name, int flag) {
    if (file_name == nullptr || file_name[0] == '\0') return -1;
    auto* e = new (std::nothrow) TextureCacheEntry{};
    if (e == nullptr) return -1;
    try {
        e->stored = file_name;
        e->file_name = file_name;
    } catch (const std::bad_alloc&) {
        delete e;
        return -1;
    }
    path_lower_backslash(e->file_name);
    // The file is read as stored; the watch looks at the file read.
    if (img_resolve_path(file_name, true, e->watched) != 0) {
        delete e;
        return -1;
    }
    ImageInfo info;
    std::uint8_t* pixels = nullptr;
    const int rc = img_read_file(e->watched.c_str(), false, &info, &pixels);
    if (rc != 0) {
        delete e;
        // A positive reader result becomes -1, so callers only ever see 0 or a negative value.
        return rc < 0 ? rc : -1;
    }
    // For example, 200x100 gives 2.0. A zero height gives 1.0, avoiding a division by zero.
    e->aspect = info.height > 0 ? double(info.width) / info.height : 1.0;
    unsigned name = 0;
    const int up =
        ogl2_ensure_gl_context() == 0
            ? ogl2_texture_upload(pixels, info.width, info.height, kTextureLimit, &name, flag)
            : -1;
    // The pixels are freed whether or not the upload ran.
    img_free_pixels(pixels);
    if (up < 0) {
        delete e;
        return -1;
    }
    e->texture = name;
    if (ogl2_hash_table_insert(&g_cache, file_key(e->file_name), e) < 0) {
        // The uploaded texture is deleted before the entry is dropped; the context made current
        // above is still in use.
        GLuint t = name;
        glDeleteTextures(1, &t);
        delete e;
        return -1;
    }
    // The watch is added only once the entry is in the table, so every failure path above leaves
    // no watch behind.
    watch_file_add(e->watched.c_str(), ui2_main_frame_window(), kMsgTextureChanged);
    return 0;
}

void ogl2_texture_cache_reload(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    // The entries read from this file, each with the name it was asked by.
    struct Reload {
        std::string stored;
        unsigned old_texture;
    };
    // The entries are collected first and loaded after the scan, because loading inserts into the
    // table being scanned.
    std::vector<Reload> reloads;
    // Outside a paint: GPU objects change in the shared context.
    ogl2_make_shared_context_current();
    const bool gl = ogl2_ensure_gl_context() == 0;
    for (int s = 0; s <= g_cache.mask; ++s) {
        auto* e = static_cast<TextureCacheEntry*>(g_cache.entries[s]);
        // Matching uses the watched path, not the key. Two names that resolved to the same file
        // both reload.
        if (e == nullptr || e->watched != path) continue;
        try {
            reloads.push_back({e->stored, e->texture});
        } catch (const std::bad_alloc&) {
            // Without memory, the entry is left cached and not reloaded.
            continue;
        }
        release(e, gl);
        ogl2_hash_table_remove(&g_cache, s);
    }
    for (const Reload& r : reloads) {
        // The result is not checked. If reading fails, ogl2_texture_cache_get answers 0 and the
        // materials receive 0.
        ogl2_texture_cache_load(r.stored.c_str(), 0);
        // Materials loaded before still hold the deleted texture's name.
        ogl2_materials_replace_texture(r.old_texture,
                                       ogl2_texture_cache_get(r.stored.c_str(), nullptr));
    }
}

void ogl2_texture_cache_free() {
    ogl2_make_shared_context_current();
    // With no table (negative mask), no context is sought.
    const bool gl = g_cache.mask >= 0 && ogl2_ensure_gl_context() == 0;
    for (int s = 0; s <= g_cache.mask; ++s) {
        auto* e = static_cast<TextureCacheEntry*>(g_cache.entries[s]);
        if (e == nullptr) continue;
        release(e, gl);
        ogl2_hash_table_remove(&g_cache, s);
    }
    ogl2_hash_table_free(&g_cache);
}

int ogl2_texture_cache_count() {
    int n = 0;
    // Counts by scanning every slot.
    for (int s = 0; s <= g_cache.mask; ++s)
        if (g_cache.entries[s]) ++n;
    return n;
}
