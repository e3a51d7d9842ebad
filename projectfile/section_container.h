// Section container: the binary format shared by project files, material
// libraries and the parts-list default file. A short header, a directory of
// named sections and the sections' data blocks; each section is one typed
// column identified by a tag (its row in the catalogue of section_catalogue.h).
// Readers of every subsystem call the typed element readers here; the project
// writer stands on the writer primitives. Prefix: projfile_. The byte layout
// is documented in section_container_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// One catalogue row: a section name of at most 20 characters, NUL padded.
using ProjfileName = char[21];

inline constexpr int PROJFILE_MAX_TAGS = 700;       // directory slots per reader (tags 1..699)
inline constexpr int PROJFILE_NAME_FIELD = 20;      // name-field length the writer uses
inline constexpr int PROJFILE_MAX_ENTRIES = 10000;  // the directory scan stops after this many

// Element types 1..8 of a section (9 and 10 have size 0 and are never written).
enum ProjfileType : int {
    PROJFILE_CHAR = 1,    // 1 byte: fixed-width text rows, NUL padded
    PROJFILE_BYTE = 2,    // 1 byte: raw data
    PROJFILE_INT16 = 3,   // 2 bytes, signed
    PROJFILE_INT32 = 4,   // 4 bytes, signed
    PROJFILE_UINT32 = 5,  // 4 bytes, unsigned (colour references, flag words)
    PROJFILE_VALUE4 = 6,  // 4 bytes, unused by every section
    PROJFILE_DOUBLE = 7,  // 8 bytes, IEEE double
    PROJFILE_WCHAR = 8,   // 2 bytes, UTF-16 code unit
};

// Codes of the text-row reader besides those of return_codes.h.
inline constexpr int PROJFILE_NOT_TEXT = -2;    // the section is not stored as characters
inline constexpr int PROJFILE_SHORT_TEXT = -3;  // fewer characters in the file than asked

// Size in bytes of an element type; 0 for types outside 1..8.
int projfile_type_size(int type);

// One directory slot in memory; slot t describes tag t.
struct ProjfileDirEntry {
    char name[21];      // name as found in the directory, or as declared
    int16_t wide;       // writer side: 1 for an "X64" entry (never written: always 0)
    int64_t entry_pos;  // writer side: file position of the directory entry (0 = not declared)
    int16_t type;       // element type, 0 for a section absent from the directory
    int64_t count;      // element count as the directory holds it (not relied upon)
    int64_t offset;     // file position of the data block, 0 while unwritten
    int64_t block_end;  // reader side: where the block ends (the next block or the end of
                        // the file), set when the container is opened; 0 unknown
};

// What went wrong in the last failed operation of a reader or of the writer.
enum class ProjfileFailure : int {
    none = 0,
    bad_argument,       // no stream, no buffer, empty range, tag or type out of range
    bad_magic,          // magic not in the list of known containers
    seek_failed,        // a seek or a position query failed
    short_read,         // fewer bytes than asked could be read
    name_mismatch,      // the name field at the data block is not the tag's name
    type_mismatch,      // the asked element type differs from the directory's
    not_in_directory,   // the section has no entry, or was declared but never written
    beyond_end,         // count x size or the data offset runs past the end of the file
    corrupt_directory,  // name-field length, entry size or directory entry unusable
    bad_datatypes,      // the element-size table of the file differs from ours
    write_failed,       // a write or a directory patch failed
    bad_count,          // a count read from the file is negative or larger than its section holds
    bad_reference,      // an item refers outside its table (offset: the item's file position)
    no_memory,          // a table the file asks for cannot be allocated
    missing_section,    // a section the file announces is missing or of another type
    bad_value,          // a version, format word or kind that no version writes
};

// Detail record beside the return code: which tag, which file offset, what.
struct ProjfileError {
    ProjfileFailure what;
    int tag;         // the tag concerned, 0 when none
    int64_t offset;  // file position where it failed, -1 when unknown
};

