// Edge attribute records, the switches and the de-duplicated router table,
// and the search for a part's reference edge.
#include <cstring>

#include "model/edge_attributes.h"
#include "model/edge_chains.h"
#include "model/part_frame.h"
#include "mesh_fixture.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test starts from a unit box part and an allocated edge attribute table; the ASSERT ends
// SetUp on a failed allocation so no test runs without the table.
class EdgeAttributesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        part = add_box_part(d.doc, {0, 0, 0}, {1, 1, 1});
        ASSERT_EQ(doc_edges_alloc_attributes(d.doc), 0);
    }
    // Starts from the empty record so every field not set here keeps its empty value; strncpy
    // copies at most one byte short of the field, leaving the last byte as the empty record had
    // it.
    void route(int edge, int kind, double value, int i1, int i2, const char* text) {
        EdgeAttributes a = doc_edge_attributes_empty();
        a.router_kind = kind;
        a.router_value = value;
        a.router_int1 = i1;
        a.router_int2 = i2;
        std::strncpy(a.router_text, text, sizeof a.router_text - 1);
        doc_edge_set_attributes(d.doc, 0, edge, &a);
    }
    // Reads back router_entry, the index that doc_edge_router_register gave the edge, or 0 when it
    // has none.
    int entry_of(int edge) {
        EdgeAttributes a{};
        doc_edge_attributes(*d.doc, 0, edge, &a);
        return a.router_entry;
    }
    int part = 0;
};

TEST_F(EdgeAttributesTest, EqualRouterPathsShareOneEntry) {
    route(1, 2, 18.0, 3, 4, "groove");
    route(2, 2, 18.0 + 1e-9, 3, 4, "groove");  // within the tolerance
    route(3, 2, 18.0, 3, 4, "rebate");
    route(4, 1, 18.0, 3, 4, "groove");
    route(5, 3, 18.0, 3, 4, "groove");  // the kind is not part of the entry
    // Edges 1, 2 and 5 share entry 1: their values differ by only 1e-9 and the kind is not
    // compared. Edge 3 gets entry 2 because its text differs; edge 4 (kind 1) gets none, leaving a
    // count of 2.
    for (int e = 1; e <= 5; ++e) doc_edge_router_register(d.doc, e);
    EXPECT_EQ(entry_of(1), 1);
    EXPECT_EQ(entry_of(2), 1);
    EXPECT_EQ(entry_of(3), 2);
    EXPECT_EQ(entry_of(4), 0) << "kind 1 stays out of the table";
    EXPECT_EQ(entry_of(5), 1);
    EXPECT_EQ(doc_fbl_count(d.doc, -1), 2);
    // A negative edge number answers for the same edge: edge 4 counts as routed without a table
    // entry, and edge 6, never set, does not.
    EXPECT_EQ(doc_edge_has_router_path(*d.doc, -4), 1) << "but counts as routed";
    EXPECT_EQ(doc_edge_has_router_path(*d.doc, 6), 0);
    // Index 1 is entry 1: its first slot holds 18, 4 and "groove" from edges 1, 2 and 5, and its
    // second text slot is empty.
    const FblRecord& r = d->fbl_records[1];
    EXPECT_EQ(r.in_use, 1);
    EXPECT_EQ(r.zero_flag, 0);
    EXPECT_EQ(r.first[0], 18.0);
    EXPECT_EQ(r.second_int[0], 4);
    EXPECT_STREQ(r.text[0], "groove");
    EXPECT_STREQ(r.text[1], "");

    // Registering again changes nothing.
    doc_edge_router_register(d.doc, 3);
    EXPECT_EQ(doc_fbl_count(d.doc, -1), 2);
    FblRecord probe = r;
    probe.second[2] = 1.0;
    // With flag 0 the call only searches and returns 0 when no record matches; with flag 1 it
    // appends the record at the next index, 3.
    EXPECT_EQ(doc_fbl_find_or_append(d.doc, &probe, 0), 0) << "a later layer differs";
    EXPECT_EQ(doc_fbl_find_or_append(d.doc, &probe, 1), 3);
}

