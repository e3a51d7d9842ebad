// Object group sections: reader and writer of the group table.
#include "projectfile/group_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "foundation/string_utils.h"
#include "model/attribute_columns.h"
#include "model/geometry_edits.h"
#include "model/groups.h"
#include "model/ref_points.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/project_sections.h"
#include "projectfile/section_catalogue.h"

namespace {

constexpr int kOldNameWidth = 60;
constexpr int kFreeTextWidth = kAttrCustomTextWidth;
constexpr int kFreeTextRuns = 5;  // GR_NEUATTRIS holds free texts 1..5 at most

// Columns of the attribute set as projfile_attr_text_column numbers them.
enum AttrColumn : int {
    kColName = 0,
    kColArticleNumber = 1,
    kColDesignation = 2,
    kColPrice = 3,
    kColDimensionText = 4,
    kColCustom1 = 5,
    kColCustom6 = 10,
    kColPositionNumber = 11,
    kColConstructionType = 12,
};

using TextSetter = int (*)(Document*, int, const char*);

// A text column of the attribute set with a section of its own.
struct TextSection {
    int tag;
    int column;
    TextSetter set;
};

// In the order the writer stores them.
constexpr TextSection kTextSections[] = {
    {kTagGPreis, kColPrice, doc_group_set_price_text},
    {kTagGBezeichnung, kColDesignation, doc_group_set_designation},
    {kTagGKonstruktionstyp, kColConstructionType, doc_group_set_construction_type},
    {kTagGPositionsnummer, kColPositionNumber, doc_group_set_position_number},
    {kTagGArtNr, kColArticleNumber, doc_group_set_article_number},
    {kTagGAbmessung, kColDimensionText, doc_group_set_dimension_text},
};

constexpr TextSetter kFreeTextSetters[kFreeTextRuns] = {
    doc_group_set_custom_text1, doc_group_set_custom_text2, doc_group_set_custom_text3,
    doc_group_set_custom_text4, doc_group_set_custom_text5,
};

int column_width(int column) {
    return projfile_attr_text_column(AttributeColumns{}, column).width;
}

ProjfileReader* state(ProjfileReader* reader) {
    return reader ? reader : projfile_shared_state();
}

// Records what went wrong with element `index` (0-based) of a section.
int fault(ProjfileReader* r, int code, ProjfileFailure what, int tag, int64_t index, int size) {
    const ProjfileDirEntry& e = r->slots[tag];
    const int64_t at = e.offset > 0 ? e.offset + r->name_len + index * size : -1;
    return projfile_fail(r, code, what, tag, at);
}

// Whether `count` elements of `type` lie inside the section's own data
// block. Blocks follow one another without gaps, so the next block bounds
// this one: a count that reaches past it would read another section's bytes
// as this one's (as a run of free texts that was never written would).
bool block_holds(const ProjfileReader* r, int tag, int type, int64_t count) {
    if (!projfile_elements_fit(r, tag, type, count)) return false;
    const int64_t at = r->slots[tag].offset;
    int64_t next = std::numeric_limits<int64_t>::max();
    for (int t = 1; t < PROJFILE_MAX_TAGS; ++t) {
        const int64_t o = r->slots[t].offset;
        if (o > at && o < next) next = o;
    }
    if (next == std::numeric_limits<int64_t>::max()) return true;
    return count * projfile_type_size(type) <= next - at - r->name_len;
}

// Items 1..G of a one-value-per-group section into out[1..G].
template <class T>
bool read_column(FILE* stream, ProjfileReader* r, int tag, int type, int G, std::vector<T>& out) {
    if (!block_holds(r, tag, type, G)) return false;
    out.assign(static_cast<size_t>(G) + 1, T{});
    return projfile_read_section(stream, out.data(), 1, G, type, tag, r) == 0;
}

// G text rows of `width` bytes; row i (1..G) at (i - 1) x width. With
// `continuing` the rows follow the previous read of the same section.
bool read_rows(FILE* stream, ProjfileReader* r, int tag, int G, int width, std::vector<char>& rows,
               int64_t rows_before = 0) {
    if (!block_holds(r, tag, PROJFILE_CHAR, (rows_before + G) * width)) return false;
    rows.assign(static_cast<size_t>(G) * width, '\0');
    const int rc =
        rows_before == 0
            ? projfile_read_bytes_section(stream, rows.data(), G, width, PROJFILE_CHAR, tag, r)
            : projfile_read_text_rows(stream, rows.data(), G, width, PROJFILE_CHAR, tag, r);
    return rc == 0;
}

bool any_row(const std::vector<char>& rows, int G, int width) {
    for (int i = 0; i < G; ++i)
        if (rows[static_cast<size_t>(i) * width] != '\0') return true;
    return false;
}

// Row i as a terminated text, as stored texts are taken in.
std::string row_text(const std::vector<char>& rows, int i, int width) {
    const char* row = &rows[static_cast<size_t>(i - 1) * width];
    return string_passthrough(std::string(row, strnlen(row, width)).c_str());
}

// Every group's value from the rows, when any row holds a text: a file
// without the texts leaves the column unmade.
void apply_rows(Document* doc, const std::vector<char>& rows, int G, int width, TextSetter set) {
    if (!any_row(rows, G, width)) return;
    for (int i = 1; i <= G; ++i) set(doc, i, row_text(rows, i, width).c_str());
}

void read_text_section(FILE* stream, Document* doc, ProjfileReader* r, int tag, int G, int width,
                       TextSetter set) {
    std::vector<char> rows;
    if (read_rows(stream, r, tag, G, width, rows)) apply_rows(doc, rows, G, width, set);
}

// Old files: the G member counts of GRUPPEN1, then each group's part numbers;
// the groups get fresh keys and the listed parts the key of the smallest
// group that lists them. Missing lists leave the groups without members; a
// count the section cannot hold fails.
int read_member_lists(FILE* stream, Document* doc, ProjfileReader* r, int G) {
    int* counts = static_cast<int*>(std::calloc(static_cast<size_t>(G) + 2, sizeof(int)));
    // One array per group, so that the lists end at the first null entry.
    int** lists = static_cast<int**>(std::calloc(static_cast<size_t>(G) + 2, sizeof(int*)));
    if (!counts || !lists) {
        std::free(counts);
        std::free(lists);
        return KV_FAIL;
    }
    int rc = KV_OK;
    const bool have =
        block_holds(r, kTagGruppen1, PROJFILE_INT32, G) &&
        projfile_read_section(stream, counts, 1, G, PROJFILE_INT32, kTagGruppen1, r) == 0;
    int64_t total = G;
    for (int g = 1; have && g <= G && rc == KV_OK; ++g) {
        if (counts[g] < 0)
            rc = fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, g - 1, 4);
        total += counts[g];
    }
    if (rc == KV_OK && have && !block_holds(r, kTagGruppen1, PROJFILE_INT32, total))
        rc = fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, 0, 4);
    if (rc != KV_OK || !have) std::fill(counts, counts + G + 2, 0);
    for (int g = 1; rc == KV_OK && g <= G; ++g) {
        lists[g] = static_cast<int*>(std::calloc(static_cast<size_t>(counts[g]) + 1, sizeof(int)));
        if (!lists[g])
            rc = KV_FAIL;
        else if (counts[g] > 0 && projfile_read_elements(stream, lists[g], 1, counts[g],
                                                         PROJFILE_INT32, kTagGruppen1, r) != 0)
            rc = KV_FAIL;
    }
    if (rc == KV_OK) doc_groups_restore_membership(doc, counts, lists);
    doc_groups_member_lists_free(&counts, &lists);
    return rc;
}

