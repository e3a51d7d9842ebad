// Display materials (see materials.h).
#include "platform/gl_headers.h"

#include "ogl2/materials.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/file_watch.h"
#include "foundation/paths.h"
#include "foundation/renderer_records.h"
#include "model/document.h"
#include "platform/regular_file.h"
#include "projectfile/material_library.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/name_hash_table.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"
#include "ogl2/texture_cache.h"
#include "ogl2/texture_frame.h"

namespace {

// This message number goes with the main frame window into every watch_file_add and
// watch_file_remove call, so a remove names the same watch as its add.
constexpr unsigned kMsgMaterialLibraryChanged = 0x8014;
// Paths are cut to 511 characters plus a terminator before splitting.
constexpr int kMaterialPathBuffer = 512;

// ---- default materials -------------------------------------------------------------------

DisplayMaterial g_defaults[kDefaultMaterialSlots];
// The per-pen constant coefficients are written once; the colours are rewritten on every fill.
bool g_constants_set = false;

// Slot 0 is never filled by the loops and keeps its zero initialisation; default_of hands it out
// for pens out of range. Without a document, every pen is white.
void fill_defaults(Document* doc) {
    if (!g_constants_set) {
        // Written unchanged into coefficients 8 to 16 of every default.
        static constexpr float kTail[9] = {1.0f, 0.95f, 0.85f, 0.7f, 0.4f, 0.2f, 0.1f, 0.05f, 0.0f};
        for (int pen = 1; pen < kDefaultMaterialSlots; ++pen) {
            float* k = g_defaults[pen].coefficients;
            k[3] = 1.0f;
            k[7] = 1.0f;
            for (int i = 0; i < 9; ++i) k[8 + i] = kTail[i];
        }
        g_constants_set = true;
    }
    for (int pen = 1; pen < kDefaultMaterialSlots; ++pen) {
        double r = 1, g = 1, b = 1;
        if (doc) doc_pen_colour(*doc, pen, 4, &r, &g, &b);
        DisplayMaterial& m = g_defaults[pen];
        m.coefficients[0] = static_cast<float>(r);
        m.coefficients[1] = static_cast<float>(g);
        m.coefficients[2] = static_cast<float>(b);
        m.name[0] = '\0';
        m.library[0] = '\0';
    }
}

// Fills the constants on first use, so defaults can be handed out before any document exists. For
// example, pen -1 or pen kDefaultMaterialSlots both yield slot 0.
DisplayMaterial* default_of(int pen) {
    if (!g_constants_set) fill_defaults(nullptr);
    return &g_defaults[pen >= 0 && pen < kDefaultMaterialSlots ? pen : 0];
}

// ---- the table of loaded library materials ---------------------------------------------

NameHashTable g_loaded;
// Counts library files actually opened; it is read through ogl2_material_library_opens.
int g_library_opens = 0;

struct MaterialKey {
    const char* library;
    const char* name;
};

// Different materials can share a hash key (every over-long pair gets key 1), so lookups compare
// both strings exactly here.
bool same_material(const void* entry, const void* wanted) {
    const auto* m = static_cast<const DisplayMaterial*>(entry);
    const auto* k = static_cast<const MaterialKey*>(wanted);
    return std::strcmp(m->library, k->library) == 0 && std::strcmp(m->name, k->name) == 0;
}

// The key bytes: library, NUL, name, NUL.
std::uint32_t material_key(const char* library, const char* name) {
    char bytes[kMaterialPathSize + kMaterialNameSize + 2];
    const std::size_t l = std::strlen(library), n = std::strlen(name);
    if (l >= kMaterialPathSize || n >= kMaterialNameSize) return 1;
    std::memcpy(bytes, library, l + 1);
    std::memcpy(bytes + l + 1, name, n + 1);
    return ogl2_name_key(bytes, static_cast<int>(l + n + 2));
}

void memo_clear();

// The memo holds raw material pointers, so it is emptied as soon as any material is deleted.
void free_material(int slot) {
    auto* m = static_cast<DisplayMaterial*>(g_loaded.entries[slot]);
    if (m->library[0] != '\0' && !m->watched.empty())
        watch_file_remove(m->watched.c_str(), ui2_main_frame_window(), kMsgMaterialLibraryChanged);
    delete m;
    ogl2_hash_table_remove(&g_loaded, slot);
    memo_clear();
}

// ---- material paths --------------------------------------------------------------------

// A part's material path as the table's key: library path and name, both
// lower case with '\\'. False when the library path is too long to be one
// (the part takes its default).
struct PathKey {
    char library[kMaterialPathSize];
    char name[kMaterialNameSize];  // empty when too long to match
    std::size_t folder;            // length of the library path as stored
};

// "C:\Mat\Lib\Oak" becomes "c:\mat\lib\oak": the last '\\' is at 10, so folder is 10, the library
// is "c:\mat\lib" and the name is "oak". A path without '\\' gives an empty library and the whole
// path as name.
bool split_material_path(const char* path, std::size_t length, PathKey* k) {
    // The path as the Part's 512-character buffer holds it.
    char buffer[kMaterialPathBuffer];
    const std::size_t n = std::min(length, std::size_t(kMaterialPathBuffer - 1));
    std::memcpy(buffer, path, n);
    buffer[n] = '\0';
    path_lower_backslash(buffer);
    const char* last = std::strrchr(buffer, '\\');
    const char* name = last ? last + 1 : buffer;
    // One trailing separator of the folder is dropped: it is the one at `last`.
    k->folder = last ? static_cast<std::size_t>(last - buffer) : 0;
    // A folder of kMaterialPathSize or more characters cannot be stored; the caller then uses the
    // pen's default.
    if (k->folder >= kMaterialPathSize) return false;
    std::memcpy(k->library, buffer, k->folder);
    k->library[k->folder] = '\0';
    // A name of 20 or more characters matches no library material.
    const std::size_t name_length = std::strlen(name);
    // An empty name makes assign skip the lookup and library load skip the request, so the part
    // ends with its default.
    if (name_length < kMaterialNameSize)
        std::memcpy(k->name, name, name_length + 1);
    else
        k->name[0] = '\0';
    return true;
}

// ---- material paths seen before ----------------------------------------------------------
// Parts share few materials: a material path met before, as stored, finds
// its loaded material without conversion and table lookup. Only paths that
// found a material are kept, and the memo is emptied whenever a loaded
// material goes, so it answers exactly what the lookup would.

// One remembered path, held in place so that a hit reads one record.
// Longer paths are not remembered.
struct PathMemo {
    // Null marks a free slot.
    DisplayMaterial* material;
    std::uint32_t length;
    // Paths of 116 or more bytes are refused by memo_put, so every kept path fits with room to
    // spare.
    char path[116];
};
// A power of two, so that & (kMemoSlots - 1) wraps slot indices.
constexpr std::size_t kMemoSlots = 1024;
// Empty until the first put; memo_clear releases it again.
std::vector<PathMemo> g_memo;

// A cheap hash of the end of the path, where material names differ: its
// last sixteen bytes as two words, and its length.
std::size_t memo_slot(const char* path, std::size_t length) {
    std::uint64_t last = 0, before = 0;
    const std::size_t n = std::min<std::size_t>(length, 8);
    std::memcpy(&last, path + length - n, n);
    if (length > 8) {
        const std::size_t m = std::min<std::size_t>(length - 8, 8);
        std::memcpy(&before, path + length - 8 - m, m);
    }
    const std::uint64_t h =
        (last ^ (before * 0x9E3779B97F4A7C15ull) ^ length) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h >> 54) & (kMemoSlots - 1);
}

