// Display caches of dimensions: when a build runs and what it leaves alone,
// the upkeep by part, section and scale, and what each builder draws: the
// linear dimension line with its gap, terminators and extension lines,
// radius and centre mark, arc length, angle and the distance of parallel
// edges. Expected points follow the construction rules from the geometry
// the dimension code itself reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "dimensions/display_builders.h"
#include "drawing2d/sections.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/compaction.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "test_document.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Tolerance for computed points; a few checks pass a looser one.
constexpr double kEps = 1e-9;
constexpr double kPi = 3.14159265358979323846;

struct Xyz {
    double x, y, z;
};
struct Uv {
    double u, v;
};

// Builders keep plane coordinates in slots 0 and 2 of a point, so u is p[0] and v is p[2]. An arc
// segment uses the same two slots of p2 for its start angle and its signed sweep.
Uv at(const double p[3]) {
    return {p[0], p[2]};
}
Uv at(const AnnotationPoint& p) {
    return {p.u, p.v};
}
// Point a moved k times d. With a unit d, k is a distance: plus({0, 0}, {1, 0}, 2.5) gives (2.5,
// 0).
Uv plus(Uv a, Uv d, double k) {
    return {a.u + k * d.u, a.v + k * d.v};
}
// Unit vector from a toward b.
Uv unit(Uv a, Uv b) {
    const double l = std::hypot(b.u - a.u, b.v - a.v);
    return {(b.u - a.u) / l, (b.v - a.v) / l};
}
double dist(Uv a, Uv b) {
    return std::hypot(a.u - b.u, a.v - b.v);
}
// The point at distance r from c in the direction angle, given in degrees. polar({0, 0}, 90, 2)
// gives (0, 2), up to rounding in the degree functions.
Uv polar(Uv c, double angle, double r) {
    return {c.u + r * math_cos_deg(angle), c.v + r * math_sin_deg(angle)};
}
// Difference of two angles in (-180, 180].
double angle_diff(double a, double b) {
    // std::remainder rounds the quotient to the nearest integer, so angle_diff(350, 10) = 340 -
    // 360 = -20.
    return std::remainder(a - b, 360.0);
}

// Only slots 0 and 2 are compared; slot 1 is not checked.
void expect_uv(const double p[3], Uv want, double eps = kEps) {
    EXPECT_NEAR(p[0], want.u, eps);
    EXPECT_NEAR(p[2], want.v, eps);
}

// The two ends of a segment, in either order.
void expect_ends(const DimensionSegment& s, Uv a, Uv b, double eps = kEps) {
    // A builder may store a segment's ends in either order, so both pairings are accepted.
    const Uv p = at(s.p1), q = at(s.p2);
    const bool straight = dist(p, a) < eps && dist(q, b) < eps;
    const bool turned = dist(p, b) < eps && dist(q, a) < eps;
    EXPECT_TRUE(straight || turned)
        << "(" << p.u << ", " << p.v << ")-(" << q.u << ", " << q.v << ") wanted (" << a.u << ", "
        << a.v << ")-(" << b.u << ", " << b.v << ")";
}

// Parameter of the foot of p on the line a-b (0 at a, 1 at b).
double foot(Uv a, Uv b, Uv p) {
    // The projection of p onto the line. For a = (0, 0), b = (10, 0) and p = (3, 5), it gives 30 /
    // 100 = 0.3.
    const double du = b.u - a.u, dv = b.v - a.v;
    return ((p.u - a.u) * du + (p.v - a.v) * dv) / (du * du + dv * dv);
}

// Distance of p from the outline of a text box.
double from_outline(const double box[4][2], Uv p) {
    // Side k runs from corner k to corner k + 1, and the last side back to corner 0, so the
    // corners must go round the box. The foot is clamped to the side, so points past a side's end
    // measure to its corner.
    double best = 1e300;
    for (int k = 0; k < 4; ++k) {
        const Uv a{box[k][0], box[k][1]}, b{box[(k + 1) % 4][0], box[(k + 1) % 4][1]};
        const double t = std::clamp(foot(a, b, p), 0.0, 1.0);
        best = std::min(best, dist(p, {a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)}));
    }
    return best;
}

// Each test gets a fresh started document.
class DimensionDisplay : public ::testing::Test {
protected:
    StartedDocument d;
    Document* doc() { return d.d; }
    // Two decimals in the document, so length_text and the dimension texts agree.
    void SetUp() override { d->unit_decimals = 2; }

    // A part made of these points and edges between them (1-based in the
    // list), with a persistent id. Answers its part number; first_point
    // and first_edge receive the numbers of its first point and edge.
    int part(const std::vector<Xyz>& points, const std::vector<std::pair<int, int>>& edges = {},
             int* first_point = nullptr, int* first_edge = nullptr, int type = 1) {
        // Point and edge numbers are 1-based, so the next free numbers are count + 1.
        const int fp = doc()->points.count + 1;
        for (const Xyz& p : points) doc_add_point_xyz(doc(), 0, p.x, p.y, p.z);
        const int fe = doc()->edges.count + 1;
        // List indices a and b become the point numbers fp + a - 1.
        for (auto [a, b] : edges) doc_add_edge_simple(doc(), 0, fp + a - 1, fp + b - 1, 0, 0);
        const int le = doc()->edges.count;
        if (first_point) *first_point = fp;
        if (first_edge) *first_edge = fe;
        // A part without edges gets 0 for both edge bounds. One test passes type 11 to make the
        // part that shows a section.
        return doc_add_part_with_entry(doc(), 1, type, fp, doc()->points.count, 1, 0,
                                       le >= fe ? fe : 0, le >= fe ? le : 0);
    }
    // The style every test starts from: sizes in model lengths, arrows of
    // 2.5, the text in the middle, 2 above the line (clear of it with its
    // margin).
    void style(int n) {
        dim_set_font_name(doc(), n, "Arial", 0);
        dim_set_text_height(doc(), n, 3.5, 0);
        dim_set_text_width_ratio(doc(), n, 0.0, 0);
        dim_set_in_object_units(doc(), n, 1, 0);
        // Position 1 places the text above the line; the line test also uses 2 (on the line) and 3
        // (below it).
        dim_set_text_position(doc(), n, 2.0, 1, 1, 0);
        dim_set_terminator_size(doc(), n, 2.5, 0);
        dim_set_terminator_kind(doc(), n, 1, 0);
        dim_set_text_ratio(doc(), n, 0.5, 0);
        dim_set_decimals(doc(), n, 2, 0);
        dim_set_tolerance_plus(doc(), n, 0.0, 0);
        dim_set_tolerance_minus(doc(), n, 0.0, 0);
        dim_set_text_before(doc(), n, "", 0);
        dim_set_text_after(doc(), n, "", 0);
        dim_set_text_below(doc(), n, "", 0);
        dim_set_diameter_prefix(doc(), n, 0, 0);
        dim_set_architectural(doc(), n, 0, 0);
        dim_set_formula_text(doc(), n, "", 0);
        // Both extension lengths are 5, with mode 1, in which an extension line starts that far
        // back from the dimension line (see the mode test).
        dim_set_extension_lengths(doc(), n, 5.0, 5.0, 1, 0);
        dim_set_layer(doc(), n, 1, 0);
    }
    int linear(int type, int plane, int a, int b, double distance) {
        // dim_add returns the new dimension's number, which is then set up in place.
        const int n = dim_add(doc());
        dim_set_type(doc(), n, type, 0);
        dim_set_plane(doc(), n, plane, 0);
        // Reference kind 1 names a point by its number.
        const DimensionRef r1{1, a, 0, 0, 0}, r2{1, b, 0, 0, 0};
        dim_set_refs(doc(), n, &r1, &r2, 0);
        dim_set_line_distance(doc(), n, distance, 0);
        style(n);
        return n;
    }
    // A type-1 dimension in the top view between (0, 0) and (length, 0),
    // its line `distance` off the points.
    int horizontal(double length, double distance = -20.0) {
        int fp = 0;
        part({{0, 0, 0}, {length, 0, 0}}, {}, &fp);
        return linear(1, 1, fp, fp + 1, distance);
    }
    int radial(Xyz a, Xyz b, Xyz c, int variant) {
        int fp = 0;
        part({a, b, c}, {}, &fp);
        const int n = dim_add(doc());
        // Type 4 with three points on a circle. Every triple in these tests lies on the circle of
        // radius 10 about the origin.
        dim_set_type(doc(), n, 4, 0);
        dim_set_plane(doc(), n, 1, 0);
        dim_set_radial_points(doc(), n, fp, fp + 1, fp + 2, 0);
        dim_set_arc_variant(doc(), n, variant, 0);
        // Arc factor 1.5 and end mode 1 are what the arc tests start from; one test lowers the
        // factor to 1.2.
        dim_set_arc_factor(doc(), n, 1.5, 0);
        dim_set_arc_end_mode(doc(), n, 1, 0);
        style(n);
        return n;
    }
    int angular(int edge1, int edge2, int variant, double radius) {
        const int n = dim_add(doc());
        // Type 3 between two edges. The variant picks the side of the turn, and variant 10
        // measures the distance between parallel edges instead.
        dim_set_type(doc(), n, 3, 0);
        dim_set_plane(doc(), n, 1, 0);
        dim_set_angle_refs(doc(), n, edge1, edge2, 0);
        dim_set_angle_variant(doc(), n, variant, 0);
        dim_set_arc_radius(doc(), n, radius, 0);
        style(n);
        return n;
    }
    ViewTransform view(int type = 1, double pitch = 0, double yaw = 0) {
        ViewTransform vt{};
        // Type 1 with no pitch or yaw, unless a test asks for another camera.
        ogl2_camera_for_view_type(doc(), &vt, type, pitch, yaw, nullptr);
        return vt;
    }
    int build(int n, int type = 1) {
        const ViewTransform vt = view(type);
        // Returns the builder's result: 1 after a build, 0 when nothing was built.
        return dim_build_display(doc(), DimensionKey{0, 0, n, 0}, &vt, 0.0, 0.0);
    }
    // A reference into the document's own cache, so writes through it change what later builds
    // find.
    DimensionDisplayCache& cache(int n) { return *dim_display_cache(doc(), 0, n); }
    DimensionGeometry geometry(int n) {
        const ViewTransform vt = view();
        PlaneFrame frame{};
        DimensionGeometry g{};
        // Uses the same default camera as build(), so the geometry matches the built cache.
        EXPECT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &frame, &g, 0, 0), 0);
        return g;
    }
    std::string length_text(double value, int decimals = 2) {
        char digit[kLengthDigitBytes];
        // The text the document formats for a length, for comparison with the dimension texts.
        return format_length_scaled(*doc(), value, decimals, digit, 0);
    }
};

