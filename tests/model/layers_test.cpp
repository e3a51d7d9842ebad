// Layers and layer sets: the defaults of a reset document, the part and
// element questions in the model and in plot viewports, the set list, the
// current layer, and selecting parts by layer through the layer dialog.
#include <cstring>
#include <string>
#include <vector>

#include "input/selection_set.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "plot/plot_sheets.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Tests a document's layer table: the visible, selectable and changeable switches of each layer
// with its pen, line type and name, and how parts and their points, faces and edges answer through
// their layer. It also covers plot viewports with their own visibility, the list of layer sets,
// and selecting parts by layer through a dialog fed by queued answers. SetUp clears layer state
// and the pick selection, resets the layer table and makes layer 1 current; TearDown frees the
// selection again so no test sees another's. The tests that watch notifications use the global
// document instead of d.
class Layers : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_layers_cleanup();
        pick_selection_free();
        ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
        doc_set_current_layer_number(d.doc, 1);
    }
    void TearDown() override { pick_selection_free(); }
    // Appends n parts, part k on layers[k - 1].
    void add_parts(const std::vector<int>& layers) {
        for (int layer : layers) {
            const int part = doc_add_part(d.doc, 0);
            // An ASSERT in a helper returns only from the helper, so a failed add ends the loop
            // but not the test.
            ASSERT_GE(part, 1);
            doc_part_set_layer(d.doc, part, layer);
        }
    }
};

TEST_F(Layers, AResetDocumentHasOpenDefaultLayers) {
    OwnedDocument doc;
    doc_reset(doc.doc);
    // State 1 marks a filled table; a table that is only allocated reads 0 and a freed one -1, as
    // TablesCopyIntoExistingColumnsAndFreeCompletely shows.
    EXPECT_EQ(doc->layers.state, 1);
    for (int l = 1; l <= 256; ++l) {
        ASSERT_EQ(doc_layer_is_visible(*doc, l, 0, 0), 1) << l;
        ASSERT_EQ(doc_layer_is_selectable(*doc, l), 1) << l;
        ASSERT_EQ(doc_layer_is_changeable(*doc, l), 1) << l;
        ASSERT_EQ(doc_layer_pen(*doc, l), 1) << l;
        ASSERT_EQ(doc_layer_linetype(*doc, l), 1) << l;
    }
    EXPECT_STREQ(doc_layer_name(*doc, 1), "001");
    EXPECT_STREQ(doc_layer_name(*doc, 256), "256");
    // Layer 0 answers pen 1 and the name 000 like a row, yet is never visible; 257 and -1 answer 0
    // and an empty name.
    for (int l : {0, 257, -1}) {
        EXPECT_EQ(doc_layer_is_visible(*doc, l, 0, 0), 0) << l;
        EXPECT_EQ(doc_layer_pen(*doc, l), l == 0 ? 1 : 0) << l;
        EXPECT_STREQ(doc_layer_name(*doc, l), l == 0 ? "000" : "") << l;
    }
}

TEST_F(Layers, DefaultNamesAreTheNumberPaddedOrPlain) {
    struct Case {
        const char* name;
        int want;
    };
    // A default name is the layer number written plainly, 7, or padded to three digits, 007; two
    // digits, 07, or any text counts as a user name.
    for (const Case& c : {Case{"7", 1}, Case{"007", 1}, Case{"07", 0}, Case{"Walls", 0}}) {
        std::strcpy(d->layers.names[7], c.name);
        EXPECT_EQ(doc_layer_has_default_name(*d, 7), c.want) << c.name;
    }
}

TEST_F(Layers, HiddenPartsAndPartZeroAreNeverVisibleSelectableOrChangeable) {
    add_parts({3, 3});
    doc_part_set_hidden(d.doc, 2, 1, 0);
    struct Case {
        int part;
        int visible, selectable, changeable;
    };
    // Part 2 is hidden, 0 is no part and 3 lies past the two parts added, so each of them answers
    // 0 to every question; asking bits 7 at once gives 1 only where all three switches pass.
    for (const Case& c : {Case{1, 1, 1, 1}, Case{2, 0, 0, 0}, Case{0, 0, 0, 0}, Case{3, 0, 0, 0}}) {
        EXPECT_EQ(doc_part_is_visible(*d, c.part, 0, 0), c.visible) << c.part;
        EXPECT_EQ(doc_part_is_selectable(*d, c.part), c.selectable) << c.part;
        EXPECT_EQ(doc_part_is_changeable(*d, c.part), c.changeable) << c.part;
        EXPECT_EQ(doc_part_check_layer_flags(*d, c.part, 7, 0, 0), c.changeable) << c.part;
    }
}

