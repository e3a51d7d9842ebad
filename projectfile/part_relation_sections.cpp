// Part relation sections (see part_relation_sections.h). Every field of a
// record is stored: its integers, doubles and texts spread over fourteen
// sections, one column (or one run of text rows) per field, record 1 first.
// The split follows the order in which the fields were added to the format,
// so older files lack the later sections or the later runs of a section.
#include "projectfile/part_relation_sections.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "foundation/return_codes.h"
#include "model/relations.h"
#include "projectfile/section_catalogue.h"

namespace {

// The integers are addressed by their number in the stored order, 0..80;
// the named members of the record sit at the places the file gives them.
static_assert(offsetof(FoopRecord, kind) == 1 * 4);
static_assert(offsetof(FoopRecord, first_part) == 29 * 4);
static_assert(offsetof(FoopRecord, owner_part) == 32 * 4);
static_assert(offsetof(FoopRecord, swap_flag) == 37 * 4);
static_assert(offsetof(FoopRecord, sub_kind) == 48 * 4);
static_assert(offsetof(FoopRecord, ints_51_80) == 51 * 4);
static_assert(sizeof(FoopRecord) == 2344);

constexpr int kIntCount = 81;
constexpr int kDoubleCount = 124;
constexpr int kNameWidth = 64;   // T1, T2
constexpr int kTextWidth = 128;  // T3..T9

int32_t& int_field(FoopRecord& r, int i) {
    switch (i) {
        case 0:
            return r.type;
        case 1:
            return r.kind;
        case 29:
            return r.first_part;
        case 30:
            return r.second_part;
        case 31:
            return r.third_part;
        case 32:
            return r.owner_part;
        case 37:
            return r.swap_flag;
        case 38:
            return r.keep_flag;
        case 48:
            return r.sub_kind;
        case 49:
            return r.int_49;
        case 50:
            return r.slot1_flag;
        default:
            break;
    }
    if (i <= 28) return r.ints_2_28[i - 2];
    if (i <= 36) return r.ints_33_36[i - 33];
    if (i <= 47) return r.ints_39_47[i - 39];
    return r.ints_51_80[i - 51];
}

int32_t int_field(const FoopRecord& r, int i) {
    return int_field(const_cast<FoopRecord&>(r), i);
}

// Text n (1..9) of a record and its width.
char* text_field(FoopRecord& r, int n) {
    return n <= 2 ? r.names[n - 1] : r.texts[n - 3];
}
const char* text_field(const FoopRecord& r, int n) {
    return text_field(const_cast<FoopRecord&>(r), n);
}
int text_width(int n) {
    return n <= 2 ? kNameWidth : kTextWidth;
}

template <size_t N>
constexpr std::array<int, N> span_of(std::initializer_list<std::pair<int, int>> ranges) {
    std::array<int, N> out{};
    size_t k = 0;
    for (auto [first, last] : ranges)
        for (int i = first; i <= last; ++i) out[k++] = i;
    return out;
}

// Columns of each section, in stored order. FOOP_DATEN_INT ends with the
// second type word, which the oldest files do not have.
constexpr auto kIntColumns = span_of<55>({{0, 0}, {2, 30}, {32, 32}, {37, 39}, {41, 60}, {1, 1}});
constexpr int kIntColumnsRequired = 54;
constexpr auto kInt1Columns = span_of<20>({{61, 80}});
constexpr std::array<int, 4> kInt2Columns = {33, 36, 34, 35};
constexpr std::array<int, 1> kInt3Columns = {31};
constexpr std::array<int, 1> kInt4Columns = {40};
// Doubles D1..D124 by their number.
constexpr auto kDoubleColumns = span_of<63>({{1, 3}, {5, 64}});
constexpr auto kDouble1Columns = span_of<30>({{65, 94}});
constexpr auto kDouble2Columns = span_of<30>({{95, 124}});
constexpr std::array<int, 1> kDouble3Columns = {4};
// Texts T1..T9 by their number, one run of rows each.
constexpr std::array<int, 5> kTextRuns = {1, 2, 3, 4, 5};
constexpr std::array<int, 1> kText1Runs = {8};
constexpr std::array<int, 2> kText3Runs = {6, 7};
constexpr std::array<int, 1> kText2Runs = {9};

static_assert(kIntColumns.size() + kInt1Columns.size() + kInt2Columns.size() + kInt3Columns.size() +
                  kInt4Columns.size() ==
              kIntCount);
static_assert(kDoubleColumns.size() + kDouble1Columns.size() + kDouble2Columns.size() +
                  kDouble3Columns.size() ==
              kDoubleCount);

// ---- writing --------------------------------------------------------------------

struct Writer {
    FILE* stream;
    const FoopRecord* records;  // 1-based
    int F;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> rows;

