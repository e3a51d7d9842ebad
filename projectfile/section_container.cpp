// Section container: open, directory readers, typed element readers and the
// writer primitives. Layout in section_container_format.h; catalogues in
// section_catalogue.cpp. Nothing here allocates: every read goes straight
// into the caller's buffer, after checking that the file can hold it.
#include "projectfile/section_container.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "foundation/return_codes.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container_format.h"

namespace {

using projfile_format::kEntryCountAt;
using projfile_format::kEntryOffsetAt;
using projfile_format::kMinNameLen;
using projfile_format::kX64FixedBytes;

constexpr int kTypeSizes[11] = {0, 1, 1, 2, 4, 4, 4, 8, 2, 0, 0};
constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

ProjfileReader g_shared{};
bool g_shared_ready = false;

size_t default_read(void* buffer, size_t size, size_t count, FILE* stream) {
    return fread(buffer, size, count, stream);
}
int default_seek(FILE* stream, int64_t offset, int origin) {
    return fseeko(stream, static_cast<off_t>(offset), origin);
}
int64_t default_tell(FILE* stream) {
    return static_cast<int64_t>(ftello(stream));
}

ProjfileReader* state_of(ProjfileReader* reader) {
    if (reader) return reader;
    return projfile_shared_state();
}
const ProjfileReader* state_of(const ProjfileReader* reader) {
    if (reader) return reader;
    return projfile_shared_state();
}

// Records the detail of a failure and passes its code through.
int fail(ProjfileReader* r, int code, ProjfileFailure what, int tag, int64_t offset) {
    r->error = ProjfileError{what, tag, offset};
    if (r->damage.what == ProjfileFailure::none && projfile_failure_is_damage(what))
        r->damage = r->error;
    return code;
}

// The stream moved to the reader's position when a seek or a read past its
// buffer left it behind; false when it cannot be moved there.
bool catch_up(ProjfileReader* r, FILE* stream) {
    if (!r->read_ahead) return true;
    r->read_ahead = false;
    return default_seek(stream, r->read_ahead_pos, SEEK_SET) == 0;
}

bool default_operations(const ProjfileReader* r) {
    return r->read == default_read && r->seek == default_seek && r->tell == default_tell;
}

void forget_window(ProjfileReader* r) {
    r->window_stream = nullptr;
    r->window_len = 0;
}

// Reads `bytes` bytes at `pos` of the stream's descriptor into `into`: the
// bytes read, fewer at the end of the file or on an error.
size_t read_at(int fd, unsigned char* into, size_t bytes, int64_t pos) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = pread(fd, into + done, bytes - done,
                                static_cast<off_t>(pos) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// A read at the reader's position while the stream lags it (default
// operations): from the window, filled first when it does not hold the
// bytes, or straight from the descriptor when they are more than it holds.
// Answers the whole elements read, as fread does, and moves the position
// past the bytes read; -1 when the read is left to the stream.
int64_t read_windowed(ProjfileReader* r, void* buffer, size_t size, size_t count, FILE* stream) {
    if (!r->read_ahead || !default_operations(r) || size == 0 || r->read_ahead_pos < 0) return -1;
    const int fd = fileno(stream);
    if (fd < 0) return -1;
    size_t bytes = 0;
    if (__builtin_mul_overflow(size, count, &bytes)) return -1;
    auto* into = static_cast<unsigned char*>(buffer);
    const int64_t pos = r->read_ahead_pos;
    size_t done = 0;
    if (bytes > sizeof r->window) {
        done = read_at(fd, into, bytes, pos);
    } else {
        const bool held = r->window_stream == stream && pos >= r->window_pos &&
                          pos - r->window_pos + static_cast<int64_t>(bytes) <= r->window_len;
        if (!held) {
            forget_window(r);
            // Not past the end of the file, when it is known: a read there
            // would only find the end.
            size_t want = sizeof r->window;
            if (r->file_size > pos)
                want = static_cast<size_t>(std::min<int64_t>(r->file_size - pos, want));
            const size_t got = read_at(fd, r->window, want, pos);
            r->window_stream = stream;
            r->window_pos = pos;
            r->window_len = static_cast<int32_t>(got);
        }
        const int64_t from = pos - r->window_pos;
        done = static_cast<size_t>(
            std::clamp<int64_t>(r->window_len - from, 0, static_cast<int64_t>(bytes)));
        std::memcpy(into, r->window + from, done);
    }
    r->read_ahead_pos = pos + static_cast<int64_t>(done);
    return static_cast<int64_t>(done / size);
}

size_t do_read(ProjfileReader* r, void* buffer, size_t size, size_t count, FILE* stream) {
    const int64_t windowed = read_windowed(r, buffer, size, count, stream);
    if (windowed >= 0) return static_cast<size_t>(windowed);
    if (!catch_up(r, stream)) return 0;
    return (r->read ? r->read : default_read)(buffer, size, count, stream);
}

// A seek to a place in the file with the default operations only moves the
// reader's position: the next read may go to the descriptor, and a seek
// of the stream would read a buffer at the place for nothing.
int do_seek(ProjfileReader* r, FILE* stream, int64_t offset, int origin) {
    if (r->read_ahead && origin == SEEK_CUR) {
        offset += r->read_ahead_pos;
        origin = SEEK_SET;
    }
    if (origin == SEEK_SET && offset >= 0 && default_operations(r)) {
        r->read_ahead = true;
        r->read_ahead_pos = offset;
        return 0;
    }
    r->read_ahead = false;
    return (r->seek ? r->seek : default_seek)(stream, offset, origin);
}
int64_t do_tell(ProjfileReader* r, FILE* stream) {
    if (r->read_ahead) return r->read_ahead_pos;
    return (r->tell ? r->tell : default_tell)(stream);
}

// Reads of this many bytes or more go to the file's descriptor: the
// stream's buffer would only split them into a direct read and a refill of
// the buffer for the tail, and its next seek would read a buffer again.
constexpr size_t kDirectReadFrom = size_t{1} << 16;

// Reads `bytes` bytes at file position `pos` straight into `into`, past the
// stream's buffer, when the reader uses the default stream operations and
// the read is large: the stream then lags the reader's position. Answers
// the bytes read (fewer at the end of the file or on an error), or -1 when
// the read is left to the stream.
int64_t read_direct(ProjfileReader* r, FILE* stream, void* into, size_t bytes, int64_t pos) {
    if (bytes < kDirectReadFrom || pos < 0 || !default_operations(r)) return -1;
    const int fd = fileno(stream);
    if (fd < 0) return -1;
    const size_t done = read_at(fd, static_cast<unsigned char*>(into), bytes, pos);
    r->read_ahead = true;
    r->read_ahead_pos = pos + static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

bool tag_ok(int tag) {
    return tag >= 1 && tag < PROJFILE_MAX_TAGS;
}

template <typename U, U (*Swap)(U)>
void swap_each(unsigned char* p, int64_t count) {
    for (int64_t i = 0; i < count; ++i, p += sizeof(U)) {
        U v;
        std::memcpy(&v, p, sizeof v);
        v = Swap(v);
        std::memcpy(p, &v, sizeof v);
    }
}
uint16_t bswap16(uint16_t v) {
    return __builtin_bswap16(v);
}
uint32_t bswap32(uint32_t v) {
    return __builtin_bswap32(v);
}
uint64_t bswap64(uint64_t v) {
    return __builtin_bswap64(v);
}

// Reverses the bytes of every element (sizes 2, 4 and 8; 1 is left alone).
void swap_bytes(void* data, int64_t count, int size) {
    auto* p = static_cast<unsigned char*>(data);
    switch (size) {
        case 2:
            swap_each<uint16_t, bswap16>(p, count);
            break;
        case 4:
            swap_each<uint32_t, bswap32>(p, count);
            break;
        case 8:
            swap_each<uint64_t, bswap64>(p, count);
            break;
        default:
            break;
    }
}

// Value of `size` bytes as stored in the file, in host order.
template <typename T>
T from_file(const unsigned char* p, bool swap) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if (swap) swap_bytes(&v, 1, sizeof v);
    return v;
}

// End of the file, measured once at open (or on demand for a reader that was
// never opened); -1 when the stream cannot tell.
int64_t file_end(ProjfileReader* r, FILE* stream) {
    if (r->file_size > 0) return r->file_size;
    const int64_t here = do_tell(r, stream);
    if (here < 0 || do_seek(r, stream, 0, SEEK_END) != 0) return -1;
    const int64_t end = do_tell(r, stream);
    if (do_seek(r, stream, here, SEEK_SET) != 0) return -1;
    r->file_size = end;
    return end;
}

// End of a section's data block: the next block, else the end of the file.
int64_t block_end(ProjfileReader* r, FILE* stream, const ProjfileDirEntry& e) {
    const int64_t end = file_end(r, stream);
    return e.block_end > 0 && e.block_end < end ? e.block_end : end;
}

// True when count elements of `size` bytes stand between the current
// position and the end of section `tag`'s block, and the position lies in
// that block (64-bit, without overflow): a read never takes bytes of
// another section.
bool fits_here(ProjfileReader* r, FILE* stream, int tag, int64_t count, int size,
               int64_t* pos_out) {
    const int64_t pos = do_tell(r, stream);
    *pos_out = pos;
    const ProjfileDirEntry& e = r->slots[tag];
    const int64_t end = block_end(r, stream, e);
    if (pos < 0 || end < 0 || pos > end || count < 0 || size <= 0) return false;
    if (e.offset <= 0 || pos < e.offset + r->name_len) return false;
    return count <= (end - pos) / size;
}

// After the directory: where every block ends, from the data offsets of all
// entries (unknown names included) and the end of the file.
void set_block_ends(ProjfileReader* r, std::vector<int64_t>& starts) {
    std::sort(starts.begin(), starts.end());
    for (ProjfileDirEntry& e : r->slots) {
        e.block_end = 0;
        if (e.offset <= 0) continue;
        const auto next = std::upper_bound(starts.begin(), starts.end(), e.offset);
        e.block_end = next != starts.end() ? *next : r->file_size;
    }
}

// The tag whose catalogue name the name field at `at` holds (searching
// names 1..names), 0 when it holds none of them, -1 when it cannot be read.
int block_name_at(FILE* stream, ProjfileReader* r, int64_t at, int names) {
    const int N = r->name_len;
    const int n = std::min(N, 20);
    char name[21] = {};
    if (do_seek(r, stream, at, SEEK_SET) != 0 ||
        do_read(r, name, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
        return -1;
    // A name field is NUL padded: data that merely begins with a name is none.
    for (size_t k = strnlen(name, static_cast<size_t>(n)); k < static_cast<size_t>(n); ++k)
        if (name[k] != '\0') return 0;
    return projfile_find_section_index(name, 1, names, r);
}

// Every block the directory points to must lie inside the file and begin
// with its own name. A file cut short, or an entry whose offset was damaged,
// fails here, naming the section, before any reader trusts it. (Directory
// counts may exceed what was written, as writers declare them in advance:
// the readers check every count against the block when they use it.)
int check_blocks(FILE* stream, ProjfileReader* r) {
    for (int t = 1; t < PROJFILE_MAX_TAGS; ++t) {
        const ProjfileDirEntry& e = r->slots[t];
        if (e.offset <= 0) continue;
        if (e.offset > r->file_size - r->name_len)
            return fail(r, KV_FAIL, ProjfileFailure::beyond_end, t, e.offset);
        if (do_seek(r, stream, e.offset, SEEK_SET) != 0)
            return fail(r, KV_FAIL, ProjfileFailure::seek_failed, t, e.offset);
        if (projfile_check_section_name(stream, t, r) != 0) return KV_FAIL;
    }
    // A block that no entry points to lies inside the block before it, behind
    // the elements that block's entry counts: where that entry counts all of
    // its block, nothing is read; a block that holds more than its count
    // says has a name read where its counted elements end.
    for (int t = 1; t < PROJFILE_MAX_TAGS; ++t) {
        const ProjfileDirEntry& e = r->slots[t];
        const int size = projfile_type_size(e.type);
        if (e.offset <= 0 || size == 0 || e.count < 0) continue;
        const int64_t end = e.block_end > 0 ? e.block_end : r->file_size;
        const int64_t room = end - e.offset - 2 * int64_t{r->name_len};
        if (room < 0 || e.count > room / size) continue;
        const int64_t tail = e.offset + r->name_len + e.count * size;
        const int hidden = block_name_at(stream, r, tail, r->catalogue_size);
        if (hidden > 0) return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, hidden, tail);
    }
    return KV_OK;
}

// --- writer helpers: explicit little-endian encoding ---

bool put_bytes(FILE* stream, const void* data, size_t n) {
    return fwrite(data, 1, n, stream) == n;
}

bool put_u16(FILE* stream, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    return put_bytes(stream, b, 2);
}
bool put_u32(FILE* stream, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    return put_bytes(stream, b, 4);
}

// Writes count elements of `size` bytes little endian; on a big-endian host
// the elements are reversed through a small buffer, never in the caller's.
bool put_elements(FILE* stream, const void* data, int64_t count, int size) {
    if constexpr (!kHostBigEndian) {
        const size_t n = static_cast<size_t>(count);
        return fwrite(data, static_cast<size_t>(size), n, stream) == n;
    } else {
        unsigned char chunk[4096];
        const int64_t per_chunk = static_cast<int64_t>(sizeof chunk) / size;
        const auto* src = static_cast<const unsigned char*>(data);
        for (int64_t done = 0; done < count;) {
            const int64_t k = std::min(per_chunk, count - done);
            std::memcpy(chunk, src + done * size, static_cast<size_t>(k * size));
            if (size > 1) swap_bytes(chunk, k, size);
            if (fwrite(chunk, static_cast<size_t>(size), static_cast<size_t>(k), stream) !=
                static_cast<size_t>(k))
                return false;
            done += k;
        }
        return true;
    }
}

// A declared directory slot of the writer, or null (and the detail recorded).
ProjfileDirEntry* declared_slot(ProjfileReader* s, int tag) {
    if (!tag_ok(tag) || s->slots[tag].entry_pos <= 0) {
        fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
        return nullptr;
    }
    return &s->slots[tag];
}

bool as_int32(int64_t v, uint32_t* out) {
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<uint32_t>(static_cast<int32_t>(v));
    return true;
}

int patch_field(FILE* stream, ProjfileReader* s, int tag, int at, int64_t value) {
    ProjfileDirEntry* e = declared_slot(s, tag);
    if (!e) return KV_FAIL;
    uint32_t v = 0;
    // The 32-bit entries cannot hold a larger count or offset: refuse rather
    // than store a value that reads back as something else.
    if (!as_int32(value, &v))
        return fail(s, KV_FAIL, ProjfileFailure::write_failed, tag, e->entry_pos + at);
    if (fseeko(stream, static_cast<off_t>(e->entry_pos + at), SEEK_SET) != 0)
        return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, e->entry_pos + at);
    if (!put_u32(stream, v))
        return fail(s, KV_FAIL, ProjfileFailure::write_failed, tag, e->entry_pos + at);
    return KV_OK;
}

bool checked_product(int64_t a, int64_t b, int64_t* out) {
    return !__builtin_mul_overflow(a, b, out);
}

}  // namespace

// ============================================================================
// State and errors
// ============================================================================

int projfile_type_size(int type) {
    return type >= 1 && type <= 8 ? kTypeSizes[type] : 0;
}

ProjfileReader* projfile_shared_state() {
    if (!g_shared_ready) {
        projfile_reader_init(&g_shared);
        g_shared_ready = true;
    }
    return &g_shared;
}

const ProjfileError& projfile_last_error(const ProjfileReader* reader) {
    return state_of(reader)->error;
}

const char* projfile_failure_text(ProjfileFailure what) {
    switch (what) {
        case ProjfileFailure::none:
            return "no failure";
        case ProjfileFailure::bad_argument:
            return "bad argument";
        case ProjfileFailure::bad_magic:
            return "unknown file magic";
        case ProjfileFailure::seek_failed:
            return "seek failed";
        case ProjfileFailure::short_read:
            return "short read";
        case ProjfileFailure::name_mismatch:
            return "section name mismatch";
        case ProjfileFailure::type_mismatch:
            return "element type mismatch";
        case ProjfileFailure::not_in_directory:
            return "section not in the file";
        case ProjfileFailure::beyond_end:
            return "beyond the end of the file";
        case ProjfileFailure::corrupt_directory:
            return "corrupt directory";
        case ProjfileFailure::bad_datatypes:
            return "element sizes differ";
        case ProjfileFailure::write_failed:
            return "write failed";
        case ProjfileFailure::bad_count:
            return "count does not fit its section";
        case ProjfileFailure::bad_reference:
            return "reference outside its table";
        case ProjfileFailure::no_memory:
            return "not enough memory";
        case ProjfileFailure::missing_section:
            return "an announced section is missing";
        case ProjfileFailure::bad_value:
            return "a value no version writes";
    }
    return "unknown failure";
}

bool projfile_failure_is_damage(ProjfileFailure what) {
    switch (what) {
        case ProjfileFailure::none:
        case ProjfileFailure::bad_argument:
        case ProjfileFailure::bad_magic:
        case ProjfileFailure::seek_failed:
        case ProjfileFailure::type_mismatch:
        case ProjfileFailure::not_in_directory:
        case ProjfileFailure::write_failed:
            return false;
        case ProjfileFailure::short_read:
        case ProjfileFailure::name_mismatch:
        case ProjfileFailure::beyond_end:
        case ProjfileFailure::corrupt_directory:
        case ProjfileFailure::bad_datatypes:
        case ProjfileFailure::bad_count:
        case ProjfileFailure::bad_reference:
        case ProjfileFailure::no_memory:
        case ProjfileFailure::missing_section:
        case ProjfileFailure::bad_value:
            return true;
    }
    return false;
}

int projfile_fail(ProjfileReader* reader, int code, ProjfileFailure what, int tag, int64_t offset) {
    return fail(state_of(reader), code, what, tag, offset);
}

int projfile_table_damaged(ProjfileReader* reader, int tag) {
    ProjfileReader* r = state_of(reader);
    if (r->damage.what != ProjfileFailure::none) return KV_FAIL;
    const ProjfileError e = r->error;
    const bool named = e.tag > 0 && e.what != ProjfileFailure::none;
    return fail(
        r, KV_FAIL,
        named && projfile_failure_is_damage(e.what) ? e.what : ProjfileFailure::missing_section,
        named ? e.tag : tag, named ? e.offset : -1);
}

bool projfile_any_data(const ProjfileReader* reader, std::initializer_list<int> tags) {
    const ProjfileReader* r = state_of(reader);
    for (const int tag : tags) {
        if (!tag_ok(tag)) continue;
        const ProjfileDirEntry& e = r->slots[tag];
        const int size = projfile_type_size(e.type);
        if (e.offset <= 0 || size == 0) continue;
        const int64_t end = e.block_end > 0 ? e.block_end : r->file_size;
        if (end - e.offset - r->name_len >= size) return true;
    }
    return false;
}

void projfile_reader_init(ProjfileReader* reader) {
    if (!reader) return;
    std::memset(static_cast<void*>(reader), 0, sizeof *reader);
    reader->read = default_read;
    reader->seek = default_seek;
    reader->tell = default_tell;
}

// ============================================================================
// Set-up and open
// ============================================================================

int projfile_read_header_text(FILE* stream, char* buffer, int n, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || !buffer || n < 0) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, 0, -1);
    // A file is read from where its stream stands: a position left behind by
    // an earlier read through this reader no longer counts.
    r->read_ahead = false;
    forget_window(r);
    for (int i = 0; i <= n; ++i) {
        char c = 0;
        if (do_read(r, &c, 1, 1, stream) != 1) {
            buffer[std::min(i, n)] = '\0';
            return fail(r, KV_FAIL, ProjfileFailure::short_read, 0, i);
        }
        if (c == '\0' || c == '\n') {
            buffer[i] = '\0';
            return i;
        }
        if (i < n) buffer[i] = c;
    }
    // Longer than n: keep the first n characters and skip to the NUL.
    buffer[n] = '\0';
    for (int64_t skipped = n + 1;; ++skipped) {
        char c = 0;
        if (do_read(r, &c, 1, 1, stream) != 1)
            return fail(r, KV_FAIL, ProjfileFailure::short_read, 0, skipped);
        if (c == '\0') return n + 1;
    }
}

