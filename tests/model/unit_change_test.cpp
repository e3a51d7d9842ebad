// Changing the drawing unit with and without keeping the model's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dimensions/dimension_table.h"
#include "drawing2d/texts.h"
#include "model/drawing_units.h"
#include "geometry_builder.h"
#include "model/cabinet_configs.h"
#include "model/geometry_tables.h"
#include "model/ref_points.h"
#include "model/unit_change.h"
#include "model/services_used.h"
#include "model_fixture.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "section_probe.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test starts in millimetres with no message boxes shown. Undo is switched on with depth 100
// and its path set to a work folder of this test's own, so the checkpoint taken by
// `doc_change_unit` can be checked as `undo1.kvo`.
class UnitChange : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        unit_set_drawing_unit(d.doc, "mm", 1);
        platform_message_box_clear_shown();
        // Snapshots into a work folder of the test's own.
        work_ = kv_test_fresh_dir("unit_change") + "/";
        // `snprintf` cuts the folder to the field's size and always ends it with a NUL.
        std::snprintf(d->settings.Undo_pfad_20, sizeof d->settings.Undo_pfad_20, "%s",
                      work_.c_str());
        d->settings.Undo_flag = 1;
        d->settings.Undo_tiefe = 100;
        d->undo_ring.first = 1;
        projfile_undo_snapshots_armed(1);
    }
    void TearDown() override { projfile_modified_flag(0); }
    // This checks only that the file exists, not its content.
    bool snapshot_taken() const { return access((work_ + "undo1.kvo").c_str(), F_OK) == 0; }
    // The drawing unit the snapshot was written in.
    std::string snapshot_unit() const {
        // Reads the 6 bytes of the unit name from section 26 of the snapshot. `strnlen` stops at
        // the first NUL, or takes all six bytes if none is present.
        const std::vector<char> unit =
            section_run<char>(file_bytes(work_ + "undo1.kvo"), 26, PROJFILE_CHAR, 6);
        return std::string(unit.data(), strnlen(unit.data(), unit.size()));
    }
    std::string work_;
    // The first point sits at x = 100 and the second at y = 50. The reference point is (100, 200).
    // The tests below check these after the change.
    void add_model() {
        const int part = build_part(d.doc, 1, {{100, 0, 0}, {0, 50, 0}, {0, 0, 20}}, {}, {});
        doc_part_add_ref_point(d.doc, part, 100, 200, 0, 0);
        // A dimension between the first two points, its line 30 off them.
        const int n = dim_add(d.doc);
        Dimension& r = d->dims.records[n];
        r.type = 1;
        r.plane = 1;
        r.ref1 = DimensionRef{1, 1, 0, 0, 0};
        r.ref2 = DimensionRef{1, 2, 0, 0, 0};
        r.line_distance = 30.0;
        r.text_height = 3.0;
    }
    void add_configs(int n) {
        // `calloc` zeroes the configurations, so `faktor` and `is_inch` start at 0. Any value the
        // tests read afterwards was set by `doc_change_unit`.
        d->cabinet_configs = static_cast<CabinetConfig*>(std::calloc(n, sizeof(CabinetConfig)));
        d->cabinet_config_count = n;
    }
};

// Answering Yes keeps the model's size, so every length is divided by 10 for mm to cm. Point x
// goes from 100 to 10, the reference point from (100, 200) to (10, 20), text t from (100t, 50) to
// (10t, 5), and leader j from (10j, 20) to (j, 2). The dimension line distance goes from 30 to 3,
// while the text height stays 3.
TEST_F(UnitChange, YesScalesTheModelAndTakesTheCheckpointInTheOldUnit) {
    add_model();
    // Two texts, the second with three leaders.
    for (int t = 1; t <= 2; ++t)
        text2d_create(d.doc, "T", 1, 1, 0, 0, 100.0 * t, 50, 0, 0, 1, 1, 0, 400, 0, 10, 0, "Arial");
    LeaderSettings leader{3.0, 10.0, 1, 3};
    for (int j = 1; j <= 3; ++j)
        text2d_point_add(d.doc, text2d_serial(*d, 2), 0, 0, 10.0 * j, 20, 1, &leader);
    // The refresh after the change clears the document's abort flag.
    d->abort_flag = 1;
    platform_message_box_queue_answer(IDYES);
    doc_change_unit(d.doc, "mm", "cm");
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "Keep size?");
    EXPECT_STREQ(d->unit_name, "cm");
    double x, y, z;
    doc_point(*d, 0, 1, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 10);
    doc_point(*d, 0, 2, &x, &y, &z);
    EXPECT_DOUBLE_EQ(y, 5);
    ASSERT_EQ(doc_part_ref_point(*d, 1, 1, &x, &y, &z), 0);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    ASSERT_TRUE(snapshot_taken());
    EXPECT_EQ(snapshot_unit(), "mm");
    EXPECT_EQ(access((work_ + "undo2.kvo").c_str(), F_OK), -1) << "one checkpoint";
    for (int t = 1; t <= 2; ++t) {
        text2d_position(*d, t, &x, &y);
        EXPECT_DOUBLE_EQ(x, 10.0 * t);
        EXPECT_DOUBLE_EQ(y, 5);
    }
    for (int j = 1; j <= 3; ++j) {
        text2d_point_raw(*d, j, &x, &y);
        EXPECT_DOUBLE_EQ(x, 1.0 * j);
        EXPECT_DOUBLE_EQ(y, 2);
    }
    // The dimension line keeps its place at the model's new size; the text
    // height stays in millimetres.
    EXPECT_DOUBLE_EQ(d->dims.records[1].line_distance, 3.0);
    EXPECT_DOUBLE_EQ(d->dims.records[1].text_height, 3.0);
    EXPECT_EQ(d->abort_flag, 0) << "the views were refreshed after the change";
}

