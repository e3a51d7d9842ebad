// The 2D text table: creation rules, deletion with renumbering and leaders,
// upkeep after points are removed, copies, selection and layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing2d/texts.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/layers.h"
#include "tests/model/geometry_builder.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

const LeaderSettings kLeader{3.0, 10.0, 1, 3};

class Texts : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_set_defaults(d.doc);
        doc_reset_layer_table(&d->layers);
    }
    // A free text in the top plane at (x, 0) whose string names it.
    int add(const std::string& text, double x = 0, int plane = 1, int owner = 0, int point = 0) {
        return text2d_create(d.doc, text.c_str(), 1, plane, point, owner, x, 0, 20, 0, 1, 1, 0, 400,
                             0, 5, 0, "Arial");
    }
    int leader(int text, double x = 0, double y = 0, int part_id = 0, int point = 0) {
        return text2d_point_add(d.doc, text2d_serial(*d, text), point, part_id, x, y, 1, &kLeader);
    }
    // Parts of four points each with ids 11, 12, 13 ...
    void parts(int n) {
        for (int p = 1; p <= n; ++p) {
            std::vector<Point3> pts;
            for (int k = 0; k < 4; ++k) pts.push_back({10.0 * p + k, 0, 0});
            const int part = build_part(d.doc, 1, pts, {}, {});
            doc_part_set_id(d.doc, part, 10 + p);
        }
    }
    // The strings of the texts whose leaders are listed, leader by leader.
    std::vector<std::string> leader_owners() {
        std::vector<std::string> out;
        for (int j = 1; j <= text2d_point_count(d.doc, -1); ++j)
            out.push_back(text2d_text(*d, text2d_point_owner_index(*d, j)));
        return out;
    }
};

