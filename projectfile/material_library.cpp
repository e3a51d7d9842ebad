// Material libraries read through the section container.
#include "projectfile/material_library.h"

#include "foundation/paths.h"
#include "foundation/services_used.h"
#include "foundation/string_utils.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"
#include "platform/regular_file.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Reads material libraries, which are section containers opened by matlib_open: it checks the
// magic text and returns the material count from NMAT. matlib_read fills the caller's
// MaterialTables from entry 1 on, through read_names_into and read_material_sections. Every text
// field is converted from the UI language's code page to UTF-8. The picker functions read only
// names or thumbnails. matlib_resolve_material_textures groups material paths by library, reads
// each library once into local tables and copies the first texture name of each matching material.
constexpr int kFileTextureName = 256;

int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

// A text field of the file into a table entry: UTF-8, cut at a whole character.
void field_to_entry(const char* field, int width, char* entry, int entry_size) {
    const std::string text = text_from_codepage_field(field, width, codepage());
    string_copy_bounded(entry, text.c_str(), entry_size);
}

// Formats a resource text with one integer; snprintf cuts any output beyond 511 bytes.
std::string format_int(const char* fmt, int value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

// Names into names[first .. first + n - 1].
int read_names_into(FILE* f, int n, char (*names)[MATLIB_NAME_SIZE], int first) {
    const int bytes = projfile_section_count(kMatTagMatlongnames, nullptr);
    if (bytes <= 0) return -1;
    std::vector<char> block;
    bool long_names = projfile_elements_fit(nullptr, kMatTagMatlongnames, PROJFILE_CHAR, bytes);
    if (long_names) {
        // One extra NUL after the block lets strlen on the last name stop inside the buffer.
        block.assign(static_cast<size_t>(bytes) + 1, '\0');
        long_names = projfile_read_section(f, block.data(), 0, bytes - 1, PROJFILE_CHAR,
                                           kMatTagMatlongnames, nullptr) == 0;
    }
    if (long_names) {
        size_t pos = 0;
        // Names are walked from NUL to NUL. Example: the block "Oak\0Pine\0" (bytes 9) with n = 3
        // gives Oak, then Pine. pos is then 9, so start points at the extra NUL and the third name
        // is empty. The width len + 1 includes the terminator.
        for (int i = 0; i < n; ++i) {
            const char* start = block.data() + std::min(pos, static_cast<size_t>(bytes));
            const size_t len = pos < static_cast<size_t>(bytes) ? std::strlen(start) : 0;
            field_to_entry(start, static_cast<int>(len) + 1, names[first + i], MATLIB_NAME_SIZE);
            pos += len + 1;
        }
        return 0;
    }
    // The long names are listed but unreadable: the 20-byte names.
    std::vector<char> fixed(static_cast<size_t>(n) * MATLIB_NAME_SIZE);
    if (projfile_read_section(f, fixed.data(), 0, static_cast<int64_t>(fixed.size()) - 1,
                              PROJFILE_CHAR, kMatTagMatnames, nullptr) != 0)
        return -1;
    for (int i = 0; i < n; ++i)
        field_to_entry(&fixed[static_cast<size_t>(i) * MATLIB_NAME_SIZE], MATLIB_NAME_SIZE,
                       names[first + i], MATLIB_NAME_SIZE);
    return 0;
}

// Reads the sections after the names; false when one fails.
bool read_material_sections(FILE* f, int n, MaterialTables& t) {
    // A null buffer counts as success without any read. next has no such skip, so its callers hand
    // it scratch.
    auto section = [&](void* buf, int64_t first, int64_t last, int type, int tag) {
        return !buf || projfile_read_section(f, buf, first, last, type, tag, nullptr) == 0;
    };
    auto next = [&](void* buf, int64_t first, int64_t last, int type, int tag) {
        return projfile_read_elements(f, buf, first, last, type, tag, nullptr) == 0;
    };
    // With first 21 and last 21(n + 1) - 1, material i lands at coefficients[21i .. 21i + 20] and
    // entry 0 is untouched. For n = 2 these are elements 21..62.
    if (!section(t.coefficients, 21, 21 * static_cast<int64_t>(n + 1) - 1, PROJFILE_DOUBLE,
                 kMatTagKoeff))
        return false;

    std::vector<int16_t> scratch16(static_cast<size_t>(n) + 1);
    // TEXART is read in two steps, first kinds then second values. Each step reads into its table,
    // or into the shared scratch when that table is null, so both steps are always made.
    if (!section(t.texture_kind1 ? static_cast<void*>(t.texture_kind1) : scratch16.data(), 1, n,
                 PROJFILE_INT16, kMatTagTexart) ||
        !next(t.texture_kind2 ? static_cast<void*>(t.texture_kind2) : scratch16.data(), 1, n,
              PROJFILE_INT16, kMatTagTexart))
        return false;

    // Texture names are 256-byte fields in the file. They are read even when both tables are null
    // and are converted into 260-byte entries i + 1.
    std::vector<char> names1(static_cast<size_t>(n) * kFileTextureName);
    std::vector<char> names2(names1.size());
    const int64_t last = static_cast<int64_t>(names1.size()) - 1;
    if (!section(names1.data(), 0, last, PROJFILE_CHAR, kMatTagTexnames) ||
        !next(names2.data(), 0, last, PROJFILE_CHAR, kMatTagTexnames))
        return false;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i) * kFileTextureName;
        if (t.texture_name1)
            field_to_entry(&names1[at], kFileTextureName, t.texture_name1[i + 1], MATLIB_PATH_SIZE);
        if (t.texture_name2)
            field_to_entry(&names2[at], kFileTextureName, t.texture_name2[i + 1], MATLIB_PATH_SIZE);
    }

    if (!section(t.texture_params, 1, n, PROJFILE_DOUBLE, kMatTagTexpars)) return false;

    // Sized for the largest EXTPARS read, 20 x (n + 1) values, so any null ext table can borrow
    // it.
    std::vector<uint32_t> scratch32(static_cast<size_t>(n + 1) * 20);
    auto or_scratch = [&](void* p) { return p ? p : static_cast<void*>(scratch32.data()); };
    // ext1 fills entries 1..n. ext2 and ext3 fill rows 1..n of 20 values (elements 20 .. 20(n + 1)
    // - 1). ext4 and ext5 fill entries 0..n-1.
    if (!section(or_scratch(t.ext1), 1, n, PROJFILE_UINT32, kMatTagExtpars) ||
        !next(or_scratch(t.ext2), 20, 20 * static_cast<int64_t>(n + 1) - 1, PROJFILE_UINT32,
              kMatTagExtpars) ||
        !next(or_scratch(t.ext3), 20, 20 * static_cast<int64_t>(n + 1) - 1, PROJFILE_UINT32,
              kMatTagExtpars) ||
        !next(or_scratch(t.ext4), 0, n - 1, PROJFILE_UINT32, kMatTagExtpars) ||
        !next(or_scratch(t.ext5), 0, n - 1, PROJFILE_UINT32, kMatTagExtpars))
        return false;

    // TEXMAT1 is optional. When it cannot be read, its first n entries are zeroed and the call
    // still succeeds.
    if (t.texmat1 &&
        projfile_read_section(f, t.texmat1, 0, n - 1, PROJFILE_INT16, kMatTagTexmat1, nullptr) != 0)
        std::fill(t.texmat1, t.texmat1 + n, int16_t{0});
    return true;
}