// For mm to inch, Yes divides the configuration's lengths by 25.4. X goes from 254 to 10, width
// from 609.6 to 24, height from 127 to 5 and the grip from 25.4 to 1. `faktor` becomes 25.4 and
// `is_inch` becomes 1. `EXPECT_NEAR` allows the rounding of that division.
TEST_F(UnitChange, YesConvertsTheCabinetConfigurationsToTheNewUnit) {
    add_model();
    add_configs(1);
    CabinetConfig& c = d->cabinet_configs[0];
    c.faktor = 1.0;
    c.X = 254.0;
    c.breite = 609.6;
    c.winkel = 90.0;
    c.dach_winkel_l = 45.0;
    c.divisions = 0;
    c.werkstoff[0] = 7;
    c.column_count = 1;
    c.spalten = static_cast<CabColumn*>(std::calloc(1, sizeof(CabColumn)));
    CabColumn& col = c.spalten[0];
    col.breite_dez = 609.6;
    col.breite_proz = 100.0;
    col.faecherzahl = col.fach_count = 1;
    col.faecher = static_cast<CabCompartment*>(std::calloc(1, sizeof(CabCompartment)));
    col.faecher[0].hoehe_dez = 127.0;
    col.faecher[0].hoehe_proz = 50.0;
    col.faecher[0].griff_dz[2] = 25.4;
    platform_message_box_queue_answer(IDYES);
    doc_change_unit(d.doc, "mm", "inch");
    // The lengths keep the cabinet's size in the new unit, and the record
    // is in that unit now.
    EXPECT_NEAR(c.X, 10.0, 1e-12);
    EXPECT_NEAR(c.breite, 24.0, 1e-12);
    EXPECT_NEAR(col.breite_dez, 24.0, 1e-12);
    EXPECT_NEAR(col.faecher[0].hoehe_dez, 5.0, 1e-12);
    EXPECT_NEAR(col.faecher[0].griff_dz[2], 1.0, 1e-12);
    EXPECT_EQ(c.is_inch, 1);
    EXPECT_DOUBLE_EQ(c.faktor, 25.4);
    // Angles, per cents and materials are no lengths.
    EXPECT_EQ(c.winkel, 90.0);
    EXPECT_EQ(c.dach_winkel_l, 45.0);
    EXPECT_EQ(col.breite_proz, 100.0);
    EXPECT_EQ(col.faecher[0].hoehe_proz, 50.0);
    EXPECT_EQ(c.werkstoff[0], 7);
}

// With No the model keeps its numbers: point x stays 100 and the dimension line stays 30, and no
// checkpoint is written. Both zeroed configurations still get the new unit's factor and inch flag.
TEST_F(UnitChange, NoGivesTheCabinetConfigurationsTheNewUnit) {
    add_model();
    add_configs(2);
    platform_message_box_queue_answer(IDNO);
    doc_change_unit(d.doc, "mm", "inch");
    double x, y, z;
    doc_point(*d, 0, 1, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 100);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d->cabinet_configs[i].is_inch, 1);
        EXPECT_DOUBLE_EQ(d->cabinet_configs[i].faktor, 25.4);
    }
    EXPECT_FALSE(snapshot_taken());
    EXPECT_DOUBLE_EQ(d->dims.records[1].line_distance, 30.0);
}

// Cancel returns 0 and leaves the name and the points as they were. A change to the same name
// returns 0 without asking.
TEST_F(UnitChange, CancelAndSameNameChangeNothing) {
    add_model();
    platform_message_box_queue_answer(IDCANCEL);
    EXPECT_EQ(doc_change_unit(d.doc, "mm", "cm"), 0);
    EXPECT_STREQ(d->unit_name, "mm");
    double x, y, z;
    doc_point(*d, 0, 1, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 100);

    platform_message_box_clear_shown();
    EXPECT_EQ(doc_change_unit(d.doc, "mm", "mm"), 0);
    EXPECT_TRUE(platform_message_box_shown().empty());
}

// Without parts no question is shown and the change acts as No. The name becomes cm, the zeroed
// configuration gets `faktor` 10 with `is_inch` 0, and no checkpoint is taken.
TEST_F(UnitChange, EmptyDocumentIsNotAskedAndCountsAsNo) {
    add_configs(1);
    doc_change_unit(d.doc, "mm", "cm");
    EXPECT_TRUE(platform_message_box_shown().empty());
    EXPECT_STREQ(d->unit_name, "cm");
    EXPECT_EQ(d->cabinet_configs[0].is_inch, 0);
    EXPECT_DOUBLE_EQ(d->cabinet_configs[0].faktor, 10);
    EXPECT_FALSE(snapshot_taken());
}

}  // namespace KV_FILE_ID