int projfile_section_table_for_magic(const char* magic, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!magic) return fail(r, KV_FAIL, ProjfileFailure::bad_magic, 0, 0);
    const ProjfileName* table = nullptr;
    int count = -1;
    if (std::strncmp(magic, "KAVRO_OB", 8) == 0) {
        count = projfile_section_name_table(&table);
    } else if (std::strncmp(magic, "KVMAT001", 8) == 0) {
        count = projfile_material_section_names(&table);
    } else {
        return fail(r, KV_FAIL, ProjfileFailure::bad_magic, 0, 0);
    }
    r->catalogue = table;
    r->catalogue_size = count;
    return count;
}

int projfile_open_container(FILE* stream, const char* magic, ProjfileReader* reader, int scanning) {
    ProjfileReader* r = state_of(reader);
    if (!stream) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, 0, -1);
    const int names = projfile_section_table_for_magic(magic, r);
    if (names < 0) return KV_FAIL;
    forget_window(r);

    unsigned char head[4];
    const int64_t at = do_tell(r, stream);
    if (do_read(r, head, 1, 4, stream) != 4)
        return fail(r, KV_FAIL, ProjfileFailure::short_read, 0, at);
    // "II" (little endian) or "MM" (big endian); anything else is no byte
    // order this reader can take.
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M'))
        return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, 0, at);
    const bool file_big_endian = !little;
    r->swap = file_big_endian != kHostBigEndian ? 1 : 0;
    r->name_len = from_file<uint16_t>(head + 2, r->swap != 0);
    if (r->name_len < kMinNameLen)
        return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, 0, at + 2);

    r->dir_start = do_tell(r, stream);
    r->file_size = 0;
    if (r->dir_start < 0 || file_end(r, stream) < 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, 0, -1);

    r->damage = ProjfileError{};
    const int rc = scanning ? projfile_read_directory(stream, names, r)
                            : projfile_read_directory_fixed(stream, names, r);
    if (rc != 0 || check_blocks(stream, r) != 0) return KV_FAIL;
    return projfile_check_datatypes(stream, r);
}