TEST_F(EdgeAttributesTest, ATableThatCannotGrowLeavesTheEdgeWithoutAnEntry) {
    // A full table (no records are read: the search finds none to compare).
    d->fbl_count = kFblMaxEntries;
    route(1, 2, 18.0, 3, 4, "groove");
    // Clears the record of shown boxes so that the single message checked below can only come from
    // this registration.
    platform_message_box_clear_shown();
    doc_edge_router_register(d.doc, 1);
    // On failure the edge's entry is set to 0 rather than kept or set to the count.
    EXPECT_EQ(entry_of(1), 0) << "not the old count, another edge's entry";
    EXPECT_EQ(doc_fbl_count(d.doc, -1), kFblMaxEntries) << "table unchanged";
    // The records pointer stays null: the table was only given a count, and registering allocated
    // nothing.
    EXPECT_EQ(d->fbl_records, nullptr);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text,
              "An internal error has occured. Save your project and restart the program");
    // Puts the count back to 0, so the document no longer claims entries it has no records for.
    d->fbl_count = 0;
}

TEST_F(EdgeAttributesTest, CodeMinusFiveReadsAsTen) {
    EdgeAttributes a = doc_edge_attributes_empty();
    a.code = -5;
    doc_edge_set_attributes(d.doc, 0, 2, &a);
    EdgeAttributes back{};
    doc_edge_attributes(*d.doc, 0, 2, &back);
    // A stored code of -5 comes back as 10 both from the document and through
    // doc_edge_attributes_copy, which also brings the empty record's router_int2 of -1.
    EXPECT_EQ(back.code, 10);
    EdgeAttributes copy{};
    doc_edge_attributes_copy(&copy, &a);
    EXPECT_EQ(copy.code, 10);
    EXPECT_EQ(copy.router_int2, -1);
}

TEST_F(EdgeAttributesTest, BandingReadersAndClearing) {
    EdgeAttributes a = doc_edge_attributes_empty();
    a.banding_value = 2.5;
    a.banding_count = 3;
    std::strcpy(a.banding_text, "ABS 2");
    doc_edge_set_attributes(d.doc, 0, 7, &a);
    // While banding_present is 0, the banding readers show a count of 0 and an empty text although
    // the fields are filled.
    EXPECT_EQ(doc_edge_attribute_count(*d.doc, 7), 0) << "without the banding flag nothing shows";
    EXPECT_STREQ(doc_edge_attribute_text(*d.doc, 7), "");
    a.banding_present = 1;
    doc_edge_set_attributes(d.doc, 0, 7, &a);
    EXPECT_EQ(doc_edge_has_attributes(*d.doc, -7), 1);
    EXPECT_EQ(doc_edge_attribute_count(*d.doc, 7), 3);
    EXPECT_EQ(doc_edge_attribute_value(*d.doc, 7), 2.5);
    EXPECT_STREQ(doc_edge_attribute_text(*d.doc, 7), "ABS 2");
    doc_edge_attributes_clear(d.doc, 7);
    // Clearing turns the edge back into an empty record: nothing is reported, and router_int2
    // returns to -1.
    EXPECT_EQ(doc_edge_has_attributes(*d.doc, 7), 0);
    EdgeAttributes back{};
    doc_edge_attributes(*d.doc, 0, 7, &back);
    EXPECT_EQ(back.router_int2, -1);
    // An edge number beyond the table reads as 0, not as an error.
    EXPECT_EQ(doc_edge_attribute_count(*d.doc, 999), 0) << "no such edge";
}