// ---- when a build runs ---------------------------------------------------------------------

TEST_F(DimensionDisplay, ABuildLeavesAFreeSlotOrAHiddenLayerAlone) {
    // The first dimension becomes a free slot; the second is moved to a layer that is then hidden.
    const int n = horizontal(100.0);
    const int hidden = horizontal(100.0);
    dim_set_layer(doc(), hidden, 5, 0);
    doc_layer_set_visible(doc(), 5, 0);
    dim_set_type(doc(), n, kDimFree, 0);
    for (int k : {n, hidden}) {
        SCOPED_TRACE(k);
        DimensionDisplayCache& c = cache(k);
        // Odd values, so that any write by a build, clearing included, changes the bytes compared
        // below.
        c.valid = 7;
        c.text_width = 42.0;
        const DimensionDisplayCache before = c;
        EXPECT_EQ(build(k), 0);
        // A byte comparison of the whole cache, so the build wrote nothing at all.
        EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    }
}

TEST_F(DimensionDisplay, ALayerOfZeroBecomesTheCurrentLayer) {
    const int n = horizontal(100.0);
    doc_set_current_layer_number(doc(), 7);
    doc_layer_set_visible(doc(), 7, 1);
    // Writes the record directly, past the setter, to get layer 0.
    dim_record_for_write(doc(), n, 0)->layer = 0;
    // The build puts in the current layer, 7, and then builds, since layer 7 is visible.
    EXPECT_EQ(build(n), 1);
    EXPECT_EQ(dim_record(doc(), n, 0)->layer, 7);
    EXPECT_EQ(cache(n).drawable, 1);
}

TEST_F(DimensionDisplay, ACacheRemembersTheCameraAndScaleItWasBuiltFor) {
    const int n = horizontal(100.0);
    doc_set_drawing_scale(doc(), 20.0, 0);
    // A camera of type 5 at pitch 30 and yaw 45. The build receives the same angles and records
    // them.
    const ViewTransform vt = view(5, 30.0, 45.0);
    EXPECT_EQ(dim_build_display(doc(), DimensionKey{0, 0, n, 0}, &vt, 30.0, 45.0), 1);
    EXPECT_EQ(cache(n).built_pitch, 30.0);
    EXPECT_EQ(cache(n).built_yaw, 45.0);
    // The recorded scale equals the view's drawing scale, 20 here.
    EXPECT_EQ(cache(n).built_scale, view_drawing_scale(*doc(), 0, 0));
    EXPECT_EQ(cache(n).built_scale, 20.0);
    EXPECT_EQ(dim_display_valid(doc(), n, 0), 1);
    EXPECT_EQ(dim_display_flag2(doc(), n, 0), 1);
}

// ---- upkeep --------------------------------------------------------------------------------

TEST_F(DimensionDisplay, APartChangeMarksOnlyTheDimensionsThatUseIt) {
    int fa = 0, fb = 0;
    const int pa = part({{0, 0, 0}, {100, 0, 0}}, {}, &fa);
    part({{0, 50, 0}, {80, 50, 0}}, {}, &fb);
    const int a = linear(1, 1, fa, fa + 1, -20);
    const int b = linear(1, 1, fb, fb + 1, 20);
    ASSERT_EQ(build(a), 1);
    ASSERT_EQ(build(b), 1);
    // Dependencies are held by part id, not part number. Both of a's points lie in pa, so pa is
    // listed once and the next slot holds 0.
    EXPECT_EQ(cache(a).depends_on_parts[0], doc_part_id(*doc(), pa));
    EXPECT_EQ(cache(a).depends_on_parts[1], 0);  // both points of one part
    // Only caches that list pa's id are marked.
    dim_invalidate_part_display(doc(), pa);
    EXPECT_EQ(cache(a).valid, 0);
    EXPECT_EQ(cache(b).valid, 1);
}

TEST_F(DimensionDisplay, CompactionMarksTheDimensionsOfEveryPart) {
    int fa = 0, fb = 0;
    part({{0, 0, 0}, {100, 0, 0}}, {}, &fa);
    part({{0, 50, 0}, {80, 50, 0}}, {}, &fb);
    const int a = linear(1, 1, fa, fa + 1, -20);
    const int b = linear(1, 1, fb, fb + 1, 20);
    ASSERT_EQ(build(a), 1);
    ASSERT_EQ(build(b), 1);
    // Parts stored out of order, so that compaction moves them.
    std::swap(doc()->parts.entries[1], doc()->parts.entries[2]);
    // Compaction moves the swapped parts, so both dimensions, one on each part, are marked.
    ASSERT_EQ(doc_compact(doc()), 0);
    EXPECT_EQ(cache(a).valid, 0);
    EXPECT_EQ(cache(b).valid, 0);
}

TEST_F(DimensionDisplay, TheFourteenthDependencyIsKeptAndInvalidates) {
    // Four radial dimensions with their three points in three parts each,
    // named by all four references of a type-5 dimension whose direction
    // points lie in two more parts: fourteen parts.
    std::vector<int> parts;
    // Each point gets a part of its own, so there are as many parts as dependencies.
    auto one_point_part = [&](Xyz p) {
        int fp = 0;
        parts.push_back(part({p}, {}, &fp));
        return fp;
    };
    int radials[4];
    for (int i = 0; i < 4; ++i) {
        const double cx = 100.0 * i;
        const int p1 = one_point_part({cx + 10, 0, 0}), p2 = one_point_part({cx, 10, 0}),
                  p3 = one_point_part({cx - 10, 0, 0});
        radials[i] = dim_add(doc());
        dim_set_type(doc(), radials[i], 4, 0);
        dim_set_plane(doc(), radials[i], 1, 0);
        dim_set_radial_points(doc(), radials[i], p1, p2, p3, 0);
        style(radials[i]);
    }
    const int q1 = one_point_part({0, -100, 0}), q2 = one_point_part({0, -200, 0});
    const int n = dim_add(doc());
    dim_set_type(doc(), n, 5, 0);
    dim_set_plane(doc(), n, 1, 0);
    DimensionRef refs[4];
    // Reference kind 3 names a dimension by the number in its last field.
    for (int i = 0; i < 4; ++i) refs[i] = DimensionRef{3, 0, 0, 0, radials[i]};
    dim_set_refs(doc(), n, &refs[0], &refs[1], 0);
    dim_set_ref3(doc(), n, &refs[2], &refs[3], 0);
    // The direction points lie in two more parts: 4 × 3 + 2 = 14.
    dim_set_index_pair(doc(), n, q1, q2, 0);
    dim_set_line_distance(doc(), n, 10.0, 0);
    style(n);
    // An unrelated dimension, whose cache must stay valid.
    const int other = horizontal(50.0);
    ASSERT_EQ(build(n), 1);
    ASSERT_EQ(build(other), 1);

    ASSERT_EQ(parts.size(), 14u);
    // Each of the 14 part ids must appear among the first 14 slots, in any order.
    std::vector<int> held(cache(n).depends_on_parts, cache(n).depends_on_parts + 14);
    for (int p : parts)
        EXPECT_NE(std::find(held.begin(), held.end(), doc_part_id(*doc(), p)), held.end()) << p;
    // The last part is the fourteenth dependency, so the invalidation must reach the last slot.
    dim_invalidate_part_display(doc(), parts.back());
    EXPECT_EQ(cache(n).valid, 0);
    EXPECT_EQ(cache(other).valid, 1);
}

