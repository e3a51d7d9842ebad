// The current-format dimension sections of a project file, written from the
// model's dimensions through their accessors, so the accessors' rules hold
// in the file: pens outside 1..20 are written as 1, an invalid layer as the
// current layer. Columns over all slots 1..N, free slots included, so slot
// numbers and the references between dimensions survive a save and load.
// The reader of these sections is dimension_sections.cpp beside it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "foundation/return_codes.h"
#include "model/document.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kFontBlock = 100;
constexpr int kTextBlock = 128;
constexpr int kNameBlock = 60;

// The plane as stored. Reading it through the plane rule would delete a
// dimension whose plane is 0 in the middle of a save.
int stored_plane(Document* doc, int i) {
    return dim_record(doc, i, 0)->plane;
}

// The words of a reference in file order: part, dimension, point, reference
// point, kind.
void put_ref(int32_t* w, const DimensionRef& r) {
    w[0] = r.part;
    w[1] = r.dimension;
    w[2] = r.point;
    w[3] = r.ref_point;
    w[4] = r.kind;
}

// A section written as one run: begun with its first column of `first`
// elements (the directory count rises only when that column exceeds it),
// the rest appended.
template <typename T>
int write_run(FILE* f, const std::vector<T>& run, int64_t first, int type, int tag) {
    if (projfile_write_section(f, run.data(), first, type, tag) != 0) return KV_FAIL;
    const int64_t rest = static_cast<int64_t>(run.size()) - first;
    if (rest > 0 && projfile_write_elements(f, run.data() + first, rest, type, tag) != 0)
        return KV_FAIL;
    return KV_OK;
}

// The same, closed so that the directory count is what was written.
int write_closed_run(FILE* f, const std::vector<int32_t>& run, int64_t first, int tag) {
    if (write_run(f, run, first, PROJFILE_INT32, tag) != 0) return KV_FAIL;
    return projfile_end_section(f, PROJFILE_INT32, tag) < 0 ? KV_FAIL : KV_OK;
}

void put_text(char* block, int width, const char* text) {
    std::memcpy(block, text, strnlen(text, static_cast<size_t>(width)));
}

