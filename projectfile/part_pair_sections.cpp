// Part-pair, Bezier-pair and cabinet-configuration sections (see
// part_pair_sections.h).
#include "projectfile/part_pair_sections.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/return_codes.h"
#include "model/cabinet_configs.h"
#include "model/curves.h"
#include "model/scales_images.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

namespace {

constexpr int kLinkWords = 4;  // words of a part's pair entry

// One two-word value per element 1..n; elements beyond the array (the table
// grew after it was made) are stored as 0.
int write_element_values(FILE* stream, const int64_t* values, int slots, int n, int tag) {
    std::vector<int64_t> column;
    try {
        column.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    const int held = std::min(n, slots - 1);
    if (held > 0) std::copy(values + 1, values + 1 + held, column.begin());
    return projfile_write_section(stream, column.data(), n, PROJFILE_DOUBLE, tag) == 0 ? KV_OK
                                                                                       : KV_FAIL;
}

// Values of elements 1..n, when the file has them; a missing or short
// section leaves the array zero.
void read_element_values(FILE* stream, int64_t* values, int slots, int n, int tag,
                         ProjfileReader* reader) {
    n = std::min(n, slots - 1);
    if (!values || n < 1) return;
    if (projfile_read_section(stream, values, 1, n, PROJFILE_DOUBLE, tag, reader) != 0)
        std::fill(values + 1, values + 1 + n, int64_t{0});
}

}  // namespace

// ---- part pairs ---------------------------------------------------------------------

int projfile_write_part_pairs(Document* doc, FILE* stream) {
    if (!doc || !doc->part_pair_links || doc->part_pair_counter < 1) return KV_OK;
    const int32_t count = doc->part_pair_counter;
    if (projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagNurssAnz) != 0)
        return KV_FAIL;

