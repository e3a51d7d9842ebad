// The hidden-line extraction on small scenes built through the model: which
// pieces of which edges come out visible or hidden, where edges are cut, the
// running lengths of dash patterns, and the single ray cast.
#include "drawing2d/hidden_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "foundation/renderer_records.h"
#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// An orthographic standard view (1 top, 2 front) or axonometry (5) over
// the window -w..w.
ViewTransform ortho(int type, double w = 10, double pitch = 30, double yaw = 30) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -w, w, -w, w, -1000, 1000);
    if (type == 5) {
        ogl2_camera_set_axonometric_view(&vt, pitch, yaw, nullptr, nullptr);
    } else {
        ogl2_camera_set_standard_view(&vt, type, nullptr, nullptr);
    }
    return vt;
}

// A perspective camera at the origin looking along +y, near distance 0.1,
// window -10..10 at unit distance.
ViewTransform perspective() {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewPerspective, -10, 10, -10, 10, 0.1, 1000);
    vt.near_limit = 0.1;
    const Point3 eye{0, 0, 0}, target{0, 1, 0};
    ogl2_camera_set_look_at(&vt, &eye, &target);
    return vt;
}

// A part of loose edges without faces along the points, one edge between
// each two neighbours, all with the pen; answers the part.
int add_polyline(Document* doc, const std::vector<Pt>& pts, int pen) {
    const int first_point = doc->points.count + 1;
    for (const Pt& p : pts) doc_add_point_xyz(doc, 0, p[0], p[1], p[2]);
    const int first_edge = doc->edges.count + 1;
    for (size_t i = 1; i < pts.size(); ++i)
        doc_add_edge(doc, 0, first_point + int(i) - 1, first_point + int(i), 0, 0, 1, pen);
    const int p = doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, 1, 0,
                                          first_edge, doc->edges.count);
    doc_part_set_smoothing_angle(doc, p, 10);
    return p;
}

// The edge of the part between the two part-relative points.
int edge_between(const Document& doc, int part, int a, int b) {
    const int base = doc_part_first_point(doc, part) - 1;
    for (int e = doc_part_first_edge(doc, part); e <= doc_part_last_edge(doc, part); ++e) {
        int s = 0, t = 0;
        doc_edge_points(doc, 0, e, &s, &t);
        if ((s == base + a && t == base + b) || (s == base + b && t == base + a)) return e;
    }
    return 0;
}

// Gives an edge a pen of its own, and optionally the sign flag on its start
// (smooth) or end (never drawn).
void mark_edge(Document* doc, int edge, int pen, int start_sign = 1, int end_sign = 1) {
    doc_edge_set_linetype_pen(doc, 0, edge, 1, pen);
    int s = 0, t = 0;
    doc_edge_points(*doc, 0, edge, &s, &t);
    doc_edge_set_points(doc, 0, edge, start_sign * s, end_sign * t);
}

struct Seg {
    double x0, y0, x1, y1;
};

// The outputs of one extraction, freed as the caller must free them.
struct Drawing {
    HiddenLineSegment* visible = nullptr;
    HiddenLineSegment* hidden = nullptr;
    HiddenPoint* points = nullptr;
    int point_count = -1, visible_count = -1, hidden_count = -1;
    int result = 99;

    Drawing(Document* doc, const ViewTransform& vt, int type, const IntList* parts = nullptr) {
        result =
            hidden_visible_edges(doc, parts, 0, 0, &visible, &hidden, &point_count, &visible_count,
                                 &hidden_count, &points, type, 0, 0, &vt, 0, 0);
    }
    ~Drawing() {
        std::free(visible);
        std::free(hidden);
        std::free(points);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // The segments of one pen, each with its ends in ascending order, sorted.
    static std::vector<Seg> of_pen(const HiddenLineSegment* list, int count, const HiddenPoint* pts,
                                   int pen) {
        std::vector<Seg> out;
        for (int i = 1; i <= count; ++i) {
            if (list[i].pen != pen) continue;
            HiddenPoint a = pts[list[i].startPoint], b = pts[list[i].endPoint];
            if (b.x < a.x - 1e-9 || (std::fabs(b.x - a.x) <= 1e-9 && b.y < a.y)) std::swap(a, b);
            out.push_back({a.x, a.y, b.x, b.y});
        }
        std::sort(out.begin(), out.end(), [](const Seg& a, const Seg& b) {
            return a.x0 != b.x0 ? a.x0 < b.x0 : (a.y0 != b.y0 ? a.y0 < b.y0 : a.x1 < b.x1);
        });
        return out;
    }
    std::vector<Seg> visible_of(int pen) const {
        return of_pen(visible, visible_count, points, pen);
    }
    std::vector<Seg> hidden_of(int pen) const { return of_pen(hidden, hidden_count, points, pen); }
};

void expect_segments(const std::vector<Seg>& got, const std::vector<Seg>& want, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x0, want[i].x0, 1e-6) << i;
        EXPECT_NEAR(got[i].y0, want[i].y0, 1e-6) << i;
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-6) << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, 1e-6) << i;
    }
}