// One collected library of the lookup: the folder as the paths spell it and
// the file that is read for it.
struct Library {
    std::string key;   // library path without its trailing separator, as stored
    std::string file;  // where it was found
};

}  // namespace

int matlib_open(FILE* file) {
    // Zeroed beyond the 20 header bytes, so strcmp always finds a terminator.
    char magic[32] = {0};
    if (!file || projfile_read_header_text(file, magic, 20, nullptr) < 0) return -1;
    if (std::strcmp(magic, "KVMAT001") != 0) return -1;
    if (projfile_open_container(file, magic, nullptr, 1) < 0) return -1;
    char kind[21] = {0};
    projfile_read_filetype(file, kind, nullptr);  // not used further
    int16_t n = 0;
    // NMAT is returned as stored, so a count of zero or below passes through; each caller handles
    // n < 1 itself.
    if (projfile_read_section(file, &n, 0, 0, PROJFILE_INT16, kMatTagNmat, nullptr) != 0) return -2;
    return n;
}

int matlib_read(const char* file_name, FILE* open_file, int16_t* out_count,
                MaterialTables& tables) {
    FILE* f = open_file;
    // A file given open is used as is. Otherwise file_name is opened, and done closes it on every
    // return path.
    if (!f) f = file_name && *file_name ? platform_open_regular(file_name) : nullptr;
    if (!f) return -1;
    auto done = [&](int rc) {
        if (f != open_file) std::fclose(f);
        return rc;
    };
    *out_count = 0;
    // -2 from a missing NMAT falls into n < 1 and gives -2. Tables need n + 1 entries because
    // material i goes to entry i; for example, 5 materials need capacity 6.
    const int n = matlib_open(f);
    if (n == -1) return done(-1);
    if (n > MATLIB_MAX_MATERIALS) {
        input_prompt1_set(
            format_int(string_load_resource(5370, nullptr, -1), MATLIB_MAX_MATERIALS).c_str());
        *out_count = MATLIB_MAX_MATERIALS;
        return done(-1);
    }
    if (n < 1) return done(-2);
    if (n + 1 > tables.capacity) return done(-1);
    if (tables.names && read_names_into(f, n, tables.names, 1) != 0) return done(-2);
    if (!read_material_sections(f, n, tables)) return done(-2);
    *out_count = static_cast<int16_t>(n);
    return done(0);
}

