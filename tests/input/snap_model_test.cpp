// The snap tests on model geometry over a small scene of boxes, each case in
// a front view and in an axonometry: tie-breaks by view depth, what the
// solid display and Alt make visible, the edge filters, edge centres before
// edge feet, group reference points, the face under the pointer and the
// parallel mark.
#include "input/snap_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/renderer_records.h"
#include "input/pick_state.h"
#include "model/bvh.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "ogl2/services_used.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "fake_view.h"
#include "tests/model/mesh_fixture.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

Point3 operator+(Point3 a, Point3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 operator*(double s, Point3 a) {
    return {s * a.x, s * a.y, s * a.z};
}

struct View {
    const char* name;
    int type;
};
const View kViews[] = {{"front", 2}, {"axonometry", 5}};

// An orthographic view of the type over the window -20..20.
ViewTransform camera_of(int type) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -20, 20, -20, 20, -1000, 1000);
    if (type == 5) {
        ogl2_camera_set_axonometric_view(&vt, 30, 30, nullptr, nullptr);
    } else {
        ogl2_camera_set_standard_view(&vt, type, nullptr, nullptr);
    }
    return vt;
}

// A part of one loose edge (no face).
int add_stick(Document* doc, Point3 a, Point3 b) {
    const int first_point = doc->points.count + 1;
    doc_add_point_xyz(doc, 0, a.x, a.y, a.z);
    doc_add_point_xyz(doc, 0, b.x, b.y, b.z);
    doc_add_edge(doc, 0, first_point, first_point + 1, 0, 0, 1, 1);
    return doc_add_part_with_entry(doc, 0, 1, first_point, first_point + 1, 1, 0, doc->edges.count,
                                   doc->edges.count);
}