int projfile_read_directory(FILE* stream, int names, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    names = std::min({names, r->catalogue_size, PROJFILE_MAX_TAGS - 1});
    if (!stream || names < 1 || r->name_len < kMinNameLen)
        return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, 0, r->dir_start);
    std::memset(static_cast<void*>(r->slots), 0, sizeof r->slots);
    if (do_seek(r, stream, r->dir_start, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, 0, r->dir_start);

    const int N = r->name_len;
    const int n = std::min(N, 20);
    const bool swap = r->swap != 0;
    const int64_t file_size = file_end(r, stream);
    int expected = 1;
    int64_t end = INT32_MAX;  // smallest data offset seen: the directory stops there
    int64_t pos = r->dir_start;
    std::vector<int64_t> starts;   // every data offset inside the file, known names or not
    std::vector<int64_t> unknown;  // data offsets of the entries with names we do not know

    for (int entries = 0; pos < end && entries < PROJFILE_MAX_ENTRIES; ++entries) {
        char name[21] = {};
        unsigned char head[4];
        int64_t type = 0, count = 0, offset = 0, size = 0;
        auto short_entry = [&] {
            return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, 0, pos);
        };
        if (do_read(r, head, 1, 4, stream) != 4) return short_entry();

        if (std::memcmp(head, "X64", 4) == 0) {
            unsigned char fix[4];
            unsigned char tail[18];
            if (do_read(r, fix, 1, 4, stream) != 4) return short_entry();
            if (do_read(r, name, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
                return short_entry();
            if (N > n && do_seek(r, stream, N - n, SEEK_CUR) != 0) return short_entry();
            if (do_read(r, tail, 1, 18, stream) != 18) return short_entry();
            size = from_file<uint16_t>(fix, swap);
            type = from_file<uint16_t>(tail, swap);
            count = from_file<int64_t>(tail + 2, swap);
            offset = from_file<int64_t>(tail + 10, swap);
            if (size < N + kX64FixedBytes) return short_entry();
            const int64_t rest = size - N - kX64FixedBytes;
            if (rest > 0 && do_seek(r, stream, rest, SEEK_CUR) != 0) return short_entry();
        } else {
            unsigned char tail[10];
            std::memcpy(name, head, 4);
            if (n > 4 && do_read(r, name + 4, 1, static_cast<size_t>(n - 4), stream) !=
                             static_cast<size_t>(n - 4))
                return short_entry();
            if (N > n && do_seek(r, stream, N - n, SEEK_CUR) != 0) return short_entry();
            if (do_read(r, tail, 1, 10, stream) != 10) return short_entry();
            size = N + 10;
            type = from_file<uint16_t>(tail, swap);
            count = from_file<int32_t>(tail + 2, swap);
            offset = from_file<int32_t>(tail + 6, swap);
        }
        const int64_t entry_at = pos;
        pos += size;
        std::memset(name + n, 0, sizeof name - static_cast<size_t>(n));
        if (offset > 0 && offset < file_size) starts.push_back(offset);

        const int t = projfile_find_section_index(name, expected, names, r);
        // No version writes a negative offset, or one that points back into
        // the directory read so far (the scan would end there and lose the
        // entries after it); a name twice would leave one of its blocks to
        // no entry.
        if (offset < 0 || (offset > 0 && offset < pos) ||
            (t > 0 && std::strcmp(r->slots[t].name, name) == 0))
            return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, t, entry_at);
        if (t == 0 && offset > 0) unknown.push_back(offset);
        if (t > 0) {
            ProjfileDirEntry& e = r->slots[t];
            std::memcpy(e.name, name, sizeof e.name);
            e.type = static_cast<int16_t>(type);
            e.count = count;
            e.offset = offset;
            // An offset past the end of the file does not end the directory; the
            // check of the blocks refuses it.
            if (offset > 0 && offset < end && offset < file_size) end = offset;
            expected = t + 1;
        }
    }
    set_block_ends(r, starts);
    // A section of a newer version is skipped, but an entry whose block
    // carries one of our names is one of our sections under a damaged name.
    for (const int64_t at : unknown) {
        if (at > file_size - N) continue;  // not a block of ours: the check of the blocks says
        const int t = block_name_at(stream, r, at, names);
        if (t > 0) return fail(r, KV_FAIL, ProjfileFailure::name_mismatch, t, at);
    }
    if (do_seek(r, stream, r->dir_start, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, 0, r->dir_start);
    return KV_OK;
}

int projfile_read_directory_fixed(FILE* stream, int names, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    names = std::min({names, r->catalogue_size, PROJFILE_MAX_TAGS - 1});
    if (!stream || names < 1)
        return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, 0, r->dir_start);
    std::memset(static_cast<void*>(r->slots), 0, sizeof r->slots);
    if (do_seek(r, stream, r->dir_start, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, 0, r->dir_start);
    // One 30-byte entry per catalogue name, in catalogue order, as written on
    // a little-endian machine: nothing is swapped here.
    std::vector<int64_t> starts;
    for (int i = 1; i <= names; ++i) {
        unsigned char entry[projfile_format::kEntryBytes];
        if (do_read(r, entry, 1, sizeof entry, stream) != sizeof entry)
            return fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, i,
                        r->dir_start + int64_t{i - 1} * projfile_format::kEntryBytes);
        ProjfileDirEntry& e = r->slots[i];
        std::memcpy(e.name, entry, 20);
        e.name[20] = '\0';
        e.type = static_cast<int16_t>(from_file<uint16_t>(entry + 20, kHostBigEndian));
        e.count = from_file<int32_t>(entry + 22, kHostBigEndian);
        e.offset = from_file<int32_t>(entry + 26, kHostBigEndian);
        if (e.offset > 0 && e.offset < r->file_size) starts.push_back(e.offset);
    }
    set_block_ends(r, starts);
    if (do_seek(r, stream, r->dir_start, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, 0, r->dir_start);
    return KV_OK;
}

int projfile_find_section_index(const char* name, int expected, int last,
                                const ProjfileReader* reader) {
    const ProjfileReader* r = state_of(reader);
    if (!name || !r->catalogue) return 0;
    last = std::min({last, r->catalogue_size, PROJFILE_MAX_TAGS - 1});
    if (last < 1) return 0;
    if (expected < 1 || expected > last) expected = 1;
    for (int t = expected; t <= last; ++t)
        if (std::strcmp(name, r->catalogue[t]) == 0) return t;
    for (int t = 1; t < expected; ++t)
        if (std::strcmp(name, r->catalogue[t]) == 0) return t;
    // Names that older files used for two sections.
    if (std::strcmp(name, "PART_ATTR2I2") == 0 && last >= 78) return 78;
    if (std::strcmp(name, "STIFTZAHL_OBJEKT") == 0 &&
        std::strcmp(r->catalogue[expected], "STIFTZAHL_PLOTTER") == 0)
        return expected;
    return 0;
}

int projfile_check_section_name(FILE* stream, int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    const int64_t at = stream ? do_tell(r, stream) : -1;
    if (!stream || !tag_ok(tag) || !r->catalogue || tag > r->catalogue_size)
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, at);
    const int N = r->name_len;
    const int n = std::min(N, 20);
    char name[21] = {};
    if (do_read(r, name, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
        return fail(r, KV_FAIL, ProjfileFailure::short_read, tag, at);
    if (N > n && do_seek(r, stream, N - n, SEEK_CUR) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, tag, at);
    const char* row = r->catalogue[tag];
    const bool ok = row[0] != '\0' && (std::strcmp(name, row) == 0 ||
                                       (tag == 78 && std::strcmp(name, "PART_ATTR2I2") == 0) ||
                                       (tag == 186 && std::strcmp(name, "STIFTZAHL_OBJEKT") == 0));
    if (!ok) return fail(r, KV_FAIL, ProjfileFailure::name_mismatch, tag, at);
    return KV_OK;
}

int projfile_check_datatypes(FILE* stream, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    const int rc = projfile_seek_section(stream, kTagDatatypes, r);
    if (rc != 0) return rc;
    const int64_t m = std::clamp<int64_t>(r->slots[kTagDatatypes].count, 0, 8);
    if (m == 0) return KV_OK;
    int16_t values[8];
    const int64_t at = do_tell(r, stream);
    if (do_read(r, values, 2, static_cast<size_t>(m), stream) != static_cast<size_t>(m))
        return fail(r, KV_FAIL, ProjfileFailure::short_read, 1, at);
    if (r->swap) swap_bytes(values, m, 2);
    for (int64_t i = 0; i < m; ++i)
        if (values[i] != kTypeSizes[i + 1])
            return fail(r, KV_FAIL, ProjfileFailure::bad_datatypes, 1, at + 2 * i);
    return KV_OK;
}

// ============================================================================
// Section reads
// ============================================================================

int projfile_seek_section(FILE* stream, int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || !tag_ok(tag)) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const ProjfileDirEntry& e = r->slots[tag];
    // No entry, or declared but never written: there is no data block. (Its
    // name check would read the magic and fail; say so plainly instead.)
    if (e.offset <= 0) return fail(r, KV_FAIL, ProjfileFailure::not_in_directory, tag, e.offset);
    const int64_t end = file_end(r, stream);
    if (end < 0 || e.offset > end - r->name_len)
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, e.offset);
    if (do_seek(r, stream, e.offset, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, tag, e.offset);
    return projfile_check_section_name(stream, tag, r);
}

size_t projfile_read_here(FILE* stream, void* buffer, size_t bytes, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || (!buffer && bytes > 0)) return 0;
    return do_read(r, buffer, 1, bytes, stream);
}