int write_all(Document* doc, FILE* f, int N) {
    const size_t n = static_cast<size_t>(N);
    std::vector<int32_t> w(44 * n, 0);
    int32_t* col = w.data();
    auto next = [&](size_t per_dim) {
        int32_t* c = col;
        col += per_dim * n;
        return c;
    };
    int32_t *type = next(1), *plane = next(1), *decimals = next(1), *text_pen = next(1),
            *line_pen = next(1), *ext_pen = next(1), *term_pen = next(1), *ext_type = next(1),
            *term_kind = next(1), *layer = next(1), *refs12 = next(10), *refs34 = next(10),
            *direction = next(2), *diameter = next(1), *position = next(1), *edges = next(2),
            *angle_variant = next(1), *arc_end = next(1), *arc_variant = next(1),
            *arc_points = next(3), *referenced = next(1), *ext_kind = next(1);
    std::vector<int32_t> int1(2 * n), keys(n), cut_count(n), cut_uint(7 * n), cut_int2(7 * n);
    std::vector<double> v(14 * n, 0.0), offsets(12 * n);
    std::vector<char> texts((kFontBlock + 4 * kTextBlock + kNameBlock) * n, '\0');
    char* font = texts.data();
    char* before = font + kFontBlock * n;
    char* after = before + kTextBlock * n;
    char* below = after + 2 * kTextBlock * n;
    char* name = below + kTextBlock * n;

    for (size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(k) + 1;
        type[k] = dim_type(doc, i, 0);
        plane[k] = stored_plane(doc, i);
        decimals[k] = dim_decimals(doc, i, 0);
        text_pen[k] = dim_text_pen(doc, i, 0);
        line_pen[k] = dim_line_pen(doc, i, 0);
        ext_pen[k] = dim_extension_pen(doc, i, 0);
        term_pen[k] = dim_terminator_pen(doc, i, 0);
        ext_type[k] = dim_extension_linetype(doc, i, 0);
        term_kind[k] = dim_terminator_kind(doc, i, 0);
        layer[k] = dim_layer(doc, i, 0);
        DimensionRef a{}, b{};
        dim_get_refs(doc, i, &a, &b, 0);
        put_ref(refs12 + 10 * k, a);
        put_ref(refs12 + 10 * k + 5, b);
        dim_get_ref3(doc, i, &a, &b, 0);
        put_ref(refs34 + 10 * k, a);
        put_ref(refs34 + 10 * k + 5, b);
        dim_get_index_pair(doc, i, &direction[2 * k], &direction[2 * k + 1], 0);
        diameter[k] = dim_diameter_prefix(doc, i, 0);
        position[k] = -dim_text_position(doc, i, 0);
        dim_get_angle_refs(doc, i, &edges[2 * k], &edges[2 * k + 1], 0);
        angle_variant[k] = dim_angle_variant(doc, i, 0);
        arc_end[k] = dim_arc_end_mode(doc, i, 0);
        arc_variant[k] = dim_arc_variant(doc, i, 0);
        dim_get_radial_points(doc, i, &arc_points[3 * k], &arc_points[3 * k + 1],
                              &arc_points[3 * k + 2], 0);
        referenced[k] = dim_referenced(doc, i, 0);
        int kind = 0;
        double l1 = 0, l2 = 0;
        dim_extension_lengths(doc, i, &l1, &l2, &kind, 0);
        ext_kind[k] = kind;

        int1[k] = dim_in_object_units(doc, i, 0);
        int1[n + k] = dim_architectural(doc, i, 0);
        keys[k] = dim_section_key(doc, i);

        v[k] = dim_text_height(doc, i, 0);
        v[n + k] = dim_text_width_ratio(doc, i, 0);
        v[2 * n + k] = dim_text_offset(doc, i, 0);
        v[4 * n + k] = dim_terminator_size(doc, i, 0);
        v[5 * n + k] = dim_text_ratio(doc, i, 0);
        v[6 * n + k] = dim_tolerance_plus(doc, i, 0);
        v[7 * n + k] = dim_tolerance_minus(doc, i, 0);
        v[8 * n + k] = dim_line_distance(doc, i, 0);
        v[9 * n + 2 * k] = std::fabs(l1);
        v[9 * n + 2 * k + 1] = std::fabs(l2);
        v[11 * n + k] = dim_arc_radius(doc, i, 0);
        v[12 * n + k] = dim_arc_factor(doc, i, 0);
        v[13 * n + k] = dim_leader_angle(doc, i, 0);

        for (size_t p = 0; p < 6; ++p) {
            double* pair = &offsets[2 * n * p + 2 * k];
            if (p < 4)
                dim_section_ref_offset(doc, i, static_cast<int>(p), &pair[0], &pair[1]);
            else
                dim_section_ref_offset2(doc, i, static_cast<int>(p - 4), &pair[0], &pair[1]);
        }

        put_text(font + kFontBlock * k, kFontBlock, dim_font_name(doc, i, 0));
        put_text(before + kTextBlock * k, kTextBlock, dim_text_before(doc, i, 0));
        put_text(after + kTextBlock * k, kTextBlock, dim_text_after(doc, i, 0));
        put_text(below + kTextBlock * k, kTextBlock, dim_text_below(doc, i, 0));
        put_text(name + kNameBlock * k, kNameBlock, dim_formula_text(doc, i, 0));

        cut_count[k] = dim_cut_ref_count(doc, i);
        int kinds[4] = {}, kinds2[2] = {};
        for (int j = 0; j < 4; ++j)
            cut_uint[static_cast<size_t>(j) * n + k] = dim_cut_ref(doc, i, j, &kinds[j]);
        int refs2[2];
        for (int j = 0; j < 2; ++j) refs2[j] = dim_cut_ref2(doc, i, j, &kinds2[j]);
        // The fifth column of each repeats a value of the other section.
        cut_uint[4 * n + k] = kinds[0];
        cut_uint[5 * n + k] = refs2[0];
        cut_uint[6 * n + k] = refs2[1];
        for (int j = 0; j < 4; ++j) cut_int2[static_cast<size_t>(j) * n + k] = kinds[j];
        cut_int2[4 * n + k] = refs2[0];
        cut_int2[5 * n + k] = kinds2[0];
        cut_int2[6 * n + k] = kinds2[1];
    }

    const int64_t first = N;
    if (write_run(f, w, first, PROJFILE_INT32, kTagPlotterdaten1) != 0) return KV_FAIL;
    if (write_run(f, int1, first, PROJFILE_INT32, kTagNeumassInt1) != 0) return KV_FAIL;
    if (write_run(f, keys, first, PROJFILE_INT32, kTagNeumassInt2) != 0) return KV_FAIL;
    if (write_run(f, v, first, PROJFILE_DOUBLE, kTagNeumass2) != 0) return KV_FAIL;
    if (write_run(f, offsets, 2 * first, PROJFILE_DOUBLE, kTagNeumassDouble1) != 0) return KV_FAIL;
    if (write_run(f, texts, kFontBlock * first, PROJFILE_CHAR, kTagNeumass3) != 0) return KV_FAIL;
    if (write_closed_run(f, cut_count, first, kTagSchnittMassInt) != 0) return KV_FAIL;
    if (write_closed_run(f, cut_uint, first, kTagSchnittMassUint) != 0) return KV_FAIL;
    if (write_closed_run(f, cut_int2, first, kTagSchnittMassInt2) != 0) return KV_FAIL;
    return KV_OK;
}

}  // namespace

int dim_write_sections(Document* doc, FILE* stream) {
    const int N = dim_count(doc, -1);
    if (N < 1 || !doc->dims.records) return KV_OK;
    if (dim_allocation_fails()) return KV_FAIL;
    try {
        return write_all(doc, stream, N);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
}