// A current file names each part's group by key and lists the members of
// every group in GRUPPEN1 as well (for older readers): both must give the
// same groups. A key changed to one that names another group, or none,
// would move parts out of their groups without a word; the lists are what
// shows it. A file without the lists has nothing to hold the keys against.
int check_member_lists(FILE* stream, Document* doc, ProjfileReader* r, int G) {
    if (!projfile_any_data(r, {kTagGruppen1})) return KV_OK;
    std::vector<int32_t> counts;
    if (!read_column(stream, r, kTagGruppen1, PROJFILE_INT32, G, counts))
        return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, 0, 4);
    int64_t total = G;
    for (int g = 1; g <= G; ++g) {
        if (counts[g] < 0)
            return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, g - 1, 4);
        total += counts[g];
    }
    if (projfile_elements_in_block(r, kTagGruppen1, PROJFILE_INT32) != total)
        return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, 0, 4);
    std::vector<int32_t> listed(static_cast<size_t>(total - G) + 1);
    if (total > G && projfile_read_elements(stream, listed.data(), 1, total - G, PROJFILE_INT32,
                                            kTagGruppen1, r) != 0)
        return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGruppen1, G, 4);

    // Group of each key (the lowest number, as key lookups find it), and
    // every part's chain of groups, walked up to a key of 0, a key no group
    // has, or a group met before.
    const int M = std::max(doc->parts.count, 0);
    std::vector<std::pair<int, int>> by_key;  // key, group
    by_key.reserve(static_cast<size_t>(G));
    for (int g = 1; g <= G; ++g) by_key.emplace_back(doc_group_key(*doc, g), g);
    std::stable_sort(by_key.begin(), by_key.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto group_of = [&](int key) {
        if (key == 0) return 0;
        const auto it = std::lower_bound(by_key.begin(), by_key.end(), key,
                                         [](const auto& e, int k) { return e.first < k; });
        return it != by_key.end() && it->first == key ? it->second : 0;
    };
    std::vector<int> parent(static_cast<size_t>(G) + 1);
    for (int g = 1; g <= G; ++g) parent[g] = group_of(doc_group_parent_key(*doc, g));
    std::vector<int> first(static_cast<size_t>(M) + 1);
    std::vector<int64_t> members(static_cast<size_t>(G) + 1);
    std::vector<int> seen(static_cast<size_t>(G) + 1);
    for (int p = 1; p <= M; ++p) {
        first[p] = group_of(doc_part_group_key(*doc, p));
        for (int g = first[p]; g != 0 && seen[g] != p; g = parent[g]) {
            seen[g] = p;
            ++members[g];
        }
    }
    // Each listed part once, and a member of its group by the keys.
    std::vector<int> listed_in(static_cast<size_t>(M) + 1);
    int64_t at = 1;
    for (int g = 1; g <= G; ++g) {
        if (counts[g] != members[g])
            return fault(r, KV_FAIL, ProjfileFailure::bad_reference, kTagGruppen1, g - 1, 4);
        for (int k = 0; k < counts[g]; ++k, ++at) {
            const int p = listed[static_cast<size_t>(at)];
            bool member = p >= 1 && p <= M && listed_in[p] != g;
            if (member) {
                listed_in[p] = g;
                int h = first[p];
                for (int steps = 0; h != 0 && h != g && steps < G; ++steps) h = parent[h];
                member = h == g;
            }
            if (!member)
                return fault(r, KV_FAIL, ProjfileFailure::bad_reference, kTagGruppen1, G + at - 1,
                             4);
        }
    }
    return KV_OK;
}

