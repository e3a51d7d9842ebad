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

int doc_part_remove_repeated_face_points(Document* doc, int part) {
    const int first = doc_part_first_face(*doc, part);
    const int last = doc_part_last_face(*doc, part);
    FaceTable& t = doc->faces;
    if (first < 1 || last < first || last > t.count || !t.records || !t.indices) return 0;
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
        if (!(f2 < 1 && (f1 != 0 || open_flag))) continue;
        auto& chain = chains[{std::min(a, b), std::max(a, b)}];
        bool matched = false;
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
    for (int e = w; e <= e1; ++e) doc_edge_reset_slot(doc, e);
    doc_part_set_last_edge(doc, part, w - 1);
    doc_edge_count(doc, w - 1);
    return 0;
}
