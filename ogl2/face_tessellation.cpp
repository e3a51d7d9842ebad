// Face tessellation and the per-part triangle cache (see face_tessellation.h).
//
// Sizing: a face of n point entries with b contours after the first yields
// at most n + 2b - 2 triangles; the corner table is allocated once per part
// for the sum (plus 8), the face table for the face range (plus 4), so the
// tessellator's callbacks never reallocate.
#include "ogl2/face_tessellation.h"

#include "foundation/degree_math.h"
#include "foundation/vec_matrix.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_table.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double tol = geom_tolerance;

// What the tessellator's callbacks work on while one part is cut.
struct TessWork {
    int state = 0;           // 0 ok, -1 a new vertex was needed, -2 tessellator error, -3 full
    GLenum primitive = 0;    // of the current begin
    int capacity = 0;        // triangles the corner table holds
    int written = 0;         // triangles written so far
    int face_triangles = 0;  // of the current face
    int* corners = nullptr;  // the corner table (1-based triangles)
    int seen = 0;            // vertices of the current primitive
    int slot[2] = {0, 0};    // remembered vertices
};

void emit(TessWork* w, int a, int b, int c) {
    if (w->written + 1 > w->capacity) {
        w->state = -3;
        return;
    }
    ++w->written;
    ++w->face_triangles;
    int* t = w->corners + 3 * w->written;
    t[0] = a;
    t[1] = b;
    t[2] = c;
}

// ---- tessellator callbacks (data kind: the work record comes last) ------------

void GLAPIENTRY on_begin(GLenum type, void* data) {
    auto* w = static_cast<TessWork*>(data);
    w->primitive = type;
    w->seen = 0;
}

void GLAPIENTRY on_vertex(void* vertex, void* data) {
    auto* w = static_cast<TessWork*>(data);
    const int v = static_cast<int>(reinterpret_cast<std::intptr_t>(vertex));
    if (v == 0 || w->state != 0) return;
    if (w->seen < 2) {
        w->slot[w->seen++] = v;
        return;
    }
    emit(w, w->slot[0], w->slot[1], v);
    switch (w->primitive) {
        case GL_TRIANGLES:
            w->seen = 0;
            break;
        case GL_TRIANGLE_FAN:
            w->slot[1] = v;
            break;
        case GL_TRIANGLE_STRIP:
            // Alternate slots so that every triangle keeps the strip's turn.
            w->slot[w->seen % 2 == 0 ? 0 : 1] = v;
            ++w->seen;
            break;
        default:
            break;
    }
}

// A crossing of contours would need a new point: accepted only where the
// contours merely touch at one point number.
void GLAPIENTRY on_combine(GLdouble* /*coords*/, void* vertex_data[4], GLfloat weight[4],
                           void** out, void* data) {
    auto* w = static_cast<TessWork*>(data);
    std::intptr_t number = 0;
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        if (!(weight[i] > tol) || vertex_data[i] == nullptr) continue;
        const auto v = reinterpret_cast<std::intptr_t>(vertex_data[i]);
        if (number == 0) {
            number = v;
        } else if (v != number) {
            same = false;
        }
    }
    if (!same || number == 0) {
        w->state = -1;
        *out = nullptr;
        return;
    }
    *out = reinterpret_cast<void*>(number);
}

void GLAPIENTRY on_end(void* /*data*/) {}

void GLAPIENTRY on_error(GLenum /*error*/, void* data) {
    static_cast<TessWork*>(data)->state = -2;
}

using TessCallback = void(GLAPIENTRY*)();

GLUtesselator* new_tessellator() {
    GLUtesselator* t = gluNewTess();
    if (t == nullptr) return nullptr;
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(on_begin));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(on_vertex));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(on_combine));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(on_end));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(on_error));
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    return t;
}

TriangleCache* entry_of(Document* doc, int part) {
    if (doc->triangles == nullptr || part < 1 || part > doc->parts.count) return nullptr;
    return &doc->triangles[part];
}

