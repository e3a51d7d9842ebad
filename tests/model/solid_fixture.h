// Solids for the part geometry tests, built through the model API: points,
// faces (point numbers relative to the part, stored as the model stores
// them: a face with several loops closes each loop with a negative entry
// repeating the loop's first point) and one edge per side, shared by the
// faces that run along it. The side leaving a negative entry is no edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"

namespace kvtest {

struct SolidSpec {
    std::vector<Point3> points;
    std::vector<std::vector<int>> faces;  // 1-based relative point numbers
    // Further edges (relative point pairs) that belong to no face.
    std::vector<std::pair<int, int>> loose_edges;
};

// Adds the solid as a new part of kind 1; its part number.
inline int add_solid(Document* doc, const SolidSpec& spec) {
    const int first_point = doc_point_count(doc, -1) + 1;
    for (const Point3& p : spec.points) doc_add_point_xyz(doc, 0, p.x, p.y, p.z);
    const int last_point = doc_point_count(doc, -1);
    const int first_face = doc_face_count(doc, -1) + 1;
    for (const auto& face : spec.faces) {
        std::vector<int> list(1, 0);
        for (int n : face) list.push_back(n < 0 ? -(-n + first_point - 1) : n + first_point - 1);
        doc_add_face(doc, 0, static_cast<int>(face.size()), list.data());
    }
    const int last_face = doc_face_count(doc, -1);
    const int first_edge = doc_edge_count(doc, -1) + 1;
    std::map<std::pair<int, int>, int> edges;  // (low, high) -> edge
    for (size_t f = 0; f < spec.faces.size(); ++f) {
        const auto& face = spec.faces[f];
        const int face_number = first_face + static_cast<int>(f);
        const size_t n = face.size();
        for (size_t k = 0; k < n; ++k) {
            if (face[k] < 0) continue;
            const int a = face[k] + first_point - 1;
            const int b = std::abs(face[(k + 1) % n]) + first_point - 1;
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = edges.find(key);
            if (found == edges.end()) {
                doc_add_edge(doc, 0, a, b, face_number, 0, 1, 1);
                edges[key] = doc_edge_count(doc, -1);
            } else {
                int f1 = 0, f2 = 0;
                doc_edge_faces(*doc, 0, found->second, &f1, &f2);
                doc_edge_set_faces(doc, 0, found->second, f1, face_number);
            }
        }
    }
    for (const auto& [a, b] : spec.loose_edges)
        doc_add_edge(doc, 0, a + first_point - 1, b + first_point - 1, 0, 0, 1, 1);
    const int last_edge = doc_edge_count(doc, -1);
    const int count = doc_add_part_with_entry(doc, 0, 1, first_point, last_point, first_face,
                                              last_face, first_edge, last_edge);
    return count;
}

// An axis-aligned box a x b x c from the corner (x, y, z), faces turned
// outward (counter-clockwise seen from outside): bottom, top, front (y
// low), right (x high), back, left.
inline SolidSpec box_spec(double a, double b, double c, double x = 0, double y = 0, double z = 0) {
    SolidSpec s;
    s.points = {{x, y, z},     {x + a, y, z},     {x + a, y + b, z},     {x, y + b, z},
                {x, y, z + c}, {x + a, y, z + c}, {x + a, y + b, z + c}, {x, y + b, z + c}};
    s.faces = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    return s;
}

// The same box with every face turned inward.
inline SolidSpec flipped(SolidSpec s) {
    for (auto& f : s.faces) std::reverse(f.begin(), f.end());
    return s;
}

// A prism along x of length `length`, over the closed cross-section
// (y, z) given counter-clockwise seen from +x. Faces: the side faces in
// the order given (side k from corner k to k + 1, first `first_side`),
// then the cap at x = 0 and the cap at x = length. The far cap's points
// start at the section's second corner, so that the part's first and last
// points are the first corner at both ends.
inline SolidSpec prism_spec(const std::vector<std::pair<double, double>>& section, double length,
                            int first_side = 1) {
    SolidSpec s;
    const int n = static_cast<int>(section.size());
    for (const auto& [y, z] : section) s.points.push_back({0.0, y, z});
    for (int k = 1; k <= n; ++k) {
        const auto& [y, z] = section[static_cast<size_t>(k % n)];
        s.points.push_back({length, y, z});
    }
    // Near corner k is point k; far corner k is point n + ((k - 2 + n) % n) + 1.
    auto far = [n](int k) { return n + (k - 2 + n) % n + 1; };
    for (int i = 0; i < n; ++i) {
        const int k = (first_side - 1 + i) % n + 1;
        const int j = k % n + 1;
        s.faces.push_back({k, j, far(j), far(k)});
    }
    std::vector<int> near_cap, far_cap;
    for (int k = n; k >= 1; --k) near_cap.push_back(k);
    for (int k = 1; k <= n; ++k) far_cap.push_back(far(k));
    s.faces.push_back(near_cap);
    s.faces.push_back(far_cap);
    return s;
}

}  // namespace kvtest
