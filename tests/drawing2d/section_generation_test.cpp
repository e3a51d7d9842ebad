// Regeneration of associative sections on small models of boards: which
// sections are made again and which keep their drawing, what the drawing
// part is (kind, layer, faces in the projection plane), where it is placed,
// the rotated section that must leave the model untouched, the pens of the
// view's edges, and the texts put on a drawing.
#include "drawing2d/section_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/sections.h"
#include "drawing2d/texts.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "projectfile/undo.h"
#include "tests/model/model_fixture.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct Extent {
    double min[3], max[3];
};

class SectionRegeneration : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_set_defaults(d.doc);
        doc_reset_layer_table(&d->layers);
        doc_asso_live_update(d.doc, 1);
    }
    void TearDown() override { section_generation_fail_next(false); }
    Document* doc() { return d.doc; }
    // A board with four reference points and a persistent id of its own.
    int board(double x, double y, double z, double dx, double dy, double dz, int pen = 1) {
        const int p = kitchen::add_board(doc(), x, y, z, dx, dy, dz, pen, 4);
        EXPECT_GT(p, 0);
        doc_part_set_id(doc(), p, 1000 + p);
        doc_part_id_max_update(doc());
        return p;
    }
    // A live section of all parts, cut faces only, on its own layer 9.
    int section(int type, double cut) {
        const int i = section_add(doc(), 0);
        Section& s = d->sections[i];
        s.type = type;
        s.cutPosition = cut;
        s.inputCount = -1;
        s.objectUnits = 1;
        s.ownLayer = 1;
        s.layer = 9;
        s.number = i;
        s.hatchType = 1;
        s.hatchAngle = 45;
        s.hatchSpacing = 10;
        s.hatchLineType = 1;
        s.hatchPen = 2;
        s.dimensionStyle = d->dim_model;
        return i;
    }
    Section& sec(int i) { return d->sections[i]; }
    int drawing(int i) { return section_part(*doc(), i); }
    Extent extent(int part) {
        Extent e{};
        doc_part_bounding_box(doc(), part, &e.min[0], &e.max[0], &e.min[1], &e.max[1], &e.min[2],
                              &e.max[2]);
        return e;
    }
    std::vector<double> coordinates() {
        const double* c = d->points.coords + 4;
        return {c, c + 3 * d->points.count};
    }
    std::vector<double> ref_points(int part) {
        const double* c = d->part_refpts.coords[part] + 4;
        return {c, c + 3 * doc_part_ref_point_count(*doc(), part)};
    }
};

// ---- which sections are made again ------------------------------------------------------