const TriangleCache* entry_of(const Document& doc, int part) {
    if (doc.triangles == nullptr || part < 1 || part > doc.parts.count) return nullptr;
    return &doc.triangles[part];
}

// Positive point entries and contours after the first of a face list.
void count_entries(const int* list, int n, int* points, int* holes) {
    *points = 0;
    *holes = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] <= 0) continue;
        ++*points;
        if (i > 0 && list[i - 1] <= 0) ++*holes;
    }
}

// A point's coordinates straight from the Document's table (the bulk of a
// part's faces are quadrilaterals); zeros for a number outside it.
inline void point_at(const Document& doc, int n, double* p) {
    if (n >= 1 && n <= doc.points.capacity && doc.points.coords) {
        const double* c = doc.points.coords + 3 * n + 1;
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    } else {
        p[0] = p[1] = p[2] = 0.0;
    }
}

// The two triangles of a quadrilateral, split on the diagonal that stays
// inside it: P0-P2 unless one of P1 and P3 is a re-entrant corner.
void split_quad(TessWork* w, const Document& doc, const int* list, int first_point) {
    double p[4][3];
    for (int i = 0; i < 4; ++i) point_at(doc, list[i], p[i]);
    auto d = [&](int a, int b, int c) { return p[a][c] - p[b][c]; };
    // a = (P1 - P0) x (P2 - P1), the turn at P1; b = (P3 - P2) x (P0 - P3), at P3.
    const double a[3] = {d(1, 0, 1) * d(2, 1, 2) - d(1, 0, 2) * d(2, 1, 1),
                         d(1, 0, 2) * d(2, 1, 0) - d(1, 0, 0) * d(2, 1, 2),
                         d(1, 0, 0) * d(2, 1, 1) - d(1, 0, 1) * d(2, 1, 0)};
    const double b[3] = {d(3, 2, 1) * d(0, 3, 2) - d(3, 2, 2) * d(0, 3, 1),
                         d(3, 2, 2) * d(0, 3, 0) - d(3, 2, 0) * d(0, 3, 2),
                         d(3, 2, 0) * d(0, 3, 1) - d(3, 2, 1) * d(0, 3, 0)};
    int r[4];
    for (int i = 0; i < 4; ++i) r[i] = list[i] - first_point + 1;
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] > 0.0) {
        emit(w, r[0], r[1], r[2]);
        emit(w, r[0], r[2], r[3]);
    } else {
        emit(w, r[0], r[1], r[3]);
        emit(w, r[1], r[2], r[3]);
    }
}

}  // namespace

// ---- the cache ---------------------------------------------------------------------------

