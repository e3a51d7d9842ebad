// The user coordinate system switch and the conversions between world and
// user coordinates, with and without the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/vec_matrix.h"
#include "input/ucs.h"
#include "model/document.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Turned 90 degrees about z, origin (1, 2, 3).
Document* quarter_turn(Document* doc) {
    // The rotation is row-major and maps (x, y, z) to (-y, x, z). The inverse is set by hand as
    // its transpose, and nothing here derives one from the other, so the two must be kept in step.
    const double origin[3] = {1, 2, 3};
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(doc->ucs.origin, origin, sizeof origin);
    std::memcpy(doc->ucs.rotation, rot, sizeof rot);
    std::memcpy(doc->ucs.inverse, inv, sizeof inv);
    return doc;
}

// Each step passes a value and expects the state from before the call. Negative values (-1, -5)
// only ask, any positive value (1, 7) turns the system on, and 0 turns it off. The final 0
// therefore answers 0, because the step before had already switched it off.
TEST(Ucs, SwitchAnswersThePreviousState) {
    // Value-initialised, so the switch starts off and the rotation fields hold zeros until
    // quarter_turn fills them.
    Document doc{};
    struct Step {
        int value, answer, on_after;
    } steps[] = {{-1, 0, 0}, {1, 0, 1}, {-1, 1, 1}, {-5, 1, 1}, {7, 1, 1}, {0, 1, 0}, {0, 0, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(input_ucs_enabled(&doc, s.value), s.answer) << s.value;
        EXPECT_EQ(doc.ucs.on, s.on_after) << s.value;
    }
}

TEST(Ucs, ConversionsWithAndWithoutTheOrigin) {
    Document doc{};
    quarter_turn(&doc);
    const Point3 p{10, 20, 30};
    Point3 out{};
    // Off: copies.
    input_ucs_to_world(doc, &out, &p, 1);
    EXPECT_EQ(out.x, 10);
    input_world_to_ucs(doc, &out, &p, 1);
    EXPECT_EQ(out.y, 20);
    input_ucs_enabled(&doc, 1);
    // Bit 0 of the flag adds the origin: p = (10, 20, 30) turns to (-20, 10, 30), and with the
    // origin (1, 2, 3) to (-19, 12, 33). The 0x100 bit leaves both results unchanged.
    struct Case {
        int flag;
        Point3 world;  // of p taken as user coordinates
    } cases[] = {
        {1, {-19, 12, 33}}, {0, {-20, 10, 30}}, {0x100, {-20, 10, 30}}, {0x101, {-19, 12, 33}}};
    for (const Case& k : cases) {
        input_ucs_to_world(doc, &out, &p, k.flag);
        EXPECT_DOUBLE_EQ(out.x, k.world.x) << k.flag;
        EXPECT_DOUBLE_EQ(out.y, k.world.y) << k.flag;
        EXPECT_DOUBLE_EQ(out.z, k.world.z) << k.flag;
        Point3 back{};
        // Converting back with the same flag must give p again, so both directions read the flag
        // alike.
        input_world_to_ucs(doc, &back, &out, k.flag);
        EXPECT_DOUBLE_EQ(back.x, p.x) << k.flag;
        EXPECT_DOUBLE_EQ(back.y, p.y) << k.flag;
        EXPECT_DOUBLE_EQ(back.z, p.z) << k.flag;
    }
}

TEST(Ucs, FramesInBothDirections) {
    Document doc{};
    quarter_turn(&doc);
    double origin[3] = {}, to_ucs[9], to_world[9];
    // Both frame calls write the origin. Zeroing z between them shows that the second call
    // rewrites it, since origin[2] reads 3 afterwards.
    input_get_ucs_frame(doc, origin, to_ucs);
    origin[2] = 0;
    input_get_ucs_frame_to_world(doc, origin, to_world);
    EXPECT_EQ(origin[0], 1);
    EXPECT_EQ(origin[2], 3);
    // The two rotations are each other's inverse, and the world one is what
    // the conversion applies.
    const Point3 p{10, 20, 30};
    input_ucs_enabled(&doc, 1);
    Point3 world{};
    input_ucs_to_world(doc, &world, &p, 0);
    // Flag 0 leaves out the origin, so the world point is the plain row-major product of to_world
    // and p.
    EXPECT_DOUBLE_EQ(to_world[0] * p.x + to_world[1] * p.y + to_world[2] * p.z, world.x);
    EXPECT_DOUBLE_EQ(to_world[3] * p.x + to_world[4] * p.y + to_world[5] * p.z, world.y);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            // Row-major product to_ucs times to_world, expected to be the identity.
            for (int k = 0; k < 3; ++k) s += to_ucs[3 * r + k] * to_world[3 * k + c];
            EXPECT_DOUBLE_EQ(s, r == c ? 1.0 : 0.0) << r << c;
        }
}