TEST_F(DimensionDisplay, ASectionChangeMarksItsDimensions) {
    int fp = 0;
    const int shown = part({{0, 0, 0}}, {}, &fp, nullptr, 11);
    // section_add takes the part id. The number 3 is then set by hand to match the section keys
    // given below.
    const int s = section_add(doc(), doc_part_id(*doc(), shown));
    doc()->sections[s].number = 3;
    const int mine = horizontal(10.0), foreign = horizontal(10.0);
    dim_set_section_key(doc(), mine, 3);
    dim_set_section_key(doc(), foreign, 4);
    // The flags are set by hand, so only the invalidation can change them.
    cache(mine).valid = cache(foreign).valid = 1;
    dim_invalidate_section_display(doc(), shown);
    EXPECT_EQ(cache(mine).valid, 0);
    EXPECT_EQ(cache(foreign).valid, 1);
    // An ordinary part shows no section.
    cache(mine).valid = 1;
    // A fresh part of type 1.
    dim_invalidate_section_display(doc(), part({{1, 1, 1}}));
    EXPECT_EQ(cache(mine).valid, 1);
}

TEST_F(DimensionDisplay, ResettingAllCachesZeroesThemAndTheirFrames) {
    const int a = horizontal(100.0), b = horizontal(30.0);
    ASSERT_EQ(build(a), 1);
    ASSERT_EQ(build(b), 1);
    dim_invalidate_display_all(doc());
    EXPECT_EQ(cache(a).valid, 0);
    EXPECT_EQ(cache(a).drawable, 1);  // marked, not cleared
    dim_reset_display_all(doc());
    // The cleared state that dim_display_clear makes. The reset must match it byte for byte for
    // both caches.
    DimensionDisplayCache cleared;
    dim_display_clear(&cleared);
    for (int n : {a, b}) EXPECT_EQ(std::memcmp(&cache(n), &cleared, sizeof cleared), 0) << n;
}

// A rebuild leaves nothing of the texts an earlier build showed: the cache
// matches, byte for byte, one built from a cleared cache.
TEST_F(DimensionDisplay, ARebuildLeavesNothingOfEarlierTexts) {
    const int n = horizontal(100.0);
    // Upper and lower tolerances and a text below: items 3, 4 and 5.
    dim_set_tolerance_plus(doc(), n, 0.125, 0);
    dim_set_tolerance_minus(doc(), n, 0.25, 0);
    dim_set_text_below(doc(), n, "a text below the dimension line", 0);
    ASSERT_EQ(build(n), 1);
    ASSERT_EQ(cache(n).texts[3].present, 1);
    ASSERT_EQ(cache(n).texts[5].present, 1);
    // Then a plus-minus tolerance (item 2) and no text below.
    dim_set_tolerance_minus(doc(), n, 0.125, 0);
    dim_set_text_below(doc(), n, "", 0);
    ASSERT_EQ(build(n), 1);
    ASSERT_EQ(cache(n).texts[2].present, 1);
    const DimensionDisplayCache rebuilt = cache(n);
    // Cleared and then rebuilt: equal bytes mean the second build rewrote or cleared every text
    // slot the first build filled.
    dim_display_clear(&cache(n));
    ASSERT_EQ(build(n), 1);
    EXPECT_EQ(std::memcmp(&rebuilt, &cache(n), sizeof rebuilt), 0);
}

TEST_F(DimensionDisplay, ExtentsPickAPointOfTheTextBox) {
    const int n = horizontal(10.0);
    // The corners go round the box: (0, 0), (4, 0), (4, 2), (0, 2).
    const double box[4][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    std::memcpy(cache(n).text_box, box, sizeof box);
    const struct {
        int code;
        double u, v;
    } cases[] = {{1, 0, 0}, {12, 0, 0}, {7, 4, 0}, {9, 4, 2}, {3, 0, 2}, {2, 0, 1},
                 {4, 2, 0}, {15, 2, 0}, {5, 2, 1}, {6, 2, 2}, {8, 4, 1}, {18, 4, 1}};
    for (const auto& c : cases) {
        double u = -1, v = -1;
        dim_display_extents(doc(), n, c.code, &u, &v, 0);
        EXPECT_EQ(u, c.u) << c.code;
        EXPECT_EQ(v, c.v) << c.code;
    }
    double u = -1, v = -1;
    // Code 10 is not among them and leaves both outputs as they were.
    dim_display_extents(doc(), n, 10, &u, &v, 0);
    EXPECT_EQ(u, -1.0);
    EXPECT_EQ(v, -1.0);
}

// ---- linear dimensions ---------------------------------------------------------------------

// The cache holds, byte for byte, the frame the linear geometry makes into
// a zeroed frame, whatever an earlier build left in it; a geometry that
// fails leaves the reset frame.
TEST_F(DimensionDisplay, ALinearCacheHoldsTheGeometrysFrameOrAResetOne) {
    // Every part of a frame that a build sets, set otherwise.
    auto scribble = [](PlaneFrame& f) {
        f.origin = {5, 6, 7};
        f.normal = {1, 1, 1};
        // Only entries 4 to 12 of each m3 are scribbled; the last test checks that entries 0 to 3
        // stay zero.
        for (TransformRecord* t : {&f.world_to_frame, &f.frame_to_world, &f.edge_rotation_inverse})
            std::fill(t->m3 + 4, t->m3 + 13, 0.5);
        f.axis_aligned = 1;
        f.first_axis = 2;
        f.second_axis = 3;
    };
    int fp = 0;
    part({{0, 0, 0}, {80, 30, 40}, {10, 70, 5}}, {}, &fp);
    // Type 2 in plane 4 between two points, with its direction given by the third and fourth
    // references set below.
    const int diagonal = linear(2, 4, fp, fp + 1, 15.0);
    const DimensionRef r3{1, fp, 0, 0, 0}, r4{1, fp + 2, 0, 0, 0};
    dim_set_ref3(doc(), diagonal, &r3, &r4, 0);
    const int top = linear(1, 1, fp, fp + 2, -20.0);
    // A type-0 dimension, whose second point is later moved past the end of the table.
    const int lost = linear(0, 1, fp, fp + 1, 10.0);
    PlaneFrame reset{};
    // The reset frame that a failing build must leave.
    ogl2_plane_frame_reset(&reset);
    const struct {
        int type;
        double pitch, yaw;
    } views[] = {{1, 0, 0}, {5, 30, 45}, {5, -20, 200}, {2, 0, 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.type << " " << v.pitch << " " << v.yaw);
        ViewTransform vt{};
        ogl2_camera_for_view_type(doc(), &vt, v.type, v.pitch, v.yaw, nullptr);
        for (int n : {diagonal, top}) {
            SCOPED_TRACE(n);
            PlaneFrame want{};
            DimensionGeometry g{};
            // The wanted frame is made in a zeroed frame, so any scribbled byte the build leaves
            // in place shows up in the comparison.
            ASSERT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &want, &g, 0, 0),
                      0);
            scribble(cache(n).frame);
            dim_build_display(doc(), DimensionKey{0, 0, n, 0}, &vt, v.pitch, v.yaw);
            EXPECT_EQ(std::memcmp(&cache(n).frame, &want, sizeof want), 0);
        }
        // A measured point outside the table: the geometry fails.
        const DimensionRef gone{1, doc()->points.count + 5, 0, 0, 0}, kept{1, fp, 0, 0, 0};
        dim_set_refs(doc(), lost, &kept, &gone, 0);
        scribble(cache(lost).frame);
        // The build returns 0 and leaves the reset frame, not the scribbled one.
        EXPECT_EQ(dim_build_display(doc(), DimensionKey{0, 0, lost, 0}, &vt, v.pitch, v.yaw), 0);
        EXPECT_EQ(cache(lost).drawable, 0);
        EXPECT_EQ(std::memcmp(&cache(lost).frame, &reset, sizeof reset), 0);
    }
}