int ogl2_part_triangles_ensure(Document* doc, int part) {
    TriangleCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    if (e->valid == 1) return 1;
    ogl2_part_triangles_free(e);

    const int first_face = doc_part_first_face(*doc, part);
    const int last_face = doc_part_last_face(*doc, part);
    const int first_point = doc_part_first_point(*doc, part);
    const int faces = first_face >= 1 && last_face >= first_face ? last_face - first_face + 1 : 0;

    // Sizing from the face lists.
    long long capacity = 0;
    int longest = 0;
    for (int i = 0; i < faces; ++i) {
        int n = 0;
        const int* list = doc_face_index_list_and_count(*doc, 0, first_face + i, &n);
        if (list == nullptr || n < 1) continue;
        int points = 0, holes = 0;
        count_entries(list, n, &points, &holes);
        capacity += std::max(points + 2 * holes - 2, 0);
        longest = std::max(longest, n);
    }
    if (capacity > (INT32_MAX / 3) - 16) return -1;
    e->face_triangles =
        static_cast<int*>(std::calloc(2 * (static_cast<size_t>(faces) + 5), sizeof(int)));
    e->corners =
        static_cast<int*>(std::calloc(3 * (static_cast<size_t>(capacity) + 9), sizeof(int)));
    std::vector<double> coords;
    if (e->face_triangles == nullptr || e->corners == nullptr) {
        ogl2_part_triangles_free(e);
        return -1;
    }
    if (longest > 4) {
        try {
            coords.resize(3 * static_cast<size_t>(longest));  // stays put while GLU holds it
        } catch (const std::bad_alloc&) {
            ogl2_part_triangles_free(e);
            return -1;
        }
    }

    // GLU's tessellator is made for the first face that needs it: most parts
    // have only triangles and quadrilaterals, and a large project has many
    // parts. Without it the entry stays invalid.
    GLUtesselator* tess = nullptr;
    TessWork w;
    w.capacity = static_cast<int>(capacity);
    w.corners = e->corners;
    int next_first = 1;
    for (int i = 0; i < faces; ++i) {
        const int face = first_face + i;
        int n = 0;
        const int* list = doc_face_index_list_and_count(*doc, 0, face, &n);
        w.state = 0;
        w.face_triangles = 0;
        const int written_before = w.written;
        if (list == nullptr || n < 3) {
            // nothing to cut
        } else if (n == 3) {
            emit(&w, list[0] - first_point + 1, list[1] - first_point + 1,
                 list[2] - first_point + 1);
        } else if (n == 4) {
            split_quad(&w, *doc, list, first_point);
        } else if (doc_part_face_normals_build(doc, part) < 0) {
            // no normal, no triangles
        } else if (tess == nullptr && (tess = new_tessellator()) == nullptr) {
            return -2;
        } else {
            double nx = 0, ny = 0, nz = 1;
            doc_part_face_normal(doc, part, face, &nx, &ny, &nz);
            gluTessNormal(tess, nx, ny, nz);
            gluTessBeginPolygon(tess, &w);
            bool in_contour = false;
            for (int k = 0; k < n; ++k) {
                if (list[k] <= 0) {
                    if (in_contour) gluTessEndContour(tess);
                    in_contour = false;
                    continue;
                }
                if (!in_contour) gluTessBeginContour(tess);
                in_contour = true;
                double* c = &coords[3 * static_cast<size_t>(k)];
                point_at(*doc, list[k], c);
                const std::intptr_t rel = list[k] - first_point + 1;
                gluTessVertex(tess, c, reinterpret_cast<void*>(rel));
            }
            if (in_contour) gluTessEndContour(tess);
            gluTessEndPolygon(tess);
        }
        int* run = e->face_triangles + 2 * (i + 1);
        if (w.state == 0) {
            run[0] = next_first;
            run[1] = w.face_triangles;
            next_first += w.face_triangles;
        } else {
            // The face contributes nothing; a fresh tessellator for the rest.
            w.written = written_before;
            run[0] = next_first;
            run[1] = 0;
            if (tess != nullptr) gluDeleteTess(tess);
            tess = nullptr;
        }
    }
    if (tess != nullptr) gluDeleteTess(tess);
    e->count = w.written;
    e->valid = 1;
    return 0;
}

int ogl2_part_triangles_get(const Document& doc, int part, int* count, const int** corners) {
    const TriangleCache* e = entry_of(doc, part);
    if (e == nullptr || e->valid != 1) {
        *count = 0;
        *corners = nullptr;
        return -1;
    }
    *count = e->count;
    *corners = e->corners;
    return 0;
}

int ogl2_face_triangles(const Document& doc, int part, int face, int* count, const int** corners) {
    const TriangleCache* e = entry_of(doc, part);
    const int i = face - doc_part_first_face(doc, part) + 1;
    const int faces = doc_part_last_face(doc, part) - doc_part_first_face(doc, part) + 1;
    if (e == nullptr || e->valid != 1 || i < 1 || i > faces) {
        *count = 0;
        *corners = nullptr;
        return -1;
    }
    const int* run = e->face_triangles + 2 * i;
    *count = run[1];
    // Triangle k of the face at 3k: the view starts one triangle before the first.
    *corners = e->corners + 3 * (run[0] - 1);
    return 0;
}

int ogl2_face_triangle_count(const Document& doc, int part, int face) {
    const TriangleCache* e = entry_of(doc, part);
    const int i = face - doc_part_first_face(doc, part) + 1;
    if (e == nullptr || e->face_triangles == nullptr || i < 1) return 0;
    return e->face_triangles[2 * i + 1];
}

