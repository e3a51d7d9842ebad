// Dimension sections read: the object-units default, the compatibility
// pairs, the current-format dimension runs (written by
// dimension_section_writer.cpp beside this file) and the old-format records. The runs are
// columns over all dimension slots 1..N (free slots included), one section
// holding several columns back to back; every array is located by reading
// the columns in order from the section's start, never by the directory
// count, which differs from the data for two of these sections.
#include "dimensions/dimension_sections.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/return_codes.h"
#include "foundation/string_utils.h"
#include "projectfile/section_catalogue.h"

namespace {

// Widths of the NEUMASS3 text blocks per dimension, in file order.
constexpr int kFontBlock = 100;
constexpr int kTextBlock = 128;
constexpr int kNameBlock = 60;
constexpr int kTextBytes = kFontBlock + 4 * kTextBlock + kNameBlock;  // 672

// Whether `count` elements of a section stand in its block. The block, not
// the directory's count, says what the section holds: a damaged count must
// not send the dimensions down the path of the older records.
bool section_holds(int tag, int type, int64_t count, ProjfileReader* r) {
    return projfile_elements_fit(r, tag, type, count);
}

// Reads `count` elements of a section from its start into `out`; the
// section must hold them all. 0 or -1.
template <typename T>
int read_run(FILE* stream, int tag, int type, int64_t count, std::vector<T>* out,
             ProjfileReader* r) {
    if (!section_holds(tag, type, count, r)) return KV_FAIL;
    try {
        out->assign(static_cast<size_t>(count), T{});
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    return projfile_read_section(stream, out->data(), 0, count - 1, type, tag, r) == 0 ? KV_OK
                                                                                       : KV_FAIL;
}

// The columns of a section that stand in the file, each N values long, read
// from the section's start: as many whole columns as fit, at most `columns`.
int read_columns(FILE* stream, int tag, int N, int columns, std::vector<int32_t>* out,
                 ProjfileReader* r) {
    int whole = 0;
    while (whole < columns &&
           section_holds(tag, PROJFILE_INT32, static_cast<int64_t>(whole + 1) * N, r))
        ++whole;
    if (whole == 0 ||
        read_run(stream, tag, PROJFILE_INT32, static_cast<int64_t>(whole) * N, out, r) != 0)
        return 0;
    return whole;
}

// The five words of a reference as stored: part, dimension, point,
// reference point, kind.
void ref_from_words(DimensionRef* ref, const int32_t* w) {
    ref->part = w[0];
    ref->dimension = w[1];
    ref->point = w[2];
    ref->ref_point = w[3];
    ref->kind = w[4];
}

// A fixed-width text block of the file into a record field: at most the
// field's size less one bytes, cut at a whole character, terminated.
void text_from_block(char* field, int field_size, const char* block, int block_width) {
    char buf[kTextBlock + 1];
    const int n = static_cast<int>(strnlen(block, static_cast<size_t>(block_width)));
    std::memcpy(buf, block, static_cast<size_t>(n));
    buf[n] = '\0';
    string_copy_bounded(field, string_passthrough(buf), field_size);
}

}  // namespace

int projfile_read_object_unit(FILE* stream, int* value, ProjfileReader* reader) {
    *value = 0;
    int32_t v = 0;
    const int rc =
        projfile_read_section(stream, &v, 0, 0, PROJFILE_INT32, kTagObjectUnitInt, reader);
    if (rc == 0) *value = v;
    return rc;
}

int projfile_read_neumass1(FILE* stream, int N, int (*pairs)[2], ProjfileReader* reader) {
    if (N < 1) return KV_OK;
    std::vector<int32_t> words;
    if (read_run(stream, kTagNeumass1, PROJFILE_INT32, 2 * static_cast<int64_t>(N), &words,
                 reader) != 0)
        return KV_FAIL;
    for (int i = 1; i <= N; ++i) {
        pairs[i][0] = words[static_cast<size_t>(i - 1)];
        pairs[i][1] = words[static_cast<size_t>(N + i - 1)];
    }
    return KV_OK;
}

void projfile_decode_dimension_ints(const int32_t* words, size_t n, Dimension* const* records) {
    const int32_t* col = words;
    auto next = [&](size_t per_dim) {
        const int32_t* c = col;
        col += per_dim * n;
        return c;
    };
    const int32_t *type = next(1), *plane = next(1), *decimals = next(1), *text_pen = next(1),
                  *line_pen = next(1), *ext_pen = next(1), *term_pen = next(1), *ext_type = next(1),
                  *term_kind = next(1), *layer = next(1), *refs12 = next(10), *refs34 = next(10),
                  *direction = next(2), *diameter = next(1), *position = next(1), *edges = next(2),
                  *angle_variant = next(1), *arc_end = next(1), *arc_variant = next(1),
                  *arc_points = next(3), *referenced = next(1), *ext_kind = next(1);
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = *records[k];
        d.type = type[k];
        d.plane = plane[k];
        d.decimals = decimals[k];
        d.text_pen = text_pen[k];
        d.line_pen = line_pen[k];
        d.extension_pen = ext_pen[k];
        d.terminator_pen = term_pen[k];
        d.extension_linetype = ext_type[k];
        d.terminator_kind = term_kind[k];
        d.layer = layer[k];
        ref_from_words(&d.ref1, refs12 + 10 * k);
        ref_from_words(&d.ref2, refs12 + 10 * k + 5);
        ref_from_words(&d.ref3, refs34 + 10 * k);
        ref_from_words(&d.ref4, refs34 + 10 * k + 5);
        d.direction_points[0] = direction[2 * k];
        d.direction_points[1] = direction[2 * k + 1];
        d.diameter_prefix = diameter[k];
        d.text_position = position[k];
        d.angle_edges[0] = edges[2 * k];
        d.angle_edges[1] = edges[2 * k + 1];
        d.angle_variant = angle_variant[k];
        d.arc_end_mode = arc_end[k];
        d.arc_variant = arc_variant[k];
        for (size_t j = 0; j < 3; ++j) d.arc_points[j] = arc_points[3 * k + j];
        d.referenced = referenced[k];
        d.extension_length_kind = ext_kind[k];
    }
}