TEST_F(SectionRegeneration, ASectionLosesItsDrawingWhenItsPartsLieOnTheRemovedSide) {
    // The board spans 0..100, 0..50, 0..20; `kept` puts the cut on one of
    // its faces on the kept side, `removed` beyond it.
    struct Case {
        int type;
        double kept, removed;
        int flat_axis;  // the normal axis of the cut, where the drawing is flat
    };
    const Case cases[] = {{1, 0, 30, 2},   {4, 20, -10, 2}, {2, 0, 60, 1},
                          {5, 50, -10, 1}, {3, 0, 110, 0},  {6, 100, -10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OwnedDocument fresh;
        std::swap(d.doc, fresh.doc);
        SetUp();
        board(0, 0, 0, 100, 50, 20);
        const int i = section(c.type, c.kept);

        section_regenerate(doc(), i, 0);
        const int part = drawing(i);
        ASSERT_EQ(part, 2);
        EXPECT_EQ(doc_part_type(*doc(), part), 11);
        EXPECT_EQ(doc_part_face_count(*doc(), part), 1) << "the face lying in the cut";
        const Extent e = extent(part);
        EXPECT_EQ(e.min[c.flat_axis], 0.0);
        EXPECT_EQ(e.max[c.flat_axis], 0.0);
        const int old_id = sec(i).partId;

        sec(i).cutPosition = c.removed;
        section_regenerate(doc(), i, 0);
        EXPECT_EQ(sec(i).partId, 0);
        EXPECT_EQ(doc_part_count(*doc()), 1);
        EXPECT_EQ(doc_part_index_by_id(*doc(), old_id), 0);
        std::swap(d.doc, fresh.doc);
    }
}

TEST_F(SectionRegeneration, ModesAndFrozenSectionsChooseWhatIsMadeAgain) {
    const int b = board(0, 0, 0, 100, 50, 20);
    const int all = section(1, 0);
    const int none = section(1, 0);
    sec(none).inputCount = 0;
    const int listed = section(1, 0);
    section_add_part_ref(doc(), listed, doc_part_id(*doc(), b));
    const int frozen = section(1, 0);

    section_model_changed(1);
    section_regenerate_all(doc(), 0, 3);
    EXPECT_EQ(section_model_changed(-1), 0);
    ASSERT_GT(sec(all).partId, 0);
    EXPECT_EQ(sec(none).partId, 0) << "no parts to cut";
    ASSERT_GT(sec(listed).partId, 0);
    ASSERT_GT(sec(frozen).partId, 0);
    sec(frozen).frozen = 1;
    doc_part_set_type(doc(), drawing(frozen), 12);
    const int frozen_id = sec(frozen).partId;

    auto ids = [&] {
        return std::vector{sec(all).partId, sec(none).partId, sec(listed).partId, frozen_id};
    };
    const std::vector before = ids();
    section_regenerate_all(doc(), 0, 0);
    EXPECT_EQ(ids(), before) << "mode 0 does nothing";

    section_regenerate_all(doc(), 0, 2);
    EXPECT_NE(sec(all).partId, before[0]) << "all parts: made again";
    EXPECT_EQ(sec(listed).partId, before[2]) << "a list of parts: kept";

    section_regenerate_all(doc(), 0, 3);
    EXPECT_EQ(sec(frozen).partId, frozen_id);
    EXPECT_EQ(doc_part_type(*doc(), drawing(frozen)), 12);
    section_regenerate(doc(), frozen, 0);
    EXPECT_EQ(sec(frozen).partId, frozen_id) << "a frozen section keeps its drawing";

    // A damaged record is never regenerated.
    const int damaged = section(9, 0);
    section_regenerate_all(doc(), damaged, 3);
    EXPECT_EQ(sec(damaged).partId, 0);
}

TEST_F(SectionRegeneration, OnlyModeOneTakesAnUndoCheckpoint) {
    board(0, 0, 0, 100, 50, 20);
    section(1, 0);
    projfile_fresh_document_flag(0);
    for (const auto& [mode, modified] : {std::pair{3, 0}, std::pair{2, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(mode);
        projfile_undo_snapshots_armed(1);
        projfile_modified_flag(0);
        section_regenerate_all(doc(), 0, mode);
        EXPECT_EQ(projfile_modified_flag(-1), modified);
    }
}

TEST_F(SectionRegeneration, LiveUpdatingAndTheModelChangedFlagGateTheRefresh) {
    board(0, 0, 0, 100, 50, 20);
    const int i = section(1, 0);
    struct Case {
        int live, changed, made;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 1, 1}}) {
        doc_asso_live_update(doc(), c.live);
        section_model_changed(c.changed);
        section_regenerate_if_enabled(doc(), 0, 3);
        EXPECT_EQ(sec(i).partId != 0, c.made == 1) << c.live << c.changed;
    }
    EXPECT_EQ(section_model_changed(-1), 0);
}

// ---- the drawing part ---------------------------------------------------------------------

TEST_F(SectionRegeneration, TheDrawingGoesOnItsOwnLayerOrOneNobodyUses) {
    board(0, 0, 0, 100, 50, 20);  // on the carcass layer 2
    const int i = section(1, 0);
    doc_layer_set_visible(doc(), 9, 0);
    section_regenerate(doc(), i, 0);
    EXPECT_EQ(doc_part_layer_of(*doc(), drawing(i)), 9);
    EXPECT_EQ(doc_layer_is_visible(*doc(), 9, 0, 0), 1) << "made visible";

    sec(i).ownLayer = 0;
    for (int round = 0; round < 2; ++round) {
        section_regenerate(doc(), i, 0);
        EXPECT_EQ(sec(i).layer, 3) << "one above the board's, also when made again";
        EXPECT_EQ(doc_part_layer_of(*doc(), drawing(i)), 3);
    }
}

TEST_F(SectionRegeneration, CutFacesOfSeveralPartsBecomeOnePartInTheProjectionPlane) {
    // Two boards standing on z = 0 and one above that the cut misses; the
    // drawing is turned into the front plane.
    board(0, 0, 0, 100, 50, 20);
    board(200, 0, 0, 40, 30, 20);
    board(0, 0, 100, 10, 10, 10);
    const int i = section(1, 0);
    sec(i).projectionPlane = 2;
    sec(i).placementOffset[0] = 1000;
    section_regenerate(doc(), i, 0);
    const int part = drawing(i);
    ASSERT_EQ(part, 4);
    EXPECT_EQ(doc_part_face_count(*doc(), part), 2);
    EXPECT_EQ(doc_part_point_count(*doc(), part), 8);
    const Extent e = extent(part);
    EXPECT_EQ(e.min[1], 0.0) << "flat in the front plane";
    EXPECT_EQ(e.max[1], 0.0);
    EXPECT_NEAR(e.max[0] - e.min[0], 240, 1e-9);
    EXPECT_NEAR(e.max[2] - e.min[2], 50, 1e-9);
    EXPECT_GE(e.min[0], 1000) << "moved by the placement offset";
}

TEST_F(SectionRegeneration, TheViewBeyondTheCutShowsTheWholeBoard) {
    // The cut misses the board (no cut face), so the drawing is the view
    // alone: its extent in the view's plane is the board's, from either
    // side of the model.
    struct Case {
        int type;
        double cut, w, h;
    };
    const Case cases[] = {{1, -5, 100, 50}, {4, 25, 100, 50}, {3, -5, 50, 20},
                          {6, 105, 50, 20}, {2, -5, 100, 20}, {5, 55, 100, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OwnedDocument fresh;
        std::swap(d.doc, fresh.doc);
        SetUp();
        board(0, 0, 0, 100, 50, 20);
        const int i = section(c.type, c.cut);
        sec(i).withView = 1;
        section_regenerate(doc(), i, 0);
        const int part = drawing(i);
        ASSERT_GT(part, 0);
        const Extent e = extent(part);
        std::vector<double> sizes;
        for (int k = 0; k < 3; ++k) sizes.push_back(e.max[k] - e.min[k]);
        std::sort(sizes.begin(), sizes.end());
        EXPECT_NEAR(sizes[0], 0, 1e-6);
        EXPECT_NEAR(sizes[1], std::min(c.w, c.h), 1e-6);
        EXPECT_NEAR(sizes[2], std::max(c.w, c.h), 1e-6);
        std::swap(d.doc, fresh.doc);
    }
}

TEST_F(SectionRegeneration, CutFacesAreHatchedWithAlternatingAnglesOrThePartsCoreHatch) {
    // Three boards cut at z = 0: the hatch angle changes sign from face to
    // face across the parts; with the automatic type, a part's core hatch
    // is taken as it is and a part without one gets no hatch.
    board(0, 0, 0, 100, 50, 20);
    board(200, 0, 0, 40, 30, 20);
    const int cored = board(400, 0, 0, 40, 30, 20);
    const int i = section(1, 0);
    section_regenerate(doc(), i, 0);
    int part = drawing(i);
    ASSERT_GT(part, 0);
    ASSERT_EQ(doc_part_face_count(*doc(), part), 3);
    double sign = 1;
    for (int f = doc_part_first_face(*doc(), part); f <= doc_part_last_face(*doc(), part); ++f) {
        SCOPED_TRACE(f);
        const HatchStyle* style =
            hatch_style_record_by_key(*doc(), hatch_face_hatch_key(*doc(), f));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->type, 1);
        EXPECT_EQ(style->angle, 45 * sign);
        EXPECT_EQ(style->spacing, 10);
        EXPECT_EQ(style->pen, 2);
        EXPECT_EQ(style->objectUnits, 1);
        sign = -sign;
    }

    HatchStyle core{};
    core.type = 2;
    core.angle = 30;
    core.spacing = 5;
    core.lineType = 1;
    core.pen = 4;
    const int index = hatch_style_append(doc(), &core);
    ASSERT_GT(index, 0);
    const int key = d->hatch_styles[index].key;
    ASSERT_EQ(doc_part_set_core_hatch(doc(), cored, key, 0), 0);
    sec(i).hatchType = 10;
    section_regenerate(doc(), i, 0);
    part = drawing(i);
    ASSERT_EQ(doc_part_face_count(*doc(), part), 3);
    std::vector<int> keys;
    for (int f = doc_part_first_face(*doc(), part); f <= doc_part_last_face(*doc(), part); ++f) {
        const HatchStyle* style =
            hatch_style_record_by_key(*doc(), hatch_face_hatch_key(*doc(), f));
        keys.push_back(style && style->type != 0 ? style->key : 0);
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 0, key}));
}

