// Font metrics and their cache (see text_fonts.h).
//
// The cache is open addressing over three parallel arrays of one capacity,
// a power of two: the hash of each slot (0 marks an empty slot), its key and
// its metrics. A key is 34 bytes: bold (0/1), italic (0/1) and the face name
// in 32 bytes padded with zeros. Probing steps by an odd amount taken from
// the hash's upper half, so every slot is reached; the table doubles before
// it is half full.
#include "drawing2d/text_fonts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/grow_array.h"

namespace {

constexpr int kKeyBytes = 34;
constexpr int kFaceBytes = 32;
constexpr int kMinCapacity = 32;

struct FontKey {
    unsigned char bytes[kKeyBytes];
};

struct FontCache {
    std::uint32_t* hashes = nullptr;
    FontKey* keys = nullptr;
    FontMetrics* values = nullptr;
    int mask = -1;  // capacity - 1; -1 while empty
    int count = 0;
    int last = -1;  // slot of the last hit
};

FontCache g_cache;

FontKey make_key(const char* face, int bold, int italic) {
    FontKey key{};
    key.bytes[0] = bold != 0 ? 1 : 0;
    key.bytes[1] = italic != 0 ? 1 : 0;
    if (face != nullptr) std::memcpy(key.bytes + 2, face, strnlen(face, kFaceBytes));
    return key;
}

std::uint32_t hash_of(const FontKey& key) {
    const std::uint32_t h = hash_super_fast(key.bytes, kKeyBytes);
    return h != 0 ? h : 1;  // 0 marks an empty slot
}

// The first empty slot of the hash's probe sequence.
int free_slot(const std::uint32_t* hashes, int mask, std::uint32_t h) {
    const int step = static_cast<int>((h >> 16) & static_cast<std::uint32_t>(mask)) | 1;
    int slot = static_cast<int>(h & static_cast<std::uint32_t>(mask));
    while (hashes[slot] != 0) slot = (slot + step) & mask;
    return slot;
}

// Grows the arrays so that one more entry keeps them under half full.
bool make_room(FontCache* c) {
    const int capacity = c->mask + 1;
    if (capacity >= 2 * c->count + 2) return true;
    int grown = capacity * 2 < kMinCapacity ? kMinCapacity : capacity * 2;
    while (grown <= 2 * c->count) grown *= 2;
    auto* hashes = static_cast<std::uint32_t*>(std::calloc(grown, sizeof(std::uint32_t)));
    auto* keys = static_cast<FontKey*>(std::malloc(sizeof(FontKey) * grown));
    auto* values = static_cast<FontMetrics*>(std::malloc(sizeof(FontMetrics) * grown));
    if (hashes == nullptr || keys == nullptr || values == nullptr) {
        std::free(hashes);
        std::free(keys);
        std::free(values);
        return false;
    }
    for (int i = 0; i < capacity; ++i) {
        if (c->hashes[i] == 0) continue;
        const int slot = free_slot(hashes, grown - 1, c->hashes[i]);
        hashes[slot] = c->hashes[i];
        keys[slot] = c->keys[i];
        values[slot] = c->values[i];
    }
    std::free(c->hashes);
    std::free(c->keys);
    std::free(c->values);
    c->hashes = hashes;
    c->keys = keys;
    c->values = values;
    c->mask = grown - 1;
    c->last = -1;
    return true;
}

}  // namespace

int text2d_font_metrics(const char* face, int bold, int italic, FontMetrics* out) {
    PlatformFontMetrics m{};
    const int rc = platform_font_outline_metrics(face, bold, italic, &m);
    *out = FontMetrics{m.cell_ascent, m.ascent, m.descent, m.average_width, m.line_spacing};
    return rc;
}

const FontMetrics* text2d_font_lookup(const char* face, int bold, int italic) {
    FontCache& c = g_cache;
    const FontKey key = make_key(face, bold, italic);
    if (c.last >= 0 && std::memcmp(c.keys[c.last].bytes, key.bytes, kKeyBytes) == 0)
        return &c.values[c.last];
    const std::uint32_t h = hash_of(key);
    if (c.mask >= 0) {
        const int step = static_cast<int>((h >> 16) & static_cast<std::uint32_t>(c.mask)) | 1;
        int slot = static_cast<int>(h & static_cast<std::uint32_t>(c.mask));
        while (c.hashes[slot] != 0) {
            if (c.hashes[slot] == h && std::memcmp(c.keys[slot].bytes, key.bytes, kKeyBytes) == 0) {
                c.last = slot;
                return &c.values[slot];
            }
            slot = (slot + step) & c.mask;
        }
    }
    FontMetrics metrics{};
    // Without fonts (a headless program) nothing is kept, so that no zero
    // metrics outlive the missing fonts.
    static const FontMetrics kNone{};
    if (text2d_font_metrics(face, bold, italic, &metrics) != 0) return &kNone;
    if (!make_room(&c)) return nullptr;
    const int slot = free_slot(c.hashes, c.mask, h);
    c.hashes[slot] = h;
    c.keys[slot] = key;
    c.values[slot] = metrics;
    ++c.count;
    c.last = slot;
    return &c.values[slot];
}

void text2d_font_cache_free() {
    std::free(g_cache.hashes);
    std::free(g_cache.keys);
    std::free(g_cache.values);
    g_cache = FontCache{};
}

void text2d_font_cache_stats(int* capacity, int* count) {
    *capacity = g_cache.mask + 1;
    *count = g_cache.count;
}

PlatformFont text2d_make_font(const char* face, double size, int style) {
    return platform_font_make(face, size, style);
}