TEST_F(Layers, EachSwitchDecidesItsOwnQuestion) {
    add_parts({4});
    struct Case {
        // A pointer to member lets one loop switch off each LayerFlags column in turn, paired with
        // its check bit: 1 visible, 2 selectable, 4 changeable.
        char* LayerFlags::*flag;
        int check_bit;
    };
    for (const Case& c : {Case{&LayerFlags::visible, 1}, Case{&LayerFlags::selectable, 2},
                          Case{&LayerFlags::changeable, 4}}) {
        char* flags = d->layers.flags.*c.flag;
        flags[4] = '0';
        EXPECT_EQ(doc_part_check_layer_flags(*d, 1, c.check_bit, 0, 0), 0) << c.check_bit;
        // 7 with the bit removed asks only the other two switches, which are still on, so each bit
        // is decided by its own column alone.
        EXPECT_EQ(doc_part_check_layer_flags(*d, 1, 7 & ~c.check_bit, 0, 0), 1) << c.check_bit;
        flags[4] = 'x';  // anything but '1' is off
        EXPECT_EQ(doc_part_check_layer_flags(*d, 1, c.check_bit, 0, 0), 0) << c.check_bit;
        // Restored so the next case starts with only its own column off.
        flags[4] = '1';
    }
}

TEST_F(Layers, APartStoredOnLayerZeroFollowsTheCurrentLayer) {
    add_parts({0});
    doc_set_current_layer_number(d.doc, 5);
    // A part on layer 0 takes the switches of the current layer 5: turning off its selectable
    // switch turns off only selectability.
    d->layers.flags.selectable[5] = '0';
    EXPECT_EQ(doc_part_is_visible(*d, 1, 0, 0), 1);
    EXPECT_EQ(doc_part_is_selectable(*d, 1), 0);
    EXPECT_EQ(doc_part_is_changeable(*d, 1), 1);
    d->layers.flags.visible[5] = '0';
    EXPECT_EQ(doc_part_is_visible(*d, 1, 0, 0), 0);
    EXPECT_EQ(d->part_info.layer[1], 0) << "the questions do not repair";
}

TEST_F(Layers, InAPlotViewportVisibilityFollowsItsOwnString) {
    add_parts({2, 3});
    // Sheet 1 gets viewports 1 and 2; the last two arguments of the visibility questions name
    // sheet and viewport, with 0 and 0 meaning the model.
    ASSERT_EQ(plot_create_sheet(d.doc, "Sheet", 0), 1);
    ASSERT_EQ(plot_append_viewport(d.doc, 1), 1);
    ASSERT_EQ(plot_append_viewport(d.doc, 1), 2);
    for (int layer = 1; layer <= 256; ++layer)
        plot_viewport_set_layer_visible(d.doc, 1, 1, layer, layer == 3);
    d->layers.flags.visible[3] = '0';  // the model's switch does not count there
    EXPECT_EQ(doc_part_is_visible(*d, 1, 1, 1), 0);
    EXPECT_EQ(doc_part_is_visible(*d, 2, 1, 1), 1);
    EXPECT_EQ(doc_part_is_visible(*d, 2, 0, 0), 0);
    // A new viewport shows every layer; a viewport that does not exist none.
    EXPECT_EQ(doc_part_is_visible(*d, 1, 1, 2), 1);
    // Viewport 3 was never appended.
    EXPECT_EQ(doc_layer_is_visible(*d, 2, 1, 3), 0);
    EXPECT_EQ(doc_part_is_visible(*d, 1, 1, 3), 0);
    EXPECT_EQ(doc_part_check_layer_flags(*d, 2, 1, 1, 1), 1);
    EXPECT_EQ(plot_viewport_part(*d, 1, 1), 0);
}