TEST_F(SectionRegeneration, AutomaticDimensionsMeasureTheDrawing) {
    board(0, 0, 0, 100, 50, 20);
    const int i = section(1, 0);
    sec(i).autoDimension = 1;
    section_regenerate(doc(), i, 0);
    ASSERT_EQ(dim_count(doc(), -1), 2) << "a flat drawing: the two of its plane";
    DimensionRef r1{}, r2{};
    dim_get_refs(doc(), 1, &r1, &r2, 0);
    EXPECT_TRUE(doc_part_has_point(*doc(), r1.point, drawing(i)));
    EXPECT_TRUE(doc_part_has_point(*doc(), r2.point, drawing(i)));
}

// ---- placement ------------------------------------------------------------------------------

TEST_F(SectionRegeneration, PlacementTurnsEachCutIntoEachPlane) {
    // Where (1, 2, 3) goes, as (x', y', z') picked from (x, y, z) with signs:
    // 1 x, 2 y, 3 z.
    struct Case {
        int c, q;
        int want[3];
    };
    const Case cases[] = {
        {1, 1, {1, -2, -3}}, {1, 2, {1, 3, -2}},   {1, 3, {-3, 1, -2}}, {2, 1, {1, 3, -2}},
        {2, 2, {1, 2, 3}},   {2, 3, {-2, 1, 3}},   {3, 1, {-2, 3, -1}}, {3, 2, {-2, 1, 3}},
        {3, 3, {-1, -2, 3}}, {-1, 1, {1, 2, 3}},   {-1, 2, {1, -3, 2}}, {-1, 3, {3, 1, 2}},
        {-2, 1, {-1, 3, 2}}, {-2, 2, {-1, -2, 3}}, {-2, 3, {2, -1, 3}}, {-3, 1, {2, 3, 1}},
        {-3, 2, {2, -1, 3}}, {-3, 3, {1, 2, 3}},
    };
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    for (const Case& c : cases) {
        double r[13], t[3];
        section_placement_transform(c.c, c.q, 0, lo, hi, r, t);
        const double v[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            const double got =
                r[3 * (i + 1) + 1] * v[0] + r[3 * (i + 1) + 2] * v[1] + r[3 * (i + 1) + 3] * v[2];
            const int w = c.want[i];
            EXPECT_EQ(got, w < 0 ? -v[-w - 1] : v[w - 1])
                << "c " << c.c << " q " << c.q << " i " << i;
        }
    }
    // A quarter turn in the top plane, and the move beside the model.
    double r[13], t[3];
    const double min[3] = {10, 20, 30}, max[3] = {110, 70, 50};
    section_placement_transform(1, 1, 1, min, max, r, t);
    EXPECT_EQ(r[4] * 1 + r[5] * 2 + r[6] * 3, 2.0) << "x' = -(-y)";
    EXPECT_EQ(t[0], 110 - 10);
    EXPECT_EQ(t[1], 20 + 70);
    EXPECT_EQ(t[2], 0);
}