TEST_F(DimensionDisplay, AZeroLengthIsHiddenOnlyWhenTheDocumentSaysSo) {
    int fp = 0;
    part({{0, 0, 0}, {0, 50, 0}}, {}, &fp);
    const int n = linear(1, 1, fp, fp + 1, -20);  // measures along x: 0
    for (int hide : {1, 0}) {
        SCOPED_TRACE(hide);
        // With hiding on, the cache is still marked valid, but nothing is drawable and no text is
        // present. With hiding off, the text shows the zero length.
        doc()->settings.hide_invisible_masse = hide;
        build(n);
        EXPECT_EQ(cache(n).valid, 1);
        EXPECT_EQ(cache(n).drawable, hide ? 0 : 1);
        EXPECT_EQ(cache(n).texts[0].present, hide ? 0 : 1);
        if (!hide) {
            EXPECT_EQ(std::string(cache(n).texts[0].text), length_text(0.0));
        }
    }
}

// Text axes seen in the view are kept only for a dimension in a plane of
// its own (4 and above) when the document asks for 3D texts; they are unit
// vectors, the second across the first.
TEST_F(DimensionDisplay, TextAxesAreKeptForOwnPlanesWhenTextsAre3d) {
    const struct Case {
        int plane, texts_3d, view_type, want;
    } cases[] = {{4, 1, 5, 1}, {4, 0, 5, 0}, {1, 1, 5, 0}, {4, 1, 1, 1}};
    for (const Case& c : cases) {
        doc()->settings.axo_masstext_3d = c.texts_3d;
        // Every case adds its own part and dimension to the same document.
        int fp = 0;
        part({{0, 0, 0}, {100, 0, 0}}, {}, &fp);
        const int n = linear(1, c.plane, fp, fp + 1, -20.0);
        const ViewTransform vt = view(c.view_type, 30.0, 45.0);
        // Both view types used here give an orthographic camera.
        ASSERT_EQ(vt.kind, kViewOrthographic);
        ASSERT_EQ(dim_build_display(doc(), DimensionKey{0, 0, n, 0}, &vt, 30.0, 45.0), 1);
        const DimensionDisplayCache& k = cache(n);
        EXPECT_EQ(k.text_axes_valid, c.want) << "plane " << c.plane << " 3d " << c.texts_3d;
        if (!c.want) {
            // Axes that are not kept are left zero.
            EXPECT_EQ(k.text_axis_x[0], 0.0);
            EXPECT_EQ(k.text_axis_y[1], 0.0);
            continue;
        }
        EXPECT_NEAR(std::hypot(k.text_axis_x[0], k.text_axis_x[1]), 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(k.text_axis_y[0], k.text_axis_y[1]), 1.0, 1e-12);
        // A cross product of at least 1e-3 in size means the two axes are not parallel.
        EXPECT_GT(
            std::fabs(k.text_axis_x[0] * k.text_axis_y[1] - k.text_axis_x[1] * k.text_axis_y[0]),
            1e-3);
    }
}