constexpr int kPen = 7;  // the pen of the edge a case looks at

// A cube from 0 to 1 with the front bottom edge (y = 0, z = 0) marked.
int cube_with_marked_edge(Document* doc, int end_sign) {
    const int p = add_box_part(doc, {0, 0, 0}, {1, 1, 1});
    mark_edge(doc, edge_between(*doc, p, 1, 2), kPen, 1, end_sign);
    return p;
}

// Two faces meeting in an edge from (0, 0, 1) to (1, 0, 1), marked as a
// smooth edge: the upper face rises behind the lower one (both turned to a
// front view) or folds forward over it (turned away).
void smooth_fold(Document* doc, bool folded_forward) {
    const double y = folded_forward ? -1 : 0.5, z = folded_forward ? 0.5 : 2;
    const int p =
        add_mesh_part(doc, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, y, z}, {1, y, z}},
                      {{1, 2, 3, 4}, {4, 3, 6, 5}});
    mark_edge(doc, edge_between(*doc, p, 3, 4), kPen, -1, 1);
}

// One part of two shells: a plank, its long edges marked, that dives from
// (x, -1, 2) to (x, 3, -2) for x = 0.9 and 1.1 through the top face of the
// box from (0, -0.5, 0) to (2, 2.5, 1). The plank's face comes first and
// the box's top face right after it in the part's triangle list.
void plank_through_a_box_of_its_own_part(Document* doc) {
    std::vector<Pt> p;
    for (int k = 0; k < 8; ++k)
        p.push_back(Pt{(k & 1) ? 2.0 : 0.0, (k & 2) ? 2.5 : -0.5, (k & 4) ? 1.0 : 0.0});
    for (const Pt& q : {Pt{0.9, -1, 2}, Pt{1.1, -1, 2}, Pt{1.1, 3, -2}, Pt{0.9, 3, -2}})
        p.push_back(q);
    const int part = add_mesh_part(doc, p,
                                   {{9, 10, 11, 12},
                                    {5, 6, 8, 7},
                                    {1, 3, 4, 2},
                                    {1, 2, 6, 5},
                                    {3, 7, 8, 4},
                                    {1, 5, 7, 3},
                                    {2, 4, 8, 6}});
    mark_edge(doc, edge_between(*doc, part, 12, 9), kPen);
    mark_edge(doc, edge_between(*doc, part, 10, 11), kPen);
}

