// Merging the layers of a read project: the arrived parts, dimensions and
// texts move to document layers matched by name from the import start index
// on; unmatched user-named layers take free layers with name, pen and line
// type.
#include "model/layer_merge.h"

#include <cstdio>
#include <vector>

#include "model/change_notify.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks doc_layers_merge_from, which moves arrived parts and dimensions onto document layers, and
// the used and free layer flags it works with. Each fixture test resets the global document's
// layer table, makes layer 1 current and sets the import start index to 16. The source table is
// the read project's layers, allocated with default rows of kLayerCount layers. Parts added before
// old_last is taken belong to the document; the merge is given old_last so the parts after it
// count as arrived.
class LayerMerge : public ModelTest {
protected:
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    // Layer table of the read project; SetUp allocates it with default rows and TearDown frees it,
    // so each test starts from default names, pens and line types.
    LayerTable source{};

    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(doc_reset_layer_table(&doc->layers), 0);
        doc_set_current_layer_number(doc, 1);
        ASSERT_EQ(doc_layer_table_alloc(&source, kLayerCount), 0);
        doc_layer_table_defaults(&source);
        // 16 is the start index most tests expect; a test that needs another value overwrites it
        // before merging.
        doc->settings.Layer_Import_Startindex = 16;
    }
    void TearDown() override { doc_layer_table_free(&source); }

    // Appends one part per entry, on that layer; answers the last part.
    int add_parts(const std::vector<int>& layers) {
        // Stays 0 for an empty list, so the answer is then no part.
        int part = 0;
        for (int layer : layers) {
            part = doc_add_part(doc, 0);
            EXPECT_GE(part, 1);
            doc_part_set_layer(doc, part, layer);
        }
        return part;
    }
    int part_layer(int part) { return doc_part_layer_of(*doc, part); }
    void name_layer(LayerTable* t, int layer, const char* name) {
        // snprintf bounds the copy to kLayerNameLength and always terminates, so a long name is
        // cut instead of running past the row.
        std::snprintf(t->names[layer], kLayerNameLength, "%s", name);
    }
};

TEST_F(LayerMerge, DefaultNamedLayersMoveFromTheStartIndexOn) {
    const int old_last = add_parts({1, 2});
    add_parts({1, 15, 16, 40});
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, 0, 0, &source), 0);
    EXPECT_EQ(part_layer(1), 1);  // the document's own parts stay
    EXPECT_EQ(part_layer(2), 2);
    // Default-named arrived layers below the start index shift up by 15, the start index less one:
    // layer 1 lands on 16 and 15 on 30, while 16 and 40, already at or above 16, keep their
    // numbers.
    EXPECT_EQ(part_layer(3), 16);
    EXPECT_EQ(part_layer(4), 30);
    EXPECT_EQ(part_layer(5), 16);
    EXPECT_EQ(part_layer(6), 40);
    // 16 lies within range, so the merge leaves the stored start index as it was.
    EXPECT_EQ(doc->settings.Layer_Import_Startindex, 16);
}

TEST_F(LayerMerge, StartIndexZeroWithoutUserNamesTakesOnlyTheNames) {
    doc->settings.Layer_Import_Startindex = 0;
    const int old_last = add_parts({3});
    add_parts({3, 7});
    name_layer(&source, 7, "Fronts");
    name_layer(&source, 9, "");
    // Clears the layer list flag first, so the 1 read at the end can only come from the merge.
    doc_layer_list_dirty(0);
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, 0, 0, &source), 0);
    // With start index 0 no arrived part changes its layer; only the source names land on the same
    // numbers.
    EXPECT_EQ(part_layer(2), 3);
    EXPECT_EQ(part_layer(3), 7);
    EXPECT_STREQ(doc_layer_name(*doc, 7), "Fronts");
    EXPECT_STREQ(doc_layer_name(*doc, 9), "009");  // an empty source name is not copied
    EXPECT_EQ(doc_layer_list_dirty(-1), 1);
}

TEST_F(LayerMerge, UserNamedLayersFindTheirNameOrTakeAFreeLayer) {
    // The document's layer 20 gets the user name that source layer 2 will match.
    std::snprintf(doc->layers.names[20], kLayerNameLength, "Carcass");
    const int old_last = add_parts({17});  // layer 17 is used by the document
    name_layer(&source, 2, "Carcass");     // matched by name
    name_layer(&source, 3, "Fronts");      // no match: first free layer from 16
    source.pens[3] = 5;
    source.linetypes[3] = 4;
    // The layer to be taken is switched off beforehand, to show that the merge opens all three of
    // its switches.
    doc->layers.flags.visible[16] = '0';
    doc->layers.flags.selectable[16] = '0';
    add_parts({2, 3});
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, 0, 0, &source), 0);
    EXPECT_EQ(part_layer(2), 20);
    // Layer 16 is the first free layer from the start index: it holds no parts and has a default
    // name, while 17 holds the document's part.
    EXPECT_EQ(part_layer(3), 16);
    EXPECT_STREQ(doc_layer_name(*doc, 16), "Fronts");
    EXPECT_EQ(doc_layer_pen(*doc, 16), 5);
    EXPECT_EQ(doc_layer_linetype(*doc, 16), 4);
    EXPECT_EQ(doc_layer_is_visible(*doc, 16, 0, 0), 1);
    EXPECT_EQ(doc_layer_is_selectable(*doc, 16), 1);
    EXPECT_EQ(doc_layer_is_changeable(*doc, 16), 1);
}