int projfile_seek_element(FILE* stream, int tag, int type, int64_t index, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || !tag_ok(tag) || index < 0)
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const ProjfileDirEntry& e = r->slots[tag];
    if (e.offset <= 0) return fail(r, KV_FAIL, ProjfileFailure::not_in_directory, tag, e.offset);
    if (type != e.type) return fail(r, KV_FAIL, ProjfileFailure::type_mismatch, tag, -1);
    if (!projfile_elements_fit(r, tag, type, index + 1))
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, e.offset + r->name_len);
    const int64_t at = e.offset + r->name_len + index * projfile_type_size(type);
    if (do_seek(r, stream, at, SEEK_SET) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::seek_failed, tag, at);
    return KV_OK;
}

int projfile_read_elements(FILE* stream, void* buffer, int64_t first, int64_t last, int type,
                           int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || !buffer || first < 0 || last < first || !tag_ok(tag))
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const ProjfileDirEntry& e = r->slots[tag];
    if (e.type == 0) return fail(r, KV_FAIL, ProjfileFailure::not_in_directory, tag, -1);
    if (type != e.type) return fail(r, KV_FAIL, ProjfileFailure::type_mismatch, tag, -1);
    const int size = projfile_type_size(type);
    int64_t byte_first = 0;
    if (size == 0 || !checked_product(first, size, &byte_first))
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const int64_t n = last - first + 1;
    int64_t pos = -1;
    if (!fits_here(r, stream, tag, n, size, &pos))
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, pos);
    void* dst = static_cast<unsigned char*>(buffer) + byte_first;
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
    const int64_t direct = read_direct(r, stream, dst, bytes, pos);
    if (direct >= 0 ? direct != static_cast<int64_t>(bytes)
                    : do_read(r, dst, static_cast<size_t>(size), static_cast<size_t>(n), stream) !=
                          static_cast<size_t>(n))
        return fail(r, KV_FAIL, ProjfileFailure::short_read, tag, pos);
    if (r->swap && size > 1) swap_bytes(dst, n, size);
    return KV_OK;
}