TEST_F(DimensionDisplay, ArrowsStandInsideWhenTheTextLeavesRoom) {
    const struct Case {
        double length, size;
        bool outward;
    } cases[] = {{100.0, 2.5, false}, {20.0, 10.0, true}, {60.0, 4.0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        const int n = horizontal(k.length);
        dim_set_terminator_size(doc(), n, k.size, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        const DimensionGeometry g = geometry(n);
        const Uv a = at(g.line_start), b = at(g.line_end), ab = unit(a, b);
        const double s = k.size;
        ASSERT_EQ(k.outward, k.length - 2 * s < c.text_width);

        // Terminators: the arrow at B first, then the one at A.
        const int kinds[6] = {4, 5, 5, 4, 5, 5};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.terminators[i].kind, kinds[i]) << i;
        // Outward arrows point the other way, so their angles turn by 180 degrees.
        const double turn = k.outward ? 180.0 : 0.0;
        const double at_b = math_atan2_deg(a.u - b.u, a.v - b.v) + turn;
        const double at_a = math_atan2_deg(b.u - a.u, b.v - a.v) + turn;
        expect_uv(c.terminators[0].p2, b);
        // The wings lie ±10 degrees off the arrow's direction, at the arrow size from the tip.
        expect_uv(c.terminators[0].p1, polar(b, at_b + 10, s));
        expect_uv(c.terminators[2].p1, polar(b, at_b - 10, s));
        expect_uv(c.terminators[3].p2, a);
        expect_uv(c.terminators[3].p1, polar(a, at_a + 10, s));
        expect_uv(c.terminators[5].p1, polar(a, at_a - 10, s));

        // One piece, shortened or lengthened by the arrows' depth.
        const double depth = (k.outward ? -1 : 1) * s * math_cos_deg(10.0);
        EXPECT_EQ(c.dimension_lines[0].kind, 1);
        EXPECT_EQ(c.dimension_lines[1].kind, 0);
        expect_ends(c.dimension_lines[0], plus(a, ab, depth), plus(b, ab, -depth));
        EXPECT_EQ(c.dimension_lines[2].kind, k.outward ? 1 : 0);
        EXPECT_EQ(c.dimension_lines[3].kind, k.outward ? 1 : 0);
        if (k.outward) {
            // Outside pieces, 2s long beyond each end, carry the outward arrows.
            expect_ends(c.dimension_lines[2], b, plus(b, ab, 2 * s));
            expect_ends(c.dimension_lines[3], a, plus(a, ab, -2 * s));
        }
    }
}

TEST_F(DimensionDisplay, TicksOvershootTheExtensionLinesAndDotsEndOnThem) {
    // Kind 2 draws ticks and kind 3 draws dots.
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        const int n = horizontal(100.0);
        dim_set_terminator_kind(doc(), n, kind, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        const DimensionGeometry g = geometry(n);
        const Uv a = at(g.line_start), b = at(g.line_end), ab = unit(a, b);
        const double s = 2.5;
        // For these kinds, only slots 0 and 3 draw anything.
        for (int i : {1, 2, 4, 5}) EXPECT_EQ(c.terminators[i].kind, 0) << i;
        if (kind == 2) {
            const int side = dim_terminator_side(c.frame, 1);
            // Side 0 is treated as 1. The tick slants 45 degrees off the line's angle in the
            // plane, the same way at a and at b.
            const double angle = g.line_angle_plane - 45.0 * (side == 0 ? 1 : side);
            expect_ends(c.terminators[0], polar(a, angle, -s / 2), polar(a, angle, s / 2));
            expect_ends(c.terminators[3], polar(b, angle, -s / 2), polar(b, angle, s / 2));
            // The line overshoots both ends by s / 2 = 1.25.
            expect_ends(c.dimension_lines[0], plus(a, ab, -s / 2), plus(b, ab, s / 2));
        } else {
            // A dot is kind 2, placed at the line's end with the terminator size.
            EXPECT_EQ(c.terminators[0].kind, 2);
            EXPECT_EQ(c.terminators[3].kind, 2);
            expect_uv(c.terminators[0].p1, a);
            expect_uv(c.terminators[3].p1, b);
            EXPECT_EQ(c.terminators[0].size, s);
            expect_ends(c.dimension_lines[0], a, b);
        }
        // The extension lines end half a terminator past the line's ends.
        expect_uv(c.extension_lines[0].p2, plus(b, unit(at(g.p2), b), s / 2));
        expect_uv(c.extension_lines[1].p2, plus(a, unit(at(g.p1), a), s / 2));
    }
}

TEST_F(DimensionDisplay, TheLineBreaksAroundTheTextOrRunsOnToIt) {
    const struct Case {
        int position;  // 1 above the line, 2 on it, 3 below
        double ratio;
        int pieces;
    } cases[] = {{1, 0.5, 1},  {2, 0.5, 2}, {3, 0.5, 1}, {1, 1.6, 1},
                 {3, -0.6, 1}, {2, 1.6, 1}, {2, -0.6, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.position << " at " << k.ratio);
        const int n = horizontal(40.0);
        dim_set_text_position(doc(), n, 2.0, k.position, 1, 0);
        dim_set_text_ratio(doc(), n, k.ratio, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        const DimensionGeometry g = geometry(n);
        const Uv a = at(g.line_start), b = at(g.line_end), ab = unit(a, b);
        // The arrow depth, 2.5 cos 10, shortens each end while the arrows stand inside.
        const double depth = 2.5 * math_cos_deg(10.0);
        EXPECT_EQ(c.dimension_lines[1].kind, k.pieces == 2 ? 1 : 0);

        // The box as the line sees it: 1.05 times the laid-out one.
        const double width =
            dist({c.text_box[0][0], c.text_box[0][1]}, {c.text_box[1][0], c.text_box[1][1]});
        EXPECT_NEAR(width, 1.05 * 1.1 * c.text_width, kEps);
        // f0 and f1 are the line parameters of the feet of the box's first two corners.
        const double f0 = foot(a, b, {c.text_box[0][0], c.text_box[0][1]});
        const double f1 = foot(a, b, {c.text_box[1][0], c.text_box[1][1]});
        // on_line(t) is the point at parameter t: 0 at a, 1 at b.
        auto on_line = [&](double t) { return Uv{a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)}; };

        if (k.pieces == 2) {
            // Broken at the feet of the box, each end shortened by the arrows.
            const Uv ends[2] = {at(c.dimension_lines[0].p2), at(c.dimension_lines[1].p1)};
            const Uv feet[2] = {on_line(f0), on_line(f1)};
            EXPECT_TRUE((dist(ends[0], feet[0]) < kEps && dist(ends[1], feet[1]) < kEps) ||
                        (dist(ends[0], feet[1]) < kEps && dist(ends[1], feet[0]) < kEps));
            continue;
        }
        if (k.ratio > 0 && k.ratio < 1) {
            expect_ends(c.dimension_lines[0], plus(a, ab, depth), plus(b, ab, -depth));
            continue;
        }
        // Beside the line it runs on under the whole text; through the
        // text only up to the edge facing it.
        const double middle = 0.5;
        // For a text beyond b (ratio 1.6), the foot farther from the middle is the one beyond the
        // other.
        const double far = std::fabs(f0 - middle) > std::fabs(f1 - middle) ? f0 : f1;
        const double near = far == f0 ? f1 : f0;
        const Uv reached = on_line(k.position == 2 ? near : far);
        // A ratio above 1 puts the text beyond b, so the line keeps its a end, shortened by the
        // arrow, and runs on to the text. A ratio below 0 keeps the b end instead.
        const Uv kept = k.ratio > 1 ? plus(a, ab, depth) : plus(b, ab, -depth);
        expect_ends(c.dimension_lines[0], kept, reached);
    }
}

TEST_F(DimensionDisplay, ExtensionLinesStartByTheirMode) {
    // Mode 1 starts g back from the line. Mode 2 starts g off the point, but at the point itself
    // once g exceeds the 20 between them. For type 1, modes 3 and 0 start at (M.u, g); type 2 with
    // mode 3 starts as mode 1 does.
    const struct Case {
        int type, mode;
        double g;
        const char* start;  // "line": g back from the line; "gap": g off the point;
                            // "point": at the point; "fixed": (M.u, g)
    } cases[] = {{1, 1, 5, "line"},  {1, 2, 5, "gap"},   {1, 2, 30, "point"},
                 {1, 3, 5, "fixed"}, {1, 0, 5, "fixed"}, {2, 3, 5, "line"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " mode " << k.mode << " g " << k.g);
        int fp = 0;
        part({{0, 0, 0}, {100, 0, 0}}, {}, &fp);
        const int n = linear(k.type, 1, fp, fp + 1, -20);
        if (k.type == 2) {
            // Type 2 needs its direction pair, taken here along the measured points.
            const DimensionRef r3{1, fp, 0, 0, 0}, r4{1, fp + 1, 0, 0, 0};
            dim_set_ref3(doc(), n, &r3, &r4, 0);
        }
        dim_set_extension_lengths(doc(), n, k.g, k.g, k.mode, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionGeometry g = geometry(n);
        const struct {
            Uv d, m;
        } lines[2] = {{at(g.line_end), at(g.p2)}, {at(g.line_start), at(g.p1)}};
        for (int i = 0; i < 2; ++i) {
            const DimensionSegment& e = cache(n).extension_lines[i];
            const Uv D = lines[i].d, M = lines[i].m, dir = unit(M, D);
            const double w = dist(D, M);
            // The points lie 20 from the line, the distance given to linear.
            EXPECT_NEAR(w, 20.0, kEps);
            EXPECT_EQ(e.kind, 1);
            // The outer end lies half an arrow, 1.25, past the line.
            expect_uv(e.p2, plus(D, dir, 2.5 / 2));
            const std::string how = k.start;
            // For example, mode 1 with g = 5 starts 5 back from the line end D toward M, which is
            // 15 from M.
            const Uv want = how == "line"    ? plus(D, dir, -std::min(k.g, w))
                            : how == "gap"   ? plus(M, dir, k.g)
                            : how == "point" ? M
                                             : Uv{M.u, k.g};
            expect_uv(e.p1, want);
        }
    }
}

TEST_F(DimensionDisplay, AValueTextTakesTheDiameterSignOrTheName) {
    const int n = horizontal(100.0);
    dim_set_diameter_prefix(doc(), n, 1, 0);
    ASSERT_EQ(build(n), 1);
    // With the prefix, the text is resource form 20228 filled in with the length text.
    EXPECT_EQ(std::string(cache(n).texts[0].text), string_format_id(20228, length_text(100.0)));
    EXPECT_EQ(std::string(cache(n).texts[0].text).rfind("\xC3\x98 ", 0), 0u);
    dim_set_diameter_prefix(doc(), n, 0, 0);
    // A formula text replaces the value text entirely.
    dim_set_formula_text(doc(), n, "Width?", 0);
    ASSERT_EQ(build(n), 1);
    EXPECT_STREQ(cache(n).texts[0].text, "Width?");
}

// ---- radius and arc length -----------------------------------------------------------------

TEST_F(DimensionDisplay, ACentreMarkAloneOrARadiusWithItsArrow) {
    for (int variant : {1, 0}) {
        SCOPED_TRACE(variant);
        // Three points on the circle of radius 10 about the origin.
        const int n = radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, variant);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        const ViewTransform vt = view();
        PlaneFrame frame{};
        RadialGeometry g{};
        ASSERT_EQ(dim_radial_geometry(doc(), n, &vt, &frame, &g), 0);
        const Uv centre = at(g.centre);
        const Uv axes[2] = {at(g.axis_u), at(g.axis_w)};
        for (int k = 0; k < 2; ++k) {
            const Uv d{axes[k].u - centre.u, axes[k].v - centre.v};
            EXPECT_EQ(c.dimension_lines[4 + k].kind, 1);
            // Each cross line of the centre mark runs 1.25 along d on either side of the centre.
            expect_ends(c.dimension_lines[4 + k], plus(centre, d, -1.25), plus(centre, d, 1.25));
        }
        EXPECT_EQ(c.drawable, 1);
        // Variant 1 draws the centre mark alone: no text, no line and no arrows.
        if (variant == 1) {
            EXPECT_EQ(c.texts[0].present, 0);
            EXPECT_EQ(c.dimension_lines[0].kind, 0);
            for (const DimensionSegment& t : c.terminators) EXPECT_EQ(t.kind, 0);
            continue;
        }
        // The radius of 10, after R and a space, with two decimals.
        EXPECT_EQ(std::string(c.texts[0].text), "R " + length_text(10.0));
        const Uv start = at(g.start), text = at(g.text_point);
        expect_uv(c.terminators[0].p2, start);
        expect_uv(c.terminators[1].p1, start);
        // The arrow's tip lies at the start point, with its wings toward the text point.
        const double toward = math_atan2_deg(text.u - start.u, text.v - start.v);
        expect_uv(c.terminators[0].p1, polar(start, toward + 10, 2.5));
        expect_uv(c.terminators[2].p1, polar(start, toward - 10, 2.5));
        // Only the first arrow's slots are used.
        for (int i = 3; i < 6; ++i) EXPECT_EQ(c.terminators[i].kind, 0);
        EXPECT_EQ(c.dimension_lines[0].kind, 1);
    }
}

TEST_F(DimensionDisplay, ARadiusTextTurnedOverStandsOnTheOtherSide) {
    std::vector<int> codes;
    // A leader at 0 and at 180 degrees; in exactly one of the two, the text must be turned to stay
    // upright.
    for (double leader : {0.0, 180.0}) {
        SCOPED_TRACE(leader);
        const int n = radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, 0);
        dim_set_leader_angle(doc(), n, leader, 0);
        ASSERT_EQ(build(n), 1);
        const ViewTransform vt = view();
        PlaneFrame frame{};
        RadialGeometry g{};
        ASSERT_EQ(dim_radial_geometry(doc(), n, &vt, &frame, &g), 0);
        const double upright = dim_upright_text_angle(g.leader_view_angle);
        // A change of more than 0.01 degree from dim_upright_text_angle means the text was turned,
        // which gives code 12; otherwise 18.
        const int code = std::fabs(upright - g.leader_view_angle) > 0.01 ? 12 : 18;
        codes.push_back(code);
        // Code 18 sets the main text's right end on the anchor, code 12 its
        // left end.
        const DimensionDisplayCache& c = cache(n);
        const double f = unit_viewport_scale_factor(*doc(), 0, 0, 0);
        // offset_u below minus half the text width, with the width divided by f, puts the text
        // left of the anchor with its right end on it.
        EXPECT_EQ(c.texts[0].offset_u < -0.5 * c.text_width / f, code == 18);
    }
    std::sort(codes.begin(), codes.end());
    // Each code occurs once.
    EXPECT_EQ(codes, (std::vector<int>{12, 18}));
}