// A turn about an oblique axis, origin (-4, 7, 0.5): no component is trivial.
void oblique(Document* doc) {
    const double c = std::cos(0.7), s = std::sin(0.7);
    // About z by 0.7 rad, then about x by 0.7 rad: R = Rx * Rz.
    const double rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    const double rx[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    double r[9] = {};
    // Row-major r = rx * rz, so the z turn is applied to a point first.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += rx[3 * i + k] * rz[3 * k + j];
    const double origin[3] = {-4, 7, 0.5};
    std::memcpy(doc->ucs.origin, origin, sizeof origin);
    std::memcpy(doc->ucs.rotation, r, sizeof r);
    // The inverse is the transpose, which holds because r is a product of rotations.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) doc->ucs.inverse[3 * i + j] = r[3 * j + i];
}

using Convert = void (*)(const Document&, Point3*, const Point3*, int);

TEST(Ucs, OffEveryConversionReturnsItsInput) {
    Document doc{};
    oblique(&doc);
    const Point3 p{1.25, -3, 8};
    for (Convert f : {input_world_to_ucs, input_ucs_to_world, input_world_to_ucs_safe,
                      input_ucs_to_world_safe}) {
        for (int flag : {0, 1}) {
            // Preset to 9 so that a conversion which writes nothing fails the checks.
            Point3 out{9, 9, 9};
            f(doc, &out, &p, flag);
            EXPECT_EQ(out.x, p.x);
            EXPECT_EQ(out.y, p.y);
            EXPECT_EQ(out.z, p.z);
        }
    }
}

TEST(Ucs, PointsGoThereAndBackAndDirectionsIgnoreTheOrigin) {
    Document doc{};
    oblique(&doc);
    input_ucs_enabled(&doc, 1);
    const Point3 p{12.5, -30, 4};
    Point3 u{}, back{};
    input_world_to_ucs(doc, &u, &p, 1);
    input_ucs_to_world(doc, &back, &u, 1);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);

    // The user x axis in world coordinates: the rotation's first column.
    const Point3 x_axis{1, 0, 0};
    Point3 w{};
    // Flag 0 treats the point as a direction, so the unit x axis maps to the rotation's first
    // column: entries 0, 3 and 6 in row-major order.
    input_ucs_to_world(doc, &w, &x_axis, 0);
    EXPECT_DOUBLE_EQ(w.x, doc.ucs.rotation[0]);
    EXPECT_DOUBLE_EQ(w.y, doc.ucs.rotation[3]);
    EXPECT_DOUBLE_EQ(w.z, doc.ucs.rotation[6]);

    // The safe forms may write over their input.
    Point3 q = u;
    // Input and output are the same point here.
    input_ucs_to_world_safe(doc, &q, &q, 1);
    EXPECT_NEAR(q.x, p.x, 1e-12);
    EXPECT_NEAR(q.y, p.y, 1e-12);
    EXPECT_NEAR(q.z, p.z, 1e-12);
    input_world_to_ucs_safe(doc, &q, &q, 1);
    EXPECT_NEAR(q.x, u.x, 1e-12);
    EXPECT_NEAR(q.z, u.z, 1e-12);
}

TEST(Ucs, CopyTakesTheStoredSystems) {
    TestDocument source, target;
    oblique(source.d);
    source->ucs.on = 1;
    source->ucs.list_flag = 5;
    source->ucs.stored_count = 3;
    // The allocation must succeed before the records at indices 1 to stored_count are filled.
    ASSERT_EQ(doc_alloc_ucs_records(source.d), 0);
    for (int i = 1; i <= 3; ++i) {
        std::snprintf(source->ucs.list[i].name, sizeof source->ucs.list[i].name, "system %d", i);
        source->ucs.list[i].value = 10 * i;
        source->ucs.list[i].origin[2] = i;
    }
    // The copy carries over the switch, the list flag, the origin, the rotation and the stored
    // records.
    input_copy_ucs(target.d, *source);
    EXPECT_EQ(target->ucs.on, 1);
    EXPECT_EQ(target->ucs.list_flag, 5);
    EXPECT_EQ(target->ucs.origin[0], -4);
    EXPECT_EQ(target->ucs.rotation[4], source->ucs.rotation[4]);
    ASSERT_EQ(target->ucs.stored_count, 3);
    // The target gets a list of its own, not the source's pointer.
    ASSERT_NE(target->ucs.list, source->ucs.list);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(std::string(target->ucs.list[i].name), "system " + std::to_string(i));
        EXPECT_EQ(target->ucs.list[i].value, 10 * i);
        EXPECT_EQ(target->ucs.list[i].origin[2], i);
    }

    // A source whose list is missing has no stored systems, whatever its count.
    TestDocument listless;
    listless->ucs.stored_count = 4;
    input_copy_ucs(target.d, *listless);
    // The listless source's count of 4 becomes 0, and its default off switch replaces the target's
    // earlier on.
    EXPECT_EQ(target->ucs.stored_count, 0);
    EXPECT_EQ(target->ucs.on, 0);
}

}  // namespace KV_FILE_ID