int projfile_read_section(FILE* stream, void* buffer, int64_t first, int64_t last, int type,
                          int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    const int rc = projfile_seek_section(stream, tag, r);
    if (rc != 0) return rc;
    return projfile_read_elements(stream, buffer, first, last, type, tag, r);
}

int projfile_read_bytes_section(FILE* stream, void* buffer, int64_t rows, int64_t row_len, int type,
                                int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || type != PROJFILE_CHAR)
        return fail(r, KV_WRONG_TYPE, ProjfileFailure::bad_argument, tag, -1);
    if (!buffer) return fail(r, KV_NO_BUFFER, ProjfileFailure::bad_argument, tag, -1);
    int64_t n = 0;
    if (rows < 1 || row_len < 1 || !checked_product(rows, row_len, &n))
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const int rc = projfile_seek_section(stream, tag, r);
    if (rc != 0) return rc;
    return projfile_read_elements(stream, buffer, 0, n - 1, PROJFILE_CHAR, tag, r);
}

int projfile_read_text_rows(FILE* stream, void* buffer, int64_t rows, int64_t row_len, int type,
                            int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || type != PROJFILE_CHAR)
        return fail(r, KV_WRONG_TYPE, ProjfileFailure::bad_argument, tag, -1);
    if (!buffer || !tag_ok(tag)) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    if (r->slots[tag].type != PROJFILE_CHAR)
        return fail(r, PROJFILE_NOT_TEXT, ProjfileFailure::type_mismatch, tag, -1);
    int64_t n = 0;
    if (rows < 1 || row_len < 1 || !checked_product(rows, row_len, &n))
        return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    int64_t pos = -1;
    // The block cannot supply the characters: the same answer as a short read.
    if (!fits_here(r, stream, tag, n, 1, &pos))
        return fail(r, PROJFILE_SHORT_TEXT, ProjfileFailure::beyond_end, tag, pos);
    if (do_read(r, buffer, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
        return fail(r, PROJFILE_SHORT_TEXT, ProjfileFailure::short_read, tag, pos);
    return KV_OK;
}

int projfile_read_int_section(FILE* stream, int /*ignored*/, int tag, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (projfile_seek_section(stream, tag, r) != 0) return KV_FAIL;
    int64_t pos = -1;
    if (!fits_here(r, stream, tag, 1, 4, &pos))
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, pos);
    unsigned char b[4];
    if (do_read(r, b, 1, 4, stream) != 4)
        return fail(r, KV_FAIL, ProjfileFailure::short_read, tag, pos);
    return from_file<int32_t>(b, r->swap != 0);
}