TEST_F(DimensionDisplay, AnArcLengthLiesOutsideItsArc) {
    // h = √50, so (h, h) lies at 45 degrees on the circle of radius 10.
    const double h = std::sqrt(50.0);
    for (int din : {0, 1}) {
        SCOPED_TRACE(din);
        doc()->settings.bogenmass_nach_din = din;
        const int n = radial({10, 0, 0}, {h, h, 0}, {0, 10, 0}, 2);
        dim_set_arc_factor(doc(), n, 1.2, 0);
        dim_set_decimals(doc(), n, 3, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        // The quarter arc from 0 to 90 degrees has length 10 × π / 2 = 5π ≈ 15.708 with three
        // decimals.
        EXPECT_EQ(std::string(c.texts[0].text), length_text(5.0 * kPi, 3));
        EXPECT_EQ(std::string(c.texts[0].text), "15.708");

        const ViewTransform vt = view();
        PlaneFrame frame{};
        RadialGeometry g{};
        double sweep = 0, start = 0, end = 0, text = 0;
        // Returns 1 here, and 2 for the 270-degree arc of the next test.
        ASSERT_EQ(dim_radial_arc(doc(), n, &vt, &frame, &g, &sweep, &start, &end, &text, 0), 1);
        const Uv centre = at(g.centre), a1 = at(g.arc1), a3 = at(g.arc3);
        const Uv chord{(a1.u + a3.u) / 2, (a1.v + a3.v) / 2};
        // The bisector runs from the centre through the midpoint of the chord between the arc's
        // ends.
        const Uv bisector = unit(centre, chord);
        const DimensionSegment& arc = c.dimension_lines[0];
        // Kind 3 is an arc: p1 holds its centre and size its radius.
        EXPECT_EQ(arc.kind, 3);
        if (!din) {
            // Both ends 2 out along their radii: radius 12 about the centre.
            EXPECT_NEAR(arc.size, 12.0, kEps);
            expect_uv(arc.p1, centre);
            EXPECT_NEAR(dist(at(c.extension_lines[0].p1), centre), 10.0, kEps);
        } else {
            // The arc moved 2 along the bisector: its extension lines run
            // parallel to it.
            EXPECT_NEAR(arc.size, 10.0, kEps);
            expect_uv(arc.p1, plus(centre, bisector, 2.0));
            for (const DimensionSegment& e : c.extension_lines) {
                EXPECT_EQ(e.kind, 1);
                const Uv d = unit(at(e.p1), at(e.p2));
                EXPECT_NEAR(d.u * bisector.v - d.v * bisector.u, 0.0, kEps);
            }
        }
    }
}

TEST_F(DimensionDisplay, AnArcBeyondAHalfTurnHasItsArrowsOutsideAndItsLineInside) {
    // The points lie at 0, 90 and 270 degrees, so the arc through them sweeps 270.
    const int n = radial({10, 0, 0}, {0, 10, 0}, {0, -10, 0}, 2);  // 270 degrees
    ASSERT_EQ(build(n), 1);
    const DimensionDisplayCache& c = cache(n);
    const ViewTransform vt = view();
    PlaneFrame frame{};
    RadialGeometry g{};
    double sweep = 0, start = 0, end = 0, text = 0;
    ASSERT_EQ(dim_radial_arc(doc(), n, &vt, &frame, &g, &sweep, &start, &end, &text, 0), 2);
    EXPECT_NEAR(sweep, 270.0, kEps);
    // Inside by (1.5 - 1) x 10; with the arrows outside the arc runs on
    // by an arrow's length at both ends (the ends exchanged).
    const double r = 5.0, eps = 2.5 / r * 360.0 / kPi;
    const DimensionSegment& arc = c.dimension_lines[0];
    EXPECT_NEAR(arc.size, r, kEps);
    // The arc starts eps before end and sweeps 270 + 2 eps ≈ 384.6 degrees.
    EXPECT_NEAR(arc.p2[0], end - eps, kEps);
    EXPECT_NEAR(arc.p2[2], sweep + 2 * eps, kEps);
    EXPECT_EQ(c.dimension_lines[1].kind, 0);

    // Each arrow points its wings away from the arc: of the two directions
    // along the circle, the one nearer the outward reference.
    double first[2], second[2];
    const Uv centre = at(arc.p1);
    const Uv e1 = at(c.terminators[0].p2), e2 = at(c.terminators[3].p2);
    const double p1[2] = {e1.u, e1.v}, p2[2] = {e2.u, e2.v}, cc[2] = {centre.u, centre.v};
    dim_arc_arrow_directions(doc(), DimensionKey{0, 0, n, 0}, first, second, p1, p2, cc, r);
    // Of the two candidate directions, picks the one nearer the reference by absolute angle
    // difference.
    auto chosen = [](const double candidates[2], double reference) {
        auto apart = [&](double a) { return std::fabs(angle_diff(a, reference)); };
        return apart(candidates[0]) < apart(candidates[1]) ? candidates[0] : candidates[1];
    };
    // The references are start + 270 for the first arrow and end + 90 for the second.
    expect_uv(c.terminators[0].p1, polar(e1, chosen(first, start + 270.0) + 10, 2.5));
    expect_uv(c.terminators[3].p1, polar(e2, chosen(second, end + 90.0) + 10, 2.5));
    EXPECT_NEAR(dist(e1, centre), r, kEps);
}

TEST_F(DimensionDisplay, TheArcGapFollowsTheTextAndTheArrows) {
    const int n = horizontal(10.0);
    const DimensionKey key{0, 0, n, 0};
    dim_set_terminator_size(doc(), n, 1.0, 0);
    // eps = 1 / 10 × 360 / π ≈ 11.46 degrees.
    const double R = 10.0, eps = 1.0 / R * 360.0 / kPi;
    // Boxes of 2 x 2 across the circle at 90 degrees (top) or 180 (left),
    // each cut twice once enlarged by 1.05, or one clear of it.
    const double boxes[3][4][2] = {{{-1, 20}, {1, 20}, {1, 22}, {-1, 22}},
                                   {{-1, 9}, {1, 9}, {1, 11}, {-1, 11}},
                                   {{-11, -1}, {-9, -1}, {-9, 1}, {-11, 1}}};
    enum { kClear, kTop, kLeft };
    // half = asin(0.105) ≈ 6.03 degrees. A box of half-width 1, enlarged by 1.05, has half-width
    // 1.05, which spans asin(1.05 / 10) on the circle of radius 10.
    const double half = std::asin(0.105) * 180.0 / kPi;
    const double F = 90.0 - half, L = 90.0 + half;  // cuts of the top box
    const double L180 = 180.0 + half;               // last cut of the left box
    // h is the sweep of the arc, 120 degrees.
    const double h = 120.0;
    // A normal arc runs counter-clockwise from 30 to 150, a reversed one
    // clockwise from 150 to 30.
    struct Row {
        double t;
        int arrows, box;
        bool reversed;
        double d0, c0;  // slot 0: start angle and signed sweep
        double d1, c1;  // slot 1 (c1 0: empty)
    };
    // In the first row, the arc from 30 to F ≈ 83.97 sweeps ≈ 53.97, and the one from L ≈ 96.03 to
    // 150 sweeps ≈ 53.97.
    const Row rows[] = {
        // Text on the arc, arrows inside: broken at the cuts, or whole.
        {0.5, 1, kTop, false, 30, F - 30, L, 150 - L},
        {0.5, 1, kClear, false, 30, h, 0, 0},
        {0.5, 1, kTop, true, 150, L - 150, F, -(F - 30)},
        {0.5, 1, kClear, true, 150, -h, 0, 0},
        // Before the start.
        {-0.2, -1, kTop, false, L, 30 + eps + h - L, 0, 0},
        {-0.2, -1, kClear, false, 30 - 0.2 * h, eps + h + 0.2 * h, 0, 0},
        {-0.2, -1, kTop, true, F, -(eps + h + (F - 150)), 0, 0},
        {-0.2, -1, kClear, true, 150 + 0.2 * h, -(eps + h + 0.2 * h), 0, 0},
        // On the arc with the arrows outside.
        {0.5, -1, kTop, false, 30 - eps, h + 2 * eps, 0, 0},
        {0.5, -1, kClear, true, 150, -(h + eps), 0, 0},
        // Beyond the end.
        {1.3, -1, kTop, false, 30 - eps, eps + h + (F - 150), 0, 0},
        {1.3, -1, kClear, false, 30 - eps, eps + h + 0.3 * h, 0, 0},
        {1.3, -1, kLeft, true, 150 + eps, -(eps + h + (360 - h) - (L180 - 150)), 0, 0},
        {1.3, -1, kClear, true, 150 + eps, -(eps + h + 360 - 1.3 * h), 0, 0},
    };
    const double centre[2] = {0, 0};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "t " << r.t << " arrows " << r.arrows << " box " << r.box
                                        << " reversed " << r.reversed);
        dim_set_text_ratio(doc(), n, r.t, 0);
        DimensionDisplayCache& c = cache(n);
        std::memcpy(c.text_box, boxes[r.box], sizeof boxes[0]);
        // Cleared, so that a slot 1 left by an earlier row cannot pass for this row's.
        for (DimensionSegment& seg : c.dimension_lines) seg = DimensionSegment{};
        const double start = r.reversed ? 150 : 30, other = r.reversed ? 30 : 150;
        const double p1[2] = {R * math_cos_deg(start), R * math_sin_deg(start)};
        const double p2[2] = {R * math_cos_deg(other), R * math_sin_deg(other)};
        // arrows is 1 for inside and -1 for outside.
        dim_arc_with_gap(doc(), key, p1, p2, centre, R, start, h, r.arrows, r.reversed);
        EXPECT_EQ(c.dimension_lines[0].kind, 3);
        EXPECT_EQ(c.dimension_lines[0].size, R);
        expect_uv(c.dimension_lines[0].p1, {0, 0});
        EXPECT_NEAR(c.dimension_lines[0].p2[0], r.d0, kEps);
        EXPECT_NEAR(c.dimension_lines[0].p2[2], r.c0, kEps);
        // Slot 1 must be empty when the row expects no second piece.
        EXPECT_EQ(c.dimension_lines[1].kind, r.c1 != 0 ? 3 : 0);
        if (r.c1 != 0) {
            EXPECT_NEAR(c.dimension_lines[1].p2[0], r.d1, kEps);
            EXPECT_NEAR(c.dimension_lines[1].p2[2], r.c1, kEps);
        }
    }
}