TEST_F(Layers, ElementsAnswerForTheirPart) {
    for (int i = 1; i <= 4; ++i) doc_add_point_xyz(d.doc, 0, i, 0, 0);
    // Part 1 owns point 2, while point 3 stays without a part; the part then goes on layer 8,
    // whose changeable switch is turned off.
    ASSERT_EQ(doc_add_part_with_entry(d.doc, 0, 1, 1, 2, 1, 1, 1, 1), 1);
    doc_part_set_layer(d.doc, 1, 8);
    d->layers.flags.changeable[8] = '0';
    int part = -1;
    // The owning part is reported even when the answer is 0: point 2 fails the changeable bit 4
    // but passes the selectable bit 2.
    EXPECT_EQ(doc_point_part_allowed(*d, 2, &part, 4, 0, 0), 0);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(doc_point_part_allowed(*d, 2, &part, 2, 0, 0), 1);
    part = -1;
    // A point without a part passes and reports part 0; a number beyond the points passes and
    // leaves part untouched at -1.
    EXPECT_EQ(doc_point_part_allowed(*d, 3, &part, 4, 0, 0), 1) << "no part owns point 3";
    EXPECT_EQ(part, 0);
    part = -1;
    EXPECT_EQ(doc_point_part_allowed(*d, 9, &part, 4, 0, 0), 1) << "beyond the points";
    EXPECT_EQ(part, -1);
    // Index 0 is refused for points and faces, the face even with no check bit asked.
    EXPECT_EQ(doc_point_part_allowed(*d, 0, &part, 4, 0, 0), 0);
    EXPECT_EQ(doc_face_part_allowed(*d, 1, &part, 4), 0);
    EXPECT_EQ(doc_face_part_allowed(*d, 0, &part, 0), 0);
    // Bit 1 asks visibility, which layer 8 still has.
    EXPECT_EQ(doc_edge_part_allowed(*d, 1, &part, 1, 0, 0), 1);
    EXPECT_EQ(doc_edge_part_allowed(*d, 5, &part, 4, 0, 0), 1) << "an edge of no part";
}

TEST_F(Layers, VisibleSwitchAnswersThePreviousState) {
    // Each call answers the state before it: on, then off, then off; the last call leaves layer 9
    // visible.
    EXPECT_EQ(doc_layer_set_visible(d.doc, 9, 0), 1);
    EXPECT_EQ(doc_layer_set_visible(d.doc, 9, 0), 0);
    EXPECT_EQ(doc_layer_set_visible(d.doc, 9, 1), 0);
    EXPECT_EQ(doc_layer_is_visible(*d, 9, 0, 0), 1);
    // 0 and 257 lie outside 1 to 256 and answer -1.
    EXPECT_EQ(doc_layer_set_visible(d.doc, 0, 1), -1);
    EXPECT_EQ(doc_layer_set_visible(d.doc, 257, 1), -1);
}

TEST_F(Layers, PartCountsAndTheLayerAfterTheLast) {
    add_parts({3, 3, 256});
    EXPECT_EQ(doc_layer_part_count(*d, 3), 2);
    EXPECT_EQ(doc_layer_has_parts(*d, 256), 1);
    EXPECT_EQ(doc_layer_has_parts(*d, 4), 0);
    // One past the highest layer holding parts: the parts reach 256, so 257.
    EXPECT_EQ(doc_layer_after_last(*d), 257);
    // 0 stands for the current layer, 1; a real layer number such as 6 comes back as it is.
    EXPECT_EQ(doc_layer_or_current(*d, 0), 1);
    EXPECT_EQ(doc_layer_or_current(*d, 6), 6);
}

TEST_F(Layers, LayerChangesOfPartsAreAnnounced) {
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    ASSERT_EQ(doc_reset_layer_table(&doc->layers), 0);
    doc_set_current_layer_number(doc, 1);
    for (int layer : {2, 5, 2}) {
        const int part = doc_add_part(doc, 0);
        doc_part_set_layer(doc, part, layer);
    }
    ObserverLog log;
    ASSERT_EQ(doc_observer_add(0x40, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    // Layer 2 holds parts 1 and 3, each announced in its own call; the answer is 1 for a layer
    // with parts and 0 for the empty layer 7.
    EXPECT_EQ(doc_layer_parts_changed(doc, 2), 1);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].elements, std::vector<int>{1});
    EXPECT_EQ(log.calls[1].elements, std::vector<int>{3});
    EXPECT_EQ(doc_layer_parts_changed(doc, 7), 0);
}