// A path looks at four neighbouring slots, so that a few paths whose
// hashes meet do not push each other out.
constexpr std::size_t kMemoWays = 4;

// Slots are only ever emptied all at once, and puts take the first free slot of the probe, so an
// empty slot ends the search.
DisplayMaterial* memo_find(const char* path, std::size_t length) {
    if (g_memo.empty()) return nullptr;
    const std::size_t first = memo_slot(path, length);
    for (std::size_t w = 0; w < kMemoWays; ++w) {
        const PathMemo& e = g_memo[(first + w) & (kMemoSlots - 1)];
        if (!e.material) return nullptr;
        if (e.length == length && std::memcmp(e.path, path, length) == 0) return e.material;
    }
    return nullptr;
}

// When all four probed slots are taken, the last of them, first + 3, is overwritten.
void memo_put(const char* path, std::size_t length, DisplayMaterial* m) {
    if (length >= sizeof PathMemo::path) return;
    try {
        // If the 1024 slots cannot be allocated, the memo stays empty and every later part falls
        // through to the table lookup.
        if (g_memo.empty()) g_memo.assign(kMemoSlots, PathMemo{});
    } catch (const std::bad_alloc&) {
        return;  // without the memo the lookup answers
    }
    const std::size_t first = memo_slot(path, length);
    std::size_t slot = first;
    for (std::size_t w = 0; w < kMemoWays; ++w) {
        slot = (first + w) & (kMemoSlots - 1);
        if (!g_memo[slot].material) break;
    }
    PathMemo& e = g_memo[slot];
    std::memcpy(e.path, path, length);
    e.length = static_cast<std::uint32_t>(length);
    e.material = m;
}