TEST_F(DimensionDisplay, ATextAcrossTheZeroDirectionStillBreaksTheArc) {
    const int n = horizontal(10.0);
    dim_set_terminator_size(doc(), n, 1.0, 0);
    DimensionDisplayCache& c = cache(n);
    // The box stands on the circle at 0 degrees; the arc runs from 300 to 60.
    const double box[4][2] = {{9, -1}, {11, -1}, {11, 1}, {9, 1}};
    std::memcpy(c.text_box, box, sizeof box);
    const double cut = std::asin(0.105) * 180.0 / kPi;
    const double p1[2] = {10 * math_cos_deg(300), 10 * math_sin_deg(300)};
    const double p2[2] = {10 * math_cos_deg(60), 10 * math_sin_deg(60)};
    const double centre[2] = {0, 0};
    // The arc starts at 300 and sweeps 120, across the zero direction.
    dim_arc_with_gap(doc(), DimensionKey{0, 0, n, 0}, p1, p2, centre, 10.0, 300.0, 120.0, 1, 0);
    EXPECT_NEAR(c.dimension_lines[0].p2[0], 300.0, kEps);
    // Slot 0 runs from 300 to 360 - cut ≈ 353.97, a sweep of 60 - cut ≈ 53.97; slot 1 runs from
    // cut up to 60.
    EXPECT_NEAR(c.dimension_lines[0].p2[2], 60.0 - cut, kEps);
    EXPECT_NEAR(c.dimension_lines[1].p2[0], cut, kEps);
    EXPECT_NEAR(c.dimension_lines[1].p2[2], 60.0 - cut, kEps);
}

// ---- angles --------------------------------------------------------------------------------

class AngleDisplay : public DimensionDisplay {
protected:
    int e1 = 0, e2 = 0;
    // Two edges from the origin: along x (100) and along y (50).
    void corner() {
        int fe = 0;
        // Edges 1-2 along x and 1-3 along y, meeting at the origin at 90 degrees.
        part({{0, 0, 0}, {100, 0, 0}, {0, 50, 0}}, {{1, 2}, {1, 3}}, nullptr, &fe);
        e1 = fe, e2 = fe + 1;
    }
    std::string degrees(double value) {
        // The formatted value, followed by resource text 11004.
        return std::string(format_length_units(*doc(), value, 2, nullptr, 0, 1, 0)) +
               string_load_resource(11004, nullptr, 0);
    }
    AngularGeometry angular_geometry(int n, PlaneFrame* frame) {
        const ViewTransform vt = view();
        AngularGeometry g{};
        EXPECT_EQ(dim_angular_geometry(doc(), n, &vt, frame, &g, 0), 0);
        return g;
    }
};

TEST_F(AngleDisplay, AVariantTurnsItsEdgesOnceToMeasureItsSideOfTheTurn) {
    corner();
    const struct {
        int variant;
        double angle;
    } cases[] = {{1, 90.0}, {2, 270.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.variant);
        std::vector<std::pair<int, int>> stored;
        int exchanged = 0;
        // Each variant is built with the edges in both orders.
        for (auto [a, b] : {std::pair{e1, e2}, std::pair{e2, e1}}) {
            const int n = angular(a, b, k.variant, 30.0);
            ASSERT_EQ(build(n), 1);
            EXPECT_EQ(std::string(cache(n).texts[0].text), degrees(k.angle));
            int s1 = 0, s2 = 0;
            dim_get_angle_refs(doc(), n, &s1, &s2, 0);
            // Counts the builds that swap the stored edges.
            exchanged += s1 != a;
            stored.emplace_back(s1, s2);
            // Built again, the stored order already fits.
            ASSERT_EQ(build(n), 1);
            int t1 = 0, t2 = 0;
            dim_get_angle_refs(doc(), n, &t1, &t2, 0);
            EXPECT_EQ(std::pair(t1, t2), std::pair(s1, s2));
        }
        // Exactly one of the two orders is swapped, and both end up in the same stored order.
        EXPECT_EQ(exchanged, 1);
        EXPECT_EQ(stored[0], stored[1]);
    }
}

