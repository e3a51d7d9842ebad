// The interned texts of a parts list: one shared copy of every cell text
// that the list caches, with a use count, so that a long list of equal
// materials or names holds each text once. Entries are ordered by the hash
// of the text (its terminator included), then byte-wise; each keeps the
// locale sort key of its text once a row comparison asked for it.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "foundation/grow_array.h"
#include "partslist/list_eval.h"
#include "partslist/list_internal.h"
#include "platform/locale.h"

namespace {

PLInternedText* entry_of(TreeNode* node) {
    return reinterpret_cast<PLInternedText*>(node);  // link is the first member
}

char* text_of(PLInternedText* entry) {
    return reinterpret_cast<char*>(entry + 1);
}

PLInternedText* entry_of_text(const char* text) {
    return reinterpret_cast<PLInternedText*>(const_cast<char*>(text)) - 1;
}

// What a lookup searches for.
struct Probe {
    uint32_t hash;
    const char* text;
};

int compare_keys(uint32_t ha, const char* ta, uint32_t hb, const char* tb) {
    if (ha != hb) return ha < hb ? -1 : 1;
    return std::strcmp(ta, tb);
}

// With a probe as user data the first node is ignored (lookups).
int compare_entries(const TreeNode* a, const TreeNode* b, void* user) {
    const PLInternedText* eb = entry_of(const_cast<TreeNode*>(b));
    const char* tb = text_of(const_cast<PLInternedText*>(eb));
    if (user) {
        const auto* p = static_cast<const Probe*>(user);
        return compare_keys(p->hash, p->text, eb->hash, tb);
    }
    const PLInternedText* ea = entry_of(const_cast<TreeNode*>(a));
    return compare_keys(ea->hash, text_of(const_cast<PLInternedText*>(ea)), eb->hash, tb);
}

void free_entry(PLInternedText* entry) {
    if (entry->sort_key) platform_free_sort_key(entry->sort_key);
    std::free(entry);
}

int free_entry_node(TreeNode* node, void*) {
    free_entry(entry_of(node));
    return 0;
}

}  // namespace

const char* pl_intern_text(TreeNode** table, const char* text) {
    if (!table || !text) return nullptr;
    const std::size_t length = std::strlen(text);
    Probe probe{hash_super_fast(text, static_cast<int>(length + 1)), text};
    TreeNode key{};
    if (TreeNode* found = tree_find(*table, &key, compare_entries, &probe, nullptr)) {
        PLInternedText* entry = entry_of(found);
        ++entry->uses;
        return text_of(entry);
    }
    auto* entry = static_cast<PLInternedText*>(std::malloc(sizeof(PLInternedText) + length + 1));
    if (!entry) return nullptr;
    *entry = PLInternedText{};
    entry->uses = 1;
    entry->hash = probe.hash;
    entry->length = static_cast<int32_t>(length);
    std::memcpy(text_of(entry), text, length + 1);
    tree_insert(table, &entry->link, compare_entries, nullptr, nullptr);
    return text_of(entry);
}

void pl_release_interned(TreeNode** table, const char* text) {
    if (!table || !text) return;
    PLInternedText* entry = entry_of_text(text);
    if (--entry->uses > 0) return;
    tree_remove(table, &entry->link, nullptr);
    free_entry(entry);
}

void pl_free_interned_table(TreeNode** table) {
    if (table) tree_destroy(table, free_entry_node, nullptr);
}

int pl_interned_uses(const char* text) {
    return text ? entry_of_text(text)->uses : 0;
}

int pl_interned_count(TreeNode* const* table) {
    int count = 0;
    if (!table) return 0;
    for (TreeNode* n = tree_first(*table); n; n = tree_next(n)) ++count;
    return count;
}

const void* pl_interned_sort_key(const char* text) {
    if (!text) return nullptr;
    PLInternedText* entry = entry_of_text(text);
    if (!entry->sort_key) entry->sort_key = platform_text_sort_key(text);
    return entry->sort_key;
}

// ---- the memo ----

namespace {

uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

uint32_t load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The last bytes of a text of `length` bytes (at most eight), read within
// the text: a text of eight bytes or more gives the eight before its end
// (which may overlap bytes read already), a shorter one two overlapping
// four-byte reads, or its bytes one by one below four bytes.
uint64_t last_bytes(const char* text, std::size_t length) {
    if (length >= 8) return load8(text + length - 8);
    if (length >= 4) return uint64_t{load4(text)} | uint64_t{load4(text + length - 4)} << 32;
    uint64_t w = 0;
    for (std::size_t k = 0; k < length; ++k)
        w |= uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
    return w;
}

// A hash of a short text read eight bytes at a time.
uint64_t memo_hash(const char* text, std::size_t length) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        h = (h ^ load8(text + i)) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    h = (h ^ last_bytes(text, length)) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

// Whether two texts of `length` bytes are equal; short ones compared in a
// few reads within the texts, as the hash reads them.
bool same_bytes(const char* a, const char* b, std::size_t length) {
    if (length > 16) return std::memcmp(a, b, length) == 0;
    if (length > 8 && load8(a) != load8(b)) return false;
    return last_bytes(a, length) == last_bytes(b, length);
}

std::size_t slot_of(uint64_t hash, int shift) {
    return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ull) >> shift);
}

}  // namespace

PLInternMemo::~PLInternMemo() {
    for (PLInternedText* entry : entries_) pl_release_interned(table_, text_of(entry));
}

const char* PLInternMemo::intern(const char* text, uint32_t* id) {
    if (!text) return nullptr;
    const std::size_t length = std::strlen(text);
    const auto hash = static_cast<uint32_t>(memo_hash(text, length));
    // One probe finds the text or the free slot where it goes; the text of
    // an entry is read only when hash and length agree.
    std::size_t s = 0;
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (s = slot_of(hash, shift_); slots_[s].id_next != 0; s = (s + 1) & mask) {
            if (slots_[s].hash != hash) continue;
            const uint32_t number = slots_[s].id_next - 1;
            if (lengths_[number] != length) continue;
            PLInternedText* entry = entries_[number];
            if (same_bytes(text_of(entry), text, length)) {
                ++entry->uses;
                if (id) *id = number;
                return text_of(entry);
            }
        }
    }
    const char* shared = pl_intern_text(table_, text);
    if (!shared) return nullptr;
    if (2 * (entries_.size() + 1) > slots_.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()), Slot{0, 0});
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(slots_.size());
        for (const Slot& slot : old) {
            if (slot.id_next == 0) continue;
            std::size_t t = slot_of(slot.hash, shift_);
            while (slots_[t].id_next != 0) t = (t + 1) & (slots_.size() - 1);
            slots_[t] = slot;
        }
        s = slot_of(hash, shift_);
        while (slots_[s].id_next != 0) s = (s + 1) & (slots_.size() - 1);
    }
    PLInternedText* entry = entry_of_text(shared);
    ++entry->uses;  // the memo's own
    const auto number = static_cast<uint32_t>(entries_.size());
    entries_.push_back(entry);
    lengths_.push_back(static_cast<uint32_t>(length));
    slots_[s] = Slot{hash, number + 1};
    if (id) *id = number;
    return shared;
}