void memo_clear() {
    // Swapping with a temporary frees the storage, so memo_find sees an empty vector until the
    // next put.
    std::vector<PathMemo>().swap(g_memo);
}

// Lower case ASCII, as the keys are.
void lower_name(const char* in, char out[kMaterialNameSize]) {
    int i = 0;
    for (; i < kMaterialNameSize - 1 && in[i] != '\0'; ++i)
        out[i] = (in[i] >= 'A' && in[i] <= 'Z') ? static_cast<char>(in[i] - 'A' + 'a') : in[i];
    out[i] = '\0';
}

// Columns of one library for n materials and spare entries.
struct LibraryColumns {
    std::vector<char> names, tex1, tex2;
    std::vector<double> koeff, pars;
    std::vector<int16_t> kind1, kind2;
    std::vector<uint32_t> ext1, ext2, ext3, ext4, ext5;
    MaterialTables tables;

    explicit LibraryColumns(int entries)
        : names(std::size_t(entries) * MATLIB_NAME_SIZE),
          tex1(std::size_t(entries) * MATLIB_PATH_SIZE),
          tex2(std::size_t(entries) * MATLIB_PATH_SIZE),
          koeff(std::size_t(entries) * kMaterialCoefficients),
          pars(entries),
          kind1(entries),
          kind2(entries),
          ext1(entries),
          ext2(std::size_t(entries) * 20),
          ext3(std::size_t(entries) * 20),
          ext4(entries),
          ext5(entries) {
        tables.capacity = entries;
        tables.names = reinterpret_cast<char(*)[MATLIB_NAME_SIZE]>(names.data());
        tables.coefficients = koeff.data();
        tables.texture_kind1 = kind1.data();
        tables.texture_kind2 = kind2.data();
        tables.texture_name1 = reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(tex1.data());
        tables.texture_name2 = reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(tex2.data());
        tables.texture_params = pars.data();
        tables.ext1 = ext1.data();
        tables.ext2 = reinterpret_cast<uint32_t(*)[20]>(ext2.data());
        tables.ext3 = reinterpret_cast<uint32_t(*)[20]>(ext3.data());
        tables.ext4 = ext4.data();
        tables.ext5 = ext5.data();
    }
};

// Reinterprets the stored 32 bits as a float by memcpy rather than converting the integer value.
float float_bits(uint32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Drops the first stored character, the '*' that ogl2_material_from_library checks for, and
// truncates to kMaterialPathSize - 1.
void set_texture_name(char out[kMaterialPathSize], const char* stored) {
    std::snprintf(out, kMaterialPathSize, "%s", stored + 1);
}

}  // namespace

// ---- defaults --------------------------------------------------------------------------

void ogl2_refresh_default_materials(Document* doc) {
    fill_defaults(doc);
}

void ogl2_init_default_materials(Document* doc) {
    ogl2_refresh_default_materials(doc);
}

const DisplayMaterial* ogl2_default_material(int pen) {
    return default_of(pen);
}

// ---- assignment ------------------------------------------------------------------------