// Stream operations of a reader. read: (buffer, element size, element count,
// stream) -> elements read, like fread. seek: (stream, offset, SEEK_SET or
// SEEK_CUR or SEEK_END) -> 0 on success, like fseeko. tell: (stream) ->
// position or -1, like ftello.
using ProjfileReadFn = size_t (*)(void* buffer, size_t size, size_t count, FILE* stream);
using ProjfileSeekFn = int (*)(FILE* stream, int64_t offset, int origin);
using ProjfileTellFn = int64_t (*)(FILE* stream);

// State of one open container. Create it zeroed (or call
// projfile_reader_init). Functions given a null reader use the shared state
// (projfile_shared_state), which the writer and the material library use.
// What a geometry read found out about the tables it read, each false until
// one has shown it, so that a load need not walk them again to find the
// same: every used face entry and every edge end names a point (neither 0
// nor beyond the table, either sign) and every edge face is 0 or a face;
// every face's run holds an entry and starts at entry 1 or later; no used
// face entry is negative; every edge's pen and line type lies in 1..20;
// the highest id of the parts' reference points (compared unsigned) is
// ref_point_id_max; the points' finite coordinates lie within point_min and
// point_max (per axis, as geom_points_min_max gives them); parts_compact:
// the part table and the tables it runs over are as the model's compaction
// finds a compact project with nothing to rewrite (doc_repair_and_compact
// would change nothing).
struct ProjfileGeometryFacts {
    bool references_valid;
    bool face_runs_valid;
    bool face_entries_positive;
    bool edge_pens_in_range;
    bool ref_point_ids_known;
    uint32_t ref_point_id_max;
    bool point_extents_known;
    double point_min[3], point_max[3];
    bool parts_compact;
};

struct ProjfileReader {
    ProjfileReadFn read;
    ProjfileSeekFn seek;
    ProjfileTellFn tell;
    const ProjfileName* catalogue;  // rows indexed by tag; row 0 is empty
    int catalogue_size;             // number of names of the catalogue
    int swap;                       // 1 when the file's byte order differs from the host's
    uint16_t name_len;              // name-field length N of the file
    int64_t dir_start;              // position of the first directory entry
    int64_t file_size;              // end of the file, measured at open; -1 unknown
    ProjfileDirEntry slots[PROJFILE_MAX_TAGS];
    ProjfileError error;  // detail of the last failure
    // The first damage found since the container was opened (what: none when
    // the file has shown none): a block outside the file, a count or a
    // reference the file contradicts, a read that fell short, no memory for a
    // table. Readers of optional tables may go on after a failed read; this
    // record lets the caller still refuse the file as a whole.
    ProjfileError damage;
    // What the last geometry read found as it read the tables.
    ProjfileGeometryFacts geometry;
    // With the default stream operations, seeks and large element reads
    // (which read the file's descriptor at their position, without the
    // stream's buffer) only move the reader's position; the stream is moved
    // there when it is next read through the reader (ahead: that position,
    // read_ahead_pos, is the reader's position until then).
    bool read_ahead;
    int64_t read_ahead_pos;
    // Small reads at the reader's position (names, counts, the short
    // sections) come from a window of the file that one read of the
    // descriptor filled, in place of a seek of the stream and a refill of
    // its buffer, each a call into the system. window_len 0: none; it
    // stands for window_stream's file from window_pos on.
    FILE* window_stream;
    int64_t window_pos;
    int32_t window_len;
    unsigned char window[8192];
};

