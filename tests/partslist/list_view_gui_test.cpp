// The parts-list view command on the started program with the sample
// project: the main window switches to the parts list, which shows the
// default list the Document got; the list the window shows, found again by
// its id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/frame_access.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "partslist/list_display.h"
#include "partslist/list_window.h"
#include "started_app.h"

namespace {

class SampleListView : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleListView, CommandShowsTheDefaultListInListMode) {
    ASSERT_GT(theDocument.parts.count, 0);
    ASSERT_EQ(pl_list_count(theDocument), 0);
    ASSERT_EQ(ui2_main_view_mode(frame_), 1);

    ui2_execute_command(&theDocument, 40417, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
    ASSERT_EQ(pl_list_count(theDocument), 1);
    EXPECT_STREQ(pl_list_name(theDocument, 1), "List 1");
    EXPECT_EQ(pl_list_column_count(theDocument, 1), 9);

    int id = 0;
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), 1);
    EXPECT_EQ(id, pl_list_id(theDocument, 1));

    // The window shows the list's rows: its items, then the totals row.
    auto* window = dynamic_cast<CSl2ListDisplay*>(ui2_parts_list_window(frame_));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->shown_list_id(), id);
    EXPECT_EQ(window->list_model()->columnCount(), 10);
    EXPECT_EQ(window->list_model()->rowCount(), pl_visible_row_count(theDocument, 1) + 1);
    EXPECT_GT(window->list_model()->rowCount(), 1);

    // The window's list is gone from the Document: -2, and no id.
    pl_set_list_id(&theDocument, 1, id + 100);
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), -2);
    EXPECT_EQ(id, 0);

    // Back in the model view, the command again shows the same list.
    ui2_switch_main_view(&theDocument, 1, 0);
    ui2_execute_command(&theDocument, 40417, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
    EXPECT_EQ(pl_list_count(theDocument), 1);
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), 1);
}

}  // namespace