int ogl2_assign_materials(Document* doc) {
    if (doc_part_gpu_caches_make(doc) != 0) return -1;
    if (!g_constants_set) fill_defaults(doc);
    const int n = doc_part_count(*doc);
    int rc = 0;
    std::vector<MaterialRequest> requests;
    for (int p = 1; p <= n; ++p) {
        const int pen = doc_part_dominant_pen(doc, p);
        PartGpuCache& cache = doc->gpu_caches[p];
        // Only ogl2_clear_element_materials or a library change empties these, forcing a new
        // resolution.
        if (cache.material) continue;
        const char* path = doc_part_material(*doc, p);
        if (path == nullptr || path[0] == '\0') {
            cache.material = default_of(pen);
            continue;
        }
        const std::size_t length = std::strlen(path);
        if (DisplayMaterial* m = memo_find(path, length)) {
            cache.material = m;
            continue;
        }
        PathKey k;
        if (!split_material_path(path, length, &k)) {
            cache.material = default_of(pen);
            continue;
        }
        if (k.name[0] != '\0') {
            if (DisplayMaterial* m = ogl2_material_lookup(k.library, k.name)) {
                cache.material = m;
                // Only paths that found a material are memoised; memo_put refuses those of 116
                // bytes or more anyway.
                if (length < kMaterialPathBuffer) memo_put(path, length, m);
                continue;
            }
        }
        try {
            // Reserved once for every part not yet visited, an upper bound on the requests still
            // to come.
            if (requests.empty()) requests.reserve(static_cast<std::size_t>(n - p + 1));
            MaterialRequest r;
            std::memcpy(r.library, k.library, sizeof r.library);
            std::memcpy(r.name, k.name, sizeof r.name);
            r.found = nullptr;
            r.part = p;
            // The folder as the part spells it; library load opens the file by this spelling,
            // while the lower-case copy serves as key.
            r.stored_library.assign(path, k.folder);
            requests.push_back(std::move(r));
        } catch (const std::bad_alloc&) {
            cache.material = default_of(pen);
            rc = -1;
        }
    }
    if (requests.empty()) return rc;

    // Sorting by library, then name, makes each library a contiguous run and puts equal names side
    // by side, which the load uses to create each material once.
    std::sort(requests.begin(), requests.end(),
              [](const MaterialRequest& a, const MaterialRequest& b) {
                  const int c = std::strcmp(a.library, b.library);
                  return c != 0 ? c < 0 : std::strcmp(a.name, b.name) < 0;
              });
    // Libraries a, a, b give the runs [0, 2) and [2, 3).
    for (std::size_t first = 0; first < requests.size();) {
        std::size_t last = first + 1;
        while (last < requests.size() &&
               std::strcmp(requests[last].library, requests[first].library) == 0)
            ++last;
        if (ogl2_material_library_load(requests, first, last) == -1) rc = -1;
        first = last;
    }
    // Parts already holding a material here are those the allocation failure above sent to their
    // default.
    for (const MaterialRequest& r : requests) {
        PartGpuCache& cache = doc->gpu_caches[r.part];
        if (cache.material) continue;
        cache.material = r.found ? r.found : default_of(doc_part_dominant_pen(doc, r.part));
    }
    return rc;
}

DisplayMaterial* ogl2_material_lookup(const char* library, const char* name) {
    const MaterialKey k{library, name};
    const int slot =
        ogl2_hash_table_find(&g_loaded, material_key(library, name), same_material, &k);
    return slot < 0 ? nullptr : static_cast<DisplayMaterial*>(g_loaded.entries[slot]);
}

