// Non-geometric object sections and the attribute-text family (see
// ngo_sections.h).
#include "projectfile/ngo_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "model/attribute_columns.h"
#include "model/ngo_table.h"
#include "projectfile/project_sections.h"
#include "projectfile/section_catalogue.h"

namespace {

// Turns a fixed-width row array into a column view: the width W comes from the array type, so it
// is known even while `rows` is null and the column is not yet made.
template <int W>
ProjfileAttrTextColumn column_of(char (*rows)[W]) {
    return {rows ? rows[0] : nullptr, W};
}

// read_texts uses this to decide whether the set still has to be sized before its first column is
// filled.
bool has_text_columns(const AttributeColumns& set) {
    for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k)
        if (projfile_attr_text_column(set, k).rows) return true;
    return false;
}

}  // namespace

// The case order must match the section order base tag + 1 .. base tag + 15, because read_texts
// and objects_held both derive the section tag from k; any k outside 0..14 gives a null column of
// width 0.
ProjfileAttrTextColumn projfile_attr_text_column(const AttributeColumns& set, int k) {
    switch (k) {
        case 0:
            return column_of(set.name);
        case 1:
            return column_of(set.article_number);
        case 2:
            return column_of(set.designation);
        case 3:
            return column_of(set.price_text);
        case 4:
            return column_of(set.dimension_text);
        case 5:
            return column_of(set.custom_text1);
        case 6:
            return column_of(set.custom_text2);
        case 7:
            return column_of(set.custom_text3);
        case 8:
            return column_of(set.custom_text4);
        case 9:
            return column_of(set.custom_text5);
        case 10:
            return column_of(set.custom_text6);
        case 11:
            return column_of(set.position_number);
        case 12:
            return column_of(set.construction_type);
        case 13:
            return column_of(set.action_string);
        case 14:
            return column_of(set.tags);
        default:
            return {nullptr, 0};
    }
}

namespace {

// The texts of items 1..min(D, limit) from the base section's D rows per
// column; a set without text columns gets all its columns for `make_items`
// items (0: D + 1) when the first column is read.
int read_texts(FILE* stream, AttributeColumns* set, int base_tag, ProjfileReader* reader, int limit,
               int make_items) {
    // head[1] carries the item count D; a missing base section reads nothing and answers KV_OK.
    int32_t head[2] = {0, 0};
    if (!set || projfile_read_section(stream, head, 0, 1, PROJFILE_INT32, base_tag, reader) != 0)
        return KV_OK;
    // The limit caps the rows read: with 10 objects and a stored D of 12, D becomes 10 and rows 11
    // and 12 are never read.
    const int D = std::min(head[1], limit);
    if (D < 1) return KV_OK;
    int result = 0;
    bool sized = has_text_columns(*set);
    for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k) {
        const int tag = base_tag + 1 + k;
        // The width is taken from the set's type, so it is valid here even for a column not
        // allocated yet.
        const int width = projfile_attr_text_column(*set, k).width;
        // The columns are made only for rows the file really holds: a damaged
        // count must not size them.
        if (!projfile_elements_fit(reader, tag, PROJFILE_CHAR, int64_t{D} * width)) {
            result += KV_FAIL;
            continue;
        }
        // Sizing waits for the first column whose section fits, so a file in which no column fits
        // leaves the set without any columns.
        if (!sized) {
            // With make_items 0 the set gets D + 1 items: item 0 stays unused and items 1..D take
            // the rows.
            doc_attr_resize_all(set, make_items > 0 ? make_items : D + 1);
            sized = true;
        }
        char* rows = projfile_attr_text_column(*set, k).rows;
        if (!rows) {
            result += KV_FAIL;
            continue;
        }
        // Items are 1-based, so reading starts one row in and row 0 is left untouched.
        char* first = rows + width;
        const int rc =
            projfile_read_bytes_section(stream, first, D, width, PROJFILE_CHAR, tag, reader);
        // A row that fills its width keeps its end inside the row.
        if (rc == 0)
            for (int i = 1; i <= D; ++i) first[int64_t{i} * width - 1] = '\0';
        // A failed column adds its code to the sum, so the answer is 0 only when all fifteen
        // columns were read.
        result += rc;
    }
    return result;
}