// The one shared state (writer, material library, calls without a reader).
ProjfileReader* projfile_shared_state();
// Detail of the last failure of a reader (null: the shared state).
const ProjfileError& projfile_last_error(const ProjfileReader* reader);
// A short English text for a failure kind, for logs and messages.
const char* projfile_failure_text(ProjfileFailure what);
// Records a failure as the reader's last error and, when it is damage (every
// kind but bad_argument, not_in_directory, type_mismatch, seek_failed and
// write_failed), as its first damage unless one is recorded already. Passes
// `code` through. Readers of every module report damage they find through it.
int projfile_fail(ProjfileReader* reader, int code, ProjfileFailure what, int tag, int64_t offset);
// True when the failure kind is damage of the file (see projfile_fail).
bool projfile_failure_is_damage(ProjfileFailure what);
// A table's reader could not take what the file holds: unless damage is
// recorded already, the reader's last failure becomes the damage (one that
// is no damage by itself, a section missing or of another type, as a
// missing section), naming `tag` when it names no section. -1.
int projfile_table_damaged(ProjfileReader* reader, int tag);
// True when any of the sections has a data block with elements in it: a
// table whose count says "none" (or is missing) must not have them.
bool projfile_any_data(const ProjfileReader* reader, std::initializer_list<int> tags);

// --- Set-up and open --------------------------------------------------------

// Zeroes the reader and sets the callbacks to fread, fseeko and ftello.
void projfile_reader_init(ProjfileReader* reader);
// Reads the magic text one byte at a time up to a NUL or newline; returns its
// length, n + 1 when it was longer than n (the rest up to a NUL is skipped),
// or -1 on a failed read. buffer holds at least n + 1 bytes.
int projfile_read_header_text(FILE* stream, char* buffer, int n, ProjfileReader* reader);
// Chooses the catalogue for a magic ("KAVRO_OB" 371 names, "KVMAT001" 14)
// and stores it in the reader; -1 for any other magic.
int projfile_section_table_for_magic(const char* magic, ProjfileReader* reader);
// Opens a container whose magic has been read: byte order, name-field length,
// directory (scanning when `scanning` is non-zero, else the fixed reader),
// the data blocks, then the DATATYPES check. 0 or -1. Every block the
// directory points to must lie inside the file and begin with its section's
// name; a section without a block (offset 0) is simply absent. Reads never
// leave a section's block.
int projfile_open_container(FILE* stream, const char* magic, ProjfileReader* reader, int scanning);
int projfile_read_directory(FILE* stream, int names, ProjfileReader* reader);
int projfile_read_directory_fixed(FILE* stream, int names, ProjfileReader* reader);
// Tag of a section name, searching from the expected row; 0 when unknown.
int projfile_find_section_index(const char* name, int expected, int last,
                                const ProjfileReader* reader);
// Reads a name field at the current position and compares it with the tag's name.
int projfile_check_section_name(FILE* stream, int tag, ProjfileReader* reader);
int projfile_check_datatypes(FILE* stream, ProjfileReader* reader);

// --- Section reads ------------------------------------------------------------
// Element k of a read lands at buffer position k (pass first = 1 for a
// 1-based array). Results: 0, or the negative codes of return_codes.h.

int projfile_seek_section(FILE* stream, int tag, ProjfileReader* reader);
// Reads `bytes` bytes at the reader's position (where its last seek or read
// left it) and answers how many it read: fewer at the end of the file. A
// reader may stand elsewhere than its stream, so every read after a seek
// through the reader goes through it, never to the stream itself.
size_t projfile_read_here(FILE* stream, void* buffer, size_t bytes, ProjfileReader* reader);
// Places the stream at element `index` (from 0) of the section's block, for
// a read of elements from there on: the section must be in the file with
// that element type and hold the element. Its name is not read again (a
// reader that placed itself on the section before has checked it). 0, or
// -1 with the failure recorded.
int projfile_seek_element(FILE* stream, int tag, int type, int64_t index, ProjfileReader* reader);
int projfile_read_elements(FILE* stream, void* buffer, int64_t first, int64_t last, int type,
                           int tag, ProjfileReader* reader);
int projfile_read_section(FILE* stream, void* buffer, int64_t first, int64_t last, int type,
                          int tag, ProjfileReader* reader);