int projfile_read_blob_section(FILE* stream, void* buffer, int /*type*/, int tag,
                               ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!stream || !buffer) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    if (projfile_seek_section(stream, tag, r) != 0) return KV_FAIL;
    const int64_t count = r->slots[tag].count;
    if (count < 1)
        return fail(r, KV_FAIL, ProjfileFailure::not_in_directory, tag, r->slots[tag].offset);
    int64_t pos = -1;
    // The 32-bit length word, then the directory's count of bytes.
    if (!fits_here(r, stream, tag, 1, 4, &pos) || do_seek(r, stream, 4, SEEK_CUR) != 0)
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, pos);
    if (!fits_here(r, stream, tag, count, 1, &pos))
        return fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag, pos);
    if (do_read(r, buffer, 1, static_cast<size_t>(count), stream) != static_cast<size_t>(count))
        return fail(r, KV_FAIL, ProjfileFailure::short_read, tag, pos);
    return KV_OK;
}

int projfile_read_filetype(FILE* stream, char* text, ProjfileReader* reader) {
    ProjfileReader* r = state_of(reader);
    if (!text) return fail(r, KV_FAIL, ProjfileFailure::bad_argument, 2, -1);
    std::memset(text, 0, 20);
    const int64_t m = std::clamp<int64_t>(r->slots[kTagFiletype].count, 0, 20);
    if (m == 0) return KV_OK;
    return projfile_read_section(stream, text, 0, m - 1, PROJFILE_CHAR, kTagFiletype, r);
}

