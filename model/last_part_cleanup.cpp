// Last-part clean-up.
#include "model/last_part_cleanup.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "model/element_moves.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/point_clusters.h"

int doc_part_remove_repeated_face_points(Document* doc, int part) {
    const int first = doc_part_first_face(*doc, part);
    const int last = doc_part_last_face(*doc, part);
    FaceTable& t = doc->faces;
    if (first < 1 || last < first || last > t.count || !t.records || !t.indices) return 0;
    // Packing starts at the first face's list start. Each face list is copied out before
    // `t.indices` is overwritten, because the kept entries of one face can land on the old entries
    // of the same face.
    int w = t.records[first].start;
    for (int f = first; f <= last; ++f) {
        const int start = t.records[f].start;
        const int n = t.records[f].count;
        std::vector<int> list(t.indices + start, t.indices + start + n);
        std::vector<int> kept;
        kept.reserve(list.size());
        for (size_t k = 0; k < list.size(); ++k) {
            const int a = list[k];
            const int next = list[(k + 1) % list.size()];
            // Drops a non-negative entry when the next entry, wrapping to the first, is the same
            // point with either sign. For example, [4, 4, 7, -7] becomes [4, 7, -7]: the first 4
            // goes because of the second, the 7 goes because of -7, and -7 stays because it is
            // negative. A one-entry list is kept, but [3, 3] becomes empty.
            if (a >= 0 && std::abs(next) == a && list.size() > 1) continue;
            kept.push_back(a);
        }
        // The write position never passes the list being read: lists only shrink.
        for (size_t k = 0; k < kept.size(); ++k) t.indices[w + static_cast<int>(k)] = kept[k];
        t.records[f].start = w;
        t.records[f].count = static_cast<int>(kept.size());
        w += static_cast<int>(kept.size());
    }
    return 0;
}

int doc_part_merge_duplicate_edges(Document* doc, int part, int /*first_point*/, int open_flag) {
    const int e0 = doc_part_first_edge(*doc, part);
    const int e1 = doc_part_last_edge(*doc, part);
    if (e0 < 1 || e1 < e0) return 0;
    struct Record {
        int edge, face, faces;
    };
    // Edges are grouped by their unordered pair of point numbers, without sign, so 3–8 and 8–3
    // fall into one chain.
    std::map<std::pair<int, int>, std::vector<Record>> chains;
    std::vector<char> drop(static_cast<size_t>(e1 - e0 + 1), 0);
    for (int e = e0; e <= e1; ++e) {
        int a = 0, b = 0, f1 = 0, f2 = 0;
        doc_edge_points(*doc, 0, e, &a, &b);
        doc_edge_faces(*doc, 0, e, &f1, &f2);
        a = std::abs(a);
        b = std::abs(b);
        if (a == 0 || b == 0 || a == b) {
            drop[static_cast<size_t>(e - e0)] = 1;
            continue;
        }
        // Only edges without a second face take part. An edge without any face also takes part
        // when `open_flag` is set.
        if (!(f2 < 1 && (f1 != 0 || open_flag))) continue;
        auto& chain = chains[{std::min(a, b), std::max(a, b)}];
        bool matched = false;
        // The first earlier edge in the chain that still has one face absorbs this edge. For
        // example, edge 10 (3–8, face 2) and edge 14 (8–3, face 5) leave edge 10 with faces 2 and
        // 5, and edge 14 is dropped. When both edges have the same face, the earlier edge stays at
        // one face and can absorb another edge. A full edge is skipped, so a third edge on 3–8
        // starts a record of its own.
        for (Record& r : chain) {
            if (r.faces != 1) continue;
            drop[static_cast<size_t>(e - e0)] = 1;
            if (r.face != f1) {
                doc_edge_set_faces(doc, 0, r.edge, r.face, f1);
                r.faces = 2;
            }
            matched = true;
            break;
        }
        if (!matched) chain.push_back(Record{e, f1, 1});
    }
    // Pack the kept edges down; a moved edge is the same edge and keeps its
    // id and association record.
    int w = e0;
    for (int e = e0; e <= e1; ++e) {
        if (drop[static_cast<size_t>(e - e0)]) continue;
        if (w != e) doc_edge_carry(doc, w, e);
        ++w;
    }
    // The slots freed at the end are reset. The document's edge count is then set to the last kept
    // edge, which drops every slot after this part's edges.
    for (int e = w; e <= e1; ++e) doc_edge_reset_slot(doc, e);
    doc_part_set_last_edge(doc, part, w - 1);
    doc_edge_count(doc, w - 1);
    return 0;
}

