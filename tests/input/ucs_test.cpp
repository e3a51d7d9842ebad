// The user coordinate system switch and the conversions between world and
// user coordinates, with and without the origin.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/services_used.h"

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

}  // namespace