// Forgets every group's reference points.
void drop_ref_points(RefPointTable* t, int G) {
    for (int g = 1; g <= G; ++g) doc_refpts_free_item(g, t);
}

// GRUP_REFPUNKTE_ANZ and the three runs of all groups' points.
int read_ref_points(FILE* stream, Document* doc, ProjfileReader* r, int G) {
    RefPointTable& t = doc->groups.refpts;
    std::vector<int32_t> counts;
    if (!read_column(stream, r, kTagGrupRefpunkteAnz, PROJFILE_INT32, G, counts)) {
        const bool absent = r->slots[kTagGrupRefpunkteAnz].offset <= 0;
        return fault(r, KV_FAIL,
                     absent ? ProjfileFailure::not_in_directory : ProjfileFailure::bad_count,
                     kTagGrupRefpunkteAnz, 0, 4);
    }
    int64_t GP = 0;
    for (int g = 1; g <= G; ++g) {
        if (counts[g] < 0)
            return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGrupRefpunkteAnz, g - 1, 4);
        GP += counts[g];
    }
    // No coordinates at all: the groups keep no points rather than invented ones.
    if (GP == 0 || r->slots[kTagGrupRefpunkteKoos].offset <= 0) return KV_OK;
    if (!block_holds(r, kTagGrupRefpunkteKoos, PROJFILE_DOUBLE, 3 * GP))
        return fault(r, KV_FAIL, ProjfileFailure::bad_count, kTagGrupRefpunkteKoos, 0, 8);

    std::vector<double> koos;
    std::vector<int32_t> types, ids;
    try {
        koos.resize(3 * static_cast<size_t>(GP));
        types.resize(static_cast<size_t>(GP));
        ids.resize(static_cast<size_t>(GP));
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    if (projfile_read_section(stream, koos.data(), 0, 3 * GP - 1, PROJFILE_DOUBLE,
                              kTagGrupRefpunkteKoos, r) != 0)
        return KV_OK;
    const bool have_types = block_holds(r, kTagGrupRefpunkteTyp, PROJFILE_INT32, GP) &&
                            projfile_read_section(stream, types.data(), 0, GP - 1, PROJFILE_INT32,
                                                  kTagGrupRefpunkteTyp, r) == 0;
    const bool have_ids = block_holds(r, kTagGrupRefpunktePid, PROJFILE_INT32, GP) &&
                          projfile_read_section(stream, ids.data(), 0, GP - 1, PROJFILE_INT32,
                                                kTagGrupRefpunktePid, r) == 0;
    size_t k = 0;
    for (int g = 1; g <= G; ++g) {
        const int n = counts[g];
        if (n < 1) continue;
        if (doc_refpts_alloc_item(g, n, &t) < 0) {
            drop_ref_points(&t, G);
            return KV_FAIL;
        }
        for (int j = 1; j <= n; ++j, ++k) {
            std::memcpy(t.coords[g] + 3 * j + 1, &koos[3 * k], 3 * sizeof(double));
            if (have_types) t.types[g][j] = types[k];
            if (have_ids) t.ids[g][j] = ids[k];
        }
        t.counts[g] = n;
    }
    return KV_OK;
}

}  // namespace