TEST_F(SectionRegeneration, AFixedPlacementKeepsTheDrawingWhereItWas) {
    const int b = board(0, 0, 0, 100, 50, 20);
    const int i = section(1, 0);
    section_regenerate(doc(), i, 0);
    ASSERT_EQ(sec(i).placementFixed, 1);
    EXPECT_NEAR(extent(drawing(i)).min[0], 100, 1e-9) << "beside the board";

    // The board grows to 300 in x: the stored placement is kept...
    for (int p : {2, 3, 6, 7})
        doc_set_point_coordinate(doc(), 0, doc_part_first_point(*doc(), b) + p - 1, 1, 300);
    doc_part_update_and_notify(doc(), b, kPartChangedPoints, 0, 0, 0, 0, 0, 0);
    section_regenerate(doc(), i, 0);
    EXPECT_NEAR(extent(drawing(i)).min[0], 100, 1e-9);
    EXPECT_NEAR(extent(drawing(i)).max[0], 400, 1e-9);
    // ... unless a new one is asked for.
    section_regenerate(doc(), i, 1);
    EXPECT_NEAR(extent(drawing(i)).min[0], 300, 1e-9);
}

// ---- the rotated section --------------------------------------------------------------------

TEST_F(SectionRegeneration, ARotatedSectionLeavesTheModelBitForBitAsItWas) {
    const int b = board(3.3, 1.7, 0.9, 100, 50, 20);
    board(-40, 7.1, 2.2, 10, 10, 10);
    const int i = section(7, -1000);
    Section& s = sec(i);
    s.withView = 1;
    s.rotationAngle = 30;
    s.rotationAxis[2] = 1;  // about z: cut parallel to xz
    s.rotationCentre[0] = 13.7, s.rotationCentre[1] = 2.1;
    const std::vector before = coordinates();
    const std::vector refs = ref_points(b);

    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        section_generation_fail_next(fail);
        section_regenerate(doc(), i, 0);
        std::vector after = coordinates();
        after.resize(before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(double)), 0);
        EXPECT_EQ(ref_points(b), refs);
        if (!fail) {
            // The drawing shows the boards turned by 30 degrees about z.
            ASSERT_GT(drawing(i), 0);
            const Extent e = extent(drawing(i));
            EXPECT_GT(e.max[0] - e.min[0],
                      100 * std::cos(M_PI / 6) + 50 * std::sin(M_PI / 6) - 1e-6);
        } else {
            EXPECT_EQ(sec(i).partId, 0) << "nothing made";
        }
    }
}

