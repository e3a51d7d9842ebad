// Extrusion of profiles into solids, slabs, tests on part lists and the
// face copy engine. The tables are checked after every case.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/grow_array.h"
#include "geometry_builder.h"
#include "model/extrusion.h"
#include "input/newest_items.h"
#include "input/selection_set.h"
#include "ogl2/services_used.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_frame.h"
#include "projectfile/undo.h"
#include "model_fixture.h"
#include "part_fixture.h"
#include "solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class Extrusion : public ModelTest {
protected:
    // Each test starts from the fixture's document with the newest-items and selection-set state
    // emptied. These calls take no document, so that state would otherwise carry over between
    // tests.
    void SetUp() override {
        ModelTest::SetUp();
        pick_newest_free();
        pick_free_selection_sets();
        // Snapshots on but no work folder: every checkpoint still counts in
        // the ring.
        d->settings.Undo_flag = 1;
        // A depth of 100 is well above the three checkpoints counted in TurnedCopiesAboutZ.
        d->settings.Undo_tiefe = 100;
        projfile_undo_snapshots_armed(1);
    }
    void TearDown() override {
        pick_newest_free();
        pick_free_selection_sets();
        for (IntList& l : lists_) array_free(&l);
        // The modified flag is cleared so the next test starts with an unmodified project.
        projfile_modified_flag(0);
    }
    // An IntList that the fixture frees.
    IntList* list(const std::vector<int>& values) {
        // Values are appended in order, so the list reads back exactly as given.
        IntList& l = lists_.emplace_back();
        for (int v : values) array_int_append(v, &l);
        return &l;
    }
    // The positive entries of the faces, face after face.
    IntList* points_of(const IntList* faces) {
        IntList* out = list({});
        // The points are collected face after face with repeats kept. Two faces sharing two points
        // give 8 entries, not 6 (see CopyOfFacesSharingAnEdgeMergesTheEdge).
        doc_faces_collect_points(*d, faces, out, 0);
        return out;
    }
    Point3 world(int point) {
        Point3 p{};
        doc_point_xyz(*d, 0, point, &p);
        return p;
    }
    // Centre of a face's positive entries (world).
    Point3 face_centre(int face) {
        Point3 c{};
        int n = 0;
        for (int e : face_entries(*d, face)) {
            // Entries of zero or below, such as the negative entries that close loops, are skipped
            // so no point is counted twice.
            if (e <= 0) continue;
            const Point3 p = world(e);
            c.x += p.x;
            c.y += p.y;
            c.z += p.z;
            ++n;
        }
        return Point3{c.x / n, c.y / n, c.z / n};
    }
    ::testing::AssertionResult check_passes() {
        // Validity checking is switched on before the check. On failure, the message reports the
        // result of each part, face and edge check.
        d->settings.PruefeKvoGueltigkeit = 1;
        if (doc_check_consistency(d.doc) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "part " << doc_check_parts(*d) << " face " << doc_check_face_lists(*d) << "/"
               << doc_check_face_indices(*d) << " edge " << doc_check_edges(*d);
    }

private:
    // Unlike a vector, a deque keeps earlier elements in place as it grows, so the IntList
    // pointers that list() hands out stay valid until TearDown.
    std::deque<IntList> lists_;  // stable addresses
};