int matlib_read_name_sections(FILE* file, int n, char (*names)[MATLIB_NAME_SIZE]) {
    if (!file || !names || n < 1) return -1;
    return read_names_into(file, n, names, 1);
}

int matlib_read_names(FILE* file, int n, char (*names)[MATLIB_NAME_SIZE]) {
    return matlib_read_name_sections(file, n, names) < 0 ? -2 : 0;
}

// Names go to names[0..] here, unlike in matlib_read. The NMAT count is clamped to limit and
// stored in out_count before the names are read; a limit below 1 gives 0.
int matlib_list_names(const char* file_name, char (*names)[MATLIB_NAME_SIZE], int* out_count,
                      int limit) {
    FILE* f = file_name && *file_name ? platform_open_regular(file_name) : nullptr;
    if (!f) return 0;
    int n = matlib_open(f);
    int rc;
    if (n == -1) {
        rc = 2;
    } else if (n < 1) {
        rc = 0;
    } else {
        n = std::min(n, limit);
        *out_count = n;
        rc = n < 1 ? 0 : (read_names_into(f, n, names, 0) == 0 ? 1 : -1);
    }
    std::fclose(f);
    return rc;
}

int matlib_read_thumbnails(int* count, int16_t* sizes, uint8_t* pixels, const char* file_name) {
    if (!file_name || !*file_name) return -1;
    FILE* f = platform_open_regular(file_name);
    if (!f) return -1;
    const int n = matlib_open(f);
    // When matlib_open gives a count below 1, k equals that count and the answer is -2.
    const int k = (*count == 0 || *count >= n) ? n : *count;
    auto present = [&](int m) {
        int with = 0;
        for (int i = 0; i < m; ++i) with += (sizes[2 * i] > 0 && sizes[2 * i + 1] > 0) ? 1 : 0;
        return with;
    };
    int rc;
    if (k < 1) {
        rc = -2;
    } else if (projfile_read_section(f, sizes, 0, 2 * static_cast<int64_t>(k) - 1, PROJFILE_INT16,
                                     kMatTagMinimatSize, nullptr) != 0) {
        // The pixels are not read and *count is unchanged. The answer counts the pairs already
        // present in sizes.
        rc = present(k);
    } else if (projfile_read_section(f, pixels, 0, static_cast<int64_t>(k) * MATLIB_THUMB_BYTES - 1,
                                     PROJFILE_CHAR, kMatTagMinimatData, nullptr) != 0) {
        rc = -2;
    } else {
        const size_t bytes = static_cast<size_t>(k) * MATLIB_THUMB_BYTES;
        // The first and third bytes of each whole 3-byte pixel are swapped, turning RGB into BGR.
        // 66048 bytes are 22016 pixels, so no block has bytes left over.
        for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(pixels[i], pixels[i + 2]);
        *count = k;
        rc = present(k);
    }
    std::fclose(f);
    return rc;
}