    // One run after the other; the first opens the section.
    int put(int tag, int type, const void* data, int64_t count, bool first) {
        return first ? projfile_write_section(stream, data, count, type, tag)
                     : projfile_write_elements(stream, data, count, type, tag);
    }

    int int_columns(int tag, std::span<const int> fields) {
        bool first = true;
        for (int field : fields) {
            for (int i = 1; i <= F; ++i)
                ints[static_cast<size_t>(i - 1)] = int_field(records[i], field);
            if (put(tag, PROJFILE_INT32, ints.data(), F, first) != 0) return KV_FAIL;
            first = false;
        }
        return KV_OK;
    }

    int double_columns(int tag, std::span<const int> fields) {
        bool first = true;
        for (int field : fields) {
            for (int i = 1; i <= F; ++i)
                doubles[static_cast<size_t>(i - 1)] = records[i].doubles[field - 1];
            if (put(tag, PROJFILE_DOUBLE, doubles.data(), F, first) != 0) return KV_FAIL;
            first = false;
        }
        return KV_OK;
    }

    // Each text NUL-padded to its width; a text that fills its row is stored
    // as it stands.
    int text_runs(int tag, std::span<const int> texts) {
        bool first = true;
        for (int t : texts) {
            const size_t w = static_cast<size_t>(text_width(t));
            std::fill(rows.begin(), rows.end(), '\0');
            for (int i = 1; i <= F; ++i) {
                const char* text = text_field(records[i], t);
                std::memcpy(&rows[static_cast<size_t>(i - 1) * w], text, strnlen(text, w));
            }
            const int rc =
                first ? projfile_write_section(stream, rows.data(),
                                               int64_t{F} * static_cast<int64_t>(w), PROJFILE_CHAR,
                                               tag)
                      : projfile_write_records(stream, rows.data(), F, static_cast<int64_t>(w),
                                               PROJFILE_CHAR, tag);
            if (rc != 0) return KV_FAIL;
            first = false;
        }
        return KV_OK;
    }
};

// ---- reading --------------------------------------------------------------------

struct Reader {
    FILE* stream;
    ProjfileReader* reader;
    FoopRecord* records;  // 1-based
    int F;
    std::vector<int32_t> ints;  // 1-based scratch column
    std::vector<double> doubles;
    std::vector<char> rows;

    // Whole columns of F elements that the section's block holds.
    int64_t columns_in(int tag, int type) const {
        return projfile_elements_in_block(reader, tag, type) / F;
    }

    // Reads the first `n` columns of the section; false on a failed read.
    bool int_columns(int tag, std::span<const int> fields, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            const int rc = k == 0 ? projfile_read_section(stream, ints.data(), 1, F, PROJFILE_INT32,
                                                          tag, reader)
                                  : projfile_read_elements(stream, ints.data(), 1, F,
                                                           PROJFILE_INT32, tag, reader);
            if (rc != 0) return false;
            for (int i = 1; i <= F; ++i)
                int_field(records[i], fields[k]) = ints[static_cast<size_t>(i)];
        }
        return true;
    }