TEST_F(Layers, DimensionsOnALayerCountUnlessTheirSlotIsFree) {
    d->dims.count = 2;
    // Setting the count first lets doc_alloc_dimensions size the records for two dimensions,
    // numbered from 1.
    ASSERT_EQ(doc_alloc_dimensions(d.doc), 0);
    // Type -1 marks a free slot, whose layer does not count as used.
    d->dims.records[1].type = -1;
    d->dims.records[1].layer = 4;
    d->dims.records[2].type = 3;
    d->dims.records[2].layer = 6;
    EXPECT_EQ(doc_layer_used_by_dimensions(*d, 4), 0);
    EXPECT_EQ(doc_layer_used_by_dimensions(*d, 6), 1);
    EXPECT_EQ(doc_layer_used_by_texts(d.doc, 6), 0);
}

TEST_F(Layers, MakingALayerCurrentTakesItsPenAndLineType) {
    d->layers.pens[3] = 4;
    d->layers.linetypes[3] = 7;
    d->layers.flags.visible[3] = '0';
    // Making layer 3 current copies its pen and line type into the current ones and turns its
    // visible switch on.
    doc_set_current_layer(d.doc, 3);
    EXPECT_EQ(doc_current_layer(*d), 3);
    EXPECT_EQ(d->current_pen, 4);
    EXPECT_EQ(d->current_linetype, 7);
    EXPECT_EQ(d->layers.flags.visible[3], '1');
    // The current layer again: only made visible.
    d->layers.flags.visible[3] = '0';
    d->layers.pens[3] = 2;
    // Layer 3 is current already: only its visible switch comes back on, and the new pen 2 is not
    // taken.
    doc_set_current_layer(d.doc, 3);
    EXPECT_EQ(d->layers.flags.visible[3], '1');
    EXPECT_EQ(d->current_pen, 4);
    // Layer 0 and numbers beyond the table change nothing.
    doc_set_current_layer(d.doc, 0);
    doc_set_current_layer(d.doc, 300);
    EXPECT_EQ(doc_current_layer(*d), 3);
}

TEST_F(Layers, UnlockingOpensTheCurrentLayer) {
    doc_set_current_layer_number(d.doc, 12);
    d->layers.flags.visible[12] = d->layers.flags.selectable[12] = d->layers.flags.changeable[12] =
        '0';
    // Turns all three switches of the current layer 12 back on, so the sum is 3.
    doc_layer_current_unlock(d.doc);
    EXPECT_EQ(doc_layer_is_visible(*d, 12, 0, 0) + doc_layer_is_selectable(*d, 12) +
                  doc_layer_is_changeable(*d, 12),
              3);
}

// ---- layer sets -------------------------------------------------------------------------------

