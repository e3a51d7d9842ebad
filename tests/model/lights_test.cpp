// Lights: the default light, the merge of a read project's lights, aim
// points, window selection and the light snap.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"
#include "model/lights.h"
#include "model_fixture.h"
#include "part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A camera looking down the z axis: pane coordinates are world x and y.
ViewTransform top_camera() {
    // Tests the document's lights: the default light of a reset document, reads and writes by
    // light number, merging lights from another document, aim points of directed lights, window
    // selection and snapping, the last two seen through an orthographic top camera. add_light
    // creates a light of a given type and sets its position, direction and intensity in one call,
    // answering its number.
    ViewTransform vt{};
    vt.kind = kViewOrthographic;
    // Sets indices 0, 5, 10 and 15, the diagonal of the 4×4 matrix, giving an identity model view.
    for (int i = 0; i < 4; ++i) vt.model_view.m[5 * i] = 1.0;
    return vt;
}

int add_light(Document* doc, int type, double x, double y, double z, double dx = 0, double dy = 0,
              double dz = 0, double intensity = 100.0) {
    // doc_light_add answers the number of the new light, which the setters then address.
    const int n = doc_light_add(doc, type);
    doc_light_set_position(doc, n, x, y, z);
    doc_light_set_direction(doc, n, dx, dy, dz);
    doc_light_set_intensity(doc, n, intensity);
    return n;
}

using Lights = ModelTest;

TEST_F(Lights, ANewDocumentHasTheDefaultLight) {
    TheDocumentGuard guard;
    doc_reset(d.doc);
    ASSERT_EQ(doc_light_count(d.doc, -1), 1);
    EXPECT_EQ(doc_light_type(*d, 1), 1);
    double x, y, z, r, g, b;
    doc_light_position(*d, 1, &x, &y, &z);
    doc_light_colour(*d, 1, &r, &g, &b);
    // The default light is type 1 at (-100, -250, 350), with colour parts summing to 3, intensity
    // 100 and no cone.
    EXPECT_EQ(x, -100.0);
    EXPECT_EQ(y, -250.0);
    EXPECT_EQ(z, 350.0);
    EXPECT_EQ(r + g + b, 3.0);
    EXPECT_EQ(doc_light_intensity(*d, 1), 100.0);
    EXPECT_EQ(doc_light_cone_angle(*d, 1), 0.0);
    EXPECT_EQ(doc_light_is_selected(*d, 1), 0);
}

TEST_F(Lights, NumbersOutsideTheTableReadZeroAndWriteNothing) {
    doc_light_add_default(d.doc);
    // Only light 1 exists, so the writes to lights 2 and 0 are dropped and the reads of 0, 2 and 5
    // give zeros.
    doc_light_set_intensity(d.doc, 2, 7.0);
    doc_light_set_position(d.doc, 0, 1, 2, 3);
    EXPECT_EQ(doc_light_intensity(*d, 2), 0.0);
    EXPECT_EQ(doc_light_type(*d, 0), 0);
    double x = 9, y = 9, z = 9;
    // The position outputs are overwritten with 0 even for a missing light, hence the 9s set
    // before.
    doc_light_position(*d, 5, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0);
}

TEST_F(Lights, MergeAddsOnlyLightsWithoutAnEqualOne) {
    doc_light_add_default(d.doc);
    OwnedDocument same, differing, twice;
    doc_light_add_default(same.doc);
    // An equal light is present already, so none is added and the count stays 1.
    doc_lights_append_from(d.doc, *same);
    EXPECT_EQ(doc_light_count(d.doc, -1), 1);

    doc_light_add_default(differing.doc);
    // A difference in intensity alone, 100.5 against 100, makes the light count as new.
    doc_light_set_intensity(differing.doc, 1, 100.5);
    doc_lights_append_from(d.doc, *differing);
    ASSERT_EQ(doc_light_count(d.doc, -1), 2);
    EXPECT_EQ(doc_light_intensity(*d, 2), 100.5);

    // Lights added by one call are not compared with each other.
    add_light(twice.doc, 4, 1, 2, 3, 0, 0, -1, 50);
    add_light(twice.doc, 4, 1, 2, 3, 0, 0, -1, 50);
    doc_lights_append_from(d.doc, *twice);
    EXPECT_EQ(doc_light_count(d.doc, -1), 4);
    EXPECT_EQ(doc_light_count_of_type(*d, 4), 2);
}