    bool double_columns(int tag, std::span<const int> fields, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            const int rc = k == 0 ? projfile_read_section(stream, doubles.data(), 1, F,
                                                          PROJFILE_DOUBLE, tag, reader)
                                  : projfile_read_elements(stream, doubles.data(), 1, F,
                                                           PROJFILE_DOUBLE, tag, reader);
            if (rc != 0) return false;
            for (int i = 1; i <= F; ++i)
                records[i].doubles[fields[k] - 1] = doubles[static_cast<size_t>(i)];
        }
        return true;
    }

    // The runs that the block holds whole; `n` of them are read.
    size_t text_runs_in(int tag, std::span<const int> texts) const {
        const int64_t bytes = projfile_elements_in_block(reader, tag, PROJFILE_CHAR);
        int64_t used = 0;
        size_t n = 0;
        for (int t : texts) {
            used += int64_t{F} * text_width(t);
            if (used > bytes) break;
            ++n;
        }
        return n;
    }

    // A row without its end inside it gives an empty text: the end counts
    // against the width.
    bool text_runs(int tag, std::span<const int> texts, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            const int t = texts[k];
            const int64_t w = text_width(t);
            const int rc = k == 0 ? projfile_read_bytes_section(stream, rows.data(), F, w,
                                                                PROJFILE_CHAR, tag, reader)
                                  : projfile_read_text_rows(stream, rows.data(), F, w,
                                                            PROJFILE_CHAR, tag, reader);
            if (rc != 0) return false;
            for (int i = 1; i <= F; ++i) {
                const char* row = &rows[static_cast<size_t>((i - 1) * w)];
                char* text = text_field(records[i], t);
                std::memset(text, 0, static_cast<size_t>(w));
                if (std::memchr(row, '\0', static_cast<size_t>(w))) std::strcpy(text, row);
            }
        }
        return true;
    }
};

int count_fault(ProjfileReader* reader, Document* doc) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    const int64_t at = r->slots[kTagFoopDatenAnz].offset > 0
                           ? r->slots[kTagFoopDatenAnz].offset + r->name_len
                           : -1;
    doc->foop_count = 0;
    return projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagFoopDatenAnz, at);
}

}  // namespace