// ---- pens of the view and texts of the drawing ------------------------------------------

TEST_F(SectionRegeneration, SegmentsKeepOrTakeTheirPens) {
    Section s{};
    s.hiddenLineType = 3;
    struct Case {
        int hidden_pen, hidden, pen, line_type, start;
        int made, want_pen, want_type;
    };
    const Case cases[] = {
        {0, 0, 4, 2, 1, 1, 4, 2},  // visible: the source edge's pen and type
        {0, 1, 4, 2, 1, 1, 4, 3},  // hidden, no hidden pen: the source's pen
        {6, 1, 4, 2, 1, 1, 6, 3},  // hidden with a pen of its own
        {0, 0, 0, 2, 1, 0, 0, 0},  // pen 0: no edge
        {0, 0, 4, 0, 1, 0, 0, 0},  // line type 0: no edge
        {0, 0, 4, 2, 0, 0, 0, 0},  // no first point
    };
    for (const Case& c : cases) {
        s.hiddenPen = c.hidden_pen;
        const HiddenLineSegment g{c.start, 2, c.pen, c.line_type, 0, 0};
        int pen = -1, type = -1;
        const int made = section_segment_edge_style(s, g, c.hidden, &pen, &type);
        EXPECT_EQ(made, c.made);
        if (made) {
            EXPECT_EQ(pen, c.want_pen);
            EXPECT_EQ(type, c.want_type);
        }
    }
}

TEST_F(SectionRegeneration, TheViewDrawsHiddenEdgesWithTheModelEdgesPen) {
    // Seen from the cut at z = 0 upwards: a small board (pen 1) in front of
    // a large one (pen 4); each hides its own far edges, and a hidden edge
    // keeps the pen of the model edge it comes from.
    board(40, 10, 0, 20, 20, 10, 1);
    board(0, 0, 50, 100, 50, 10, 4);
    const int i = section(1, 0);
    sec(i).withView = 1;
    sec(i).showHiddenEdges = 1;
    sec(i).hiddenLineType = 3;
    section_regenerate(doc(), i, 0);
    const int part = drawing(i);
    ASSERT_GT(part, 0);
    int hidden[5] = {};
    for (int e = doc_part_first_edge(*doc(), part); e <= doc_part_last_edge(*doc(), part); ++e) {
        int type = 0, pen = 0;
        doc_edge_pen_linetype(*doc(), 0, e, &type, &pen);
        if (type == 3) {
            EXPECT_TRUE(pen == 1 || pen == 4) << pen;
            if (pen == 1 || pen == 4) ++hidden[pen];
        }
    }
    EXPECT_GT(hidden[1], 0);
    EXPECT_GT(hidden[4], 0);
}

TEST_F(SectionRegeneration, TextsOnTheDrawingOutliveIt) {
    board(0, 0, 0, 100, 50, 20);
    const int i = section(1, 0);
    section_regenerate(doc(), i, 0);
    const int old_id = sec(i).partId;
    ASSERT_GE(text2d_create(doc(), "free", 1, 1, 0, old_id, 5, 5, 0, 0, 1, 1, 0, 0, 0, 3, 0, ""),
              1);
    ASSERT_GE(
        text2d_create(doc(), "on a point", 1, 1, 2, old_id, 5, 5, 0, 0, 1, 1, 0, 0, 0, 3, 0, ""),
        1);
    section_model_changed(1);
    section_regenerate_all(doc(), 0, 3);
    const int new_id = sec(i).partId;
    ASSERT_NE(new_id, old_id);
    ASSERT_EQ(d->text_count, 1) << "the text on a point of the old drawing went with it";
    EXPECT_STREQ(d->texts[1].text, "free");
    EXPECT_EQ(d->texts[1].ownerPartId, new_id);
    EXPECT_EQ(section_model_changed(-1), 0);
}

}  // namespace KV_FILE_ID