TEST(HiddenLines, EdgesOfSmallScenes) {
    struct Case {
        const char* what;
        std::function<ViewTransform(Document*)> scene;
        int type;
        int pen;
        std::vector<Seg> visible, hidden;
    };
    const Case cases[] = {
        {"a cube face-on: the front edges seen, the back ones hidden, the sides nothing",
         [](Document* d) {
             add_box_part(d, {0, 0, 0}, {1, 1, 1});
             return ortho(2);
         },
         2,
         1,
         {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}},
         {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}}},
        {"an edge whose end carries the sign flag is never drawn",
         [](Document* d) {
             cube_with_marked_edge(d, -1);
             return ortho(2);
         },
         2,
         kPen,
         {},
         {}},
        {"the same edge without the flag is drawn",
         [](Document* d) {
             cube_with_marked_edge(d, 1);
             return ortho(2);
         },
         2,
         kPen,
         {{0, 0, 1, 0}},
         {}},
        {"a smooth edge between two front faces gives nothing",
         [](Document* d) {
             smooth_fold(d, false);
             return ortho(2);
         },
         2,
         kPen,
         {},
         {}},
        {"a smooth edge on the silhouette is drawn",
         [](Document* d) {
             smooth_fold(d, true);
             return ortho(2);
         },
         2,
         kPen,
         {{0, 1, 1, 1}},
         {}},
        {"an edge through a box's top face is cut there and hidden below it",
         [](Document* d) {
             add_box_part(d, {0, -0.5, 0}, {2, 2.5, 1});
             add_polyline(d, {{1, -1, 2}, {1, 3, -2}}, kPen);
             return ortho(1);
         },
         1,
         kPen,
         {{1, -1, 1, 0}, {1, 2.5, 1, 3}},
         {{1, 0, 1, 2.5}}},
        {"edges through a face of their own part are cut there all the same",
         [](Document* d) {
             plank_through_a_box_of_its_own_part(d);
             return ortho(1);
         },
         1,
         kPen,
         {{0.9, -1, 0.9, 0}, {0.9, 2.5, 0.9, 3}, {1.1, -1, 1.1, 0}, {1.1, 2.5, 1.1, 3}},
         {{0.9, 0, 0.9, 2.5}, {1.1, 0, 1.1, 2.5}}},
        {"an edge behind a box is cut where it crosses the box's outline",
         [](Document* d) {
             add_box_part(d, {1, -2, 0}, {2, -1, 1});
             add_polyline(d, {{0, 0, 0.5}, {3, 0, 0.5}}, kPen);
             return ortho(2);
         },
         2,
         kPen,
         {{0, 0.5, 1, 0.5}, {2, 0.5, 3, 0.5}},
         {{1, 0.5, 2, 0.5}}},
        {"an edge in front of a box stays whole",
         [](Document* d) {
             add_box_part(d, {1, 1, 0}, {2, 2, 1});
             add_polyline(d, {{0, 0, 0.5}, {3, 0, 0.5}}, kPen);
             return ortho(2);
         },
         2,
         kPen,
         {{0, 0.5, 3, 0.5}},
         {}},
        {"the near plane's cut through a box acts as its outline",
         [](Document* d) {
             add_box_part(d, {0.5, -10, -3}, {3, 4, 3});
             add_polyline(d, {{-1, 6, 0}, {100, 6, 0}}, kPen);
             return perspective();
         },
         6,
         kPen,
         {{-1.0 / 6, 0, 0.125, 0}, {5, 0, 10, 0}},
         {{0.125, 0, 5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedDocument d;
        const ViewTransform vt = c.scene(d.d);
        Drawing out(d.d, vt, c.type);
        ASSERT_EQ(out.result, 0);
        expect_segments(out.visible_of(c.pen), c.visible, "visible");
        expect_segments(out.hidden_of(c.pen), c.hidden, "hidden");
    }
}

TEST(HiddenLines, ACubeInAxonometryHidesTheThreeEdgesOfItsBackCorner) {
    for (const double yaw : {30.0, 120.0, 210.0, 300.0}) {
        SCOPED_TRACE(yaw);
        StartedDocument d;
        add_box_part(d.d, {0, 0, 0}, {1, 1, 1});
        Drawing out(d.d, ortho(5, 10, 35, yaw), 5);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(out.visible_count, 9);
        EXPECT_EQ(out.hidden_count, 3);
    }
}

TEST(HiddenLines, TheFirstPieceMayBeHiddenAndComesFirst) {
    StartedDocument d;
    add_box_part(d.d, {1, -2, 0}, {2, -1, 1});
    add_polyline(d.d, {{1.5, 0, 0.5}, {3, 0, 0.5}}, kPen);
    const ViewTransform vt = ortho(2);

    // The cut points of the edge by itself: hidden from t = 0 to 1/3.
    OccluderIndex occ;
    ASSERT_EQ(hidden_build_occluders(d.d, &occ, &vt, nullptr, nullptr, nullptr), 0);
    TraversalStacks stacks;
    ASSERT_EQ(hidden_alloc_stacks(d.d, &stacks, &occ), 0);
    const Point3 a{1.5, 0, 0.5}, b{3, 0, 0.5};
    HiddenPiece* pieces = nullptr;
    int capacity = 0, count = 0;
    ASSERT_EQ(hidden_split_edge(d.d, &count, &capacity, &pieces, &a, &b, &vt, &occ, &stacks,
                                nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(count, -2);
    EXPECT_NEAR(pieces[0].t, 0.0, 1e-9);
    EXPECT_NEAR(pieces[1].t, 1.0 / 3, 1e-9);
    EXPECT_NEAR(pieces[2].t, 1.0, 1e-9);
    EXPECT_NEAR(pieces[1].point.x, 2.0, 1e-9);
    std::free(pieces);
    hidden_free_stacks(&stacks);
    hidden_free_occluders(&occ);

    // In the drawing the hidden piece is appended first.
    Drawing out(d.d, vt, 2);
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(out.hidden_of(kPen).size(), 1u);
    ASSERT_EQ(out.visible_of(kPen).size(), 1u);
    int hidden_first = 0, visible_first = 0;
    for (int i = 1; i <= out.hidden_count; ++i)
        if (out.hidden[i].pen == kPen) hidden_first = out.hidden[i].startPoint;
    for (int i = 1; i <= out.visible_count; ++i)
        if (out.visible[i].pen == kPen) visible_first = out.visible[i].startPoint;
    EXPECT_LT(hidden_first, visible_first);
}

TEST(HiddenLines, DashPhasesRunOnAlongTheChain) {
    // Two collinear edges chained: the second runs from length 100 to 300.
    // A box in front hides it from x = 150, a quarter of the way.
    StartedDocument d;
    add_box_part(d.d, {150, -20, -5}, {400, -10, 5});
    add_polyline(d.d, {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}}, kPen);
    Drawing out(d.d, ortho(2, 500), 2);
    ASSERT_EQ(out.result, 0);
    std::vector<std::pair<double, double>> seen, hidden;
    for (int i = 1; i <= out.visible_count; ++i)
        if (out.visible[i].pen == kPen)
            seen.emplace_back(out.visible[i].dashStart, out.visible[i].dashEnd);
    for (int i = 1; i <= out.hidden_count; ++i)
        if (out.hidden[i].pen == kPen)
            hidden.emplace_back(out.hidden[i].dashStart, out.hidden[i].dashEnd);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].first, 0, 1e-9);
    EXPECT_NEAR(seen[0].second, 100, 1e-9);
    EXPECT_NEAR(seen[1].first, 100, 1e-9);
    EXPECT_NEAR(seen[1].second, 150, 1e-9);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(hidden[0].first, 150, 1e-9);
    EXPECT_NEAR(hidden[0].second, 300, 1e-9);
}