int add_box(Document* doc, Point3 lo, Point3 hi) {
    return add_box_part(doc, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
}

// The edge of the part between two part-relative points.
int edge_between(const Document& doc, int part, int a, int b) {
    const int base = doc_part_first_point(doc, part) - 1;
    for (int e = doc_part_first_edge(doc, part); e <= doc_part_last_edge(doc, part); ++e) {
        int s = 0, t = 0;
        doc_edge_points(doc, 0, e, &s, &t);
        if ((s == base + a && t == base + b) || (s == base + b && t == base + a)) return e;
    }
    return 0;
}

// A started document beside a 3D view, one pick in a view of the scene.
class SnapModel : public testing::Test {
protected:
    std::unique_ptr<StartedDocument> owned;
    Document* doc = nullptr;
    FakeFrame frame;
    PickState state{};
    PointInputSettings settings{};
    PickContext pick{};
    SnapResult result{};
    ViewTransform vt{};
    Point3 away{}, right{}, up{};  // the view's axes: into the screen, right, up

    void TearDown() override {
        pick_state_free(&state);
        pick_edge_visibility_filter(1);
    }
    // A fresh document and the view of the type.
    void look(int type) {
        owned = std::make_unique<StartedDocument>();
        doc = owned->d;
        vt = camera_of(type);
        ogl2_camera_view_direction(&vt, &away);
        ogl2_camera_right_axis(&vt, &right);
        ogl2_camera_up_axis(&vt, &up);
        pick = PickContext{};
        pick.view = vt;
        pick.camera = &pick.view;
        pick.view_type = type;
        geom_plane_axes(type, &pick.plane_axes[0], &pick.plane_axes[1], &pick.plane_axes[2]);
        pick.pick_radius = 0.1;
    }
    Point3 view_of(Point3 p) const {
        Point3 v{};
        ogl2_camera_project_point(&vt, &v, &p);
        return v;
    }
    // The cursor at a model point's view position, moved by (dx, dy).
    void aim(Point3 p, double dx = 0, double dy = 0) {
        const Point3 v = view_of(p);
        pick.cursor_x = pick.snapped_x = v.x + dx;
        pick.cursor_y = pick.snapped_y = v.y + dy;
        result = SnapResult{};
    }
    void display(bool solid, bool alt) {
        frame.view.args.flags = solid ? (frame.view.args.flags | kRenderSolid)
                                      : (frame.view.args.flags & ~kRenderSolid);
        pick.alt = alt ? 1 : 0;
    }
    int points_snap(uint64_t mode) {
        state.snap_mode = mode;
        snap_points_of_parts(doc, &pick, &result, &settings, &state, nullptr, 0);
        return result.kind;
    }
    int edges_snap(uint64_t mode) {
        state.snap_mode = mode;
        result = SnapResult{};
        snap_body_edges(doc, &pick, &result, &settings, &state, nullptr, 0);
        return result.kind;
    }
};

TEST_F(SnapModel, PointsTieOnDepthAndNeedToBeSeenWithSolidDisplay) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        // Part 1 far behind, with a corner exactly behind part 2's first
        // corner; part 3 small and hidden behind part 2.
        const Point3 o{0, 0, 0};
        add_box(doc, (-1) * Point3{1, 1, 1} + 10 * away, o + 10 * away);
        const int front = add_box(doc, {0, 0, 0}, {4, 1, 4});
        const Point3 b0 = Point3{1.5, 0.25, 1.5} + 5 * away;
        const int hidden = add_box(doc, b0, Point3{2.5, 0.75, 2.5} + 5 * away);

        display(false, false);
        aim(o, 0.01, 0.01);
        EXPECT_EQ(points_snap(kSnapPoints), 3) << "the nearer of two at one place";
        EXPECT_EQ(result.part, front);
        EXPECT_EQ(result.point, doc_part_first_point(*doc, front));
        EXPECT_EQ(result.flags, kSnapPoints);
        EXPECT_EQ(result.caption, 19602);
        EXPECT_NEAR(pick.snapped.x, 0, 1e-12);
        EXPECT_NEAR(pick.snapped_x, view_of(o).x, 1e-9);

        const struct {
            const char* what;
            bool solid, alt;
            int kind;
        } cases[] = {
            {"solid: hidden behind a face", true, false, 0},
            {"solid with Alt", true, true, 3},
            {"no solid", false, false, 3},
            {"no solid, Alt asks for visibility", false, true, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            display(c.solid, c.alt);
            aim(b0, 0.01, 0.01);
            EXPECT_EQ(points_snap(kSnapPoints), c.kind);
            if (c.kind != 0) {
                EXPECT_EQ(result.point, doc_part_first_point(*doc, hidden));
            }
        }
    }
}

TEST_F(SnapModel, EdgeCentresAndFeetOfHiddenEdges) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        add_box(doc, {0, 0, 0}, {4, 1, 4});
        const Point3 b0 = Point3{1.5, 0.25, 1.5} + 5 * away;
        const int hidden = add_box(doc, b0, Point3{2.5, 0.75, 2.5} + 5 * away);
        const int edge = edge_between(*doc, hidden, 1, 2);  // from b0 along x
        const Point3 centre = b0 + Point3{0.5, 0, 0};

        const struct {
            const char* what;
            bool solid, alt;
            uint64_t mode;
            int kind;
        } cases[] = {
            {"solid: the centre of a hidden edge", true, false, kSnapEdgeCentres, 0},
            {"solid with Alt: the centre", true, true, kSnapEdgeCentres, 4},
            {"no solid, Alt: centres are never tested", false, true, kSnapEdgeCentres, 4},
            {"no solid, Alt: a foot must be seen", false, true, kSnapEdges, 0},
            {"no solid: the foot", false, false, kSnapEdges, 5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            display(c.solid, c.alt);
            aim(centre, 0.01, 0.01);
            EXPECT_EQ(edges_snap(c.mode), c.kind);
            if (c.kind != 0) {
                EXPECT_EQ(result.edge, edge);
                EXPECT_EQ(result.part, hidden);
                EXPECT_EQ(result.flags, c.kind == 4 ? kSnapEdgeCentres : kSnapEdges);
            }
        }
        // The foot lies on the model edge under the cursor.
        display(false, false);
        aim(centre, 0.2, 0);
        state.snap_mode = kSnapEdges;
        pick.pick_radius = 0.3;
        ASSERT_EQ(snap_edges_all_parts(doc, &pick, &result, &settings, &state), 1);
        EXPECT_EQ(result.edge, edge);
        EXPECT_NEAR(pick.snapped.y, b0.y, 1e-9);
        EXPECT_NEAR(pick.snapped.z, b0.z, 1e-9);
        const Point3 along = view_of(b0 + Point3{1, 0, 0}), from = view_of(b0);
        const Point3 foot = view_of(pick.snapped);
        EXPECT_NEAR((foot.x - pick.cursor_x) * (along.x - from.x) +
                        (foot.y - pick.cursor_y) * (along.y - from.y),
                    0, 1e-9)
            << "the cursor's foot on the edge";
        EXPECT_NEAR(pick.snapped_x, foot.x, 1e-9);
    }
}

