// The triangles of a Document as Embree 3 takes them, for the benchmarks
// that set the model's hierarchy or the ray tracer beside Embree: vertices
// as floats (one spare float: Embree reads 16 bytes at a time) and each
// part's triangle corners as point indices from 0. Header only.
#pragma once

#include <embree3/rtcore.h>

#include <vector>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"

struct EmbreeMesh {
    std::vector<float> vertices;
    std::vector<unsigned> indices;

    // Takes the points and the parts' triangles, which must be tessellated.
    void take(const Document& doc) {
        vertices.assign(3 * static_cast<size_t>(doc.points.count) + 1, 0.0f);
        for (int p = 1; p <= doc.points.count; ++p) {
            double v[3];
            doc_point(doc, 0, p, &v[0], &v[1], &v[2]);
            for (int k = 0; k < 3; ++k) vertices[3 * (p - 1) + k] = static_cast<float>(v[k]);
        }
        indices.clear();
        for (int part = 1; part <= doc.parts.count; ++part) {
            int count = 0;
            const int* corners = nullptr;
            ogl2_part_triangles_get(doc, part, &count, &corners);
            const int first = doc_part_first_point(doc, part);
            for (int t = 1; t <= count; ++t)
                for (int k = 0; k < 3; ++k)
                    indices.push_back(static_cast<unsigned>(first + corners[3 * t + k] - 2));
        }
    }

    // A scene of one triangle geometry over the mesh, not yet built; the
    // mesh must outlive it.
    RTCScene scene(RTCDevice device) const {
        RTCScene s = rtcNewScene(device);
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, vertices.data(),
                                   0, 3 * sizeof(float), (vertices.size() - 1) / 3);
        rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, indices.data(), 0,
                                   3 * sizeof(unsigned), indices.size() / 3);
        rtcCommitGeometry(g);
        rtcAttachGeometry(s, g);
        rtcReleaseGeometry(g);
        return s;
    }
};