// Some section that every object has a value in holds n of them: a count
// beyond all of them is damaged, and nothing is made for it.
bool objects_held(const ProjfileReader* reader, int n) {
    // The check compares the element count in the block with what n objects need, before any
    // memory is taken for them.
    const auto holds = [&](int tag, int type, int64_t count) {
        return projfile_elements_in_block(reader, tag, type) >= count;
    };
    // One section large enough is enough; the id and int-attribute sections carry two values per
    // object, hence 2n.
    if (holds(kTagNgoOwgnPgPids, PROJFILE_INT32, 2 * int64_t{n}) ||
        holds(kTagNgoMultiplier, PROJFILE_DOUBLE, n) ||
        holds(kTagNgoGewNumerisch, PROJFILE_DOUBLE, n) ||
        holds(kTagNgoIntAttris, PROJFILE_INT32, 2 * int64_t{n}))
        return true;
    // A default-constructed set supplies only the widths of its columns; its null rows are never
    // used.
    const AttributeColumns widths{};
    for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k)
        if (holds(kTagNgoInt + 1 + k, PROJFILE_CHAR,
                  int64_t{n} * projfile_attr_text_column(widths, k).width))
            return true;
    return false;
}

// Both columns of a two-column section, or only the first when the block
// holds no second one. Answers the number of columns read.
int read_int_pair(FILE* stream, std::vector<int32_t>& a, std::vector<int32_t>& b, int n, int tag,
                  ProjfileReader* reader) {
    // Values land in indices 1..n; index 0 of each vector is never filled.
    if (projfile_read_section(stream, a.data(), 1, n, PROJFILE_INT32, tag, reader) != 0) return 0;
    // The second column follows the first in the same block and is read only when the block holds
    // 2n values.
    if (projfile_elements_in_block(reader, tag, PROJFILE_INT32) < 2 * int64_t{n} ||
        projfile_read_elements(stream, b.data(), 1, n, PROJFILE_INT32, tag, reader) != 0)
        return 1;
    return 2;
}

// Index 0 is skipped because it is never read.
bool any_above_tolerance(const std::vector<double>& values) {
    return std::any_of(values.begin() + 1, values.end(),
                       [](double v) { return std::fabs(v) > geom_tolerance; });
}

// Writes the whole vector in one section: the first N values, then the second N.
int write_ints(FILE* stream, const std::vector<int32_t>& values, int tag) {
    if (projfile_write_section(stream, values.data(), static_cast<int64_t>(values.size()),
                               PROJFILE_INT32, tag) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, tag) < 0)
        return KV_FAIL;
    return KV_OK;
}

int write_doubles(FILE* stream, const double* column, int n, int tag) {
    // `column + 1` skips item 0, so items 1..n are written, mirroring the 1-based read.
    if (projfile_write_section(stream, column + 1, n, PROJFILE_DOUBLE, tag) != 0 ||
        projfile_end_section(stream, PROJFILE_DOUBLE, tag) < 0)
        return KV_FAIL;
    return KV_OK;
}

}  // namespace

int projfile_read_ngo_texts(FILE* stream, AttributeColumns* set, int base_tag,
                            ProjfileReader* reader) {
    // No cap on D, and with make_items 0 an unsized set gets D + 1 items.
    return read_texts(stream, set, base_tag, reader, INT32_MAX, 0);
}