TEST_F(LayerMerge, AUserNamedLayerWhoseOwnNumberIsFreeKeepsNameAndElementsTogether) {
    doc->settings.Layer_Import_Startindex = 1;
    const int old_last = add_parts({1});
    name_layer(&source, 5, "Worktops");
    add_parts({5});
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, 0, 0, &source), 0);
    // Start index 1 shifts nothing; layer 5 is free in the document, so the name and the arrived
    // part meet on 5.
    EXPECT_STREQ(doc_layer_name(*doc, 5), "Worktops");
    EXPECT_EQ(part_layer(2), 5);
}

TEST_F(LayerMerge, ArrivedPartsAreAnnouncedAndDimensionsMoved) {
    const int old_last = add_parts({1});
    const int old_dim = dim_add(doc);
    doc->dims.records[old_dim].type = 0;
    dim_set_layer(doc, old_dim, 2, 0);
    add_parts({4, 5});
    const int new_dim = dim_add(doc);
    doc->dims.records[new_dim].type = 0;
    dim_set_layer(doc, new_dim, 4, 0);
    const int free_dim = dim_add(doc);
    // Type -1 marks a free dimension slot; like new_dim it lies beyond old_dim.
    doc->dims.records[free_dim].type = -1;
    dim_set_layer(doc, free_dim, 9, 0);

    ObserverLog log;
    // Records every notification under mask 64; the loop below checks that each call carried that
    // mask.
    ASSERT_EQ(doc_observer_add(64, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, old_dim, 0, &source), 0);
    std::vector<int> told;
    for (const auto& call : log.calls) {
        EXPECT_EQ(call.masks[0], 64u);
        // The elements may be split over several calls, so they are joined before comparing with
        // the arrived parts 2 and 3.
        told.insert(told.end(), call.elements.begin(), call.elements.end());
    }
    EXPECT_EQ(told, (std::vector<int>{2, 3}));
    EXPECT_EQ(dim_layer(doc, old_dim, 0), 2);
    // The dimension added after old_dim moves like the parts, 4 + 15 = 19, and part 3 goes from 5
    // to 20; the old dimension on 2 stays.
    EXPECT_EQ(dim_layer(doc, new_dim, 0), 19);
    EXPECT_EQ(part_layer(2), 19);
    EXPECT_EQ(part_layer(3), 20);
}

TEST_F(LayerMerge, AStartIndexAbove256IsCappedAndStoredBack) {
    doc->settings.Layer_Import_Startindex = 999;
    const int old_last = add_parts({1});
    add_parts({3});
    ASSERT_EQ(doc_layers_merge_from(doc, old_last, 0, 0, &source), 0);
    EXPECT_EQ(doc->settings.Layer_Import_Startindex, 256);
    // 999 is cut to 256 and written back to the settings, and layer 3 then lands on the last
    // layer, 256.
    EXPECT_EQ(part_layer(2), 256);
}

TEST(LayerMergeFlags, UsedFlagsIgnoreFreeDimensionsAndLayersOutOfRange) {
    OwnedDocument d;
    ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
    for (int layer : {3, 300}) {
        const int part = doc_add_part(d.doc, 0);
        ASSERT_GE(doc_part_set_layer(d.doc, part, 1), 0);
        // Written straight into the layer column so that a number beyond the table, 300, is
        // stored; the setter before it only places the part on a valid layer.
        d->part_info.layer[part] = static_cast<int16_t>(layer);
    }
    const int used = dim_add(d.doc);
    d->dims.records[used].type = 0;
    dim_set_layer(d.doc, used, 8, 0);
    const int unused = dim_add(d.doc);
    d->dims.records[unused].type = -1;
    dim_set_layer(d.doc, unused, 9, 0);
    // Filled with 1 and two longer than the table, so the check proves the call clears each layer
    // it finds unused instead of leaving old values.
    std::vector<int> flags(kLayerCount + 2, 1);
    doc_layers_flag_used(d.doc, flags.data(), 1, 2, 1, 2, 1, 0);
    // Only 3 and 8 stay set: the part on 300 lies outside the table and the dimension on 9 sits in
    // a free slot.
    for (int l = 1; l <= kLayerCount; ++l) EXPECT_EQ(flags[l], l == 3 || l == 8 ? 1 : 0) << l;

    std::vector<int> free_flags(kLayerCount + 2, 0);
    std::snprintf(d->layers.names[4], kLayerNameLength, "Doors");
    // Takes the used flags computed above as input, so the two calls must run in this order.
    EXPECT_EQ(doc_layers_flag_free(d.doc, free_flags.data(), flags.data()), 1);
    EXPECT_EQ(free_flags[3], 0);  // used
    EXPECT_EQ(free_flags[4], 0);  // user-named
    EXPECT_EQ(free_flags[5], 1);
}

}  // namespace KV_FILE_ID