TEST_F(SnapModel, EdgeFiltersAndCentresBeforeFeet) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        display(false, false);
        const int box = add_box(doc, {0, 0, 0}, {4, 1, 4});
        const int front_edge = edge_between(*doc, box, 1, 2);
        const Point3 on_front = {1, 0, 0};

        // Edge filter 2 leaves out edges whose start is negative; 3 keeps
        // only those.
        int s = 0, t = 0;
        doc_edge_points(*doc, 0, front_edge, &s, &t);
        doc_edge_set_points(doc, 0, front_edge, -s, t);
        for (int filter : {1, 2, 3}) {
            SCOPED_TRACE(filter);
            pick_edge_visibility_filter(filter);
            aim(on_front, 0, 0.01);
            edges_snap(kSnapEdges);
            if (filter == 2) {
                EXPECT_NE(result.edge, front_edge);
            } else {
                EXPECT_EQ(result.edge, front_edge);
            }
        }
        pick_edge_visibility_filter(1);

        // Edges bordering no face, with and without 0x10000000.
        const Point3 s0 = Point3{6, 0, -3};
        const int stick = add_stick(doc, s0, s0 + Point3{2, 0, 0});
        aim(s0 + Point3{1, 0, 0}, 0, 0.01);
        EXPECT_EQ(edges_snap(kSnapEdges), 5);
        EXPECT_EQ(result.part, stick);
        edges_snap(kSnapEdges | kSnapFaceEdgesOnly);
        EXPECT_NE(result.part, stick);

        // An earlier edge's centre keeps a later, nearer edge's foot out.
        const Point3 m = Point3{-5, 0, -5};
        add_stick(doc, m + (-1) * right, m + right);
        const Point3 beside = m + 0.03 * right + (-2) * away;
        const int later = add_stick(doc, beside + (-1) * up, beside + up);
        aim(m, 0.03, 0);
        EXPECT_EQ(edges_snap(kSnapEdges | kSnapEdgeCentres), 4);
        EXPECT_EQ(edges_snap(kSnapEdges), 5);
        EXPECT_EQ(result.part, later);
    }
}