int projfile_section_count(int tag, const ProjfileReader* reader) {
    const ProjfileReader* r = state_of(reader);
    if (!tag_ok(tag)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(r->slots[tag].count));
}

bool projfile_elements_fit(const ProjfileReader* reader, int tag, int type, int64_t count) {
    const ProjfileReader* r = state_of(reader);
    if (!tag_ok(tag) || count < 0) return false;
    const ProjfileDirEntry& e = r->slots[tag];
    const int size = projfile_type_size(type);
    if (size == 0 || e.type != type || e.offset <= 0 || r->file_size <= 0) return false;
    const int64_t end = e.block_end > 0 ? e.block_end : r->file_size;
    const int64_t avail = end - e.offset - r->name_len;
    return avail >= 0 && count <= avail / size;
}

bool projfile_count_fits(ProjfileReader* reader, int tag, int type, int64_t count) {
    ProjfileReader* r = state_of(reader);
    if (projfile_elements_fit(r, tag, type, count)) return true;
    if (tag_ok(tag) && r->slots[tag].offset > 0 && r->slots[tag].type == type)
        fail(r, KV_FAIL, ProjfileFailure::bad_count, tag, r->slots[tag].offset);
    return false;
}

bool projfile_holds_exactly(ProjfileReader* reader, int tag, int type, int64_t count) {
    ProjfileReader* r = state_of(reader);
    if (projfile_elements_in_block(r, tag, type) == count) return true;
    fail(r, KV_FAIL, ProjfileFailure::bad_count, tag, tag_ok(tag) ? r->slots[tag].offset : -1);
    return false;
}

int64_t projfile_elements_in_block(const ProjfileReader* reader, int tag, int type) {
    const ProjfileReader* r = state_of(reader);
    const int size = projfile_type_size(type);
    if (!tag_ok(tag) || size == 0) return 0;
    const ProjfileDirEntry& e = r->slots[tag];
    if (e.type != type || e.offset <= 0 || r->file_size <= 0) return 0;
    const int64_t end = e.block_end > 0 ? e.block_end : r->file_size;
    const int64_t avail = end - e.offset - r->name_len;
    return avail > 0 ? avail / size : 0;
}

// ============================================================================
// Writer primitives
// ============================================================================

int projfile_write_file_header(FILE* stream, int byte_order, const char* magic,
                               ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    if (!stream) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, 0, -1);
    if (projfile_section_table_for_magic(magic, s) < 0) return KV_FAIL;
    // A new file: forget the slots of the previous one, whose entry positions
    // would otherwise be patched into this file.
    std::memset(static_cast<void*>(s->slots), 0, sizeof s->slots);
    s->error = ProjfileError{};
    s->swap = 0;
    forget_window(s);
    s->name_len = PROJFILE_NAME_FIELD;
    s->dir_start = projfile_format::kDirectoryAt;
    s->file_size = 0;

    char head[projfile_format::kMagicBytes] = {};
    std::memcpy(head, magic, 8);
    const bool ok = put_bytes(stream, head, sizeof head) &&
                    put_bytes(stream, byte_order == 1 ? "II" : "MM", 2) &&
                    put_u16(stream, PROJFILE_NAME_FIELD);
    if (!ok) return fail(s, KV_FAIL, ProjfileFailure::write_failed, 0, 0);
    int rc = projfile_declare_section(stream, 8, PROJFILE_INT16, kTagDatatypes, s);
    rc |= projfile_declare_section(stream, 20, PROJFILE_CHAR, kTagFiletype, s);
    rc |= projfile_declare_section(stream, 0, PROJFILE_CHAR, kTagOtherinfo, s);
    return rc == 0 ? KV_OK : KV_FAIL;
}