int projfile_read_new_dimensions(Document* doc, FILE* stream, int N, Dimension* dims,
                                 ProjfileReader* reader) {
    if (N < 1) return KV_OK;
    if (!dims) return KV_FAIL;
    const size_t n = static_cast<size_t>(N);
    int object_units = 0;
    projfile_read_object_unit(stream, &object_units, reader);

    // PLOTTERDATEN1: 44 integers per dimension, column after column.
    std::vector<int32_t> w;
    if (read_run(stream, kTagPlotterdaten1, PROJFILE_INT32, 44 * static_cast<int64_t>(N), &w,
                 reader) != 0)
        return KV_FAIL;
    std::vector<Dimension*> records(n);
    for (size_t k = 0; k < n; ++k) records[k] = &dims[k + 1];
    projfile_decode_dimension_ints(w.data(), n, records.data());
    // A text position stored positive marks a file of the older convention
    // (its text distances are counted in text heights), a negative one a
    // file of ours: one writer never mixes the two, and the older rule
    // applied to some dimensions of a newer file would change their text
    // distances unseen.
    bool older = false, newer = false;
    for (size_t k = 0; k < n; ++k) {
        older = older || dims[k + 1].text_position > 0;
        newer = newer || dims[k + 1].text_position < 0;
    }
    if (older && newer)
        return projfile_fail(reader, KV_FAIL, ProjfileFailure::bad_value, kTagPlotterdaten1, -1);
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        // Older files mark architectural notation by negative decimals.
        d.architectural = d.decimals < 0 ? 1 : 0;
        d.decimals = std::abs(d.decimals);
        // The text position is turned back below, once the heights are known.
        d.in_object_units = object_units;
        d.section_owner_key = 0;
    }

    // NEUMASS_INT1: the object-units switches, then the architectural ones.
    std::vector<int32_t> flags;
    const int int1 = read_columns(stream, kTagNeumassInt1, N, 2, &flags, reader);
    for (size_t k = 0; k < n; ++k) {
        if (int1 >= 1) dims[k + 1].in_object_units = flags[k];
        if (int1 >= 2) dims[k + 1].architectural = flags[n + k];
    }
    // NEUMASS_INT2: the section keys.
    std::vector<int32_t> keys;
    if (read_columns(stream, kTagNeumassInt2, N, 1, &keys, reader) == 1)
        for (size_t k = 0; k < n; ++k) dims[k + 1].section_owner_key = keys[k];

    // NEUMASS2: 14 doubles per dimension; the fourth column is reserved.
    std::vector<double> v;
    if (read_run(stream, kTagNeumass2, PROJFILE_DOUBLE, 14 * static_cast<int64_t>(N), &v, reader) !=
        0)
        return KV_FAIL;
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        d.text_height = v[k];
        d.text_width_ratio = v[n + k];
        d.text_offset = v[2 * n + k];
        d.terminator_size = v[4 * n + k];
        d.text_ratio = v[5 * n + k];
        d.tolerance_plus = v[6 * n + k];
        d.tolerance_minus = v[7 * n + k];
        d.line_distance = v[8 * n + k];
        d.extension_length1 = std::fabs(v[9 * n + 2 * k]);
        d.extension_length2 = std::fabs(v[9 * n + 2 * k + 1]);
        d.arc_radius = v[11 * n + k];
        d.arc_factor = v[12 * n + k];
        d.leader_angle = v[13 * n + k];
    }

    // NEUMASS_DOUBLE1: six (u, v) pair columns, the four measured points'
    // offsets of a section dimension, then its two direction points'; as
    // many as the file holds (older files have none).
    size_t pairs = 0;
    while (pairs < 6 && section_holds(kTagNeumassDouble1, PROJFILE_DOUBLE,
                                      2 * static_cast<int64_t>(pairs + 1) * N, reader))
        ++pairs;
    if (pairs > 0 && read_run(stream, kTagNeumassDouble1, PROJFILE_DOUBLE,
                              2 * static_cast<int64_t>(pairs) * N, &v, reader) != 0)
        pairs = 0;
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        for (size_t p = 0; p < pairs; ++p) {
            double* pair = p < 4 ? d.section_offsets[p] : d.section_offsets2[p - 4];
            pair[0] = v[2 * n * p + 2 * k];
            pair[1] = v[2 * n * p + 2 * k + 1];
        }
    }

    // NEUMASS3: the fixed-width texts; the fourth block is reserved.
    std::vector<char> t;
    if (read_run(stream, kTagNeumass3, PROJFILE_CHAR, kTextBytes * static_cast<int64_t>(N), &t,
                 reader) != 0)
        return KV_FAIL;
    const char* font = t.data();
    const char* before = font + kFontBlock * n;
    const char* after = before + kTextBlock * n;
    const char* below = after + 2 * kTextBlock * n;
    const char* name = below + kTextBlock * n;
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        text_from_block(d.font_name, sizeof d.font_name, font + kFontBlock * k, kFontBlock);
        text_from_block(d.text_before, sizeof d.text_before, before + kTextBlock * k, kTextBlock);
        text_from_block(d.text_after, sizeof d.text_after, after + kTextBlock * k, kTextBlock);
        text_from_block(d.text_below, sizeof d.text_below, below + kTextBlock * k, kTextBlock);
        text_from_block(d.name, sizeof d.name, name + kNameBlock * k, kNameBlock);
    }

    // The text position is stored negated; a positive one comes from an
    // older writer that stored the text distance in text heights.
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        if (d.text_position > 0)
            d.text_offset *= d.text_height;
        else
            d.text_position = -d.text_position;
    }

    // From here on the dimensions count as read. The section-dimension
    // references, as far as their columns are present.
    std::vector<int32_t> c;
    if (read_columns(stream, kTagSchnittMassInt, N, 1, &c, reader) != 1) return KV_OK;
    for (size_t k = 0; k < n; ++k) dims[k + 1].cut_ref_count = c[k];
    int got = read_columns(stream, kTagSchnittMassUint, N, 7, &c, reader);
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        for (int j = 0; j < got && j < 4; ++j) d.cut_refs[j] = c[static_cast<size_t>(j) * n + k];
        if (got >= 5) d.cut_ref_kinds[0] = c[4 * n + k];
        if (got >= 6) d.cut_refs2[0] = c[5 * n + k];
        if (got >= 7) d.cut_refs2[1] = c[6 * n + k];
    }
    if (got < 7) return KV_OK;
    got = read_columns(stream, kTagSchnittMassInt2, N, 7, &c, reader);
    // Both sections carry the first companion word and the first further
    // key: copies that disagree leave no way to tell which one holds, and
    // the one read last would silently replace the other.
    for (size_t k = 0; k < n; ++k) {
        const Dimension& d = dims[k + 1];
        if ((got >= 1 && c[k] != d.cut_ref_kinds[0]) ||
            (got >= 5 && c[4 * n + k] != d.cut_refs2[0]))
            return projfile_fail(reader, KV_FAIL, ProjfileFailure::bad_value, kTagSchnittMassInt2,
                                 -1);
    }
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        for (int j = 0; j < got && j < 4; ++j)
            d.cut_ref_kinds[j] = c[static_cast<size_t>(j) * n + k];
        if (got >= 5) d.cut_refs2[0] = c[4 * n + k];
        if (got >= 6) d.cut_ref_kinds2[0] = c[5 * n + k];
        if (got >= 7) d.cut_ref_kinds2[1] = c[6 * n + k];
    }
    if (got < 7) return KV_OK;

    // The size factors are not stored per dimension: they come from the
    // current model style.
    const DimensionSettings& style = doc->dim_model;
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = dims[k + 1];
        d.architectural_factor = style.archi_decimal_factor;
        d.tolerance_factor1 = style.tolerance_factor1;
        d.tolerance_factor2 = style.tolerance_factor2;
    }
    return KV_OK;
}

