// The user coordinate system switch and the conversions between world and
// user coordinates, with and without the origin.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"

namespace {

// Turned 90 degrees about z, origin (1, 2, 3).
Document* quarter_turn(Document* doc) {
    const double origin[3] = {1, 2, 3};
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(doc->ucs.origin, origin, sizeof origin);
    std::memcpy(doc->ucs.rotation, rot, sizeof rot);
    std::memcpy(doc->ucs.inverse, inv, sizeof inv);
    return doc;
}

TEST(Ucs, SwitchAnswersThePreviousState) {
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
    EXPECT_DOUBLE_EQ(to_world[0] * p.x + to_world[1] * p.y + to_world[2] * p.z, world.x);
    EXPECT_DOUBLE_EQ(to_world[3] * p.x + to_world[4] * p.y + to_world[5] * p.z, world.y);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += to_ucs[3 * r + k] * to_world[3 * k + c];
            EXPECT_DOUBLE_EQ(s, r == c ? 1.0 : 0.0) << r << c;
        }
}

}  // namespace
