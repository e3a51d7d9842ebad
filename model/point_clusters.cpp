// Coincident-point clustering.
#include "model/point_clusters.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "model/element_moves.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"

namespace {

// Sorts a range of point indices along one axis (0 x, 1 y, 2 z) and splits
// it into runs whose neighbours lie less than tol apart; each run of two or
// more is split by the next axis, and after z its points map to the
// smallest index in it. Ties are ordered by index, so the order is strict.
void split_axis(int axis, int* first, int* last, const double* coords, int* map, double tol) {
    auto value = [coords, axis](int j) { return coords[3 * j + 1 + axis]; };
    std::sort(first, last, [&](int a, int b) {
        const double va = value(a), vb = value(b);
        return va < vb || (va == vb && a < b);
    });
    int* run = first;
    for (int* p = first; p != last; ++p) {
        const bool ends = p + 1 == last || !(value(*(p + 1)) - value(*p) < tol);
        if (!ends) continue;
        if (p - run >= 1) {
            if (axis < 2) {
                split_axis(axis + 1, run, p + 1, coords, map, tol);
            } else {
                const int smallest = *std::min_element(run, p + 1);
                for (int* q = run; q != p + 1; ++q) map[*q] = smallest;
            }
        }
        run = p + 1;
    }
}

int sign_of(int v) {
    return v < 0 ? -1 : 1;
}

}  // namespace

int geom_cluster_points(int n, const double* coords, int* map, double tolerance) {
    if (n < 1) return 0;
    int* index = static_cast<int*>(std::malloc(static_cast<std::size_t>(n) * sizeof(int)));
    if (index == nullptr) return -1;
    for (int j = 0; j < n; ++j) {
        index[j] = j;
        map[j] = j;
    }
    split_axis(0, index, index + n, coords, map, tolerance);
    std::free(index);
    return 0;
}

void doc_part_merge_points_apply(Document* doc, int part, const int* cluster_map, int* point_map) {
    const int first = doc_part_first_point(*doc, part);
    const int last = doc_part_last_point(*doc, part);
    if (first < 1 || last < first) return;
    int next = first;
    for (int j = 0; j <= last - first; ++j) {
        if (cluster_map[j] == j) {
            doc_point_carry(doc, next, first + j);
            point_map[j] = next++;
        } else {
            point_map[j] = point_map[cluster_map[j]];
        }
    }
    doc_part_set_last_point(doc, part, next - 1);
    doc_point_count(doc, next - 1);
}

void doc_part_remap_points(Document* doc, int part, const int* point_map) {
    const int first = doc_part_first_point(*doc, part);
    auto mapped = [&](int v) { return sign_of(v) * point_map[std::abs(v) - first]; };
    if (!doc_part_has_no_faces(*doc, part)) {
        for (int f = doc_part_first_face(*doc, part); f <= doc_part_last_face(*doc, part); ++f) {
            int n = 0;
            int* list = doc_face_index_list_and_count(*doc, 0, f, &n);
            for (int k = 0; list && k < n; ++k) list[k] = mapped(list[k]);
        }
    }
    if (!doc_part_has_no_edges(*doc, part)) {
        for (int e = doc_part_first_edge(*doc, part); e <= doc_part_last_edge(*doc, part); ++e) {
            int s = 0, t = 0;
            doc_edge_points_signed(*doc, 0, e, &s, &t);
            doc_edge_set_points(doc, 0, e, mapped(s), mapped(t));
        }
    }
}