// =============================================================================
// Reading
// =============================================================================

int projfile_read_groups(FILE* stream, Document* doc, int* new_format, ProjfileReader* reader) {
    if (new_format) *new_format = 0;
    ProjfileReader* r = state(reader);
    const int G = doc->groups.count;
    if (G < 1) return KV_OK;
    GroupTable& table = doc->groups;
    if (doc_group_alloc_number_arrays(doc, G + 2) != 0) return KV_FAIL;

    // Keys: current files name each group and its parent; older files list
    // each group's parts.
    std::vector<int32_t> ints;
    const bool current = read_column(stream, r, kTagGrupPgPid, PROJFILE_INT32, G, ints);
    for (int g = 1; g <= G; ++g) doc_group_set_parent_key(doc, g, current ? ints[g] : 0);
    std::vector<char> rows;
    if (current) {
        if (new_format) *new_format = 1;
        const bool keys = read_column(stream, r, kTagGrupOwnPid, PROJFILE_INT32, G, ints);
        for (int g = 1; g <= G; ++g) doc_group_set_key(doc, g, keys ? ints[g] : 0);
        if (check_member_lists(stream, doc, r, G) != 0) return KV_FAIL;
        read_text_section(stream, doc, r, kTagGruppenNameNeu, G, kAttrNameWidth,
                          doc_group_set_name);
        // The names are written twice, whole and cut short for older
        // readers: names in the short rows alone mean the whole ones are lost.
        if (r->slots[kTagGruppenNameNeu].offset <= 0 &&
            read_rows(stream, r, kTagGruppen2, G, kOldNameWidth, rows, 0) &&
            any_row(rows, G, kOldNameWidth))
            return fault(r, KV_FAIL, ProjfileFailure::missing_section, kTagGruppenNameNeu, 0, 0);
    } else {
        if (read_member_lists(stream, doc, r, G) != 0) return KV_FAIL;
        read_text_section(stream, doc, r, kTagGruppen2, G, kOldNameWidth, doc_group_set_name);
    }

    for (const TextSection& s : kTextSections)
        read_text_section(stream, doc, r, s.tag, G, column_width(s.column), s.set);
    // Free texts 1..5 are runs of one section; a run is there only when the
    // ones before it are.
    for (int k = 0; k < kFreeTextRuns; ++k) {
        if (!read_rows(stream, r, kTagGrNeuattris, G, kFreeTextWidth, rows, int64_t{k} * G)) break;
        apply_rows(doc, rows, G, kFreeTextWidth, kFreeTextSetters[k]);
    }
    read_text_section(stream, doc, r, kTagGrNeuattris1, G, kFreeTextWidth,
                      doc_group_set_custom_text6);

    std::vector<double> doubles;
    bool any = false;
    const bool multipliers =
        read_column(stream, r, kTagGroupMultiplier, PROJFILE_DOUBLE, G, doubles);
    for (int g = 1; multipliers && g <= G; ++g) any = any || std::abs(doubles[g]) > geom_tolerance;
    for (int g = 1; g <= G; ++g) doc_group_set_multiplier(doc, g, any ? doubles[g] : 1.0);
    any = false;
    const bool weights = read_column(stream, r, kTagGroupGewNumerisch, PROJFILE_DOUBLE, G, doubles);
    for (int g = 1; weights && g <= G; ++g) any = any || doubles[g] > geom_tolerance;
    for (int g = 1; any && g <= G; ++g) doc_group_set_weight(doc, g, doubles[g]);

    // The angle and the three int settings go straight into the records.
    if (read_column(stream, r, kTagGruppenWinkel, PROJFILE_DOUBLE, G, doubles))
        for (int g = 1; g <= G; ++g) table.groups[g].angle = doubles[g];
    if (read_column(stream, r, kTagGruppenBbOri, PROJFILE_INT32, G, ints))
        for (int g = 1; g <= G; ++g) table.groups[g].bb_orientation = ints[g];
    if (read_column(stream, r, kTagGruppenBbZoom, PROJFILE_INT32, G, ints))
        for (int g = 1; g <= G; ++g) table.groups[g].bb_zoom = ints[g];
    if (read_column(stream, r, kTagGruppenFlags, PROJFILE_INT32, G, ints))
        for (int g = 1; g <= G; ++g) table.groups[g].flags = ints[g];

    read_text_section(stream, doc, r, kTagGruppenOriKvo, G, kGroupOriginFileWidth,
                      [](Document* d, int g, const char* t) {
                          doc_group_set_origin_file(d, g, t);
                          return 0;
                      });
    read_text_section(stream, doc, r, kTagGruppenOft, G, kGroupOftWidth,
                      [](Document* d, int g, const char* t) {
                          doc_group_set_oft_text(d, g, t);
                          return 0;
                      });
    read_text_section(stream, doc, r, kTagGruppenLft, G, kGroupLftWidth,
                      [](Document* d, int g, const char* t) {
                          doc_group_set_lft_text(d, g, t);
                          return 0;
                      });

    if (doc_refpts_resize_table(G, &table.refpts, 0) < 0) return KV_FAIL;
    // Older files keep no reference points and no coordinate systems of groups.
    if (!current) {
        r->error = ProjfileError{};
        return KV_OK;
    }
    const int rc = read_ref_points(stream, doc, r, G);
    if (rc != 0) return rc;
    projfile_read_own_coos(stream, G, &table.own_coos, kTagGroupOwnCoos, r);
    // Missing optional sections leave their failure behind: forget it.
    r->error = ProjfileError{};
    return KV_OK;
}