void expect_near(const Point3& p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

// Part-relative entries of a face.
std::vector<int> relative(const Document& doc, int part, int face) {
    std::vector<int> out = face_entries(doc, face);
    // Worked: if the part's first point is 5, base is 4, so entry 7 becomes 3 and entry -5 becomes
    // -1. Negative entries keep their sign.
    const int base = doc_part_first_point(doc, part) - 1;
    for (int& e : out) e = e < 0 ? e + base : e - base;
    return out;
}

// ---- extrusion ----------------------------------------------------------------------------

TEST_F(Extrusion, SquareInStepsMakesLayersFacesAndEdges) {
    const struct {
        int steps;
        double distance;
        bool ucs;
        std::vector<int> bottom, top;  // part-relative, after turning outward
    } cases[] = {
        // The profile runs counter-clockwise about its normal: as built the
        // faces face into the solid and are turned over.
        {1, 10, false, {4, 3, 2, 1}, {5, 6, 7, 8}},
        // Extruded against the normal they already face out.
        {1, -10, false, {1, 2, 3, 4}, {8, 7, 6, 5}},
        {3, 30, false, {4, 3, 2, 1}, {13, 14, 15, 16}},
        {1, 10, true, {4, 3, 2, 1}, {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.steps << " steps by " << c.distance << " ucs " << c.ucs);
        // Each case uses a fresh document, so the square is always part 1 and the solid part 2.
        OwnedDocument own;
        Document* doc = own.doc;
        build_square(doc, 0);
        if (c.ucs) set_ucs_quarter_turn(doc);
        IntList profile{};
        for (int p : {1, 2, 3, 4}) array_int_append(p, &profile);
        // The profile is the unit square's four points 1 to 4.
        EXPECT_EQ(doc_extrude_profile(doc, c.steps, c.distance, &profile), 0);
        array_free(&profile);

        ASSERT_EQ(doc_part_count(*doc), 2);
        const int part = 2;
        EXPECT_EQ(doc_part_type(*doc, part), 5);
        const int n = c.steps;
        // Worked for three steps: 4 x 4 = 16 points, and 4 x 3 + 2 = 14 faces (three rings of four
        // sides plus a bottom and a top).
        EXPECT_EQ(doc_part_point_count(*doc, part), 4 * (n + 1));
        EXPECT_EQ(doc_part_face_count(*doc, part), 4 * n + 2);
        const int first_face = doc_part_first_face(*doc, part);
        const int last_face = doc_part_last_face(*doc, part);
        // The bottom and top are the part's last two faces, in that order.
        EXPECT_EQ(relative(*doc, part, last_face - 1), c.bottom);
        EXPECT_EQ(relative(*doc, part, last_face), c.top);
        for (int f = first_face; f < last_face - 1; ++f)
            EXPECT_EQ(face_entries(*doc, f).size(), 4u) << "side face " << f;

        // Layer k lies at k / n of the distance above the source square.
        const int p0 = doc_part_first_point(*doc, part);
        for (int k = 0; k <= n; ++k)
            for (int l = 1; l <= 4; ++l) {
                Point3 src{}, got{};
                doc_point_xyz(*doc, 0, l, &src);
                // Layer k's copy of source point l sits at p0 + 4k + l - 1. Worked for 30 over
                // three steps: layer 2 lies 20 above the square. The user-coordinate case gives
                // the same heights.
                doc_point_xyz(*doc, 0, p0 + 4 * k + l - 1, &got);
                expect_near(got, src.x, src.y, src.z + c.distance * k / n, "layer point");
            }

        // Edges: one row along the square per layer, one upward row per step.
        int along = 0, upward = 0;
        std::set<int> upward_rows;
        for (int e = doc_part_first_edge(*doc, part); e <= doc_part_last_edge(*doc, part); ++e) {
            int a = 0, b = 0, f1 = 0, f2 = 0;
            doc_edge_points(*doc, 0, e, &a, &b);
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            EXPECT_TRUE(f1 >= first_face && f1 <= last_face && f2 >= first_face && f2 <= last_face)
                << "edge " << e << " faces " << f1 << ", " << f2;
            // Four points per layer, so (point - p0) / 4 is the point's layer. Ends in the same
            // layer make an edge along the square; different layers make an upward edge.
            const int la = (a - p0) / 4, lb = (b - p0) / 4;
            if (la == lb) {
                ++along;
            } else {
                ++upward;
                upward_rows.insert(std::min(la, lb));
            }
        }
        // Worked for three steps: 4 x 4 = 16 edges along the square and 12 upward edges, in 3
        // distinct rows.
        EXPECT_EQ(along, 4 * (n + 1));
        EXPECT_EQ(upward, 4 * n);
        EXPECT_EQ(static_cast<int>(upward_rows.size()), n);
        // The unit square has area 1, so the volume equals the distance's size. Extruding against
        // the normal still gives a positive volume.
        EXPECT_NEAR(doc_part_volume(doc, part), std::fabs(c.distance), 1e-9);
        EXPECT_TRUE(tables_sound(doc));
    }
}

TEST_F(Extrusion, ProfileWithHoleKeepsOnePointPerVertexAndLayer) {
    // Outer square 10 x 10 counter-clockwise, inner 4 x 4 hole clockwise.
    const int part = add_solid(d.doc, SolidSpec{{{0, 0, 0},
                                                 {10, 0, 0},
                                                 {10, 10, 0},
                                                 {0, 10, 0},
                                                 {3, 3, 0},
                                                 {7, 3, 0},
                                                 {7, 7, 0},
                                                 {3, 7, 0}},
                                                {{1, 2, 3, 4, -1, 5, 8, 7, 6, -5}},
                                                {}});
    ASSERT_EQ(part, 1);
    const int steps = 2;
    // The face's own entries are passed in, including the negative entries -1 and -5 that close
    // the outer loop and the hole.
    doc_extrude_profile(d.doc, steps, 6, list(face_entries(*d, 1)));
    const int solid = 2;
    // Worked: 8 vertices x 3 layers = 24 points. The set check below confirms that the closing
    // entries add no points.
    EXPECT_EQ(doc_part_point_count(*d, solid), 8 * (steps + 1));
    std::set<std::tuple<double, double, double>> seen;
    for (int p = doc_part_first_point(*d, solid); p <= doc_part_last_point(*d, solid); ++p) {
        const Point3 q = world(p);
        EXPECT_TRUE(seen.insert({q.x, q.y, q.z}).second) << "point " << p << " doubled";
    }
    EXPECT_EQ(doc_part_face_count(*d, solid), 8 * steps + 2);
    // Worked: 18 faces; 8 x 3 = 24 edges along the layers plus 8 x 2 = 16 upward edges.
    EXPECT_EQ(doc_part_edge_count(*d, solid), 8 * (steps + 1) + 8 * steps);
    // Worked: (100 - 16) x 6 = 504, the outer square less the hole, times the height.
    EXPECT_NEAR(doc_part_volume(d.doc, solid), (100 - 16) * 6, 1e-9);

    // The top face: the layer-n copy of the profile, with its loops, facing up.
    const int top = doc_part_last_face(*d, solid);
    const std::vector<int> entries = face_entries(*d, top);
    ASSERT_EQ(entries.size(), 10u);
    // Each loop of the top face ends with its own first point negated, just as in the profile.
    EXPECT_LT(entries[4], 0);
    EXPECT_EQ(-entries[4], entries[0]);
    EXPECT_LT(entries[9], 0);
    EXPECT_EQ(-entries[9], entries[5]);
    for (int e : entries) EXPECT_NEAR(world(std::abs(e)).z, 6, 1e-9);
    Point3 n{};
    doc_face_normal_vec(d.doc, top, &n, 0);
    expect_near(n, 0, 0, 1, "top normal");
    doc_face_normal_vec(d.doc, top - 1, &n, 0);
    expect_near(n, 0, 0, -1, "bottom normal");
    EXPECT_TRUE(tables_sound(d.doc));
}

// ---- slabs and part-list tests ---------------------------------------------------------------

TEST_F(Extrusion, FacesBecomeSlabsAndTheListNamesThem) {
    build_square(d.doc, 0);
    add_solid(d.doc, box_spec(2, 2, 2, 5, 0, 0));
    // The square is part 1 and the box is part 2, a 2 x 2 x 2 cube at x = 5.
    const int hatched = doc_part_first_face(*d, 2) + 1;  // the box's top
    ASSERT_EQ(doc_faces_alloc_hatch(d.doc), 0);  // hatch entries exist only once a face is hatched
    d->faces.hatch[1].hatchKey = 71;
    d->faces.hatch[hatched].hatchKey = 72;
    IntList* parts = list({1, 2});
    EXPECT_EQ(doc_parts_faces_to_slabs(d.doc, parts), 1);

    // The square's one face gives one slab and the box's six faces give six. The new parts take
    // numbers 1 to 7, and the list is rewritten to match.
    ASSERT_EQ(doc_part_count(*d), 7);  // 1 + 6 slabs, the sources gone
    EXPECT_EQ(list_values(*parts), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Worked: 7 slabs x 8 points = 56, so no points of the sources remain.
    EXPECT_EQ(doc_point_count(d.doc, -1), 7 * 8);
    for (int p = 1; p <= 7; ++p) {
        EXPECT_EQ(doc_part_type(*d, p), 5);
        const double area = p == 1 ? 1 : 4;
        // Each slab is 50 deep. Worked: the square's face of area 1 gives 50, and each box face of
        // area 4 gives 200.
        EXPECT_NEAR(doc_part_volume(d.doc, p), 50 * area, 1e-9) << p;
    }
    // A slab's second-to-last face is its bottom, which takes the source face's hatch key: 71 from
    // the square, 72 from the box's top and 0 from an unhatched face.
    auto bottom_key = [&](int p) { return d->faces.hatch[doc_part_last_face(*d, p) - 1].hatchKey; };
    EXPECT_EQ(bottom_key(1), 71);
    EXPECT_EQ(bottom_key(3), 72);  // second face of the box
    EXPECT_EQ(bottom_key(2), 0);
    // The box's top becomes a slab standing on it, 50 upward.
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = 1e9;
        hi[k] = -1e9;
    }
    for (int p = doc_part_first_point(*d, 3); p <= doc_part_last_point(*d, 3); ++p) {
        const Point3 q = world(p);
        const double v[3] = {q.x, q.y, q.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // The box's top is at z = 2, so the slab spans z from 2 to 52.
    EXPECT_NEAR(lo[2], 2, 1e-9);
    EXPECT_NEAR(hi[2], 52, 1e-9);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Extrusion, FaceKindOfPartLists) {
    build_square(d.doc, 0);
    // Part 2 is a 1 x 1 x 1 box between the two flat squares, parts 1 and 3.
    add_solid(d.doc, box_spec(1, 1, 1, 3));
    build_square(d.doc, 6);
    // The results are -1 for mixed solids and faces, 0 for faces only, 1 for solids only and -2
    // for an empty list. A flag is 1 for the solid and 0 for a face.
    const struct {
        std::vector<int> parts;
        int result;
        std::vector<int> flags;
    } cases[] = {
        {{1, 2}, -1, {0, 1}},
        {{1, 3}, 0, {0, 0}},
        {{2}, 1, {1}},
        {{}, -2, {}},
    };
    for (const auto& c : cases) {
        // Both arrays are read from index 1, so a leading slot is added. The flags are prefilled
        // with 9, so any slot the call fails to write shows up in the comparison.
        std::vector<int> parts{0}, flags(c.parts.size() + 1, 9);
        parts.insert(parts.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(doc_parts_face_kind(d.doc, static_cast<int>(c.parts.size()), parts.data(),
                                      flags.data()),
                  c.result);
        EXPECT_EQ(std::vector<int>(flags.begin() + 1, flags.end()), c.flags);
    }
}

TEST_F(Extrusion, AxisPlaneTest) {
    // A face whose normal is (0.6, 0.8, 0).
    const int slanted = build_part(
        d.doc, 10, {{0, 0, 0}, {0, 0, 1}, {0.8, -0.6, 1}, {0.8, -0.6, 0}}, {{1, 2, 3, 4}}, {});
    Point3 n{};
    doc_face_normal_vec(d.doc, doc_part_first_face(*d, slanted), &n, 1);
    expect_near(n, 0.6, 0.8, 0, "slanted normal");
    const int a = build_square(d.doc, 0, 10);
    const int b = build_square(d.doc, 3, 10);
    const int flipped = build_square(d.doc, 6, 10);
    doc_face_flip(d.doc, doc_part_first_face(*d, flipped));
    const int raised =
        build_part(d.doc, 10, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 2, 3, 4}}, {});

    int axis = 0;
    double coordinate = -1;
    // A slanted face first gives -1, while the same pair with the slanted face second gives 0
    // (below), so the result depends on which part comes first.
    EXPECT_EQ(doc_parts_axis_plane_test(d.doc, list({slanted, a}), &axis, &coordinate, &n), -1);
    // The three squares all lie in z = 0, so the answer is axis 3 at coordinate 0, even though one
    // face points down.
    EXPECT_EQ(doc_parts_axis_plane_test(d.doc, list({a, b, flipped}), &axis, &coordinate, &n), 1);
    EXPECT_EQ(axis, 3);
    EXPECT_EQ(coordinate, 0);
    // The face turned the other way was turned back.
    doc_face_normal_vec(d.doc, doc_part_first_face(*d, flipped), &n, 1);
    expect_near(n, 0, 0, 1, "flipped back");
    // A face on the same axis but at a different height (z = 1) gives 0.
    EXPECT_EQ(doc_parts_axis_plane_test(d.doc, list({a, raised}), &axis, &coordinate, &n), 0);
    EXPECT_EQ(doc_parts_axis_plane_test(d.doc, list({a, slanted}), &axis, &coordinate, &n), 0);
    EXPECT_TRUE(tables_sound(d.doc));
}

// ---- the copy engine -----------------------------------------------------------------------

TEST_F(Extrusion, LineCopiesAsLooseFacesMakeNoPart) {
    build_square(d.doc, 0);
    // Edge 2 is given line type 3 and pen 5, which every copy of that edge must carry.
    doc_edge_set_linetype_pen(d.doc, 0, 2, 3, 5);  // the square's second side
    IntList* faces = list({1});
    // Three copies at a step of 10 along x, in part mode 0, so the new faces belong to no part.
    doc_faces_copy_multiple(d.doc, 0, 3, points_of(faces), faces, 10, 0, 0, 0, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(doc_part_count(*d), 1);
    // Worked: 1 + 3 faces, and 4 + 12 points and edges, since each copy gets four of each.
    EXPECT_EQ(doc_face_count(d.doc, -1), 4);
    EXPECT_EQ(doc_point_count(d.doc, -1), 16);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 16);
    for (int r = 1; r <= 3; ++r) {
        expect_near(face_centre(1 + r), 0.5 + 10 * r, 0.5, 0, "copy centre");
        EXPECT_EQ(face_entries(*d, 1 + r),
                  (std::vector<int>{4 * r + 1, 4 * r + 2, 4 * r + 3, 4 * r + 4}));
        // Each copy has its own edges, the second taking the source's pen and line type.
        int linetype = 0, pen = 0, f1 = 0, f2 = 0;
        // Copy r's edges follow the source's four, four per copy, so its second edge is 4 + 4(r -
        // 1) + 2. Worked: for r = 2 that is edge 10.
        const int second = 4 + 4 * (r - 1) + 2;
        doc_edge_pen_linetype(*d, 0, second, &linetype, &pen);
        doc_edge_faces(*d, 0, second, &f1, &f2);
        EXPECT_EQ(linetype, 3);
        EXPECT_EQ(pen, 5);
        EXPECT_EQ(f1, 1 + r);
        // A loose copied face shares no edge, so each edge's second face is 0.
        EXPECT_EQ(f2, 0);
    }
    EXPECT_TRUE(check_passes());
}

TEST_F(Extrusion, TurnedCopiesAboutZ) {
    build_square(d.doc, 1);  // centre (1.5, 0.5, 0)
    IntList* faces = list({1});
    const double centre[4] = {0, 0, 0, 0};
    // Three copies turned in steps of 90 degrees about the z axis through the origin.
    doc_faces_copy_multiple(d.doc, 1, 3, points_of(faces), faces, 0, 0, 0, 90, centre, 3, 2, 0, 0);
    // Part mode 2: one part per new face.
    EXPECT_EQ(doc_part_count(*d), 4);
    // Worked: turning (1.5, 0.5) by 90 gives (-0.5, 1.5), by 180 gives (-1.5, -0.5) and by 270
    // gives (0.5, -1.5).
    expect_near(face_centre(2), -0.5, 1.5, 0, "90 degrees");
    expect_near(face_centre(3), -1.5, -0.5, 0, "180 degrees");
    expect_near(face_centre(4), 0.5, -1.5, 0, "270 degrees");
    for (int p = 2; p <= 4; ++p) {
        EXPECT_EQ(doc_part_type(*d, p), 10);
        EXPECT_EQ(doc_part_face_count(*d, p), 1);
        EXPECT_EQ(doc_part_edge_count(*d, p), 4);
    }
    // The undo ring step counts three checkpoints, one per copy.
    EXPECT_EQ(d->undo_ring.step, 3) << "one checkpoint per copy";
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Extrusion, TurnedCopiesInUserCoordinates) {
    build_square(d.doc, 1);
    set_ucs_quarter_turn(d.doc);
    IntList* faces = list({1});
    // The user system's origin is world (10, 20, 30); its z is the world z.
    const double centre[4] = {0, 0, 0, 0};
    doc_faces_copy_multiple(d.doc, 1, 1, points_of(faces), faces, 0, 0, 0, 180, centre, 3, 0, 0, 0);
    // Half a turn about the world line x = 10, y = 20.
    expect_near(face_centre(2), 18.5, 39.5, 0, "turned about the user origin");
    EXPECT_TRUE(check_passes());
}

TEST_F(Extrusion, GridCopiesMakeOnePartOfOneSourcePart) {
    build_square(d.doc, 0);
    IntList* faces = list({1});
    // One copy in each of x and y with steps of 5 and 7 fills the grid corners (0, 1), (1, 0) and
    // (1, 1), giving three faces.
    doc_faces_copy_multiple(d.doc, 0, 1, points_of(faces), faces, 5, 7, 0, 0, nullptr, 0, 1, 1, 0);
    ASSERT_EQ(doc_part_count(*d), 2);
    EXPECT_EQ(doc_part_type(*d, 2), 10);
    EXPECT_EQ(doc_part_face_count(*d, 2), 3);
    expect_near(face_centre(2), 0.5, 7.5, 0, "(0, 1, 0)");
    expect_near(face_centre(3), 5.5, 0.5, 0, "(1, 0, 0)");
    expect_near(face_centre(4), 5.5, 7.5, 0, "(1, 1, 0)");
    // Three copies of four points and four edges each, all in the single new part 2.
    EXPECT_EQ(doc_part_point_count(*d, 2), 12);
    EXPECT_EQ(doc_part_edge_count(*d, 2), 12);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Extrusion, CopyOfFacesSharingAnEdgeMergesTheEdge) {
    // Two unit squares side by side sharing the edge from 2 to 5.
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
               {{1, 2, 3, 4}, {2, 5, 6, 3}},
               {{1, 2, 1, 0},
                {2, 3, 1, 2},
                {3, 4, 1, 0},
                {4, 1, 1, 0},
                {2, 5, 2, 0},
                {5, 6, 2, 0},
                {6, 3, 2, 0}});
    IntList* faces = list({1, 2});
    IntList* points = points_of(faces);
    EXPECT_EQ(points->count, 8);  // repeats kept: the shared points come twice
    // One copy raised by 3 in z, in a new part of its own.
    doc_faces_copy_multiple(d.doc, 0, 1, points, faces, 0, 0, 3, 0, nullptr, 0, 1, 0, 0);
    ASSERT_EQ(doc_part_count(*d), 2);
    // The points shared by the source faces are copied once, 6 rather than 8, and the shared edge
    // once, 7 rather than 8.
    EXPECT_EQ(doc_part_point_count(*d, 2), 6);
    EXPECT_EQ(doc_part_edge_count(*d, 2), 7);
    int shared = 0;
    for (int e = doc_part_first_edge(*d, 2); e <= doc_part_last_edge(*d, 2); ++e) {
        int f1 = 0, f2 = 0;
        doc_edge_faces(*d, 0, e, &f1, &f2);
        if (f2 == 0) continue;
        ++shared;
        EXPECT_EQ(f1, 3);
        EXPECT_EQ(f2, 4);
        int a = 0, b = 0;
        doc_edge_points(*d, 0, e, &a, &b);
        // The one shared edge is the copy of the edge from source point 2 to point 3, lifted to z
        // = 3.
        expect_near(world(std::min(a, b)), 1, 0, 3, "shared edge start");
        expect_near(world(std::max(a, b)), 1, 1, 3, "shared edge end");
    }
    EXPECT_EQ(shared, 1);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Extrusion, FacesOfSeveralPartsGiveOnePartEach) {
    build_square(d.doc, 0);
    build_square(d.doc, 2);
    IntList* faces = list({1, 2});
    doc_faces_copy_multiple(d.doc, 0, 2, points_of(faces), faces, 0, 5, 0, 0, nullptr, 0, 1, 0, 0);
    // Two copies of two faces make four new parts, 3 to 6, each with one face.
    EXPECT_EQ(doc_part_count(*d), 6);
    for (int p = 3; p <= 6; ++p) EXPECT_EQ(doc_part_face_count(*d, p), 1);
    // Worked: the second square is centred at (2.5, 0.5), and its second copy is 2 x 5 = 10
    // further along y.
    expect_near(face_centre(6), 2.5, 10.5, 0, "second copy of the second face");
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Extrusion, LoopedFaceCopyClosesLoopsOnTheirNewFirstPoints) {
    add_solid(d.doc, SolidSpec{{{0, 0, 0},
                                {10, 0, 0},
                                {10, 10, 0},
                                {0, 10, 0},
                                {3, 3, 0},
                                {7, 3, 0},
                                {7, 7, 0},
                                {3, 7, 0}},
                               {{1, 2, 3, 4, -1, 5, 8, 7, 6, -5}},
                               {}});
    IntList* faces = list({1});
    doc_faces_copy_multiple(d.doc, 0, 1, points_of(faces), faces, 0, 0, 1, 0, nullptr, 0, 0, 0, 0);
    // The new points 9 to 16 follow the source's 8, and each loop closes on its new first point
    // negated, -9 and -13.
    EXPECT_EQ(face_entries(*d, 2), (std::vector<int>{9, 10, 11, 12, -9, 13, 14, 15, 16, -13}));
    // Eight edges for the source face and eight for its copy.
    EXPECT_EQ(doc_edge_count(d.doc, -1), 16);
    EXPECT_TRUE(check_passes());
}

TEST_F(Extrusion, FaceWithoutLoopEdgesIsPassedOver) {
    // Only the second triangle has edges listed, so the first face has no loop edges.
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}},
               {{1, 2, 3}, {4, 5, 6}}, {{4, 5, 2, 0}, {5, 6, 2, 0}, {6, 4, 2, 0}});
    IntList* faces = list({1, 2});
    doc_faces_copy_multiple(d.doc, 0, 1, points_of(faces), faces, 0, 0, 1, 0, nullptr, 0, 0, 0, 0);
    // Only the second face is copied, on the points after those of the first.
    ASSERT_EQ(doc_face_count(d.doc, -1), 3);
    EXPECT_EQ(face_entries(*d, 3), (std::vector<int>{10, 11, 12}));
    // Point 10 is source point 4 at (5, 0, 0) raised by the copy's offset of 1.
    expect_near(world(10), 5, 0, 1, "first point of the copy");
    EXPECT_TRUE(check_passes());
}

