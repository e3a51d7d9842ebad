// Edge attribute and face coating sections. The first group of an edge's
// record (kind, value, two words, a 256-character text) and the second group
// (kind, value, three words, a 128-character text, a second value) go into
// columns of their own; the coating table is stored record by record.
#include "projectfile/edge_attribute_sections.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "foundation/return_codes.h"
#include "model/edge_attributes.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/text_rows.h"

namespace {

// The text row widths are the byte sizes of the record fields, so the reader and the writer below
// always use the same row width for a field; changing a field's size changes the stored row width.
constexpr int kFirstText = static_cast<int>(sizeof(EdgeAttributes::banding_text));
constexpr int kSecondText = static_cast<int>(sizeof(EdgeAttributes::router_text));
constexpr int kFblText = static_cast<int>(sizeof(FblRecord::text[0]));
// A coating record in FBL_INT is in_use, zero_flag, then kFblLayers first_int words, then
// kFblLayers second_int words; the reader and the writer index the records by this stride.
constexpr int kFblInts = 2 + 2 * kFblLayers;      // per record in FBL_INT
constexpr int kFblDoubles = 2 * kFblLayers;       // per record in FBL_DOUBLE
constexpr int kFblChars = kFblLayers * kFblText;  // per record in FBL_CHAR

// n elements of a section into values[0..n-1]; false when it is missing or short.
template <class T>
bool read_column(FILE* stream, std::vector<T>& values, int64_t n, int type, int tag,
                 ProjfileReader* r) {
    // When n is below 1, nothing is read and `values` keeps what it held; the callers then index
    // no element of it.
    if (n < 1) return true;
    try {
        // The elements start as T{}, and a failed allocation becomes a plain false, like a missing
        // section.
        values.assign(static_cast<size_t>(n), T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The section's elements 0..n-1 go into values[0..n-1]; only a read answer of 0 counts as
    // success.
    return projfile_read_section(stream, values.data(), 0, n - 1, type, tag, r) == 0;
}

// Rows of text into a table of zeroed bytes; false when missing or short.
bool read_rows(FILE* stream, std::vector<char>& rows, int64_t n, int width, int tag,
               ProjfileReader* r) {
    if (n < 1) return true;
    try {
        // The table is n rows of `width` bytes, zeroed first, so projfile_text_from_row sees NULs
        // wherever a row's text is shorter than the row.
        rows.assign(static_cast<size_t>(n) * static_cast<size_t>(width), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    return projfile_read_bytes_section(stream, rows.data(), n, width, PROJFILE_CHAR, tag, r) == 0;
}

// A directory slot of type 0 means the section is not in the file, so an optional column is
// skipped before any read of it is tried.
bool present(int tag, const ProjfileReader* r) {
    return r->slots[tag].type != 0;
}

// An optional per-edge int column into one field of every record.
void read_optional_ints(FILE* stream, int E, EdgeAttributes* a, int32_t EdgeAttributes::*field,
                        int tag, ProjfileReader* r) {
    // If the column is missing or short, the field keeps the default that the caller's records
    // already hold. File element e - 1 goes to record e, because the records start at 1.
    std::vector<int32_t> v;
    if (!present(tag, r) || !read_column(stream, v, E, PROJFILE_INT32, tag, r)) return;
    for (int e = 1; e <= E; ++e) a[e].*field = v[static_cast<size_t>(e - 1)];
}

}  // namespace

int projfile_read_edge_attribute_ids(FILE* stream, EdgeTable* edges, int* first_flag,
                                     int* second_flag, int* coating_count, FblRecord** coatings,
                                     ProjfileReader* reader) {
    // Without a reader of its own, the call works on the shared reader state.
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    *first_flag = 0;
    *second_flag = 0;
    *coating_count = 0;
    // KT_ATTRI1 is sought before anything is replaced, so a file without it leaves the table's
    // attribute column as it was.
    const int rc = projfile_seek_section(stream, kTagKtAttri1, r);
    if (rc != 0) return rc;

    // One default record per slot of the table, so that the edge table can
    // grow the column later like its other columns.
    const int E = std::max(edges->count, 0);
    // The table gets slot 0 plus one record per slot of the larger of capacity and count. For
    // example, capacity 10 and 7 edges give 11 records.
    const size_t slots = static_cast<size_t>(std::max(edges->capacity, E)) + 1;
    auto* fresh = static_cast<EdgeAttributes*>(std::malloc(slots * sizeof(EdgeAttributes)));
    if (!fresh) return KV_FAIL;
    // Every slot, including 0 and those past the count, starts as the empty record.
    std::fill(fresh, fresh + slots, doc_edge_attributes_empty());
    // The old column is freed only after the new one exists, so a failed malloc keeps it.
    std::free(edges->attributes);
    edges->attributes = fresh;

    // The coatings are read first because the edge reader needs their count to bound the
    // KT_ATTRI11 references.
    projfile_read_face_coatings(stream, coating_count, coatings, r);
    projfile_read_edge_attributes(stream, E, edges->attributes, first_flag, second_flag,
                                  *coating_count, r);
    // The edge reader's answer is not passed on. If a required column fails, every record stays
    // the empty default and this function still answers KV_OK.
    return KV_OK;
}

void projfile_read_face_coatings(FILE* stream, int* coating_count, FblRecord** coatings,
                                 ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    *coating_count = 0;
    if (!present(kTagFblInt, r)) return;
    const int K = projfile_read_int_section(stream, 0, kTagFblInt, r);
    // A count its section cannot hold is damage, not a table to allocate.
    if (K < 1 || !projfile_count_fits(r, kTagFblInt, PROJFILE_INT32, 1 + int64_t{kFblInts} * K))
        return;
    // The existing table is resized to K + 1 records, and record 0 is left unused. If realloc
    // fails, *coatings keeps the old table and the count stays 0.
    auto* table = static_cast<FblRecord*>(std::realloc(
        static_cast<void*>(*coatings), (static_cast<size_t>(K) + 1) * sizeof(FblRecord)));
    if (!table) return;
    // Zeroing the whole block also clears the records that realloc carried over, so nothing from
    // an earlier table survives.
    std::memset(static_cast<void*>(table), 0, (static_cast<size_t>(K) + 1) * sizeof(FblRecord));
    *coatings = table;
    *coating_count = K;

    std::vector<int32_t> ints;
    // Element 0 of FBL_INT is the count, so record k starts at word 1 + (k - 1) * kFblInts. For
    // example, record 2 starts right after record 1's kFblInts words.
    if (read_column(stream, ints, 1 + int64_t{kFblInts} * K, PROJFILE_INT32, kTagFblInt, r)) {
        for (int k = 1; k <= K; ++k) {
            const int32_t* v = &ints[1 + static_cast<size_t>(k - 1) * kFblInts];
            FblRecord& f = table[k];
            f.in_use = v[0];
            f.zero_flag = v[1];
            for (int l = 0; l < kFblLayers; ++l) {
                f.first_int[l] = v[2 + l];
                f.second_int[l] = v[2 + kFblLayers + l];
            }
        }
    }
    std::vector<double> doubles;
    // FBL_DOUBLE holds kFblDoubles values per record, record after record: the kFblLayers `first`
    // values, then the kFblLayers `second` values.
    if (present(kTagFblDouble, r) &&
        read_column(stream, doubles, int64_t{kFblDoubles} * K, PROJFILE_DOUBLE, kTagFblDouble, r)) {
        for (int k = 1; k <= K; ++k) {
            const double* v = &doubles[static_cast<size_t>(k - 1) * kFblDoubles];
            std::copy(v, v + kFblLayers, table[k].first);
            std::copy(v + kFblLayers, v + 2 * kFblLayers, table[k].second);
        }
    }
    std::vector<char> rows;
    // There are kFblLayers text rows per record, so layer l of record k is row (k - 1) *
    // kFblLayers + l, at byte (k - 1) * kFblChars + l * kFblText.
    if (present(kTagFblChar, r) &&
        read_rows(stream, rows, int64_t{kFblLayers} * K, kFblText, kTagFblChar, r)) {
        for (int k = 1; k <= K; ++k)
            for (int l = 0; l < kFblLayers; ++l)
                projfile_text_from_row(&rows[static_cast<size_t>(k - 1) * kFblChars +
                                             static_cast<size_t>(l) * kFblText],
                                       kFblText, table[k].text[l], kFblText);
    }
}

int projfile_read_edge_attributes(FILE* stream, int E, EdgeAttributes* a, int* first_flag,
                                  int* second_flag, int coating_count, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    // The flags are only ever set to 1 here and never cleared; projfile_read_edge_attribute_ids
    // clears them first.
    if (E < 1 || !a) return KV_OK;
    std::vector<int32_t> kinds, words;
    std::vector<double> values;
    std::vector<char> texts;
    // KT_ATTRI1 holds 2E words: the E kinds, then the E counts. If any of the three required
    // columns fails, the function returns before a record is touched.
    if (!read_column(stream, kinds, 2 * int64_t{E}, PROJFILE_INT32, kTagKtAttri1, r) ||
        !read_column(stream, values, E, PROJFILE_DOUBLE, kTagKtAttri2, r) ||
        !read_rows(stream, texts, E, kFirstText, kTagKtAttri3, r))
        return KV_FAIL;
    const EdgeAttributes& empty = doc_edge_attributes_empty();
    for (int e = 1; e <= E; ++e) {
        const size_t i = static_cast<size_t>(e - 1);
        EdgeAttributes& x = a[e];
        // Every record is reset in full, so the second-group fields of a file without those
        // columns are the defaults.
        x = empty;
        x.banding_present = kinds[i];
        x.banding_value = values[i];
        // The counts are the column's second half. For example, with E = 3, edge 2 takes kinds[1]
        // as its kind and kinds[4] as its count.
        x.banding_count = kinds[static_cast<size_t>(E) + i];
        projfile_text_from_row(&texts[i * kFirstText], kFirstText, x.banding_text, kFirstText);
        if (x.banding_present != 0) *first_flag = 1;
    }
    // The `texts` buffer is reused; read_rows reassigns it to E rows of kSecondText bytes.
    if (present(kTagKtAttri8, r) && read_rows(stream, texts, E, kSecondText, kTagKtAttri8, r)) {
        for (int e = 1; e <= E; ++e)
            projfile_text_from_row(&texts[static_cast<size_t>(e - 1) * kSecondText], kSecondText,
                                   a[e].router_text, kSecondText);
    }
    // Without the second group's value and kinds its other columns are not
    // taken either.
    if (!present(kTagKtAttri4, r) || !present(kTagKtAttri5, r) ||
        !read_column(stream, values, E, PROJFILE_DOUBLE, kTagKtAttri4, r) ||
        !read_column(stream, words, 2 * int64_t{E}, PROJFILE_INT32, kTagKtAttri5, r))
        return KV_OK;
    // KT_ATTRI5 is split like KT_ATTRI1: the first E words are router_kind and the next E words
    // are router_int1.
    for (int e = 1; e <= E; ++e) {
        const size_t i = static_cast<size_t>(e - 1);
        a[e].router_value = values[i];
        a[e].router_kind = words[i];
        a[e].router_int1 = words[static_cast<size_t>(E) + i];
        if (a[e].router_kind != 0) *second_flag = 1;
    }
    // Each optional column that is missing leaves its field at the value set by the reset above.
    read_optional_ints(stream, E, a, &EdgeAttributes::router_int2, kTagKtAttri6, r);
    read_optional_ints(stream, E, a, &EdgeAttributes::extra_int, kTagKtAttri7, r);
    read_optional_ints(stream, E, a, &EdgeAttributes::code, kTagKtAttri9, r);
    if (present(kTagKtAttri10, r) &&
        read_column(stream, values, E, PROJFILE_DOUBLE, kTagKtAttri10, r))
        for (int e = 1; e <= E; ++e) a[e].extra_length = values[static_cast<size_t>(e - 1)];
    if (present(kTagKtAttri11, r) &&
        read_column(stream, words, E, PROJFILE_INT32, kTagKtAttri11, r)) {
        // A reference to a record that was not read would index outside the
        // table: it is dropped.
        for (int e = 1; e <= E; ++e) {
            const int32_t ref = words[static_cast<size_t>(e - 1)];
            // References 0..coating_count are kept because the coating table has coating_count + 1
            // records, with index 0 as its spare first record.
            a[e].router_entry = ref >= 0 && ref <= coating_count ? ref : 0;
        }
    }
    return KV_OK;
}

int projfile_write_edge_attributes(FILE* stream, int E, const EdgeAttributes* a) {
    if (!a) return KV_OK;
    // With E at 0 or below, every section is still written, each with no elements.
    const int n = std::max(E, 0);
    const size_t un = static_cast<size_t>(n);
    std::vector<int32_t> first, second, w6, w7, w9, w11;
    std::vector<double> v2, v4, v10;
    std::vector<char> t3, t8;
    // All buffers are allocated before the first write, so a memory failure writes nothing and
    // answers -2.
    try {
        first.assign(2 * un, 0);
        second.assign(2 * un, 0);
        for (auto* v : {&w6, &w7, &w9, &w11}) v->assign(un, 0);
        for (auto* v : {&v2, &v4, &v10}) v->assign(un, 0.0);
        t3.assign(un * kFirstText, '\0');
        t8.assign(un * kSecondText, '\0');
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // The columns are laid out exactly as projfile_read_edge_attributes splits them, with edge e
    // at index e - 1.
    for (int e = 1; e <= n; ++e) {
        const size_t i = static_cast<size_t>(e - 1);
        const EdgeAttributes& x = a[e];
        first[i] = x.banding_present;
        // The second half of KT_ATTRI1 holds the counts, after the n kinds.
        first[static_cast<size_t>(n) + i] = x.banding_count;
        v2[i] = x.banding_value;
        projfile_text_to_row(x.banding_text, &t3[i * kFirstText], kFirstText);
        v4[i] = x.router_value;
        second[i] = x.router_kind;
        second[static_cast<size_t>(n) + i] = x.router_int1;
        w6[i] = x.router_int2;
        w7[i] = x.extra_int;
        projfile_text_to_row(x.router_text, &t8[i * kSecondText], kSecondText);
        w9[i] = x.code;
        v10[i] = x.extra_length;
        w11[i] = x.router_entry;
    }
    // A sum of 0 means every section write answered 0.
    int sum = 0;
    sum +=
        projfile_write_section(stream, first.data(), 2 * int64_t{n}, PROJFILE_INT32, kTagKtAttri1);
    sum += projfile_write_section(stream, v2.data(), n, PROJFILE_DOUBLE, kTagKtAttri2);
    sum +=
        projfile_write_bytes_section(stream, t3.data(), n, kFirstText, PROJFILE_CHAR, kTagKtAttri3);
    sum += projfile_write_section(stream, v4.data(), n, PROJFILE_DOUBLE, kTagKtAttri4);
    sum +=
        projfile_write_section(stream, second.data(), 2 * int64_t{n}, PROJFILE_INT32, kTagKtAttri5);
    sum += projfile_write_section(stream, w6.data(), n, PROJFILE_INT32, kTagKtAttri6);
    sum += projfile_write_section(stream, w7.data(), n, PROJFILE_INT32, kTagKtAttri7);
    sum += projfile_write_bytes_section(stream, t8.data(), n, kSecondText, PROJFILE_CHAR,
                                        kTagKtAttri8);
    sum += projfile_write_section(stream, w9.data(), n, PROJFILE_INT32, kTagKtAttri9);
    sum += projfile_write_section(stream, v10.data(), n, PROJFILE_DOUBLE, kTagKtAttri10);
    sum += projfile_write_section(stream, w11.data(), n, PROJFILE_INT32, kTagKtAttri11);
    return sum;
}

int projfile_write_face_coatings(Document* doc, FILE* stream) {
    // Without a record table the count written is 0, whatever fbl_count says.
    const int K = doc->fbl_records ? std::max(doc->fbl_count, 0) : 0;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> rows;
    try {
        // One extra word is reserved at the front of FBL_INT for the count, as the reader expects.
        ints.assign(1 + static_cast<size_t>(K) * kFblInts, 0);
        doubles.assign(static_cast<size_t>(K) * kFblDoubles, 0.0);
        rows.assign(static_cast<size_t>(K) * kFblChars, '\0');
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    ints[0] = K;
    for (int k = 1; k <= K; ++k) {
        const FblRecord& f = doc->fbl_records[k];
        int32_t* iv = &ints[1 + static_cast<size_t>(k - 1) * kFblInts];
        iv[0] = f.in_use;
        iv[1] = f.zero_flag;
        std::copy(f.first_int, f.first_int + kFblLayers, iv + 2);
        std::copy(f.second_int, f.second_int + kFblLayers, iv + 2 + kFblLayers);
        double* dv = &doubles[static_cast<size_t>(k - 1) * kFblDoubles];
        std::copy(f.first, f.first + kFblLayers, dv);
        std::copy(f.second, f.second + kFblLayers, dv + kFblLayers);
        for (int l = 0; l < kFblLayers; ++l)
            projfile_text_to_row(
                f.text[l],
                &rows[static_cast<size_t>(k - 1) * kFblChars + static_cast<size_t>(l) * kFblText],
                kFblText);
    }
    // FBL_INT is always written, so the reader finds a count even when it is 0.
    int sum = projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                                     PROJFILE_INT32, kTagFblInt);
    // With no coatings, FBL_DOUBLE and FBL_CHAR are not written; the reader checks whether they
    // are present before reading them.
    if (K == 0) return sum;
    sum += projfile_write_section(stream, doubles.data(), static_cast<int64_t>(doubles.size()),
                                  PROJFILE_DOUBLE, kTagFblDouble);
    // FBL_CHAR is written as kFblLayers rows of kFblText bytes per record, matching the reader's
    // row indexing.
    sum += projfile_write_bytes_section(stream, rows.data(), int64_t{kFblLayers} * K, kFblText,
                                        PROJFILE_CHAR, kTagFblChar);
    return sum;
}