TEST_F(Texts, CreationCorrectsItsValues) {
    struct Case {
        const char* id;
        int layer, pen, weight;
        int want_layer, want_pen, want_bold;
    };
    const Case cases[] = {
        {"bold weight", 5, 7, 700, 5, 7, 1},    {"normal weight", 5, 7, 300, 5, 7, 0},
        {"flag 1 is bold", 5, 7, 1, 5, 7, 1},   {"flag 0", 5, 7, 0, 5, 7, 0},
        {"layer 0, pen 0", 0, 0, 400, 1, 1, 0}, {"layer 257, pen 25", 257, 25, 401, 1, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int i =
            text2d_create(d.doc, "A", 1, 1, 0, 0, 0, 0, 0, 0, c.layer, c.pen, 0, c.weight, 0, 5, 0,
                          "A font name that is far longer than thirty-one bytes");
        ASSERT_GE(i, 1);
        EXPECT_EQ(text2d_layer(d.doc, -1, i), c.want_layer);
        EXPECT_EQ(text2d_pen(*d, i), c.want_pen);
        EXPECT_EQ(text2d_bold(*d, i), c.want_bold);
        char font[32];
        text2d_font_name(*d, i, font);
        EXPECT_EQ(std::string(font),
                  std::string("A font name that is far longer than").substr(0, 31));
    }
    // Serials are handed out in order and the counter follows them.
    EXPECT_EQ(text2d_serial(*d, 1), 1);
    EXPECT_EQ(text2d_serial(*d, 6), 6);
    EXPECT_EQ(d->text_serial_max, 6);
}

TEST_F(Texts, GuardsAndDefaults) {
    add("A");
    d->texts[1].angle = -90;
    d->texts[1].layer = 0;  // as an old file may hold it
    doc_set_current_layer(d.doc, 9);
    EXPECT_DOUBLE_EQ(text2d_height(*d, 0, 0, 0), 10.0);
    EXPECT_DOUBLE_EQ(text2d_height(*d, 1, 0, 0), 5.0);
    EXPECT_DOUBLE_EQ(text2d_angle(*d, 1), 270.0);
    EXPECT_EQ(text2d_selected(*d, 2), 0);
    EXPECT_EQ(text2d_point_pen(*d, 1), 0);
    EXPECT_STREQ(text2d_text(*d, 3), "");
    // A text without a valid layer takes the current one and keeps it: the
    // read stores it, so the text stays where it was first shown.
    EXPECT_EQ(text2d_layer(d.doc, -1, 1), 9);
    EXPECT_EQ(d->texts[1].layer, 9);
    doc_set_current_layer(d.doc, 4);
    EXPECT_EQ(text2d_layer(d.doc, -1, 1), 9);
}

// A text attached to a point number its part no longer has (a damaged
// file) stays on the part: it reads the part's first point, and the stored
// number is left as it is.
TEST_F(Texts, AnAttachedPointBeyondThePartReadsItsFirstPoint) {
    parts(2);  // points 1-4 (id 11) and 5-8 (id 12)
    const struct {
        int owner, point, want;
    } cases[] = {{12, 3, 7}, {12, 4, 8}, {12, 5, 5}, {12, 99, 5}, {11, 0, 0}, {77, 2, 0}};
    for (const auto& c : cases) {
        text2d_free_texts(d.doc);
        add("T", 0, 1, c.owner, c.point);
        EXPECT_EQ(text2d_owner_point(*d, 1), c.want) << c.owner << "/" << c.point;
        EXPECT_EQ(text2d_owner_point_number(*d, 1), c.point);
    }
}

TEST_F(Texts, DeletingATextTakesItsLeadersWhateverTheirOrder) {
    add("A");
    add("B");
    add("C");
    // B's leaders lie between and after A's and C's.
    leader(2, 1);
    leader(1, 2);
    leader(2, 3);
    leader(3, 4);
    leader(2, 5);
    text2d_delete(d.doc, 2, 0);
    ASSERT_EQ(text2d_count(d.doc, -1), 2);
    EXPECT_STREQ(text2d_text(*d, 2), "C");  // the last text moved into the slot
    std::vector<std::string> owners = leader_owners();
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(owners, (std::vector<std::string>{"A", "C"}));
}

TEST_F(Texts, MovedTextsKeepTheirLeaders) {
    for (const char* t : {"1", "2", "3", "4", "5"}) add(t);
    leader(5, 1, 1);
    leader(5, 2, 2);
    text2d_delete(d.doc, 5, 0);  // the last text: nothing moves
    ASSERT_EQ(text2d_count(d.doc, -1), 4);
    EXPECT_EQ(text2d_point_count(d.doc, -1), 0);
    EXPECT_STREQ(text2d_text(*d, 4), "4");

    add("5");
    leader(5, 3, 3);
    text2d_delete(d.doc, 2, 0);
    EXPECT_STREQ(text2d_text(*d, 2), "5");
    ASSERT_EQ(text2d_point_count(d.doc, -1), 1);
    EXPECT_EQ(text2d_point_owner_index(*d, 1), 2);
}

TEST_F(Texts, CopyWithOffsetFollowsThePlaneAndDetachesLeaders) {
    parts(1);
    const int side = add("S", 1, 3);
    d->texts[side].y = 2;
    leader(side, 4, 5);
    leader(side, 0, 0, 11, 2);  // attached to the part's second point
    double ex = 0, ey = 0;
    text2d_point_position(d.doc, 2, &ex, &ey);

    const int copy = text2d_copy_with_offset(d.doc, 1, side, 5, 7, 9);
    ASSERT_EQ(copy, 2);
    double x = 0, y = 0;
    text2d_position(*d, copy, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1 + 7);
    EXPECT_DOUBLE_EQ(y, 2 + 9);
    EXPECT_NE(text2d_serial(*d, copy), text2d_serial(*d, side));
    ASSERT_EQ(text2d_point_count(d.doc, -1), 4);
    EXPECT_EQ(text2d_point_owner_index(*d, 3), copy);
    EXPECT_EQ(text2d_point_owner_index(*d, 4), copy);
    text2d_point_raw(*d, 3, &x, &y);
    EXPECT_DOUBLE_EQ(x, 4 + 7);
    EXPECT_DOUBLE_EQ(y, 5 + 9);
    EXPECT_EQ(text2d_point_text(*d, 4), 0);
    EXPECT_EQ(text2d_point_number(*d, 4), 0);
    text2d_point_raw(*d, 4, &x, &y);
    EXPECT_DOUBLE_EQ(x, ex + 7);
    EXPECT_DOUBLE_EQ(y, ey + 9);

    // Without the plane the offset is taken as it is; plane 4 gets none.
    const int plain = text2d_copy_with_offset(d.doc, 0, side, 5, 7, 9);
    text2d_position(*d, plain, &x, &y);
    EXPECT_DOUBLE_EQ(x, 6);
    const int any = add("any", 0, 4);
    text2d_position(*d, text2d_copy_with_offset(d.doc, 1, any, 5, 7, 9), &x, &y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST_F(Texts, OwnersGoOverToANewPart) {
    add("mine", 0, 1, 7);
    add("other", 0, 1, 8);
    add("mine too", 0, 1, 7);
    IntList sources{};
    text2d_reassign_owner(d.doc, 7, 9, &sources);
    ASSERT_EQ(sources.count, 2);
    EXPECT_EQ(sources.items[1], 3);
    EXPECT_EQ(sources.items[2], 1);
    ASSERT_EQ(text2d_count(d.doc, -1), 5);
    EXPECT_STREQ(text2d_text(*d, 4), "mine too");
    EXPECT_EQ(text2d_owner_key(*d, 4), 9);
    EXPECT_EQ(text2d_owner_key(*d, 5), 9);
    EXPECT_EQ(text2d_owner_key(*d, 1), 7);
    array_free(&sources);
}

// Three parts of four points (1-4, 5-8, 9-12), ids 11, 12, 13.
TEST_F(Texts, RemovedPointsTakeTheirTextsAndRenumberTheRest) {
    struct Case {
        const char* id;
        int first, last;   // removed absolute points
        int owner, point;  // the text's part id and point number
        int want;          // its point number afterwards, -1 deleted
    };
    const Case cases[] = {
        {"before it in its part", 9, 10, 13, 4, 2},
        {"the attached point", 9, 10, 13, 2, -1},
        {"a later point of the range's first part", 6, 9, 12, 4, -1},
        {"the start part of the range", 6, 9, 12, 1, 1},
        {"after it", 2, 3, 11, 1, 1},
        {"another part", 2, 3, 13, 3, 3},
    };
    parts(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        text2d_free_texts(d.doc);
        add("T", 0, 1, c.owner, c.point);
        add("U");
        leader(2, 0, 0, c.owner, c.point);
        text2d_elements_removed(d.doc, c.first, c.last);
        if (c.want < 0) {
            EXPECT_EQ(text2d_count(d.doc, -1), 1);
            EXPECT_STREQ(text2d_text(*d, 1), "U");
            EXPECT_EQ(text2d_point_count(d.doc, -1), 0);
        } else {
            ASSERT_EQ(text2d_count(d.doc, -1), 2);
            EXPECT_EQ(text2d_owner_point_number(*d, 1), c.want);
            ASSERT_EQ(text2d_point_count(d.doc, -1), 1);
            EXPECT_EQ(text2d_point_number(*d, 1), c.want);
        }
    }
}

TEST_F(Texts, DeletedPartsTakeTheirTextsAndLeaderEnds) {
    parts(3);
    add("on 12", 0, 1, 12);
    add("free");
    add("on 13", 0, 1, 13);
    leader(2, 0, 0, 12, 1);
    leader(2, 0, 0, 11, 1);
    text2d_delete_for_groups(d.doc, 2, 2);
    ASSERT_EQ(text2d_count(d.doc, -1), 2);
    EXPECT_STREQ(text2d_text(*d, 1), "on 13");
    EXPECT_STREQ(text2d_text(*d, 2), "free");
    ASSERT_EQ(text2d_point_count(d.doc, -1), 1);
    EXPECT_EQ(text2d_point_text(*d, 1), 11);
}

TEST_F(Texts, SelectionNeedsAVisibleLayer) {
    add("A");
    add("B");
    d->texts[2].layer = 3;
    leader(1);
    doc_layer_set_visible(d.doc, 3, 0);
    EXPECT_EQ(text2d_set_selected(d.doc, 1, 1), 1);
    EXPECT_EQ(text2d_set_selected(d.doc, 2, 1), 0);
    EXPECT_EQ(text2d_selected(*d, 2), 0);
    EXPECT_EQ(text2d_set_selected(d.doc, 3, 1), 0);
    text2d_set_overlay_flag(d.doc, 1, 1);
    EXPECT_EQ(text2d_selection_mode(-1), 1);
    text2d_point_set_selected(d.doc, 1, 1);
    text2d_clear_selection(d.doc);
    EXPECT_EQ(text2d_selected(*d, 1), 0);
    EXPECT_EQ(text2d_overlay_flag(*d, 1), 0);
    EXPECT_EQ(text2d_point_selected(*d, 1), 0);
    EXPECT_EQ(text2d_selection_mode(-1), 0);
}

TEST_F(Texts, LeaderAnglesTurnWithTheirSide) {
    add("A");
    d->texts[1].angle = 30;
    const struct {
        int side;
        double want;
    } cases[] = {{1, 210}, {3, 210}, {4, 300}, {6, 120}, {5, 30}, {9, 30}};
    for (const auto& c : cases) {
        const int j = text2d_point_add(d.doc, 1, 0, 0, 0, 0, c.side, &kLeader);
        EXPECT_DOUBLE_EQ(text2d_leader_angle(*d, 1, j), c.want) << "side " << c.side;
    }
    EXPECT_EQ(text2d_point_pen(*d, 1), 3);
    EXPECT_DOUBLE_EQ(text2d_point_arrow_length(*d, 1), 3.0);
}

}  // namespace KV_FILE_ID