// ---- old-format dimension records ---------------------------------------------

int projfile_read_dimensions1(FILE* stream, int N, const int info[22], double (*records)[25],
                              ProjfileReader* reader) {
    if (N < 1) return KV_OK;
    const int R = info[17];
    if (R > 25) return 1;
    const int rc_fail = R == 25 ? -1 : -2;
    if (R < 1) return rc_fail;
    std::vector<double> values;
    try {
        values.assign(static_cast<size_t>(R) * static_cast<size_t>(N), 0.0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (read_run(stream, kTagBemassung1, PROJFILE_DOUBLE, static_cast<int64_t>(R) * N, &values,
                 reader) != 0)
        return rc_fail;
    // Records narrower than 25 fill their first R doubles; the rest stay 0.
    for (int i = 1; i <= N; ++i)
        for (int k = 0; k < 25; ++k)
            records[i][k] =
                k < R ? values[static_cast<size_t>(i - 1) * R + static_cast<size_t>(k)] : 0.0;
    return KV_OK;
}

int projfile_read_dimensions2(FILE* stream, const int info[22], ProjfileOldDimensionStyle* style,
                              ProjfileReader* reader) {
    *style = ProjfileOldDimensionStyle{};
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    const int64_t ni = info[11], nd = info[12];
    if (ni < 1 || nd < 1) return KV_FAIL;
    if (read_run(stream, kTagBemassung2, PROJFILE_INT32, ni, &ints, reader) != 0) return KV_FAIL;
    if (read_run(stream, kTagBemassung3, PROJFILE_DOUBLE, nd, &doubles, reader) != 0)
        return KV_FAIL;
    for (size_t k = 0; k < 5; ++k) {
        if (k < ints.size()) style->values[k] = ints[k];
        if (k < doubles.size()) style->sizes[k] = doubles[k];
    }
    return KV_OK;
}

int projfile_read_dimensions5(FILE* stream, int N, const int info[22],
                              ProjfileOldDimensionStyle* style, double (*records)[25],
                              int32_t (*blocks)[38], char (*texts)[60], ProjfileReader* reader) {
    const int first = projfile_read_dimensions1(stream, N, info, records, reader);
    if (first != 0 || N < 1) return first;
    int sum = first;
    std::vector<char> rows;
    if (read_run(stream, kTagBemassung5, PROJFILE_CHAR, 60 * static_cast<int64_t>(N), &rows,
                 reader) == 0)
        std::memcpy(texts[1], rows.data(), rows.size());
    else
        sum += KV_FAIL;
    std::vector<int32_t> words;
    if (read_run(stream, kTagBemassung6, PROJFILE_INT32, 38 * static_cast<int64_t>(N), &words,
                 reader) == 0)
        std::memcpy(blocks[1], words.data(), words.size() * sizeof(int32_t));
    else
        sum += KV_FAIL;
    return sum + projfile_read_dimensions2(stream, info, style, reader);
}