TEST_F(Layers, ShrinkingTheSetListKeepsTheFirstSetsWhole) {
    LayerSetList list{};
    // Sets are numbered from 1, and a new set is named by the pattern shown with its two-digit
    // number.
    ASSERT_EQ(doc_layer_sets_resize(&list, 5), 0);
    ASSERT_EQ(list.count, 5);
    EXPECT_STREQ(list.sets[5].name, "-=-=-05-=-=-");
    // Each set marks visible[7] with its own digit, so the sets kept by the shrink can be told
    // apart.
    for (int i = 1; i <= 5; ++i) list.sets[i].flags.visible[7] = static_cast<char>('0' + i);
    ASSERT_EQ(doc_layer_sets_resize(&list, 3), 0);
    EXPECT_EQ(list.count, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.sets[i].flags.visible[7], '0' + i) << i;
        EXPECT_STREQ(list.sets[i].name, ("-=-=-0" + std::to_string(i) + "-=-=-").c_str());
    }
    ASSERT_EQ(doc_layer_sets_resize(&list, 4), 0);
    EXPECT_EQ(list.sets[4].flags.visible[7], '\0') << "a new set starts zeroed";
    // Resizing to 0 frees the list: sets becomes null and the count 0.
    ASSERT_EQ(doc_layer_sets_resize(&list, 0), 0);
    EXPECT_EQ(list.sets, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(Layers, AnEmptySetListBecomesTheOriginalLayersWithTheCurrentSwitches) {
    d->layers.flags.visible[20] = '0';
    // An empty list gets one set, Original layers, holding the current switches, so it matches at
    // once; ensure answers 1 when it changed something and 0 once there is nothing to do.
    EXPECT_EQ(doc_layer_sets_ensure(d.doc), 1);
    ASSERT_EQ(d->layer_sets.count, 1);
    EXPECT_STREQ(d->layer_sets.sets[1].name, "Original layers");
    EXPECT_EQ(d->layer_sets.sets[1].status, 0);
    // -1 reads the current set number without changing it.
    EXPECT_EQ(doc_layer_set_current(d.doc, -1), 1);
    EXPECT_EQ(doc_layer_set_find_matching(*d), 1);
    EXPECT_EQ(doc_layer_sets_ensure(d.doc), 0);
    // Another state of the switches matches no set until it is stored.
    d->layers.flags.changeable[30] = '0';
    EXPECT_EQ(doc_layer_set_find_matching(*d), 0);
    // Stores the document's switches into set 1, which then matches again.
    doc_layer_set_store_current(d.doc, 1);
    EXPECT_EQ(doc_layer_set_find_matching(*d), 1);
    // A protected set is not overwritten; a set of status -1 is never matched.
    d->layer_sets.sets[1].status = 1;
    d->layers.flags.changeable[30] = '1';
    doc_layer_set_store_current(d.doc, 1);
    EXPECT_EQ(d->layer_sets.sets[1].flags.changeable[30], '0');
    d->layers.flags.changeable[30] = '0';
    d->layer_sets.sets[1].status = -1;
    EXPECT_EQ(doc_layer_set_find_matching(*d), 0);
}

TEST_F(Layers, CurrentSetNumbersBelowOneReadAsOne) {
    // 0 answers 1, 4 is stored, and -1 then reads 4 back.
    EXPECT_EQ(doc_layer_set_current(d.doc, 0), 1);
    EXPECT_EQ(doc_layer_set_current(d.doc, 4), 4);
    EXPECT_EQ(doc_layer_set_current(d.doc, -1), 4);
    // Shrinking to two sets leaves the current number 4 pointing past them, so ensure puts it back
    // to 1 and answers 1.
    doc_layer_sets_resize(&d->layer_sets, 2);
    EXPECT_EQ(doc_layer_sets_ensure(d.doc), 1) << "4 lies beyond the two sets";
    EXPECT_EQ(doc_layer_set_current(d.doc, -1), 1);
    // -1 only reads the layer list flag; 1 sets it and answers 1.
    EXPECT_EQ(doc_layer_list_dirty(-1), 0);
    EXPECT_EQ(doc_layer_list_dirty(1), 1);
    EXPECT_EQ(doc_layer_list_dirty(-1), 1);
}

// ---- selecting by layer
// ----------------------------------------------------------------------------

std::vector<int> selection() {
    const IntList* s = pick_selection_set();
    // The selection is 1-based: items[1] to items[count] hold the parts, and a list without items
    // reads as empty.
    return s->items ? std::vector<int>(s->items + 1, s->items + 1 + s->count) : std::vector<int>{};
}

TEST_F(Layers, SelectingByLayerTakesTheChosenLayersInTurn) {
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    ASSERT_EQ(doc_reset_layer_table(&doc->layers), 0);
    doc_set_current_layer_number(doc, 1);
    for (int layer : {5, 2, 3, 2, 5}) doc_part_set_layer(doc, doc_add_part(doc, 0), layer);
    ObserverLog log;
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    // The dialog takes queued answers in order: first its result, 1, then the chosen layers, 2 and
    // 5, until a 0 ends the list.
    for (int answer : {1, 2, 5, 0}) platform_message_box_queue_answer(answer);
    IntList chosen{};
    EXPECT_EQ(doc_select_parts_by_layer(doc, &chosen), 0);
    // Parts are listed in the turn of the chosen layers, layer 2 giving 2 and 4 and layer 5 giving
    // 1 and 5; the stored selection is in part order.
    EXPECT_EQ(list_values(chosen), (std::vector<int>{2, 4, 1, 5}));
    EXPECT_EQ(selection(), (std::vector<int>{1, 2, 4, 5}));
    // A single notification under 0x10 carries the whole selection as stored.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{1, 2, 4, 5})) << "announced as stored";
    array_free(&chosen);
}

TEST_F(Layers, ALockedLayerOrACancelSelectsNothing) {
    // Part 1 goes on layer 2 and part 2 on layer 5, whose changeable switch is then turned off.
    for (int layer : {2, 5}) doc_part_set_layer(d.doc, doc_add_part(d.doc, 0), layer);
    d->layers.flags.changeable[5] = '0';
    struct Case {
        const char* what;
        std::vector<int> answers;
    };
    // Answer 2 cancels, an empty queue fails the dialog, and 1 followed by 0 chooses no layer;
    // choosing the locked layer 5 also fails the whole call.
    const Case cases[] = {
        {"a layer that is not changeable", {1, 2, 5, 0}},
        {"cancelled", {2}},
        {"nothing queued", {}},
        {"no layer chosen", {1, 0}},
    };
    for (const Case& c : cases) {
        for (int answer : c.answers) platform_message_box_queue_answer(answer);
        IntList chosen{};
        EXPECT_EQ(doc_select_parts_by_layer(d.doc, &chosen), -1) << c.what;
        EXPECT_EQ(chosen.count, 0) << c.what;
        EXPECT_TRUE(selection().empty()) << c.what;
        array_free(&chosen);
    }
}

TEST_F(Layers, TheDialogEntryPointsAnswerTheirResults) {
    IntList layers{};
    platform_message_box_queue_answer(1);
    platform_message_box_queue_answer(9);
    platform_message_box_queue_answer(0);
    // With a list, the chosen layers, here 9, are collected and the result number 1 is answered.
    EXPECT_EQ(doc_layer_attributes_dialog(d.doc, -1, "Layers", &layers), 1);
    EXPECT_EQ(list_values(layers), std::vector<int>{9});
    platform_message_box_queue_answer(1);
    // Without a list only the result number comes back; the next call finds no answer queued and
    // answers -1.
    EXPECT_EQ(doc_layer_attributes_dialog(d.doc, 0, "Layers", nullptr), 1) << "result number";
    EXPECT_EQ(doc_layer_attributes_dialog(d.doc, 0, "Layers", nullptr), -1) << "cancelled";
    EXPECT_EQ(doc_quick_layer_selection(d.doc), 2);
    // Switching layer 4 off through one callback is read back as 0 through the other.
    EXPECT_EQ(doc_layer_set_visible_callback(d.doc, 4, 0), 1);
    EXPECT_EQ(doc_layer_visible_callback(d.doc, 4), 0);
    array_free(&layers);
}

TEST_F(Layers, TablesCopyIntoExistingColumnsAndFreeCompletely) {
    LayerTable copy{};
    ASSERT_EQ(doc_layer_table_alloc(&copy, 256), 0);
    // A freshly allocated table has state 0 until it is filled.
    EXPECT_EQ(copy.state, 0);
    d->layers.pens[10] = 5;
    std::strcpy(d->layers.names[10], "Walls");
    // Copies into the columns copy already owns: pens, names and switches all arrive, up to row
    // 256.
    doc_layer_table_copy(&copy, &d->layers);
    EXPECT_EQ(copy.state, 1);
    EXPECT_EQ(copy.pens[10], 5);
    EXPECT_STREQ(copy.names[10], "Walls");
    EXPECT_EQ(copy.flags.visible[256], '1');
    doc_layer_table_free(&copy);
    // Freeing sets state -1 and nulls the columns.
    EXPECT_EQ(copy.state, -1);
    EXPECT_EQ(copy.flags.visible, nullptr);
    LayerTable empty{};
    doc_layer_table_defaults(&empty);  // no columns: nothing
    EXPECT_EQ(empty.state, 0);
}

}  // namespace KV_FILE_ID