int projfile_read_ngo(FILE* stream, Document* doc, ProjfileReader* reader) {
    NgoTable& t = doc->ngos;
    // The old table is emptied first, so every early return below leaves it empty.
    doc_attr_free(&t.attributes);
    std::free(t.layers);
    std::free(t.int_attrs);
    t.layers = t.int_attrs = nullptr;
    t.count = t.capacity = 0;

    int32_t n = 0;
    if (projfile_read_section(stream, &n, 0, 0, PROJFILE_INT32, kTagNgoAnzahl, reader) != 0 ||
        n < 1)
        return KV_OK;
    if (!objects_held(reader, n)) {
        // The reader may be null; the shared state then records the failure, at the offset of the
        // count section's data.
        ProjfileReader* r = reader ? reader : projfile_shared_state();
        return projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagNgoAnzahl,
                             r->slots[kTagNgoAnzahl].offset + r->name_len);
    }
    // Count and capacity n, each object with the defaults of a new one.
    if (doc_grow_ngos(doc, n) != 0) return KV_FAIL;
    t.count = n;

    // Text rows beyond the objects belong to none; objects beyond the rows
    // keep empty texts.
    const int result = read_texts(stream, &t.attributes, kTagNgoInt, reader, n, t.capacity + 2);

    // Both vectors are reused for the id pair and for the int-attribute pair.
    std::vector<int32_t> a, b;
    try {
        a.resize(static_cast<size_t>(n) + 1);
        b.resize(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    // With 0 columns read, ids and group keys keep their defaults; with 1, only the ids are set.
    const int id_columns = read_int_pair(stream, a, b, n, kTagNgoOwgnPgPids, reader);
    for (int i = 1; i <= n && id_columns >= 1; ++i)
        doc_ngo_set_id(doc, i, a[static_cast<size_t>(i)]);
    for (int i = 1; i <= n && id_columns >= 2; ++i)
        doc_ngo_set_group_key(doc, i, b[static_cast<size_t>(i)]);

    // A failed allocation here is not fatal: an empty vector makes every multiplier 1.0 and leaves
    // the weights at their defaults.
    std::vector<double> values;
    try {
        values.resize(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        values.clear();
    }
    // A file whose multipliers are all zero predates them: every object counts once.
    const bool multipliers = !values.empty() &&
                             projfile_read_section(stream, values.data(), 1, n, PROJFILE_DOUBLE,
                                                   kTagNgoMultiplier, reader) == 0 &&
                             any_above_tolerance(values);
    for (int i = 1; i <= n; ++i)
        doc_ngo_set_multiplier(doc, i, multipliers ? values[static_cast<size_t>(i)] : 1.0);

    // Weights are set only when some weight exceeds the tolerance; otherwise the objects keep the
    // weights they got from doc_grow_ngos.
    if (!values.empty() &&
        projfile_read_section(stream, values.data(), 1, n, PROJFILE_DOUBLE, kTagNgoGewNumerisch,
                              reader) == 0 &&
        any_above_tolerance(values))
        for (int i = 1; i <= n; ++i) doc_ngo_set_weight(doc, i, values[static_cast<size_t>(i)]);

    // Same pattern as the ids: the first column holds the int attributes, the second the layers.
    const int attr_columns = read_int_pair(stream, a, b, n, kTagNgoIntAttris, reader);
    for (int i = 1; i <= n && attr_columns >= 1; ++i)
        doc_ngo_set_int_attr(doc, i, a[static_cast<size_t>(i)]);
    for (int i = 1; i <= n && attr_columns >= 2; ++i)
        doc_ngo_set_layer(doc, i, b[static_cast<size_t>(i)]);
    // Only the text reads count towards the answer; the id, number and layer sections can be
    // missing without changing it.
    return result;
}

int projfile_write_ngo(FILE* stream, Document* doc) {
    const int N = doc_ngo_count(doc, -1);
    if (N < 1) return KV_OK;
    const int32_t count = N;
    if (projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagNgoAnzahl) != 0)
        return KV_FAIL;
    AttributeColumns& set = doc->ngos.attributes;
    // Uses the same fifteen-column family that projfile_read_ngo_texts reads back.
    if (projfile_write_attr_texts(stream, &set, N, kTagNgoInt) != 0) return KV_FAIL;

    std::vector<int32_t> ints;
    try {
        // The layout is all N ids and then all N group keys, which is how read_int_pair splits the
        // block into a and b on reading.
        ints.resize(2 * static_cast<size_t>(N));
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    for (int i = 1; i <= N; ++i) {
        ints[static_cast<size_t>(i - 1)] = doc_ngo_id(*doc, i);
        ints[static_cast<size_t>(N + i - 1)] = doc_ngo_group_key(*doc, i);
    }
    if (write_ints(stream, ints, kTagNgoOwgnPgPids) != 0) return KV_FAIL;

    // Each double column is written only when the set has it.
    if (set.weight && write_doubles(stream, set.weight, N, kTagNgoGewNumerisch) != 0)
        return KV_FAIL;
    if (set.multiplier && write_doubles(stream, set.multiplier, N, kTagNgoMultiplier) != 0)
        return KV_FAIL;

    const NgoTable& t = doc->ngos;
    // Both arrays are required; the ints buffer from the ids is refilled in the same two-half
    // layout.
    if (t.int_attrs && t.layers) {
        for (int i = 1; i <= N; ++i) {
            ints[static_cast<size_t>(i - 1)] = t.int_attrs[i];
            ints[static_cast<size_t>(N + i - 1)] = t.layers[i];
        }
        if (write_ints(stream, ints, kTagNgoIntAttris) != 0) return KV_FAIL;
    }
    return KV_OK;
}