TEST_F(EdgeAttributesTest, SwitchingOnShowsTheAttributesSwitchingOffLeavesThem) {
    struct Case {
        const char* what;
        int (*set)(Document*, int);
    };
    for (const Case& c :
         {Case{"banding", doc_edge_banding_switch}, Case{"router", doc_edge_attributes_enabled}}) {
        SCOPED_TRACE(c.what);
        // The shared display flag is reset before each case, so the second case cannot pass on the
        // first case's state.
        doc_edge_attributes_display(d.doc, 0);
        EXPECT_EQ(c.set(d.doc, 1), 1);
        EXPECT_EQ(doc_edge_attributes_display(d.doc, -1), 1);
        EXPECT_EQ(c.set(d.doc, 0), 0);
        // Each switch, turned on, also turns on the shared display flag, but turning it off
        // returns 0 and leaves the display on.
        EXPECT_EQ(doc_edge_attributes_display(d.doc, -1), 1) << "off leaves the display";
        EXPECT_EQ(c.set(d.doc, -1), 0);
    }
    Document bare{};
    // A Document with no attribute table refuses the switch: it returns 0 and leaves the display
    // flag at 0.
    EXPECT_EQ(doc_edge_banding_switch(&bare, 1), 0) << "no table, no switch";
    EXPECT_EQ(bare.edge_attributes_display, 0);
}

TEST_F(EdgeAttributesTest, SwitchesAreDerivedFromTheEdges) {
    // The update reads the stored edges and returns 1 once any edge carries router or banding
    // data, 0 while none do.
    EXPECT_EQ(doc_edge_attribute_switches_update(d.doc), 0);
    route(3, 1, 0, 0, 0, "");
    EXPECT_EQ(doc_edge_attribute_switches_update(d.doc), 1);
    EXPECT_EQ(d->edge_router_switch, 1);
    EXPECT_EQ(d->edge_banding_switch, 0);
    EdgeAttributes a = doc_edge_attributes_empty();
    a.banding_present = 1;
    doc_edge_set_attributes(d.doc, 0, 9, &a);
    EXPECT_EQ(doc_edge_attribute_switches_update(d.doc), 1);
    EXPECT_EQ(d->edge_banding_switch, 1);
}

TEST_F(EdgeAttributesTest, ReferenceEdgePrefersLineType19Then20ThenTheLargestFace) {
    int edge = -1;
    ReferenceEdgeQuery q{d.doc, &edge, part, 0};
    // The return value tells which rule found the edge: 0 for none (edge set to 0), 3 for an edge
    // of the largest face, 2 for line type 20 and 1 for line type 19.
    EXPECT_EQ(doc_part_find_reference_edge(q), 0);
    EXPECT_EQ(edge, 0);
    q.use_faces = 1;
    EXPECT_EQ(doc_part_find_reference_edge(q), 3);
    int f1 = 0, f2 = 0;
    doc_edge_faces(*d.doc, 0, edge, &f1, &f2);
    int largest = 0, opposite = 0;
    doc_part_largest_opposite_faces(d.doc, part, &largest, &opposite, 0);
    EXPECT_TRUE(f1 == largest || f2 == largest) << "an edge of the largest face";
    doc_edge_set_linetype(d.doc, 0, 5, 20);
    // Line type 20 wins over the face rule.
    EXPECT_EQ(doc_part_find_reference_edge(q), 2);
    EXPECT_EQ(edge, 5);
    doc_edge_set_linetype(d.doc, 0, 11, 19);
    // Line type 19 wins over an existing line type 20 edge.
    EXPECT_EQ(doc_part_find_reference_edge(q), 1);
    EXPECT_EQ(edge, 11);
    EXPECT_EQ(doc_edge_is_linetype_19(*d.doc, -11), 1);
    EXPECT_EQ(doc_edge_is_linetype_20(*d.doc, 5), 1);
    q.part = 0;
    // Part 0 searches every edge of the document.
    EXPECT_EQ(doc_part_find_reference_edge(q), 1) << "all edges";
}

TEST(EdgeAttributeRecords, AllocatedRecordsAreEmpty) {
    EdgeAttributes* records = nullptr;
    // Each allocated record equals the empty record (router_int2 -1, kind 0); reset returns one
    // record to that state, and free nulls the caller's pointer.
    doc_edge_attributes_alloc(&records, 3);
    ASSERT_NE(records, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].router_int2, -1);
        EXPECT_EQ(records[i].router_kind, 0);
    }
    records[1].banding_present = 1;
    doc_edge_attributes_reset(&records[1]);
    EXPECT_EQ(records[1].banding_present, 0);
    doc_edge_attributes_free(&records);
    EXPECT_EQ(records, nullptr);
}

}  // namespace KV_FILE_ID