int projfile_declare_section(FILE* stream, int64_t count, int type, int tag,
                             ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    uint32_t count32 = 0;
    if (!stream || !tag_ok(tag) || !s->catalogue || tag > s->catalogue_size ||
        !as_int32(count, &count32))
        return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const int64_t pos = ftello(stream);
    if (pos < 0) return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, -1);
    ProjfileDirEntry& e = s->slots[tag];
    std::memset(&e, 0, sizeof e);
    std::strncpy(e.name, s->catalogue[tag], 20);
    e.wide = 0;
    e.entry_pos = pos;
    e.type = static_cast<int16_t>(type);
    e.count = count;
    const bool ok = put_bytes(stream, e.name, 20) && put_u16(stream, static_cast<uint16_t>(type)) &&
                    put_u32(stream, count32) && put_u32(stream, 0);
    if (!ok) return fail(s, KV_FAIL, ProjfileFailure::write_failed, tag, pos);
    return KV_OK;
}

int projfile_begin_section(FILE* stream, int64_t count, int type, int tag, ProjfileReader* state) {
    (void)type;  // the declared type stays; writers check it when they append
    ProjfileReader* s = state_of(state);
    if (!stream) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    ProjfileDirEntry* e = declared_slot(s, tag);
    if (!e) return KV_FAIL;
    const int64_t offset = ftello(stream);
    if (offset < 0) return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, -1);
    if (count > 0 && count > e->count) {
        const int64_t before = e->count;
        e->count = count;
        if (projfile_patch_directory_count(stream, tag, s) != 0) {
            e->count = before;
            return KV_FAIL;
        }
    }
    e->offset = offset;
    if (projfile_patch_directory_offset(stream, tag, s) != 0) return KV_FAIL;
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
        return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, offset);
    if (!put_bytes(stream, e->name, 20))
        return fail(s, KV_FAIL, ProjfileFailure::write_failed, tag, offset);
    return KV_OK;
}

int projfile_write_section(FILE* stream, const void* buffer, int64_t count, int type, int tag,
                           ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    const int rc = projfile_begin_section(stream, count, type, tag, s);
    if (count < 1 || !buffer || rc != 0) return rc;
    return projfile_write_elements(stream, buffer, count, type, tag, s);
}

int projfile_write_elements(FILE* stream, const void* buffer, int64_t count, int type, int tag,
                            ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    if (count < 1 || !buffer) return KV_OK;
    if (!stream) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    ProjfileDirEntry* e = declared_slot(s, tag);
    if (!e) return KV_FAIL;
    const int size = projfile_type_size(type);
    if (type != e->type || size == 0)
        return fail(s, KV_FAIL, ProjfileFailure::type_mismatch, tag, -1);
    if (!put_elements(stream, buffer, count, size))
        return fail(s, KV_FAIL, ProjfileFailure::write_failed, tag, -1);
    return KV_OK;
}

int projfile_write_records(FILE* stream, const void* buffer, int64_t rows, int64_t row_len,
                           int type, int tag, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    int64_t n = 0;
    if (rows < 1 || row_len < 1) return KV_OK;
    if (!checked_product(rows, row_len, &n))
        return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    return projfile_write_elements(stream, buffer, n, type, tag, s);
}

int projfile_write_bytes_section(FILE* stream, const void* buffer, int64_t rows, int64_t row_len,
                                 int type, int tag, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    if (type != PROJFILE_CHAR) return fail(s, KV_FAIL, ProjfileFailure::type_mismatch, tag, -1);
    int64_t n = 0;
    if (rows > 0 && row_len > 0 && !checked_product(rows, row_len, &n))
        return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    const int rc = projfile_begin_section(stream, n, type, tag, s);
    if (rc != 0 || n < 1) return rc;
    if (!buffer) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    return projfile_write_elements(stream, buffer, n, type, tag, s);
}

int projfile_end_section(FILE* stream, int type, int tag, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    const int size = projfile_type_size(type);
    if (!stream || size == 0) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    ProjfileDirEntry* e = declared_slot(s, tag);
    if (!e) return KV_FAIL;
    if (e->offset <= 0) return fail(s, KV_FAIL, ProjfileFailure::not_in_directory, tag, -1);
    const int64_t pos = ftello(stream);
    if (pos < 0) return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, -1);
    const int64_t count = (pos - e->offset - PROJFILE_NAME_FIELD) / size;
    if (count == e->count) return 1;
    const int64_t before = e->count;
    e->count = count;
    if (projfile_patch_directory_count(stream, tag, s) != 0) {
        e->count = before;
        return KV_FAIL;
    }
    if (fseeko(stream, static_cast<off_t>(pos), SEEK_SET) != 0)
        return fail(s, KV_FAIL, ProjfileFailure::seek_failed, tag, pos);
    return 0;
}

int projfile_write_header_sections(FILE* stream, const char* file_kind, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    int result = 0;

    bool ok = projfile_begin_section(stream, 8, PROJFILE_INT16, kTagDatatypes, s) == 0;
    if (ok && s->slots[kTagDatatypes].type == PROJFILE_INT16) {
        int16_t sizes[8];
        for (int i = 0; i < 8; ++i) sizes[i] = static_cast<int16_t>(kTypeSizes[i + 1]);
        ok = projfile_write_elements(stream, sizes, 8, PROJFILE_INT16, kTagDatatypes, s) == 0;
    }
    if (!ok) result -= 1;

    // The kind text is padded in a copy of our own: the caller's buffer may be
    // shorter than 20 bytes.
    char kind[20] = {};
    if (file_kind) std::memcpy(kind, file_kind, strnlen(file_kind, sizeof kind));
    ok = projfile_begin_section(stream, 20, PROJFILE_CHAR, kTagFiletype, s) == 0;
    if (ok && s->slots[kTagFiletype].type == PROJFILE_CHAR && file_kind)
        ok = projfile_write_elements(stream, kind, 20, PROJFILE_CHAR, kTagFiletype, s) == 0;
    if (!ok) result -= 1;
    return result;
}

int projfile_patch_directory_count(FILE* stream, int tag, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    if (!stream || !tag_ok(tag)) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    return patch_field(stream, s, tag, kEntryCountAt, s->slots[tag].count);
}

int projfile_patch_directory_offset(FILE* stream, int tag, ProjfileReader* state) {
    ProjfileReader* s = state_of(state);
    if (!stream || !tag_ok(tag)) return fail(s, KV_FAIL, ProjfileFailure::bad_argument, tag, -1);
    return patch_field(stream, s, tag, kEntryOffsetAt, s->slots[tag].offset);
}