TEST_F(SnapModel, GroupReferencePointsTakeTheFirstWithinTheAperture) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        display(false, false);
        const int part = add_box(doc, {0, 0, 0}, {4, 1, 4});
        const int members[] = {0, part};
        const int g = doc_group_new(doc, 1, members);
        ASSERT_GT(g, 0);
        // The second point lies at the working depth right under the
        // cursor; the first a little beside it in the view, far behind.
        pick.cursor_x = 1;
        pick.cursor_y = 1;
        Point3 under{};
        ogl2_view_point_to_model_at_depth(*doc, view.type, &vt, 1, 1, 0, &under);
        const Point3 beside = under + 0.05 * right + 5 * away;
        ASSERT_EQ(doc_group_set_ref_point(doc, g, 1, beside.x, beside.y, beside.z, 0), 0);
        doc_group_ref_point_count(doc, g, 1);
        ASSERT_EQ(doc_group_set_ref_point(doc, g, 2, under.x, under.y, under.z, 0), 0);
        doc_group_ref_point_count(doc, g, 2);

        aim(under);
        EXPECT_EQ(points_snap(kSnapGroupRefPoints), 26);
        EXPECT_EQ(result.group, g);
        EXPECT_EQ(result.group_ref_point, 1) << "the first, not the nearest";
        EXPECT_EQ(result.flags, kSnapGroupRefPoints);
        EXPECT_NEAR(pick.snapped.x, beside.x, 1e-12);

        // With the plane constraint on, the first is too far from the
        // working depth: the test ends without looking at the second.
        pick_constraint_set(&state, 1, view.type == 2 ? 2 : 1, 0);
        aim(under);
        state.snap_mode = kSnapGroupRefPoints;
        EXPECT_EQ(snap_group_reference_points(doc, &pick, &result, &settings, &state), 1);
        EXPECT_EQ(result.kind, 0);
        pick_constraint_clear(&state);

        // A part's reference point found after it replaces it.
        ASSERT_GE(doc_part_add_ref_point(doc, part, beside.x, beside.y, beside.z, 0), 1);
        aim(under);
        EXPECT_EQ(points_snap(kSnapGroupRefPoints | kSnapRefPoints), 2);
        EXPECT_EQ(result.part, part);
        EXPECT_EQ(result.ref_point, 1);
        EXPECT_EQ(result.group, 0);
        EXPECT_EQ(result.flags, kSnapRefPoints);
    }
}

TEST_F(SnapModel, TheFaceThePickRayMeetsFirst) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        display(true, false);
        const int box = add_box(doc, {0, 0, 0}, {4, 1, 4});
        // The front face in the front view, the top face in the axonometry.
        const Point3 target = view.type == 2 ? Point3{2, 0, 2} : Point3{2, 0.5, 4};
        const Point3 normal = view.type == 2 ? Point3{0, -1, 0} : Point3{0, 0, 1};

        // A square in front of the box whose back or front faces the viewer.
        const Point3 c = target + (-2) * away;
        const std::vector<Pt> corners = {
            {(c + (-1) * right + (-1) * up).x, (c + (-1) * right + (-1) * up).y,
             (c + (-1) * right + (-1) * up).z},
            {(c + right + (-1) * up).x, (c + right + (-1) * up).y, (c + right + (-1) * up).z},
            {(c + right + up).x, (c + right + up).y, (c + right + up).z},
            {(c + (-1) * right + up).x, (c + (-1) * right + up).y, (c + (-1) * right + up).z}};
        const int away_square = add_mesh_part(doc, corners, {{4, 3, 2, 1}});
        aim(target);
        state.snap_mode = kSnapFaces;
        snap_face(doc, &pick, &result, &settings, &state, nullptr, 0);
        ASSERT_EQ(result.kind, 15) << "its back does not count";
        EXPECT_EQ(result.part, box);
        EXPECT_EQ(result.flags, kSnapFaces);
        EXPECT_NEAR(result.vector.x, normal.x, 1e-9);
        EXPECT_NEAR(result.vector.y, normal.y, 1e-9);
        EXPECT_NEAR(result.vector.z, normal.z, 1e-9);
        EXPECT_NEAR(pick.snapped.x, target.x, 1e-9);
        EXPECT_NEAR(pick.snapped.y, target.y, 1e-9);
        EXPECT_NEAR(pick.snapped.z, target.z, 1e-9);
        (void)away_square;

        const int facing_square = add_mesh_part(doc, corners, {{1, 2, 3, 4}});
        doc_model_bvh_free(doc);  // the hierarchy over the parts is built anew
        aim(target);
        snap_face(doc, &pick, &result, &settings, &state, nullptr, 0);
        EXPECT_EQ(result.part, facing_square);

        // The face centre of a hidden face is not taken with the solid display.
        aim(Point3{2, 0.5, 0});  // centre of the bottom face
        state.snap_mode = kSnapFaceCentres;
        const int hit = snap_face_centre(doc, &pick, &result, &settings, &state, nullptr, 0);
        if (view.type == 2) {
            // Seen edge-on from the front, it is covered by the front face.
            EXPECT_EQ(hit, 1);
        }
        display(false, false);
        aim(Point3{2, 0.5, 0});
        EXPECT_EQ(snap_face_centre(doc, &pick, &result, &settings, &state, nullptr, 0), 0);
        EXPECT_EQ(result.kind, 22);
        EXPECT_EQ(result.part, box);
    }
}