// Copies made into a part of their own: the newest faces come with the
// edges along their loops.
TEST_F(Extrusion, FaceCopiesInAPartAreTheNewestWithTheirEdges) {
    build_square(d.doc, 0);
    // Snapshots are turned off so that the copy_and_select test below can show them on again
    // afterwards.
    projfile_undo_snapshots_armed(0);
    IntList* faces = list({1});
    // One copy offset by 3 along y, made into a part of its own.
    doc_faces_copy_and_select(d.doc, 1, points_of(faces), faces, 0, 3, 0, 1, 0, 0);
    ASSERT_EQ(doc_part_count(*d), 2);
    EXPECT_EQ(pick_newest_mode(), kNewestFaces);
    EXPECT_EQ(list_values(*pick_newest_list(kNewestFaceList)), std::vector<int>{2});
    // The newest edges and points come out in descending order, 8 down to 5.
    EXPECT_EQ(list_values(*pick_newest_list(kNewestEdges)), (std::vector<int>{8, 7, 6, 5}));
    EXPECT_EQ(list_values(*pick_newest_list(kNewestPoints)), (std::vector<int>{8, 7, 6, 5}));
    EXPECT_TRUE(check_passes());
}

TEST_F(Extrusion, CopyAndSelectAndFaceCopyAsPart) {
    build_square(d.doc, 0);
    ASSERT_EQ(doc_faces_alloc_hatch(d.doc), 0);
    d->faces.hatch[1].hatchKey = 9;
    projfile_undo_snapshots_armed(0);
    IntList* faces = list({1});
    pick_select_face(d.doc, 1);
    // Two copies offset by 3 along y with the source face selected, so faces 2 and 3 are new.
    doc_faces_copy_and_select(d.doc, 2, points_of(faces), faces, 0, 3, 0, 0, 0, 0);
    EXPECT_EQ(doc_face_count(d.doc, -1), 3);
    EXPECT_EQ(d->faces.hatch[3].hatchKey, 9);  // copies keep the hatch entry
    // After being turned off above, snapshots read back as on after the copy.
    EXPECT_EQ(projfile_undo_snapshots_armed(-1), 1);
    // The copies are the newest items, with their edges and points; the
    // source face is no longer selected.
    EXPECT_EQ(pick_newest_mode(), kNewestFaces);
    EXPECT_EQ(list_values(*pick_newest_list(kNewestFaceList)), (std::vector<int>{2, 3}));
    // The newest points of both copies come out in descending order, 12 down to 5.
    EXPECT_EQ(list_values(*pick_newest_list(kNewestPoints)),
              (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5}));
    EXPECT_EQ(pick_selection_set_of(kSelectionFaces).count, 0);
    // The caller's face list is left as it was.
    EXPECT_EQ(list_values(*faces), std::vector<int>{1});

    // This copies face 1 into a new part 2 with no offset. Unlike the multiple copy, it leaves the
    // new face's hatch key at 0.
    doc_face_copy_as_part(d.doc, 1, 1);
    ASSERT_EQ(doc_part_count(*d), 2);
    EXPECT_EQ(doc_part_first_face(*d, 2), 4);
    EXPECT_EQ(doc_part_face_count(*d, 2), 1);
    expect_near(face_centre(4), 0.5, 0.5, 0, "copy at zero offset");
    EXPECT_EQ(d->faces.hatch[4].hatchKey, 0);
    EXPECT_TRUE(check_passes());
}

}  // namespace KV_FILE_ID
