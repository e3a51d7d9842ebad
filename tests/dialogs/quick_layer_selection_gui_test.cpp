// The quick layer selection shown: which layers it lists, clicks that reach
// the caller's callbacks through the item's own layer after sorting, layer
// states, "Select all" with the mixed box, Cancel and the fixed width.
#include "dialogs/quick_layer_selection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <utility>
#include <vector>

#include "model/layers.h"
#include "platform/message_box.h"
#include "tests/dialogs/layer_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The caller's side: states by layer, and every set call.
struct Caller {
    // Indexed by layer number 1 to 256, with slot 0 unused; zero start means every layer not set
    // by a test reports off.
    int state[257] = {};
    std::vector<std::pair<int, int>> sets;
    void* seen_context = nullptr;
    // Both callbacks find their Caller through the context pointer the dialog was given; set
    // records each call in order and always returns 0.
    static int get(Document*, int layer, void* context) {
        return static_cast<Caller*>(context)->state[layer];
    }
    static int set(Document*, int layer, int on, void* context) {
        auto* c = static_cast<Caller*>(context);
        c->seen_context = context;
        c->sets.push_back({layer, on});
        c->state[layer] = on;
        return 0;
    }
};

// Clicks the middle of the cell in viewport coordinates, which is where the table takes mouse
// input.
void click_cell(QTableWidget* list, int row, int column) {
    const QRect cell = list->visualItemRect(list->item(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Finds the push button by its object name.
void click(QWidget* dialog, const char* button) {
    dialog->findChild<QPushButton*>(button)->click();
}

class QuickSelection : public ::testing::Test {
protected:
    QuickSelection() { platform_message_box_set_scripted(false); }
    ~QuickSelection() override { platform_message_box_set_scripted(true); }
    // DoModal returns 1 after OK and 2 after Cancel in these tests.
    int run(Caller* caller, int only_used) {
        QuickLayerSelection dialog(d.d, only_used, Caller::set, Caller::get, caller, 24696);
        return dialog.DoModal();
    }
    LayerDocument d;
};

TEST_F(QuickSelection, ListsLayersInUseAndAClickTogglesTheItemsOwnLayer) {
    Caller caller;
    for (int l = 1; l <= 256; ++l) caller.state[l] = 1;
    std::vector<int> listed;
    std::vector<int> by_parts;
    when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* dialog) {
        listed = dialog->layers();
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Layer selection");
        // After sorting by "Parts" the rows no longer follow layer order, so layer_at maps each
        // row to its layer.
        Q_EMIT dialog->list()->horizontalHeader()->sectionClicked(2);  // "Parts", ascending
        for (int r = 0; r < dialog->list()->rowCount(); ++r)
            by_parts.push_back(dialog->layer_at(r));
        // Row 3 after the sort is layer 12 (order 3, 4, 1, 12, 2), while before sorting it held
        // layer 4; the one set call to 12 shows the click follows the item's own layer.
        click_cell(dialog->list(), 3, 1);
        EXPECT_EQ(dialog->list()->item(3, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(dialog->state_box()->checkState(), Qt::Unchecked);
        click(dialog, "ok");
    });
    EXPECT_EQ(run(&caller, 1), 1);
    // Layer 3 holds a dimension only, 4 a 2D text only; empty layers stay out.
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 12}));
    EXPECT_EQ(by_parts, (std::vector<int>{3, 4, 1, 12, 2}));
    ASSERT_EQ(caller.sets.size(), 1u);
    EXPECT_EQ(caller.sets[0], std::make_pair(12, 0));
    EXPECT_EQ(caller.seen_context, &caller);
}