    // The words of the part entries one run per word: all words 0, then all
    // words 1, 2 and 3.
    const int M = std::max(doc->parts.count, 0);
    std::vector<int32_t> runs;
    try {
        runs.resize(static_cast<size_t>(kLinkWords) * static_cast<size_t>(M));
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    for (int w = 0; w < kLinkWords; ++w)
        for (int p = 1; p <= M; ++p)
            runs[static_cast<size_t>(w) * M + (p - 1)] = doc->part_pair_links[kLinkWords * p + w];
    if (projfile_write_section(stream, runs.data(), static_cast<int64_t>(runs.size()),
                               PROJFILE_INT32, kTagNurssMakro) != 0)
        return KV_FAIL;

    if (doc->edge_pair_values &&
        write_element_values(stream, doc->edge_pair_values, doc->edge_pair_slots,
                             std::max(doc->edges.count, 0), kTagNurssKt) != 0)
        return KV_FAIL;
    if (doc->point_pair_values &&
        write_element_values(stream, doc->point_pair_values, doc->point_pair_slots,
                             std::max(doc->points.count, 0), kTagNurssPt) != 0)
        return KV_FAIL;
    return KV_OK;
}

int projfile_read_part_pairs(FILE* stream, Document* doc, ProjfileReader* reader) {
    int32_t count = 0;
    if (projfile_read_section(stream, &count, 0, 0, PROJFILE_INT32, kTagNurssAnz, reader) != 0)
        return KV_FAIL;
    const int M = doc->parts.count;
    // Every pair holds two parts: a count that is not below the number of
    // parts cannot be right, and a file without pairs has nothing to read.
    if (count >= M || count < 1 || doc->parts.capacity < M) {
        doc_part_pair_count(doc, 0);
        return KV_OK;
    }

    std::vector<int32_t> run;
    try {
        run.resize(static_cast<size_t>(M) + 1);
    } catch (const std::bad_alloc&) {
        doc_part_pair_count(doc, 0);
        return KV_OK;
    }
    if (projfile_read_section(stream, run.data(), 1, M, PROJFILE_INT32, kTagNurssMakro, reader) !=
            0 ||
        doc_alloc_part_pair_tables(doc) != 0) {
        doc_part_pair_count(doc, 0);
        return KV_OK;
    }
    doc_part_pair_count(doc, count);
    int* links = doc->part_pair_links;
    for (int w = 0; w < kLinkWords; ++w) {
        // Words 1 to 3 follow the words 0 in the same section; a run the file
        // does not hold leaves its words zero.
        if (w > 0 && projfile_read_elements(stream, run.data(), 1, M, PROJFILE_INT32,
                                            kTagNurssMakro, reader) != 0)
            break;
        for (int p = 1; p <= M; ++p) links[kLinkWords * p + w] = run[p];
    }

    read_element_values(stream, doc->edge_pair_values, doc->edge_pair_slots, doc->edges.count,
                        kTagNurssKt, reader);
    read_element_values(stream, doc->point_pair_values, doc->point_pair_slots, doc->points.count,
                        kTagNurssPt, reader);
    return KV_OK;
}

// ---- Bezier pair ---------------------------------------------------------------------

int projfile_write_bezier(Document* doc, FILE* stream) {
    const int32_t count = doc_bezier_pair_count(*doc);
    if (projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagBezierAnz) != 0 || count < 1)
        return KV_OK;
    // The Document keeps one pair; any further pairs of the count are empty.
    std::vector<int32_t> pairs;
    try {
        pairs.assign(2 * static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        return KV_OK;
    }
    pairs[0] = doc_bezier_pair_a(*doc);
    pairs[1] = doc_bezier_pair_b(*doc);
    projfile_write_section(stream, pairs.data(), static_cast<int64_t>(pairs.size()), PROJFILE_INT32,
                           kTagBezierPaare);
    return KV_OK;
}

int projfile_read_bezier(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    int32_t count = 0;
    if (projfile_read_section(stream, &count, 0, 0, PROJFILE_INT32, kTagBezierAnz, r) != 0) {
        // No count: a file of a generation without curves, unless it holds
        // their pairs.
        if (projfile_any_data(r, {kTagBezierPaare}))
            projfile_fail(r, KV_FAIL, ProjfileFailure::missing_section, kTagBezierAnz,
                          r->slots[kTagBezierAnz].offset);
        return KV_OK;
    }
    // The pair section holds exactly the pairs the count names: a count
    // without its pairs would invent a curve, pairs beyond the count would
    // be lost. A count beyond the pairs is cut to the pair read, so that
    // what the reader leaves makes no pairs of nothing.
    const int64_t held = projfile_elements_in_block(r, kTagBezierPaare, PROJFILE_INT32);
    if (count < 0 || held > 2 * int64_t{std::max(count, 0)}) {
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagBezierAnz,
                      r->slots[kTagBezierAnz].offset);
        return KV_OK;
    }
    int32_t pair[2] = {0, 0};
    const bool has_pair =
        count >= 1 && held >= 2 &&
        projfile_read_section(stream, pair, 0, 1, PROJFILE_INT32, kTagBezierPaare, r) == 0;
    if (held < 2 * int64_t{count}) {
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagBezierPaare,
                      r->slots[kTagBezierPaare].offset);
        count = has_pair ? 1 : 0;
    }
    doc_set_bezier_pair_count(doc, count);
    if (has_pair) {
        doc_set_bezier_pair_a(doc, pair[0]);
        doc_set_bezier_pair_b(doc, pair[1]);
    }
    return KV_OK;
}

// ---- cabinet configurations ----------------------------------------------------------

int projfile_read_cabinet_configs(FILE* stream, Document* doc, ProjfileReader* reader) {
    if (projfile_section_count(kTagSchrankAnzahlInt, reader) < 1) return KV_FAIL;
    doc_cabinet_configs_free(doc);
    int32_t count = 0;
    if (projfile_read_section(stream, &count, 0, 0, PROJFILE_INT32, kTagSchrankAnzahlInt, reader) !=
        0)
        return -2;
    if (count == 0) return KV_OK;
    const int64_t bytes = projfile_section_count(kTagSchrankStrings, reader);
    if (bytes < 1) return -3;
    // The blocks are parsed from memory; the count is checked against the
    // bytes before anything is allocated from it.
    if (count < 0 || !projfile_elements_fit(reader, kTagSchrankStrings, PROJFILE_CHAR, bytes))
        return KV_FAIL;
    std::vector<char> text;
    try {
        text.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return -666;
    }
    if (projfile_read_section(stream, text.data(), 0, bytes - 1, PROJFILE_CHAR, kTagSchrankStrings,
                              reader) != 0)
        return KV_FAIL;
    // A block that does not parse loads no configuration at all.
    doc_cabinet_configs_read_blocks(doc, text.data(), text.size(), count);
    return KV_OK;
}
