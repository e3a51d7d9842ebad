// Dimensions of a loaded project: they come back into the open Document
// field for field, and the setting that drops the dimensions and texts of
// loaded files leaves the Document without any.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_settings.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_document.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

class LoadDimensions : public ::testing::Test {
protected:
    void SetUp() override {
        // Geometry and document state is cleared before each case so that nothing from an earlier
        // case reaches the open. The modified flag is reset both here and in TearDown, so each
        // case starts and ends with it cleared.
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        projfile_modified_flag(0);
        dir_ = kv_test_fresh_dir("load_dimensions");
    }
    void TearDown() override { projfile_modified_flag(0); }

    // Two boards with a linear, an aligned and a radial dimension on them and
    // a free slot between.
    std::string write_project(Document* src) {
        EXPECT_GT(kitchen::add_board(src, 0, 0, 0, 10, 20, 30, 1, 3), 0);
        EXPECT_GT(kitchen::add_board(src, 50, 0, 0, 10, 20, 30, 4, 3), 0);
        const DimensionRef p1{1, 1, 0, 0, 0}, p7{1, 7, 0, 0, 0}, rp{2, 0, 2, 3, 0},
            p9{1, 9, 0, 0, 0};
        // add(doc, type, plane): linear is type 0 on plane 2, spare is type 1 on plane 1, aligned
        // is type 2 on plane -1 and radial is type 4 on plane 3.
        const int linear = add(src, 0, 2);
        dim_set_refs(src, linear, &p1, &p7, 0);
        dim_set_line_distance(src, linear, -15.0, 0);
        dim_set_text_before(src, linear, "L = ", 0);
        dim_set_tolerance_plus(src, linear, 0.2, 0);
        const int spare = add(src, 1, 1);
        const int aligned = add(src, 2, -1);
        dim_set_refs(src, aligned, &rp, &p9, 0);
        dim_set_ref3(src, aligned, &p1, &p9, 0);
        dim_set_formula_text(src, aligned, "width", 0);
        dim_set_text_position(src, aligned, 1.0, 3, 0, 0);
        const int radial = add(src, 4, 3);
        dim_set_radial_points(src, radial, 2, 3, 4, 0);
        dim_set_arc_factor(src, radial, 1.4, 0);
        dim_set_leader_angle(src, radial, 45.0, 0);
        // Deleting spare leaves its slot in place. The count stays at 4 (four added), while the
        // used count checked after loading is 3.
        dim_delete(src, spare);
        EXPECT_EQ(dim_count(src, -1), 4);
        const std::string p = dir_ + "/dims.kvo";
        EXPECT_EQ(projfile_write_project_body(src, p.c_str()), 0);
        return p;
    }

    static int add(Document* doc, int type, int plane) {
        const int n = dim_add(doc);
        dim_set_type(doc, n, type, 0);
        dim_set_plane(doc, n, plane, 0);
        // Dimension n is put on layer 3 + n, so each dimension has a layer of its own and a record
        // read into the wrong slot shows up as a layer mismatch.
        dim_set_layer(doc, n, 3 + n, 0);
        return n;
    }

    std::string dir_;
};

TEST_F(LoadDimensions, DimensionsOfTheFileComeBackFieldForField) {
    StartedDocument src, doc;
    const std::string p = write_project(src.d);
    kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3);
    // The target Document holds a board and a dimension of its own before the open. Afterwards
    // exactly the file's four slots must remain.
    add(doc.d, 0, 1);  // the open replaces the Document's dimensions
    // A value of 0 keeps the dimensions of loaded files. The second case sets it to 1 to drop
    // them.
    doc->settings.Masse_defekt = 0;
    projfile_open_project_command(doc.d, p.c_str(), 0);
    ASSERT_EQ(doc->file_path, p);
    ASSERT_EQ(dim_count(doc.d, -1), 4);
    EXPECT_EQ(dim_used_count(doc.d), 3);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        Dimension want;
        // The whole record is copied, padding included, so the byte comparison at the end can only
        // fail on a real field difference.
        std::memcpy(static_cast<void*>(&want), &src->dims.records[i], sizeof want);
        // The size factors are not stored: they come from the current style.
        want.architectural_factor = doc->dim_model.archi_decimal_factor;
        want.tolerance_factor1 = doc->dim_model.tolerance_factor1;
        want.tolerance_factor2 = doc->dim_model.tolerance_factor2;
        const Dimension& got = doc->dims.records[i];
        // Each field is checked by name first, so a failure points to the field that differs. The
        // final memcmp then catches any field not listed.
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.plane, want.plane);
        EXPECT_EQ(got.layer, want.layer);
        EXPECT_EQ(got.ref1.kind, want.ref1.kind);
        EXPECT_EQ(got.ref1.part, want.ref1.part);
        EXPECT_EQ(got.ref2.point, want.ref2.point);
        EXPECT_EQ(got.line_distance, want.line_distance);
        EXPECT_EQ(got.text_offset, want.text_offset);
        EXPECT_STREQ(got.name, want.name);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "some field differs";
    }
}

TEST_F(LoadDimensions, TheDropSettingLoadsNoDimensions) {
    StartedDocument src, doc;
    const std::string p = write_project(src.d);
    kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3);
    add(doc.d, 0, 1);
    doc->settings.Masse_defekt = 1;
    projfile_open_project_command(doc.d, p.c_str(), 0);
    ASSERT_EQ(doc->file_path, p);
    // Neither the file's four slots nor the Document's own dimension remain.
    EXPECT_EQ(dim_count(doc.d, -1), 0);
    EXPECT_EQ(doc->parts.count, 2);  // the model itself is loaded
}

}  // namespace KV_FILE_ID