TEST_F(Lights, AimPoints) {
    add_light(d.doc, 1, 1, 2, 3, 0, 0, -1, 200);
    add_light(d.doc, 4, 1, 2, 3, 0, 0, -1, 200);
    double x, y, z;
    // Type 1 is not directed: its aim point keeps the position's z, 3.
    doc_light_aim_point(*d, 1, &x, &y, &z);
    EXPECT_EQ(z, 3.0);
    // Light 2 aims from (1, 2, 3) along the unit direction (0, 0, -1) over its aim length 200: z =
    // 3 − 200 = −197.
    doc_light_aim_point(*d, 2, &x, &y, &z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, -197.0);
    EXPECT_EQ(doc_light_is_directed(*d, 1), 0);
    EXPECT_EQ(doc_light_is_directed(*d, 2), 1);
    EXPECT_EQ(doc_light_aim_length(*d, 2), 200.0);
}

TEST_F(Lights, WindowSelectionCrossingAndNot) {
    ViewTransform cam = top_camera();
    PickContext pc{};
    pc.camera = &cam;
    add_light(d.doc, 1, 5, 5, 0);                 // inside
    add_light(d.doc, 4, 5, 5, 0, 1, 0, 0, 100);   // position inside, aim at x 105
    add_light(d.doc, 4, 50, 5, 0, -1, 0, 0, 45);  // position outside, aim inside
    add_light(d.doc, 1, 50, 50, 0);               // outside

    IntList out{};
    // A list of one light is already unique: the answer is 0.
    EXPECT_EQ(doc_lights_select_in_window(d.doc, &pc, nullptr, &out, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(list_values(out), (std::vector<int>{1}));
    // The list and the selection are cleared between calls, so each result comes from its own call
    // only.
    out.count = 0;
    doc_lights_deselect_all(d.doc);
    // Last argument 1 also takes lights that only reach into the window: light 2 by its position
    // and light 3 by its aim point at x 5, so 3 are answered and marked selected.
    EXPECT_EQ(doc_lights_select_in_window(d.doc, &pc, nullptr, &out, 0, 0, 10, 10, 1), 3);
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(doc_light_is_selected(*d, 2), 1);
    EXPECT_EQ(doc_light_is_selected(*d, 4), 0);
    out.count = 0;
    PickState directed{};
    // With this snap mode bit set only the directed lights 2 and 3 are taken.
    directed.snap_mode = 0x200000u;
    doc_lights_select_in_window(d.doc, &pc, &directed, &out, 0, 0, 10, 10, 1);
    EXPECT_EQ(list_values(out), (std::vector<int>{2, 3}));
    array_free(&out);
}

TEST_F(Lights, SnapToPositionAndAimPoint) {
    ViewTransform cam = top_camera();
    add_light(d.doc, 1, 0, 0, 10);
    add_light(d.doc, 4, 100, 0, 10, 0, 1, 0, 100);  // aim line snaps at y 105
    struct Case {
        double cx, cy;
        int kind, text, object;
        double px, py;
    } cases[] = {
        {2, 1, 18, 24152, 1, 0, 0},
        {100.5, 104, 19, 24153, 2, 100, 105},
        {100, 1.5, 18, 24152, 2, 100, 0},
        {110, 104, 0, 0, 0, 0, 0},  // within the radius of nothing, off the aim line
    };
    // Kind 18 snaps to a light's position and 19 to a point on light 2's aim line, each within the
    // pick radius 5; the last cursor is near neither and finds no snap.
    for (const Case& c : cases) {
        PickContext pc{};
        pc.camera = &cam;
        pc.pick_radius = 5;
        pc.cursor_x = c.cx;
        pc.cursor_y = c.cy;
        SnapResult r{};
        doc_lights_snap(d.doc, &pc, &r, nullptr);
        SCOPED_TRACE(c.cx);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.caption, c.text);
        EXPECT_EQ(r.light, c.object);
        // Flag bit 0x100000 is set exactly when a snap was found.
        EXPECT_EQ((r.flags & 0x100000u) != 0, c.kind != 0);
        if (c.kind) {
            // The snapped point is written both into snapped and into snapped_x, and the two must
            // agree.
            EXPECT_NEAR(pc.snapped.x, c.px, 1e-9);
            EXPECT_NEAR(pc.snapped.y, c.py, 1e-9);
            EXPECT_NEAR(pc.snapped_x, c.px, 1e-9);
        }
    }
}

}  // namespace KV_FILE_ID