// A part whose layer is hidden is not there for the snap, though the layer
// stays selectable: none of its points, edges, faces or face centres is
// found where each is found while the layer is shown.
TEST_F(SnapModel, NothingOfAPartOnAHiddenLayer) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        display(false, false);
        const int box = add_box(doc, {0, 0, 0}, {4, 1, 4});
        const int layer = doc_part_layer(doc, box);
        const Point3 face = view.type == 2 ? Point3{2, 0, 2} : Point3{2, 0.5, 4};
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(shown ? "shown" : "hidden");
            doc_layer_set_visible(doc, layer, shown ? 1 : 0);
            ASSERT_TRUE(doc_layer_is_selectable(*doc, layer));
            aim({0, 0, 0}, 0.01, 0.01);
            EXPECT_EQ(points_snap(kSnapPoints), shown ? 3 : 0);
            aim({1, 0, 0});
            EXPECT_EQ(edges_snap(kSnapEdges), shown ? 5 : 0);
            aim(face);
            state.snap_mode = kSnapFaces;
            snap_face(doc, &pick, &result, &settings, &state, nullptr, 0);
            EXPECT_EQ(result.kind, shown ? 15 : 0);
            aim(face);
            state.snap_mode = kSnapFaceCentres;
            snap_face_centre(doc, &pick, &result, &settings, &state, nullptr, 0);
            EXPECT_EQ(result.kind, shown ? 22 : 0);
            EXPECT_EQ(result.part, shown ? box : 0);
        }
    }
}

TEST_F(SnapModel, AnEdgeParallelToTheReferenceAngleIsMarked) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        look(view.type);
        display(false, false);
        const int box = add_box(doc, {0, 0, 0}, {4, 1, 4});
        const int front_edge = edge_between(*doc, box, 1, 2);  // along x
        const struct {
            double reference;
            bool marked;
        } cases[] = {{0.5, true}, {-0.9, true}, {180.4, true}, {1.5, false}, {90, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reference);
            state.reference_angle = c.reference;
            aim(Point3{1, 0, 0}, 0, 0.01);
            edges_snap(kSnapEdges | kSnapParallelEdges);
            ASSERT_EQ(result.edge, front_edge);
            EXPECT_EQ((result.flags & kSnapParallelEdges) != 0, c.marked);
        }
    }
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(SnapModel, AnEdgeReachingBehindThePerspectiveEyeIsCutAtTheNearDistance) {
    look(2);
    // A perspective camera at the origin looking along +y.
    vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewPerspective, -10, 10, -10, 10, 0.1, 1000);
    vt.near_limit = 0.1;
    const Point3 eye{0, 0, 0}, target{0, 1, 0};
    ogl2_camera_set_look_at(&vt, &eye, &target);
    pick.view = vt;
    pick.view_type = 6;
    display(false, false);
    const int stick = add_stick(doc, {1, -5, 0}, {1, 10, 0});
    const Point3 at{1, 4, 0};
    aim(at);
    EXPECT_EQ(edges_snap(kSnapEdges), 5);
    EXPECT_EQ(result.part, stick);
    EXPECT_NEAR(pick.snapped.x, at.x, 1e-9);
    EXPECT_NEAR(pick.snapped.y, at.y, 1e-9);
    EXPECT_NEAR(pick.snapped.z, at.z, 1e-9);
}

}  // namespace KV_FILE_ID