int projfile_read_bytes_section(FILE* stream, void* buffer, int64_t rows, int64_t row_len, int type,
                                int tag, ProjfileReader* reader);
int projfile_read_text_rows(FILE* stream, void* buffer, int64_t rows, int64_t row_len, int type,
                            int tag, ProjfileReader* reader);
int projfile_read_int_section(FILE* stream, int ignored, int tag, ProjfileReader* reader);
// Old block section: buffer receives projfile_section_count(tag) bytes.
int projfile_read_blob_section(FILE* stream, void* buffer, int type, int tag,
                               ProjfileReader* reader);
// FILETYPE text: text receives 20 characters (not terminated when all 20 are used).
int projfile_read_filetype(FILE* stream, char* text, ProjfileReader* reader);
// Directory count of a section (low 32 bits); 0 when it is not in the directory.
int projfile_section_count(int tag, const ProjfileReader* reader);
// True when `count` elements of `type` can stand in the section: the type is
// the directory's, the data block was written and count x size fits between
// the block's first element and the end of the block (the next block or the
// end of the file). Check a count read from a file with this before
// allocating from it.
bool projfile_elements_fit(const ProjfileReader* reader, int tag, int type, int64_t count);
// A count read from a file against the section that holds its items: true
// when the section's block holds `count` elements of `type`. A section that is
// in the file with that type but too small for the count (or a negative
// count) is damage: it
// is recorded (projfile_fail, bad_count) naming the section. A section the
// file does not have answers false without damage.
bool projfile_count_fits(ProjfileReader* reader, int tag, int type, int64_t count);
// Whole elements of `type` between the section's first element and the next
// data block (or the end of the file): how much a section written in runs
// really holds, so that a run it lacks is not taken from the block behind
// it. 0 for a section without a data block or of another type.
int64_t projfile_elements_in_block(const ProjfileReader* reader, int tag, int type);
// A count read from a file against a section that holds exactly its items:
// true when the section's block holds `count` elements of `type` (a section
// the file does not have holds 0). Otherwise the count and the section
// disagree, so records would be left out or taken from elsewhere: damage,
// recorded (bad_count) naming the section.
bool projfile_holds_exactly(ProjfileReader* reader, int tag, int type, int64_t count);

// --- Writer primitives --------------------------------------------------------
// They use the shared state unless a state is given last. Order: file header,
// all further declarations, header sections, then data blocks in any order.

int projfile_write_file_header(FILE* stream, int byte_order, const char* magic,
                               ProjfileReader* state = nullptr);
int projfile_declare_section(FILE* stream, int64_t count, int type, int tag,
                             ProjfileReader* state = nullptr);
int projfile_write_header_sections(FILE* stream, const char* file_kind,
                                   ProjfileReader* state = nullptr);
int projfile_begin_section(FILE* stream, int64_t count, int type, int tag,
                           ProjfileReader* state = nullptr);
int projfile_write_section(FILE* stream, const void* buffer, int64_t count, int type, int tag,
                           ProjfileReader* state = nullptr);
int projfile_write_elements(FILE* stream, const void* buffer, int64_t count, int type, int tag,
                            ProjfileReader* state = nullptr);
int projfile_write_records(FILE* stream, const void* buffer, int64_t rows, int64_t row_len,
                           int type, int tag, ProjfileReader* state = nullptr);
int projfile_write_bytes_section(FILE* stream, const void* buffer, int64_t rows, int64_t row_len,
                                 int type, int tag, ProjfileReader* state = nullptr);
// 1 when the written count equals the directory's, 0 after patching it, -1 on failure.
int projfile_end_section(FILE* stream, int type, int tag, ProjfileReader* state = nullptr);
int projfile_patch_directory_count(FILE* stream, int tag, ProjfileReader* state = nullptr);
int projfile_patch_directory_offset(FILE* stream, int tag, ProjfileReader* state = nullptr);
