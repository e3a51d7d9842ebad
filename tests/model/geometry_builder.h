// Builds parts with points, faces and edges through the model's API, gives
// every element a persistent id, and checks that the tables hold together.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"

namespace kvtest {

struct BuiltPart {
    int part;
    int first_point;
};

// A part of the given points, faces (point numbers 1-based within the part,
// signs kept) and edges (part-relative ends and faces, 0 for none).
inline int build_part(Document* doc, int kind, const std::vector<Point3>& points,
                      const std::vector<std::vector<int>>& faces,
                      const std::vector<std::vector<int>>& edges) {
    const int fp = doc->points.count + 1;
    const int ff = doc->faces.count + 1;
    const int fe = doc->edges.count + 1;
    for (const Point3& p : points) doc_add_point(doc, 0, p.x, p.y, p.z, 0);
    for (const auto& f : faces) {
        std::vector<int> list{0};
        for (int v : f) list.push_back(v < 0 ? v - fp + 1 : v + fp - 1);
        doc_add_face(doc, 0, static_cast<int>(f.size()), list.data());
    }
    for (const auto& e : edges) {
        auto abs_point = [fp](int v) { return v < 0 ? v - fp + 1 : v + fp - 1; };
        auto abs_face = [ff](int v) { return v == 0 ? 0 : v + ff - 1; };
        doc_add_edge(doc, 0, abs_point(e[0]), abs_point(e[1]), abs_face(e[2]), abs_face(e[3]), 0,
                     0);
    }
    const int lf = faces.empty() ? 0 : doc->faces.count;
    const int ffirst = faces.empty() ? 1 : ff;
    const int efirst = edges.empty() ? 0 : fe;
    const int elast = edges.empty() ? 0 : doc->edges.count;
    return doc_add_part_with_entry(doc, 0, kind, fp, doc->points.count, ffirst, lf, efirst, elast);
}

// A unit square at x0 with one face and its four edges.
inline int build_square(Document* doc, double x0, int kind = 1) {
    return build_part(doc, kind, {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}},
                      {{1, 2, 3, 4}}, {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 1, 0}, {4, 1, 1, 0}});
}

// Gives every point, edge and face an id: 1000 + n, 2000 + n, 3000 + n,
// and an association record (id + 4000, type 1).
inline void give_ids(Document* doc) {
    doc_points_alloc_ids(doc);
    doc_edges_alloc_ids(doc);
    doc_faces_alloc_ids(doc);
    doc_points_alloc_values(doc);
    doc_edges_alloc_values(doc);
    doc_faces_alloc_values(doc);
    for (int i = 1; i <= doc->points.count; ++i) {
        doc->points.ids[i] = 1000 + i;
        doc->points.assoc[i] = AssocRecord{5000u + i, 1};
    }
    for (int i = 1; i <= doc->edges.count; ++i) {
        doc->edges.ids[i] = 2000 + i;
        doc->edges.assoc[i] = AssocRecord{6000u + i, 1};
    }
    for (int i = 1; i <= doc->faces.count; ++i) {
        doc->faces.ids[i] = 3000 + i;
        doc->faces.assoc[i] = AssocRecord{7000u + i, 1};
    }
}

// Non-empty runs of each table follow each other in part order, from 1 to
// the count, without gaps or overlaps.
inline ::testing::AssertionResult ranges_contiguous(const Document& doc) {
    int next_point = 1, next_face = 1, next_edge = 1;
    for (int p = 1; p <= doc.parts.count; ++p) {
        const PartEntry& e = doc.parts.entries[p];
        if (e.last_point >= e.first_point) {
            if (e.first_point != next_point)
                return ::testing::AssertionFailure() << "points of part " << p;
            next_point = e.last_point + 1;
        }
        if (e.last_face >= e.first_face && e.last_face != 0) {
            if (e.first_face != next_face)
                return ::testing::AssertionFailure() << "faces of part " << p;
            next_face = e.last_face + 1;
        }
        if (e.last_edge >= e.first_edge && e.last_edge != 0) {
            if (e.first_edge != next_edge)
                return ::testing::AssertionFailure() << "edges of part " << p;
            next_edge = e.last_edge + 1;
        }
    }
    if (next_point != doc.points.count + 1) return ::testing::AssertionFailure() << "point count";
    if (next_face != doc.faces.count + 1) return ::testing::AssertionFailure() << "face count";
    if (next_edge != doc.edges.count + 1) return ::testing::AssertionFailure() << "edge count";
    return ::testing::AssertionSuccess();
}

// The consistency check switched on, and the ranges contiguous.
inline ::testing::AssertionResult tables_sound(Document* doc) {
    doc->settings.PruefeKvoGueltigkeit = 1;
    if (doc_check_consistency(doc) != 0)
        return ::testing::AssertionFailure()
               << "check: part " << doc_check_parts(*doc) << " face " << doc_check_face_lists(*doc)
               << "/" << doc_check_face_indices(*doc) << " edge " << doc_check_edges(*doc);
    return ranges_contiguous(*doc);
}

inline std::vector<int> face_entries(const Document& doc, int face) {
    int n = 0;
    const int* list = doc_face_index_list_and_count(doc, 0, face, &n);
    return list ? std::vector<int>(list, list + n) : std::vector<int>{};
}

}  // namespace kvtest