int ogl2_face_triangle_start(const Document& doc, int part, int face) {
    const TriangleCache* e = entry_of(doc, part);
    const int i = face - doc_part_first_face(doc, part) + 1;
    if (e == nullptr || e->face_triangles == nullptr || i < 1) return 0;
    return e->face_triangles[2 * i];
}

const int* ogl2_part_face_runs(const Document& doc, int part) {
    const TriangleCache* e = entry_of(doc, part);
    return e != nullptr && e->valid == 1 ? e->face_triangles : nullptr;
}

int ogl2_face_of_triangle(const Document& doc, int part, int triangle) {
    const TriangleCache* e = entry_of(doc, part);
    if (e == nullptr || e->valid != 1 || triangle < 1 || triangle > e->count) return 0;
    const int first_face = doc_part_first_face(doc, part);
    const int faces = doc_part_last_face(doc, part) - first_face + 1;
    // Search over the runs, which follow one another: first <= t < first +
    // count. The first probe is the face the triangle would lie in if every
    // face had as many triangles as any other (parts of only quadrilaterals
    // or only triangles are found at once); the rest halve the range.
    int lo = 1, hi = faces;
    int mid = faces < 1
                  ? 0
                  : 1 + static_cast<int>(static_cast<long long>(triangle - 1) * faces / e->count);
    while (lo <= hi) {
        const int* run = e->face_triangles + 2 * mid;
        if (triangle < run[0]) {
            hi = mid - 1;
        } else if (triangle >= run[0] + run[1]) {
            lo = mid + 1;
        } else {
            return first_face + mid - 1;
        }
        mid = lo + (hi - lo) / 2;
    }
    return 0;
}

int ogl2_part_triangles_copy(Document* doc, int to, int from) {
    TriangleCache* target = entry_of(doc, to);
    const TriangleCache* source = entry_of(doc, from);
    if (target == nullptr || source == nullptr || target == source) return 0;
    if (source->valid != 1) {
        ogl2_part_triangles_free(target);
        return 0;
    }
    const int faces =
        std::max(doc_part_last_face(*doc, from) - doc_part_first_face(*doc, from) + 1, 0);
    const size_t face_ints = 2 * (static_cast<size_t>(faces) + 5);
    const size_t corner_ints = 3 * (static_cast<size_t>(source->count) + 9);
    ogl2_part_triangles_free(target);
    auto* runs = static_cast<int*>(std::calloc(face_ints, sizeof(int)));
    auto* corners = static_cast<int*>(std::calloc(corner_ints, sizeof(int)));
    if (runs == nullptr || corners == nullptr) {
        std::free(runs);
        std::free(corners);
        return -1;
    }
    if (source->face_triangles)
        std::memcpy(runs, source->face_triangles,
                    2 * (static_cast<size_t>(faces) + 1) * sizeof(int));
    if (source->corners)
        std::memcpy(corners, source->corners,
                    3 * (static_cast<size_t>(source->count) + 1) * sizeof(int));
    target->face_triangles = runs;
    target->corners = corners;
    target->count = source->count;
    target->valid = source->valid;
    return 0;
}

// ---- entries --------------------------------------------------------------------------------

void ogl2_part_triangles_free(TriangleCache* entry) {
    std::free(entry->face_triangles);
    std::free(entry->corners);
    *entry = TriangleCache{};
}

void ogl2_triangle_cache_clear(TriangleCache* entry) {
    *entry = TriangleCache{};
}

void ogl2_triangle_cache_move(TriangleCache* target, TriangleCache* source) {
    *target = *source;
    *source = TriangleCache{};
}

void ogl2_all_triangles_free(Document* doc) {
    if (doc->triangles == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) ogl2_part_triangles_free(&doc->triangles[p]);
}

void ogl2_part_triangles_invalidate(Document* doc, int part) {
    if (part < 1 || part > doc->parts.capacity) return;
    if (doc->triangles != nullptr && doc->triangles[part].valid != 0)
        doc->triangles[part].valid = 0;
    doc_part_vertex_normals_invalidate(doc, part);
}