// =============================================================================
// Writing
// =============================================================================

namespace {

// GRUPPEN1: the member counts, then each group's part numbers.
int write_member_lists(FILE* stream, Document* doc, int G) {
    int* counts = nullptr;
    int** lists = nullptr;
    doc_groups_member_lists(doc, &counts, &lists);
    if (!counts || !lists) return KV_FAIL;
    int64_t total = G;
    for (int g = 1; g <= G; ++g) total += counts[g];
    int rc =
        projfile_begin_section(stream, total, PROJFILE_INT32, kTagGruppen1) == 0 &&
                projfile_write_elements(stream, counts + 1, G, PROJFILE_INT32, kTagGruppen1) == 0
            ? KV_OK
            : KV_FAIL;
    for (int g = 1; rc == KV_OK && g <= G; ++g)
        if (counts[g] > 0 && projfile_write_elements(stream, lists[g] + 1, counts[g],
                                                     PROJFILE_INT32, kTagGruppen1) != 0)
            rc = KV_FAIL;
    doc_groups_member_lists_free(&counts, &lists);
    return rc;
}

template <class T>
int write_column(FILE* stream, const T* column, int G, int type, int tag) {
    if (!column) return KV_OK;
    return projfile_write_section(stream, column + 1, G, type, tag) == 0 ? KV_OK : KV_FAIL;
}

int write_rows(FILE* stream, const char* rows, int width, int G, int tag) {
    if (!rows) return KV_OK;
    return projfile_write_text_column(stream, rows, width, G, tag);
}

template <size_t W>
const char* rows_of(char (*column)[W]) {
    return column ? column[0] : nullptr;
}

// Free texts 1..5 as runs up to the last column the Document has. A missing
// column before it is written as an empty run: stopping at the gap would
// lose every text behind it, and readers skip an empty run's column anyway.
int write_free_texts(FILE* stream, const AttributeColumns& a, int G) {
    int runs = 0;
    for (int k = 1; k <= kFreeTextRuns; ++k)
        if (projfile_attr_text_column(a, kColCustom1 + k - 1).rows) runs = k;
    if (runs == 0) return KV_OK;
    if (projfile_begin_section(stream, int64_t{runs} * G * kFreeTextWidth, PROJFILE_CHAR,
                               kTagGrNeuattris) != 0)
        return KV_FAIL;
    std::vector<char> empty;
    for (int k = 0; k < runs; ++k) {
        const char* rows = projfile_attr_text_column(a, kColCustom1 + k).rows;
        if (!rows && empty.empty()) empty.assign(static_cast<size_t>(G + 1) * kFreeTextWidth, '\0');
        if (projfile_write_elements(stream, (rows ? rows : empty.data()) + kFreeTextWidth,
                                    int64_t{G} * kFreeTextWidth, PROJFILE_CHAR,
                                    kTagGrNeuattris) != 0)
            return KV_FAIL;
    }
    return KV_OK;
}

// The three runs of all groups' reference points, group 1's first.
int write_ref_points(FILE* stream, Document* doc, int G) {
    const RefPointTable& t = doc->groups.refpts;
    std::vector<double> koos;
    std::vector<int32_t> types, ids;
    try {
        for (int g = 1; g <= G; ++g) {
            const int n = doc_group_ref_point_count(doc, g, -1);
            for (int j = 1; j <= n; ++j) {
                const double* c = t.coords && t.coords[g] ? t.coords[g] + 3 * j + 1 : nullptr;
                for (int a = 0; a < 3; ++a) koos.push_back(c ? c[a] : 0.0);
                types.push_back(t.types && t.types[g] ? t.types[g][j] : 0);
                ids.push_back(t.ids && t.ids[g] ? t.ids[g][j] : 0);
            }
        }
    } catch (const std::bad_alloc&) {
        return -19;
    }
    const int64_t GP = static_cast<int64_t>(types.size());
    if (GP == 0) return KV_OK;
    if (projfile_write_section(stream, koos.data(), 3 * GP, PROJFILE_DOUBLE,
                               kTagGrupRefpunkteKoos) != 0 ||
        projfile_write_section(stream, types.data(), GP, PROJFILE_INT32, kTagGrupRefpunkteTyp) !=
            0 ||
        projfile_write_section(stream, ids.data(), GP, PROJFILE_INT32, kTagGrupRefpunktePid) != 0)
        return -19;
    return KV_OK;
}

}  // namespace