TEST_F(QuickSelection, ALayerStateSwitchesAllAndCancelRestoresTheStart) {
    // A second state with layers 2 and 12 hidden.
    ASSERT_EQ(doc_layer_sets_resize(&d->layer_sets, 2), 0);
    doc_layer_set_copy(&d->layer_sets.sets[2], &d->layer_sets.sets[1]);
    std::strcpy(d->layer_sets.sets[2].name, "Carcass only");
    d->layer_sets.sets[2].flags.visible[2] = '0';
    d->layer_sets.sets[2].flags.visible[12] = '0';
    // Layer 4 is hidden in the document only after the copy, so the second state still shows it.
    doc_layer_set_visible(d.d, 4, 0);
    std::vector<int> after_state;
    int combo_count = 0;
    when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* dialog) {
        combo_count = dialog->layer_states()->count();
        // Selecting layer 2's row makes the state box reflect that layer after the switch.
        dialog->list()->selectRow(1);  // layer 2
        dialog->layer_states()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's
        // choice would.
        Q_EMIT dialog->layer_states()->activated(1);
        after_state = dialog->states();
        // The box shows the selected layer's new state.
        EXPECT_EQ(dialog->state_box()->checkState(), Qt::Unchecked);
        EXPECT_EQ(doc_layer_is_visible(*d, 2, 0, 0), 0);
        click(dialog, "cancel");
    });
    EXPECT_EQ(doc_quick_layer_selection(d.d), 2);
    EXPECT_EQ(combo_count, 2);
    // For layers 1, 2, 3, 4, 12 the second state gives on, off, on, on, off, turning layer 4 back
    // on.
    EXPECT_EQ(after_state, (std::vector<int>{1, 0, 1, 1, 0}));
    for (int l : {1, 2, 3, 12}) EXPECT_EQ(doc_layer_is_visible(*d, l, 0, 0), 1) << l;
    // Cancel rewrites the visibility found at opening, so layer 4 is hidden again.
    EXPECT_EQ(doc_layer_is_visible(*d, 4, 0, 0), 0);  // as it was at the start
}

TEST_F(QuickSelection, SelectAllOverMixedStatesThenTheBoxAppliesToAll) {
    Caller caller;
    // Layers 1 and 2 on and 3, 4 and 12 off make the selected rows mixed, so the box shows
    // partially checked.
    for (int l : {1, 2}) caller.state[l] = 1;
    Qt::CheckState mixed = Qt::Unchecked;
    when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* dialog) {
        click(dialog, "select_all");
        mixed = dialog->state_box()->checkState();
        // Clicking the mixed box turns every selected layer on, giving one set call for each of
        // the five listed layers.
        dialog->state_box()->click();
        click(dialog, "ok");
    });
    EXPECT_EQ(run(&caller, 1), 1);
    EXPECT_EQ(mixed, Qt::PartiallyChecked);
    for (int l : {1, 2, 3, 4, 12}) EXPECT_EQ(caller.state[l], 1) << l;
    EXPECT_EQ(caller.sets.size(), 5u);
}

TEST_F(QuickSelection, WidthIsFixedAndHeightStopsAtTheMarker) {
    Caller caller;
    QSize start, wider, lower;
    int marker = 0, all_listed = 0;
    when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* dialog) {
        start = dialog->size();
        marker = dialog->marker()->height();
        all_listed = dialog->list()->rowCount();
        dialog->resize(start.width() + 200, start.height() + 100);
        wider = dialog->size();
        // A narrower and very low size is refused in width, and the height stops at the marker's
        // height.
        dialog->resize(start.width() - 50, 20);
        lower = dialog->size();
        click(dialog, "cancel");
    });
    // With only_used 0 all 256 layers are listed, and Cancel calls set once for each of them.
    EXPECT_EQ(run(&caller, 0), 2);
    EXPECT_EQ(all_listed, 256);
    EXPECT_EQ(wider.width(), start.width());
    EXPECT_EQ(wider.height(), start.height() + 100);
    EXPECT_EQ(lower.width(), start.width());
    EXPECT_EQ(lower.height(), marker);
    // Cancel wrote every start state back.
    EXPECT_EQ(caller.sets.size(), 256u);
}

}  // namespace KV_FILE_ID
