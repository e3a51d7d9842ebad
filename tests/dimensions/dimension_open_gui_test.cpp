// Projects with dimensions opened by the started program from its command
// line: current dimension sections written by our writer come back field
// for field, old records become current dimensions, and a link to a radial
// dimension's centre resolves to that centre.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "ogl2/view_projection.h"
#include "projectfile/project_writer.h"
#include "started_app.h"
#include "test_document.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The current-format project: a linear dimension measuring from the
// centre of a radial one, and a free slot between them.
std::string write_current_project(std::vector<Dimension>* written) {
    StartedDocument src;
    Document* doc = src.d;
    for (const auto& p :
         std::vector<std::array<double, 3>>{{0, 0, 0}, {110, 0, 0}, {100, 10, 0}, {90, 0, 0}})
        doc_add_point(doc, 0, p[0], p[1], p[2], 0);
    const int radial = dim_add(doc);
    dim_set_type(doc, radial, 4, 0);
    dim_set_plane(doc, radial, 1, 0);
    dim_set_radial_points(doc, radial, 2, 3, 4, 0);
    dim_set_arc_factor(doc, radial, 1.5, 0);
    dim_set_formula_text(doc, radial, "Radius", 0);
    const int free_slot = dim_add(doc);
    const int linear = dim_add(doc);
    dim_set_type(doc, linear, 1, 0);
    dim_set_plane(doc, linear, 1, 0);
    const DimensionRef from{1, 1, 0, 0, 0}, centre{3, 0, 0, 0, radial};
    dim_set_refs(doc, linear, &from, &centre, 0);
    dim_set_line_distance(doc, linear, -20.0, 0);
    dim_set_tolerance_plus(doc, linear, 0.1, 0);
    dim_set_text_before(doc, linear, "ca.", 0);
    dim_set_font_name(doc, linear, "Times New Roman", 0);
    EXPECT_EQ(free_slot, 2);
    for (int i = 1; i <= dim_count(doc, -1); ++i) written->push_back(doc->dims.records[i]);
    const std::string path = kv_test_fresh_dir("dimension_open") + "/current.kvo";
    EXPECT_EQ(projfile_write_project_body(doc, path.c_str()), 0);
    return path;
}

// The old-format project: a radial record and a link from point 1 to its
// centre (the second point number negative, record 1 in its second three
// digits).
std::string write_old_project() {
    using Record = std::array<double, 25>;
    std::vector<Record> records(2, Record{});
    records[0][0] = 1.5;  // arc factor
    records[0][3] = 4.01;
    records[0][5] = 2, records[0][6] = 3, records[0][7] = 4;
    records[1][1] = -20.0;  // line distance
    records[1][3] = 1.01;
    records[1][5] = 1, records[1][6] = -1.000001;
    std::vector<double> values;
    for (const Record& r : records) values.insert(values.end(), r.begin(), r.end());
    const std::vector<double> points = {0, 0, 0, 110, 0, 0, 100, 10, 0, 90, 0, 0};
    const std::vector<int32_t> info = {19, 4, 0, 0,  0,  0,  4,  2,  0,  0,
                                       0,  5, 5, 20, 10, 81, 60, 25, 256};
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info)
        .section<double>("PUNKTE", 7, points)
        .section<double>("BEMASSUNG1", 7, values)
        .section<int32_t>("BEMASSUNG2", 4, {2, 1, 1, 1, 3})
        .section<double>("BEMASSUNG3", 7, {3.0, 0.0, 1.0, 5.0, 3.0})
        .text_section("BEMASSUNG5", std::string(120, '\0'), 120)
        .section<int32_t>("BEMASSUNG6", 4, std::vector<int32_t>(76, 0));
    return c.write_file(kv_test_fresh_dir("dimension_open_old") + "/old.kvo");
}

// The centre a kind-3 reference of dimension `n` resolves to in the top view.
std::array<double, 3> centre_of(int n, const DimensionRef& ref) {
    ViewTransform vt{};
    ogl2_camera_for_view_type(&theDocument, &vt, 1, 0.0, 0.0, nullptr);
    AnnotationPoint p{};
    EXPECT_EQ(dim_ref_point(&theDocument, DimensionKey{0, 0, n, 0}, &ref, &p, &vt, 0, 1, 0), 0);
    return {p.x, p.y, p.z};
}

class CurrentDimensionsOpen : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {write_current_project(&written_)};
    }
    mutable std::vector<Dimension> written_;
};

TEST_F(CurrentDimensionsOpen, EveryFieldComesBack) {
    ASSERT_EQ(dim_count(&theDocument, -1), static_cast<int>(written_.size()));
    for (int i = 1; i <= dim_count(&theDocument, -1); ++i) {
        SCOPED_TRACE(i);
        Dimension want = written_[static_cast<size_t>(i - 1)];
        // Not stored: the size factors come from the current style.
        const DimensionSettings& style = theDocument.dim_model;
        want.architectural_factor = style.archi_decimal_factor;
        want.tolerance_factor1 = style.tolerance_factor1;
        want.tolerance_factor2 = style.tolerance_factor2;
        want.highlight = 0;
        const Dimension& got = theDocument.dims.records[i];
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    }
    DimensionRef from{}, centre{};
    dim_get_refs(&theDocument, 3, &from, &centre, 0);
    ASSERT_EQ(centre.kind, 3);
    const std::array<double, 3> c = centre_of(3, centre);
    EXPECT_NEAR(c[0], 100.0, 1e-9);
    EXPECT_NEAR(c[1], 0.0, 1e-9);
}

class OldDimensionsOpen : public StartedApp {
protected:
    std::vector<std::string> command_line() const override { return {write_old_project()}; }
};

TEST_F(OldDimensionsOpen, OldRecordsBecomeDimensionsWithTheirCentre) {
    ASSERT_EQ(dim_count(&theDocument, -1), 2);
    EXPECT_EQ(dim_type(&theDocument, 1, 0), 4);
    EXPECT_DOUBLE_EQ(dim_arc_factor(&theDocument, 1, 0), 1.5);
    EXPECT_EQ(dim_type(&theDocument, 2, 0), 1);
    EXPECT_DOUBLE_EQ(dim_line_distance(&theDocument, 2, 0), -20.0);
    DimensionRef from{}, centre{};
    dim_get_refs(&theDocument, 2, &from, &centre, 0);
    EXPECT_EQ(from.kind, 1);
    EXPECT_EQ(from.point, 1);
    ASSERT_EQ(centre.kind, 3);
    EXPECT_EQ(centre.dimension, 1);
    const std::array<double, 3> c = centre_of(2, centre);
    EXPECT_NEAR(c[0], 100.0, 1e-9);
    EXPECT_NEAR(c[1], 0.0, 1e-9);
}

}  // namespace KV_FILE_ID