int doc_last_part_drop_unused_points(Document* doc) {
    const int part = doc->parts.count;
    if (part < 1) return 0;
    const int first = doc_part_first_point(*doc, part);
    const int last = doc_part_last_point(*doc, part);
    if (first < 1 || last < first) return 0;
    const size_t n = static_cast<size_t>(last - first + 1);
    std::vector<char> used(n, 0);
    // Edges and faces may hold signed point numbers, so the absolute value is marked. Numbers
    // outside the part's range are ignored.
    auto mark = [&](int p) {
        p = std::abs(p);
        if (p >= first && p <= last) used[static_cast<size_t>(p - first)] = 1;
    };
    const int e0 = doc_part_first_edge(*doc, part), e1 = doc_part_last_edge(*doc, part);
    for (int e = e0; e >= 1 && e <= e1; ++e) {
        int a = 0, b = 0;
        doc_edge_points(*doc, 0, e, &a, &b);
        mark(a);
        mark(b);
    }
    const int f0 = doc_part_first_face(*doc, part), f1 = doc_part_last_face(*doc, part);
    for (int f = f0; f >= 1 && f <= f1; ++f) {
        int count = 0;
        const int* list = doc_face_index_list_and_count(*doc, 0, f, &count);
        for (int k = 0; list && k < count; ++k) mark(list[k]);
    }
    // `map` gives each old point its new number, and an unused point maps to 0. For points 20 to
    // 24 with 20, 22 and 24 used, the map is [20, 0, 21, 0, 22], and the part's last point becomes
    // 22.
    std::vector<int> map(n, 0);
    int w = first;
    for (int p = first; p <= last; ++p) {
        if (!used[static_cast<size_t>(p - first)]) continue;
        if (w != p) doc_point_carry(doc, w, p);
        map[static_cast<size_t>(p - first)] = w++;
    }
    doc_part_set_last_point(doc, part, w - 1);
    doc_point_count(doc, w - 1);
    // The remap runs after the points have moved, so edges and faces are renumbered to the packed
    // positions.
    doc_part_remap_points(doc, part, map.data());
    return 0;
}

int doc_last_part_clean_up(Document* doc, int open_flag) {
    const int part = doc->parts.count;
    if (part < 1) return 0;
    const int first = doc_part_first_point(*doc, part);
    const int last = doc_part_last_point(*doc, part);
    if (first >= 1 && last >= first) {
        const int n = last - first + 1;
        // The coordinates are stored as 1-based triples: point `first + j` goes into slots `3j+1`
        // to `3j+3`, and slot 0 is unused.
        std::vector<double> coords(3 * static_cast<size_t>(n) + 4, 0.0);
        for (int j = 0; j < n; ++j)
            doc_point_ucs(*doc, 0, first + j, &coords[3 * j + 1], &coords[3 * j + 2],
                          &coords[3 * j + 3]);
        std::vector<int> cluster(static_cast<size_t>(n), 0), map(static_cast<size_t>(n), 0);
        // When clustering fails, the function returns before any change, so duplicate edges and
        // face lists stay untouched as well.
        if (geom_cluster_points(n, coords.data(), cluster.data(), 0.00001) != 0) return 0;
        doc_part_merge_points_apply(doc, part, cluster.data(), map.data());
        doc_part_remap_points(doc, part, map.data());
    }
    // Edges run after the point merge, so edges whose ends now coincide are dropped, and edges
    // that now join the same pair are merged. Face lists are tidied last, when repeated points
    // have become equal numbers.
    doc_part_merge_duplicate_edges(doc, part, first, open_flag);
    doc_part_remove_repeated_face_points(doc, part);
    return 0;
}
