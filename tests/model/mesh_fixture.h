// Parts with points, faces and edges made through the model API for the
// tests of the per-part caches: a part from a point list and faces given by
// part-relative point numbers, an edge for every side (shared sides carry
// both faces), and a few ready-made shapes.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"

namespace kvtest {

using Pt = std::array<double, 3>;

// Adds a part; faces list part-relative point numbers (a 0 entry closes the
// outer loop: the next entry is stored negated, starting a hole). Answers
// the part number.
inline int add_mesh_part(Document* doc, const std::vector<Pt>& points,
                         const std::vector<std::vector<int>>& faces, bool with_edges = true,
                         int linetype = 1, int pen = 1) {
    const int first_point = doc->points.count + 1;
    for (const Pt& p : points) doc_add_point_xyz(doc, 0, p[0], p[1], p[2]);
    const int first_face = doc->faces.count + 1;
    const int first_edge = doc->edges.count + 1;
    std::map<std::pair<int, int>, int> side_edge;  // undirected side -> edge
    for (const auto& f : faces) {
        std::vector<int> list{0};
        bool negate = false;
        for (int v : f) {
            if (v == 0) {
                negate = true;
                continue;
            }
            const int a = first_point + v - 1;
            list.push_back(negate ? -a : a);
            negate = false;
        }
        doc_add_face(doc, 0, static_cast<int>(list.size()) - 1, list.data());
        if (!with_edges) continue;
        const int face = doc->faces.count;
        // The outer loop's sides.
        std::vector<int> loop;
        for (int v : f) {
            if (v == 0) break;
            loop.push_back(first_point + v - 1);
        }
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            const auto key = std::minmax(a, b);
            auto it = side_edge.find(key);
            if (it == side_edge.end()) {
                doc_add_edge(doc, 0, a, b, face, 0, linetype, pen);
                side_edge[key] = doc->edges.count;
            } else {
                int f1 = 0, f2 = 0;
                doc_edge_faces(*doc, 0, it->second, &f1, &f2);
                doc_edge_set_faces(doc, 0, it->second, f1, face);
            }
        }
    }
    const int last_edge = doc->edges.count;
    return doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, first_face,
                                   doc->faces.count, last_edge >= first_edge ? first_edge : 0,
                                   last_edge >= first_edge ? last_edge : 0);
}

// An axis-aligned box from lo to hi: six outward faces, 12 edges.
inline int add_box_part(Document* doc, Pt lo, Pt hi) {
    std::vector<Pt> p;
    for (int k = 0; k < 8; ++k) {
        p.push_back(Pt{(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]});
    }
    // Corners numbered 1 + (x | 2y | 4z); each face counter-clockwise seen
    // from outside.
    return add_mesh_part(
        doc, p,
        {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}});
}

}  // namespace kvtest