TEST(HiddenLines, ListedPartsAndEmptyDocuments) {
    StartedDocument d;
    {
        Drawing out(d.d, ortho(2), 2);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.point_count, 0);
        EXPECT_EQ(out.visible_count, 0);
        EXPECT_EQ(out.hidden_count, 0);
    }
    // Only the listed part is drawn and only it occludes: the stick behind
    // the box comes out whole.
    add_box_part(d.d, {1, -2, 0}, {2, -1, 1});
    const int stick = add_polyline(d.d, {{0, 0, 0.5}, {3, 0, 0.5}}, kPen);
    IntList list{};
    array_int_append(stick, &list);
    Drawing out(d.d, ortho(2), 2, &list);
    array_free(&list);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(out.visible_count, 1);
    EXPECT_EQ(out.hidden_count, 0);
    expect_segments(out.visible_of(kPen), {{0, 0.5, 3, 0.5}}, "whole");
}

TEST(HiddenLines, ADrawingAfterAnEditSeesTheModelAsItIsThen) {
    // The box first stands beside the stick, then is moved in front of its
    // middle: the second drawing must walk the box's new triangles, not
    // what the first drawing found.
    StartedDocument d;
    const int box = add_box_part(d.d, {5, -2, 0}, {6, -1, 1});
    add_polyline(d.d, {{0, 0, 0.5}, {3, 0, 0.5}}, kPen);
    const ViewTransform vt = ortho(2);
    {
        Drawing out(d.d, vt, 2);
        ASSERT_EQ(out.result, 0);
        expect_segments(out.visible_of(kPen), {{0, 0.5, 3, 0.5}}, "before");
        expect_segments(out.hidden_of(kPen), {}, "before");
    }
    for (int k = doc_part_first_point(*d.d, box); k <= doc_part_last_point(*d.d, box); ++k) {
        Point3 q{};
        doc_point_xyz(*d.d, 0, k, &q);
        doc_set_point_raw(d.d, 0, k, q.x - 4, q.y, q.z);
    }
    doc_part_update_derived(d.d, box, 0, 0, 0, 0, 0, 1, 1);
    Drawing out(d.d, vt, 2);
    ASSERT_EQ(out.result, 0);
    expect_segments(out.visible_of(kPen), {{0, 0.5, 1, 0.5}, {2, 0.5, 3, 0.5}}, "after");
    expect_segments(out.hidden_of(kPen), {{1, 0.5, 2, 0.5}}, "after");
}

// Filters of the casts: leaves out one part.
int all_but(Document*, int part, void* data) {
    return part != *static_cast<int*>(data);
}

TEST(HiddenLines, ACastRayTellsWhetherAPointIsSeen) {
    StartedDocument d;
    int front = add_box_part(d.d, {0, 0, 0}, {1, 1, 1});
    add_box_part(d.d, {0, 3, 0}, {1, 4, 1});
    TraversalStacks stacks;
    ASSERT_EQ(hidden_alloc_stacks(d.d, &stacks, nullptr), 0);
    const struct {
        const char* what;
        Point3 point;
        ViewTransform vt;
        bool leave_front_out;
        int want;
    } cases[] = {
        {"on the front face", {0.5, 0, 0.5}, ortho(2), false, 1},
        {"on the back face", {0.5, 1, 0.5}, ortho(2), false, 0},
        {"on the box behind", {0.5, 3, 0.5}, ortho(2), false, 0},
        {"on the box behind, the front box left out", {0.5, 3, 0.5}, ortho(2), true, 1},
        {"on the top face from above", {0.5, 0.5, 1}, ortho(1), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hidden_cast_ray(d.d, &c.point, &c.vt, &stacks,
                                  c.leave_front_out ? all_but : nullptr, nullptr, &front),
                  c.want);
    }
    hidden_free_stacks(&stacks);
}

}  // namespace KV_FILE_ID