TEST_F(AngleDisplay, ExtensionLinesReachEdgesTheArcMisses) {
    // Edges beside the vertex: x from 20 to 60, y from 30 to 80.
    int fe = 0;
    // Edges from (20, 0) to (60, 0) and from (0, 30) to (0, 80); neither reaches the vertex at the
    // origin.
    part({{20, 0, 0}, {60, 0, 0}, {0, 30, 0}, {0, 80, 0}}, {{1, 2}, {3, 4}}, nullptr, &fe);
    // For radius 10, a line runs from 13 = 10 + 3 (first length) to 8.75 = 10 - 1.25, half an
    // arrow inside the arc. For radius 100, it runs from 93 = 100 - 7 (second length) to 101.25.
    const struct Case {
        double radius;
        Xyz start1, end1, start2, end2;  // world ends of the two lines
    } cases[] = {
        // Below both distances: toward the starts, with the first length.
        {10.0, {13, 0, 0}, {8.75, 0, 0}, {0, 13, 0}, {0, 8.75, 0}},
        // Above both: toward the ends, with the second length.
        {100.0, {93, 0, 0}, {101.25, 0, 0}, {0, 93, 0}, {0, 101.25, 0}},
        // 40 lies between 20 and 60 and between 30 and 80: no lines.
        {40.0, {}, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.radius);
        const int n = angular(fe, fe + 1, 0, k.radius);
        // Extension lengths 3 and 7, with mode 1.
        dim_set_extension_lengths(doc(), n, 3.0, 7.0, 1, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        if (k.radius == 40.0) {
            EXPECT_EQ(c.extension_lines[0].kind, 0);
            EXPECT_EQ(c.extension_lines[1].kind, 0);
            continue;
        }
        const Xyz want[2][2] = {{k.start1, k.end1}, {k.start2, k.end2}};
        for (int i = 0; i < 2; ++i) {
            const DimensionSegment& e = c.extension_lines[i];
            EXPECT_EQ(e.kind, 1) << i;
            const double* ends[2] = {e.p1, e.p2};
            for (int j = 0; j < 2; ++j) {
                double x = 0, y = 0, z = 0;
                // Converts the plane point to world coordinates through the cache's frame.
                ogl2_plane_point_to_world(ends[j][0], ends[j][2], &x, &y, &z, &c.frame);
                EXPECT_NEAR(x, want[i][j].x, kEps) << i << j;
                EXPECT_NEAR(y, want[i][j].y, kEps) << i << j;
            }
        }
    }
}

TEST_F(AngleDisplay, ATextBeyondTheArcTurnsTheArrowsOutAndTheArcRunsOnToIt) {
    corner();
    // A ratio of 1.3 lies beyond the arc's end, and -0.3 before its start.
    for (double t : {1.3, -0.3}) {
        SCOPED_TRACE(t);
        const int n = angular(e1, e2, 0, 30.0);
        dim_set_text_ratio(doc(), n, t, 0);
        // Centred on the arc, so that the arc's circle cuts the text.
        dim_set_text_position(doc(), n, 2.0, 2, 1, 0);
        ASSERT_EQ(build(n), 1);
        const DimensionDisplayCache& c = cache(n);
        PlaneFrame frame{};
        const AngularGeometry g = angular_geometry(n, &frame);
        const DimensionSegment& arc = c.dimension_lines[0];
        EXPECT_EQ(arc.kind, 3);
        EXPECT_EQ(c.dimension_lines[1].kind, 0);
        EXPECT_NEAR(arc.size, 30.0, kEps);
        // The end of the arc toward the text lies on the text's outline: the
        // last cut beyond the end, the first one before the start.
        const double start = arc.p2[0], end = arc.p2[0] + arc.p2[2];
        const Uv reached = polar(at(g.vertex), t > 1 ? end : start, 30.0);
        EXPECT_NEAR(from_outline(c.text_box, reached), 0.0, 1e-7);

        // Both arrows outward: their wings point away from the arc.
        const int sigma = g.swapped ? 1 : -1;
        double first[2], second[2];
        const double p1[2] = {g.arc_end1.u, g.arc_end1.v}, p2[2] = {g.arc_end2.u, g.arc_end2.v};
        const double centre[2] = {g.vertex.u, g.vertex.v};
        dim_arc_arrow_directions(doc(), DimensionKey{0, 0, n, 0}, first, second, p1, p2, centre,
                                 30.0);
        auto chosen = [](const double candidates[2], double reference) {
            auto apart = [&](double a) { return std::fabs(angle_diff(a, reference)); };
            return apart(candidates[0]) < apart(candidates[1]) ? candidates[0] : candidates[1];
        };
        // The reference is ray angle 1 + 180 - 90 sigma.
        const double d1 = chosen(first, g.ray_angle1 + 180.0 - 90.0 * sigma);
        expect_uv(c.terminators[0].p2, at(g.arc_end1));
        expect_uv(c.terminators[0].p1, polar(at(g.arc_end1), d1 + 10, 2.5));
    }
}

TEST_F(AngleDisplay, TwoParallelEdgesShowTheirDistanceOnAStraightLine) {
    int fe = 0;
    part({{0, 0, 0}, {100, 0, 0}, {0, 40, 0}, {100, 40, 0}}, {{1, 2}, {3, 4}}, nullptr, &fe);
    // Variant 10 measures the distance between the parallel edges at y = 0 and y = 40.
    const int n = angular(fe, fe + 1, 10, 20.0);
    ASSERT_EQ(build(n), 1);
    const DimensionDisplayCache& c = cache(n);
    EXPECT_EQ(std::string(c.texts[0].text), length_text(40.0));
    PlaneFrame frame{};
    const AngularGeometry g = angular_geometry(n, &frame);
    const Uv P = at(g.arc_end1), Q = at(g.arc_end2), pq = unit(P, Q);
    EXPECT_NEAR(dist(P, Q), 40.0, kEps);
    // The line runs from P to Q, shortened by the arrows (the text may
    // break it in two): its outermost ends.
    const double depth = 2.5 * math_cos_deg(10.0);
    EXPECT_EQ(c.dimension_lines[0].kind, 1);
    std::vector<double> along;
    for (int i = 0; i < 2; ++i) {
        const DimensionSegment& seg = c.dimension_lines[i];
        if (seg.kind != 1) continue;
        for (const double* e : {seg.p1, seg.p2}) {
            const Uv p = at(e);
            // A zero cross product puts the point on the line PQ.
            EXPECT_NEAR((p.u - P.u) * pq.v - (p.v - P.v) * pq.u, 0.0, kEps);  // on the line
            along.push_back((p.u - P.u) * pq.u + (p.v - P.v) * pq.v);
        }
    }
    // For example, the outermost ends lie at depth ≈ 2.462 from P and at 40 - depth ≈ 37.538.
    EXPECT_NEAR(*std::min_element(along.begin(), along.end()), depth, kEps);
    EXPECT_NEAR(*std::max_element(along.begin(), along.end()), 40.0 - depth, kEps);
    EXPECT_EQ(c.extension_lines[0].kind, 0);
    EXPECT_EQ(c.extension_lines[1].kind, 0);
    // The arrows stand at Q (slot 0) and at P (slot 3).
    expect_uv(c.terminators[0].p2, Q);
    expect_uv(c.terminators[3].p2, P);
    EXPECT_EQ(c.drawable, 1);
}

TEST_F(AngleDisplay, AnEdgeWithoutLengthBuildsNothing) {
    int fe = 0;
    // The second edge runs between two points at the origin, so it has no length.
    part({{0, 0, 0}, {100, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1, 2}, {3, 4}}, nullptr, &fe);
    const int n = angular(fe, fe + 1, 0, 30.0);
    // The build returns 0, yet marks the cache valid and not drawable.
    EXPECT_EQ(build(n), 0);
    EXPECT_EQ(cache(n).valid, 1);
    EXPECT_EQ(cache(n).drawable, 0);
}

// A build resets only the parts of the frame that the frame steps set: the
// rest must stay zero after every kind of build, in every view.
TEST_F(AngleDisplay, EveryBuilderLeavesTheUnusedPartsOfTheFrameZero) {
    corner();
    int fe = 0;
    part({{0, 0, 0}, {100, 0, 0}, {0, 40, 0}, {100, 40, 0}}, {{1, 2}, {3, 4}}, nullptr, &fe);
    int fp = 0;
    part({{0, 0, 0}, {80, 30, 40}, {10, 70, 5}}, {}, &fp);
    // Type 2 in plane 1.
    const int diagonal = linear(2, 1, fp, fp + 1, 15.0);
    const DimensionRef r3{1, fp, 0, 0, 0}, r4{1, fp + 2, 0, 0, 0};
    dim_set_ref3(doc(), diagonal, &r3, &r4, 0);
    // Covers the linear, diagonal, each radial variant, angle and parallel-edge builders.
    const int dims[] = {horizontal(100.0),
                        diagonal,
                        radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, 0),
                        radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, 1),
                        radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, 2),
                        angular(e1, e2, 1, 30.0),
                        angular(fe, fe + 1, 10, 20.0)};
    auto zero = [](const double* p, int n) {
        for (int k = 0; k < n; ++k)
            if (std::signbit(p[k]) || p[k] != 0.0) return false;
        return true;
    };
    const struct {
        int type;
        double pitch, yaw;
    } views[] = {{1, 0, 0}, {2, 0, 0}, {5, 30, 45}, {5, -20, 200}};
    for (const auto& v : views)
        for (int n : dims) {
            SCOPED_TRACE(testing::Message() << v.type << " " << v.yaw << " " << n);
            ViewTransform vt{};
            ogl2_camera_for_view_type(doc(), &vt, v.type, v.pitch, v.yaw, nullptr);
            ASSERT_EQ(dim_build_display(doc(), DimensionKey{0, 0, n, 0}, &vt, v.pitch, v.yaw), 1);
            const PlaneFrame& f = cache(n).frame;
            for (const TransformRecord* t :
                 {&f.world_to_frame, &f.frame_to_world, &f.edge_rotation_inverse}) {
                // The first 7 entries of m2, the first 4 of m3 and the first 21 of m4 must all be
                // +0.
                EXPECT_TRUE(zero(t->m2, 7));
                EXPECT_TRUE(zero(t->m3, 4));
                EXPECT_TRUE(zero(t->m4, 21));
            }
        }
}

}  // namespace KV_FILE_ID
