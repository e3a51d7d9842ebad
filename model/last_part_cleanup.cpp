// Last-part clean-up.
#include "model/last_part_cleanup.h"

#include <cstdlib>
#include <vector>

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