int projfile_write_groups(FILE* stream, Document* doc) {
    const int G = doc_group_count(doc, -1);
    if (G < 1) return KV_OK;
    GroupTable& table = doc->groups;
    const AttributeColumns& a = table.attributes;

    if (write_member_lists(stream, doc, G) != 0) return KV_FAIL;

    // The name whole, and for older readers its first 59 bytes.
    if (write_rows(stream, rows_of(a.name), kAttrNameWidth, G, kTagGruppenNameNeu) != 0)
        return KV_FAIL;
    std::vector<char> old_names(static_cast<size_t>(G) * kOldNameWidth, '\0');
    for (int g = 1; g <= G; ++g)
        string_copy_bounded(&old_names[static_cast<size_t>(g - 1) * kOldNameWidth],
                            a.name ? a.name[g] : "", kOldNameWidth);
    if (projfile_write_bytes_section(stream, old_names.data(), G, kOldNameWidth, PROJFILE_CHAR,
                                     kTagGruppen2) != 0)
        return KV_FAIL;

    for (const TextSection& s : kTextSections) {
        const ProjfileAttrTextColumn c = projfile_attr_text_column(a, s.column);
        if (write_rows(stream, c.rows, c.width, G, s.tag) != 0) return KV_FAIL;
    }
    if (write_free_texts(stream, a, G) != 0 ||
        write_rows(stream, projfile_attr_text_column(a, kColCustom6).rows, kFreeTextWidth, G,
                   kTagGrNeuattris1) != 0 ||
        write_column(stream, a.weight, G, PROJFILE_DOUBLE, kTagGroupGewNumerisch) != 0 ||
        write_column(stream, a.multiplier, G, PROJFILE_DOUBLE, kTagGroupMultiplier) != 0 ||
        write_column(stream, a.group_keys, G, PROJFILE_INT32, kTagGrupPgPid) != 0 ||
        write_column(stream, a.ids, G, PROJFILE_INT32, kTagGrupOwnPid) != 0)
        return KV_FAIL;

    std::vector<double> angles(static_cast<size_t>(G) + 1);
    std::vector<int32_t> ori(static_cast<size_t>(G) + 1), zoom(ori.size()), flags(ori.size()),
        refs(ori.size());
    for (int g = 1; g <= G; ++g) {
        angles[g] = doc_group_number_value(*doc, g);
        ori[g] = doc_group_bb_orientation(*doc, g);
        zoom[g] = doc_group_bb_zoom(*doc, g);
        flags[g] = doc_group_flags(*doc, g);
        refs[g] = doc_group_ref_point_count(doc, g, -1);
    }
    if (write_column(stream, angles.data(), G, PROJFILE_DOUBLE, kTagGruppenWinkel) != 0 ||
        write_column(stream, ori.data(), G, PROJFILE_INT32, kTagGruppenBbOri) != 0 ||
        write_column(stream, zoom.data(), G, PROJFILE_INT32, kTagGruppenBbZoom) != 0 ||
        write_column(stream, flags.data(), G, PROJFILE_INT32, kTagGruppenFlags) != 0 ||
        write_column(stream, refs.data(), G, PROJFILE_INT32, kTagGrupRefpunkteAnz) != 0)
        return KV_FAIL;

    if (write_rows(stream, rows_of(table.origin_file), kGroupOriginFileWidth, G,
                   kTagGruppenOriKvo) != 0 ||
        write_rows(stream, rows_of(table.oft_text), kGroupOftWidth, G, kTagGruppenOft) != 0 ||
        write_rows(stream, rows_of(table.lft_text), kGroupLftWidth, G, kTagGruppenLft) != 0)
        return KV_FAIL;

    const int rc = write_ref_points(stream, doc, G);
    if (rc != 0) return rc;
    // Optional: a reader without it leaves the systems unset.
    if (table.own_coos)
        projfile_write_own_coordinate_systems(stream, G, table.own_coos, kTagGroupOwnCoos);
    return KV_OK;
}