int projfile_write_foop_data(FILE* stream, int count, const FoopRecord* records) {
    const int32_t F = records ? std::max(count, 0) : 0;
    if (projfile_write_section(stream, &F, 1, PROJFILE_INT32, kTagFoopDatenAnz) != 0)
        return KV_FAIL;
    if (F == 0) return KV_OK;
    Writer w{stream, records, F, {}, {}, {}};
    try {
        w.ints.resize(static_cast<size_t>(F));
        w.doubles.resize(static_cast<size_t>(F));
        w.rows.resize(static_cast<size_t>(F) * kTextWidth);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    if (w.int_columns(kTagFoopDatenInt, kIntColumns) != 0 ||
        w.int_columns(kTagFoopDatenInt1, kInt1Columns) != 0 ||
        w.int_columns(kTagFoopDatenInt2, kInt2Columns) != 0 ||
        w.int_columns(kTagFoopDatenInt3, kInt3Columns) != 0 ||
        w.int_columns(kTagFoopDatenInt4, kInt4Columns) != 0 ||
        w.double_columns(kTagFoopDatenDoub, kDoubleColumns) != 0 ||
        w.double_columns(kTagFoopDatenDoub1, kDouble1Columns) != 0 ||
        w.double_columns(kTagFoopDatenDoub2, kDouble2Columns) != 0 ||
        w.double_columns(kTagFoopDatenDoub3, kDouble3Columns) != 0 ||
        w.text_runs(kTagFoopDatenTchar, kTextRuns) != 0 ||
        w.text_runs(kTagFoopDatenTchar1, kText1Runs) != 0 ||
        w.text_runs(kTagFoopDatenTchar3, kText3Runs) != 0 ||
        w.text_runs(kTagFoopDatenTchar2, kText2Runs) != 0)
        return KV_FAIL;
    return KV_OK;
}

int projfile_read_foop_data(FILE* stream, Document* doc, ProjfileReader* reader) {
    std::free(doc->foop_records);
    doc->foop_records = nullptr;
    doc->foop_count = 0;
    int32_t F = 0;
    if (projfile_read_section(stream, &F, 0, 0, PROJFILE_INT32, kTagFoopDatenAnz, reader) != 0)
        return KV_FAIL;
    if (F == 0) return KV_OK;

    Reader rd{stream, reader, nullptr, F, {}, {}, {}};
    // A count is believed only as far as the three sections every record has
    // can hold it, before anything is allocated from it.
    if (F < 0 || rd.columns_in(kTagFoopDatenInt, PROJFILE_INT32) < kIntColumnsRequired ||
        rd.columns_in(kTagFoopDatenDoub, PROJFILE_DOUBLE) <
            static_cast<int64_t>(kDoubleColumns.size()) ||
        rd.text_runs_in(kTagFoopDatenTchar, kTextRuns) < kTextRuns.size())
        return count_fault(reader, doc);

    doc->foop_count = F;
    try {
        rd.ints.resize(static_cast<size_t>(F) + 2);
        rd.doubles.resize(static_cast<size_t>(F) + 2);
        rd.rows.resize(static_cast<size_t>(F) * kTextWidth);
    } catch (const std::bad_alloc&) {
        doc->foop_count = 0;
        return KV_FAIL;
    }
    if (doc_alloc_foop_records(doc) != 0) return KV_FAIL;
    rd.records = doc->foop_records;

    // Files from before the second type word end after I60; theirs equals
    // the type code.
    const bool has_kind = rd.columns_in(kTagFoopDatenInt, PROJFILE_INT32) > kIntColumnsRequired;
    bool ok = rd.int_columns(kTagFoopDatenInt, kIntColumns,
                             has_kind ? kIntColumns.size() : kIntColumnsRequired);
    if (ok && !has_kind)
        for (int i = 1; i <= F; ++i) rd.records[i].kind = rd.records[i].type;
    ok = ok && rd.double_columns(kTagFoopDatenDoub, kDoubleColumns, kDoubleColumns.size()) &&
         rd.text_runs(kTagFoopDatenTchar, kTextRuns, kTextRuns.size());

    // Later additions: what the file holds of them, the rest stays empty.
    ok = ok &&
         rd.text_runs(kTagFoopDatenTchar1, kText1Runs,
                      rd.text_runs_in(kTagFoopDatenTchar1, kText1Runs)) &&
         rd.text_runs(kTagFoopDatenTchar3, kText3Runs,
                      rd.text_runs_in(kTagFoopDatenTchar3, kText3Runs)) &&
         rd.text_runs(kTagFoopDatenTchar2, kText2Runs,
                      rd.text_runs_in(kTagFoopDatenTchar2, kText2Runs));
    for (auto [tag, fields] : {std::pair{kTagFoopDatenInt1, std::span<const int>(kInt1Columns)},
                               std::pair{kTagFoopDatenInt2, std::span<const int>(kInt2Columns)},
                               std::pair{kTagFoopDatenInt3, std::span<const int>(kInt3Columns)},
                               std::pair{kTagFoopDatenInt4, std::span<const int>(kInt4Columns)}}) {
        const size_t n = static_cast<size_t>(
            std::min<int64_t>(rd.columns_in(tag, PROJFILE_INT32), fields.size()));
        ok = ok && rd.int_columns(tag, fields, n);
    }
    // A block of doubles that breaks off after its first column is damaged.
    for (auto [tag, fields] :
         {std::pair{kTagFoopDatenDoub1, std::span<const int>(kDouble1Columns)},
          std::pair{kTagFoopDatenDoub2, std::span<const int>(kDouble2Columns)},
          std::pair{kTagFoopDatenDoub3, std::span<const int>(kDouble3Columns)}}) {
        const int64_t n = rd.columns_in(tag, PROJFILE_DOUBLE);
        if (n == 0) continue;
        ok = ok && n >= static_cast<int64_t>(fields.size()) &&
             rd.double_columns(tag, fields, fields.size());
    }

    if (!ok) {
        // The records stay allocated with the Document; none of them counts.
        doc->foop_count = 0;
        return KV_FAIL;
    }
    return KV_OK;
}