// found is cleared for the whole run first, so every early return leaves those parts to their
// defaults. A missing or unopenable file answers 0, an unreadable library -2, and an allocation
// failure -1.
int ogl2_material_library_load(std::vector<MaterialRequest>& requests, std::size_t first,
                               std::size_t last) {
    for (std::size_t i = first; i < last; ++i) requests[i].found = nullptr;
    if (first >= last) return 0;
    // The library is opened as the part stores its path; only keys are lower case.
    std::string file;
    if (!path_find_stored(requests[first].stored_library, file)) return 0;
    FILE* f = platform_open_regular(file);
    if (f == nullptr) return 0;
    ++g_library_opens;
    // matlib_open returns the material count; the file is rewound because matlib_read starts from
    // the beginning.
    const int n = matlib_open(f);
    if (n < 1) {
        std::fclose(f);
        return -2;
    }
    std::rewind(f);
    LibraryColumns* columns = nullptr;
    try {
        // More than the reader accepts is refused by it before the tables are used.
        columns = new LibraryColumns(std::min(n, MATLIB_MAX_MATERIALS) + 10);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return -1;
    }
    int16_t count = 0;
    const int read = matlib_read(nullptr, f, &count, columns->tables);
    std::fclose(f);
    if (read != 0) {
        delete columns;
        return -2;
    }

    // The library's names in the form the keys have.
    std::vector<std::array<char, kMaterialNameSize>> lowered;
    try {
        lowered.resize(static_cast<std::size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        delete columns;
        return -1;
    }
    for (int i = 1; i <= count; ++i) lower_name(columns->tables.names[i], lowered[i].data());

    int rc = 0;
    // The first allocation failure ends the loop; the later requests keep a null found.
    for (std::size_t k = first; k < last && rc == 0; ++k) {
        MaterialRequest& r = requests[k];
        // Runs are sorted by name, so a repeated name reuses the previous result, found or not,
        // instead of creating a second material.
        if (k > first && std::strcmp(r.name, requests[k - 1].name) == 0) {
            r.found = requests[k - 1].found;
            continue;
        }
        if (r.name[0] == '\0') continue;
        int i = 1;
        while (i <= count && std::strcmp(lowered[i].data(), r.name) != 0) ++i;
        if (i > count) continue;
        auto* m = new (std::nothrow) DisplayMaterial{};
        if (m == nullptr) {
            rc = -1;
            break;
        }
        std::memcpy(m->name, r.name, sizeof m->name);
        std::memcpy(m->library, r.library, sizeof m->library);
        try {
            m->watched = file;
        } catch (const std::bad_alloc&) {
            delete m;
            rc = -1;
            break;
        }
        // The watch is added before insertion; a failed insert removes it again, so no watch
        // outlives its material.
        watch_file_add(m->watched.c_str(), ui2_main_frame_window(), kMsgMaterialLibraryChanged);
        ogl2_material_from_library(m, columns->tables, i);
        if (ogl2_hash_table_insert(&g_loaded, material_key(m->library, m->name), m) < 0) {
            watch_file_remove(m->watched.c_str(), ui2_main_frame_window(),
                              kMsgMaterialLibraryChanged);
            delete m;
        } else {
            r.found = m;
        }
    }
    delete columns;
    return rc;
}

void ogl2_material_from_library(DisplayMaterial* m, const MaterialTables& t, int i) {
    // Everything but the identity of the material comes from the library.
    std::fill(std::begin(m->coefficients), std::end(m->coefficients), 0.0f);
    m->bump = 0;
    m->texture = 0;
    m->mapping = 0;
    m->tint = 0;
    m->reserved = 0;
    m->texture_width = m->texture_height = 0;
    m->colour_texture[0] = m->second_texture[0] = '\0';

    const double* k = t.coefficients + kMaterialCoefficients * i;
    for (int c = 0; c < kMaterialCoefficients; ++c) m->coefficients[c] = static_cast<float>(k[c]);
    // Unlike the other coefficients, entry 7 is stored as the reciprocal of the library value.
    m->coefficients[7] = static_cast<float>(1.0 / k[7]);

    const int a = t.texture_kind1[i];
    const int b = t.texture_kind2[i];
    const char* first = t.texture_name1[i];
    const char* second = t.texture_name2[i];
    // A colour texture needs bit 0 of the second kind and a name starting with '*'; a bump texture
    // needs bit 1 and a '*' name.
    const bool colour = (b & 1) && first[0] == '*';
    const bool bump = (b & 2) && second[0] == '*';
    // Without a positive first kind or any texture, mapping stays 0 and the material draws
    // untextured.
    if (a <= 0 || (!colour && !bump)) return;
    m->mapping = a;
    const uint32_t flags = t.ext1[i];
    if (colour) {
        set_texture_name(m->colour_texture, first);
        m->texture = ogl2_texture_cache_get(m->colour_texture, nullptr);
        // A texture not yet cached is loaded and looked up again; a failed load leaves texture 0,
        // and apply then draws the colour.
        if (m->texture == 0 && ogl2_texture_cache_load(m->colour_texture, 0) == 0)
            m->texture = ogl2_texture_cache_get(m->colour_texture, nullptr);
        // Either 8 or 0; nonzero keeps the coefficient colour under the texture in
        // ogl2_apply_material.
        m->tint = static_cast<int32_t>(flags & 8);
    }
    if (bump) {
        set_texture_name(m->second_texture, second);
        m->bump = static_cast<float>(t.texture_params[i]);
    }
    // The two sizes are stored as floats in the arrays that begin at entry 0.
    if (flags & 0x10) {
        m->texture_width = float_bits(t.ext4[i - 1]);
        m->texture_height = float_bits(t.ext5[i - 1]);
    }
}

// A part's face buffer built for a different mapping kind is freed so it is built again. A
// material kind outside the planar to cylindrical range counts as 0, so it matches buffers built
// without mapping.
void ogl2_face_buffers_check_mapping(Document* doc) {
    if (!doc->gpu_caches) return;
    const int n = doc_part_count(*doc);
    for (int p = 1; p <= n; ++p) {
        PartGpuCache& c = doc->gpu_caches[p];
        if (!c.material || !c.faces.valid) continue;
        // A kind that maps nothing builds its coordinates as kind 0.
        const int kind = c.material->mapping;
        const int built = kind >= kMappingPlanar && kind <= kMappingCylindrical ? kind : 0;
        if (c.faces.mapping_kind != built) ogl2_face_buffer_free(&c.faces);
    }
}

void ogl2_clear_element_materials(Document* doc) {
    if (!doc || !doc->gpu_caches) return;
    for (int p = doc_part_count(*doc); p >= 1; --p) doc->gpu_caches[p].material = nullptr;
}

DisplayMaterial* ogl2_element_material(Document* doc, int part) {
    // Part numbers outside 1 to the part count, or a document without caches, give null.
    if (!doc->gpu_caches || part < 1 || part > doc_part_count(*doc)) return nullptr;
    return doc->gpu_caches[part].material;
}

int ogl2_element_material_kind(Document* doc, int part) {
    const DisplayMaterial* m = ogl2_element_material(doc, part);
    return m ? m->mapping : 0;
}

void ogl2_element_material_texture_size(Document* doc, int part, double size[2]) {
    const DisplayMaterial* m = ogl2_element_material(doc, part);
    size[0] = m ? m->texture_width : 0;
    size[1] = m ? m->texture_height : 0;
}

// ---- changes on disk and exit ------------------------------------------------------------

void ogl2_material_library_changed(Document* doc, const char* path) {
    // Materials from the changed file are collected before anything is freed, so their pointers
    // can still be compared with the parts' materials.
    if (path == nullptr) return;
    // Parts of the library get new face buffers too: the texture size, and
    // with it every texture coordinate, may have changed.
    std::vector<const DisplayMaterial*> gone;
    for (int s = 0; s <= g_loaded.mask; ++s) {
        const auto* m = static_cast<const DisplayMaterial*>(g_loaded.entries[s]);
        if (m && m->watched == path) gone.push_back(m);
    }
    if (doc && doc->gpu_caches && !gone.empty()) {
        // Face buffers live in the shared context.
        ogl2_make_shared_context_current();
        for (int p = doc_part_count(*doc); p >= 1; --p) {
            PartGpuCache& c = doc->gpu_caches[p];
            if (std::find(gone.begin(), gone.end(), c.material) != gone.end())
                ogl2_face_buffer_free(&c.faces);
        }
    }
    // Every part's material is cleared, not only those of this library, so the next assignment
    // resolves all of them anew. This happens before the materials are freed so that no part keeps
    // a pointer to a deleted one.
    ogl2_clear_element_materials(doc);
    for (int s = 0; s <= g_loaded.mask; ++s) {
        const auto* m = static_cast<const DisplayMaterial*>(g_loaded.entries[s]);
        // free_material also drops the watch and empties the memo.
        if (m && m->watched == path) free_material(s);
    }
}

void ogl2_materials_replace_texture(unsigned old_texture, unsigned new_texture) {
    // Texture 0 marks every untextured material, so replacing it would texture them all.
    if (old_texture == 0) return;
    for (int s = 0; s <= g_loaded.mask; ++s) {
        auto* m = static_cast<DisplayMaterial*>(g_loaded.entries[s]);
        if (m && m->texture == old_texture) m->texture = new_texture;
    }
}

void ogl2_materials_unwatch(Document* doc) {
    // Parts are cleared first, so none keeps a pointer into the freed table.
    ogl2_clear_element_materials(doc);
    for (int s = 0; s <= g_loaded.mask; ++s)
        if (g_loaded.entries[s]) free_material(s);
    ogl2_hash_table_free(&g_loaded);
    memo_clear();
}

int ogl2_material_library_opens() {
    return g_library_opens;
}

int ogl2_loaded_material_count() {
    int n = 0;
    // The table has mask + 1 slots, and empty slots are null.
    for (int s = 0; s <= g_loaded.mask; ++s)
        if (g_loaded.entries[s]) ++n;
    return n;
}

// ---- drawing -----------------------------------------------------------------------------

namespace {

// The texture that the materials applied since ogl2_material_texture_begin
// bound last. Binding the texture that is bound already leaves GL as it
// was, but a driver whose contexts share objects cannot tell: Mesa takes
// every such bind for a new texture state and sets up its samplers anew
// before the next draw, which for a large project drawn part after part
// (most parts untextured, so texture 0 again and again) was the better part
// of the shaded pass. Outside a pass nothing is known, and every material
// binds its texture.
struct PassTexture {
    bool in_pass = false;
    bool known = false;  // name holds what the last material bound
    GLuint name = 0;
};
PassTexture g_pass_texture;

}  // namespace

// With a program, only the sampler is pointed at unit 0. Fixed-function drawing gets an identity
// texture matrix and GL_MODULATE, so the texture multiplies the lit material colour.
void ogl2_material_texture_begin(const RenderPassArgs*, const GlslProgram* program) {
    g_pass_texture = PassTexture{};
    g_pass_texture.in_pass = true;
    if (program && program->handle != 0) {
        if (program->uni_mat_texture >= 0) glUniform1iARB(program->uni_mat_texture, 0);
        return;
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void ogl2_set_gl_material(const GlslProgram* program, const float rgba[4], float specular,
                          float shininess) {
    if (program && program->handle != 0) {
        if (program->uni_mat_color >= 0) glUniform4fvARB(program->uni_mat_color, 1, rgba);
        if (program->uni_mat_gloss_param >= 0)
            glUniform2fARB(program->uni_mat_gloss_param, specular, shininess);
        return;
    }
    const float spec[4] = {specular, specular, specular, rgba[3]};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

void ogl2_apply_material(const GlslProgram* program, double alpha, const DisplayMaterial* m) {
    // A textured material without tint draws white, so the texture shows its own colours;
    // otherwise the colour comes from coefficients 0 to 2.
    const bool textured = m->texture != 0;
    float rgba[4] = {1, 1, 1, static_cast<float>(alpha)};
    if (!textured || m->tint) {
        rgba[0] = m->coefficients[0];
        rgba[1] = m->coefficients[1];
        rgba[2] = m->coefficients[2];
    }
    ogl2_set_gl_material(program, rgba, 1.4f, 90.0f);
    // The bind is skipped only when a pass has recorded the same texture.
    if (!g_pass_texture.known || g_pass_texture.name != m->texture) {
        glBindTexture(GL_TEXTURE_2D, m->texture);
        // Outside a pass, known stays false, so every call binds again.
        g_pass_texture.known = g_pass_texture.in_pass;
        g_pass_texture.name = m->texture;
    }
    if (program && program->handle != 0) {
        if (program->uni_mat_texture >= 0 && program->uni_mat_texture_flag >= 0)
            glUniform1iARB(program->uni_mat_texture_flag, textured ? 1 : 0);
    } else if (textured) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Makes the same choice as ogl2_apply_part_material and returns the chosen material: null for pen
// 0 when no material applies.
const DisplayMaterial* ogl2_part_applied_material(Document* doc, const RenderPassArgs* args,
                                                  int part) {
    const DisplayMaterial* m = ogl2_element_material(doc, part);
    if (args && (args->flags & kRenderMaterials) && m) return m;
    const int pen = doc_part_dominant_pen(doc, part);
    return pen != 0 ? default_of(pen) : nullptr;
}

void ogl2_apply_part_material(Document* doc, const RenderPassArgs* args, const GlslProgram* program,
                              int part, double alpha) {
    const DisplayMaterial* m = ogl2_element_material(doc, part);
    // The part's material is used only when the pass asks for materials; otherwise the dominant
    // pen's default applies.
    if (args && (args->flags & kRenderMaterials) && m) {
        ogl2_apply_material(program, alpha, m);
        return;
    }
    const int pen = doc_part_dominant_pen(doc, part);
    if (pen != 0) {
        ogl2_apply_material(program, alpha, default_of(pen));
        return;
    }
    const float white[4] = {1, 1, 1, static_cast<float>(alpha)};
    // Plain white, and no texture left over from the part drawn before.
    if (program && program->handle != 0) {
        if (program->uni_mat_color >= 0) glUniform4fvARB(program->uni_mat_color, 1, white);
        if (program->uni_mat_texture >= 0 && program->uni_mat_texture_flag >= 0)
            glUniform1iARB(program->uni_mat_texture_flag, 0);
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glDisable(GL_TEXTURE_2D);
    }
}

void ogl2_material_texture_end(const GlslProgram* program) {
    // Clearing the record makes bindings after the pass unconditional again.
    g_pass_texture = PassTexture{};
    if (!program || program->handle == 0) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The environment is left in GL_REPLACE for whatever draws next, with or without a program.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