// Both outputs are nulled first, so a failure leaves no stale pointer. n may be up to four times
// the material limit, 40000.
int matlib_alloc_thumbnails(int n, int* bytes_per_thumbnail, int16_t** sizes, uint8_t** pixels) {
    *sizes = nullptr;
    *pixels = nullptr;
    if (n < 1 || n > MATLIB_MAX_MATERIALS * 4) return -1;
    auto* s = static_cast<int16_t*>(std::calloc(static_cast<size_t>(n) * 2, sizeof(int16_t)));
    auto* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n), MATLIB_THUMB_BYTES));
    if (!s || !p) {
        std::free(s);
        std::free(p);
        return -1;
    }
    *bytes_per_thumbnail = MATLIB_THUMB_BYTES;
    *sizes = s;
    *pixels = p;
    return n;
}

void matlib_thumbnail_geometry(int* width, int* height, int* block_bytes) {
    *width = MATLIB_THUMB_WIDTH;
    *height = MATLIB_THUMB_HEIGHT;
    *block_bytes = MATLIB_THUMB_BYTES;
}

int matlib_read_for_lookup(int /*ignored*/, const char* library, int16_t* out_count,
                           MaterialTables& tables) {
    if (!library || !*library) return -1;
    std::string path = library;
    // One trailing separator is dropped, but a single-character path such as "/" is kept.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return matlib_read(path.c_str(), nullptr, out_count, tables);
}

int matlib_find_library(int count, const char* path, const char (*list)[MATLIB_PATH_SIZE]) {
    if (!path || !list) return 0;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(list[i], path) == 0) return i + 1;
    return 0;
}

int matlib_resolve_material_textures(int count, char (*out)[MATLIB_PATH_SIZE],
                                     const char (*paths)[MATLIB_MATERIAL_PATH_SIZE]) {
    // Collect the distinct libraries in input order; each entry notes its own.
    std::vector<Library> libraries;
    // For 1-based entry j, library_of holds the index into libraries (-1 for none) and material_of
    // holds the material name.
    std::vector<int> library_of(static_cast<size_t>(std::max(count, 0)) + 1, -1);
    std::vector<std::string> material_of(library_of.size());
    bool any_path = false;
    bool limit_told = false;
    for (int j = 1; j <= count; ++j) {
        out[j][0] = '\0';
        // The field may fill all 512 bytes without a NUL, so strnlen bounds its length.
        const std::string entry(paths[j], strnlen(paths[j], MATLIB_MATERIAL_PATH_SIZE));
        if (entry.empty()) continue;
        any_path = true;
        std::string folder, material;
        path_split(entry, folder, material);
        std::string key = folder;
        if (key.size() > 1 && (key.back() == '/' || key.back() == '\\')) key.pop_back();
        // An entry with no folder counts as a path but is never resolved.
        if (key.empty()) continue;
        material_of[j] = material;
        auto same = [&](const Library& l) { return strcasecmp(l.key.c_str(), key.c_str()) == 0; };
        // Keys are matched without regard to case, so two spellings of one folder share one read.
        auto it = std::find_if(libraries.begin(), libraries.end(), same);
        if (it != libraries.end()) {
            library_of[j] = static_cast<int>(it - libraries.begin());
            continue;
        }
        // Past 200 distinct libraries the message shows once and each further new library stays
        // unresolved. Entries of libraries already collected still resolve.
        if (static_cast<int>(libraries.size()) >= MATLIB_MAX_LIBRARIES) {
            if (!limit_told) {
                ui2_message_box(
                    format_int(string_load_resource(5348, nullptr, -1), MATLIB_MAX_LIBRARIES));
                limit_told = true;
            }
            continue;
        }
        std::string file = key;
        // A key that is not an existing file is looked up with path_find_stored, else texture_find
        // is applied to it. The library is kept either way and is skipped later if it cannot be
        // opened.
        if (!file_exists(file)) {
            std::string found;
            if (path_find_stored(file, found))
                file = found;
            else
                texture_find(file);
        }
        libraries.push_back({key, file});
        library_of[j] = static_cast<int>(libraries.size()) - 1;
    }
    // The answer is -2 when some entry held a path and -4 when none did.
    if (libraries.empty()) return any_path ? -2 : -4;

    // Each library in its own tables, read once; its entries are looked up in it.
    int resolved = 0;
    bool any_read = false;
    for (size_t g = 0; g < libraries.size(); ++g) {
        FILE* f = platform_open_regular(libraries[g].file);
        if (!f) continue;
        const int n = matlib_open(f);
        // Rewound because matlib_read calls matlib_open again and must start from the header.
        std::rewind(f);
        if (n < 1 || n > MATLIB_MAX_MATERIALS) {
            if (n > MATLIB_MAX_MATERIALS)
                input_prompt1_set(
                    format_int(string_load_resource(5370, nullptr, -1), MATLIB_MAX_MATERIALS)
                        .c_str());
            std::fclose(f);
            continue;
        }
        // n + 2 entries exceed the n + 1 that matlib_read demands. Only names, coefficients, first
        // kinds and first texture names are kept; the other tables stay null and are read into
        // scratch or skipped.
        const size_t entries = static_cast<size_t>(n) + 2;
        std::vector<char> names(entries * MATLIB_NAME_SIZE);
        std::vector<double> coefficients(entries * 21);
        std::vector<int16_t> kinds(entries);
        std::vector<char> textures(entries * MATLIB_PATH_SIZE);
        MaterialTables t;
        t.capacity = static_cast<int>(entries);
        t.names = reinterpret_cast<char(*)[MATLIB_NAME_SIZE]>(names.data());
        t.coefficients = coefficients.data();
        t.texture_kind1 = kinds.data();
        t.texture_name1 = reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(textures.data());
        int16_t got = 0;
        const int rc = matlib_read(nullptr, f, &got, t);
        std::fclose(f);
        if (rc != 0) continue;
        any_read = true;
        for (int j = 1; j <= count; ++j) {
            if (library_of[j] != static_cast<int>(g)) continue;
            for (int m = 1; m <= got; ++m) {
                // Names are compared exactly, with case, and the first match wins. A match with
                // texture kind 0 counts as resolved while out[j] stays empty.
                if (material_of[j] != t.names[m]) continue;
                ++resolved;
                if (t.texture_kind1[m] != 0)
                    string_copy_bounded(out[j], t.texture_name1[m], MATLIB_PATH_SIZE);
                break;
            }
        }
    }
    // Libraries exist only if some entry held a path, so here a failure to read every library
    // gives -2. Empty entries still count toward count, so any of them makes -3 the best answer.
    // For example, three entries with two matches give -3.
    if (!any_read) return any_path ? -2 : -4;
    return resolved == count ? 0 : -3;
}
