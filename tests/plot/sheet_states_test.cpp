// The state flags that the plot view leaves on a sheet (the highlight of
// its drawing frame, the selection and candidate marks of its viewports):
// the plot header bar resets them on the sheet it leaves, and the views are
// redrawn; other sheets keep theirs.
#include <gtest/gtest.h>

#include "app/services_used.h"
#include "fake_view.h"
#include "plot/plot_sheets.h"
#include "test_document.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SheetStates : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Plan", "Front"}) {
            ASSERT_EQ(plot_create_sheet(doc.d, name, 0), 1);
            const int row = plot_sheet_count(doc.d, -1);
            for (int i = 0; i < 3; ++i) ASSERT_GT(plot_append_viewport(doc.d, row), 0);
            mark(row);
        }
        view_register_window(&frame.view);
    }
    void TearDown() override { view_unregister_window(&frame.view); }

    void mark(int row) {
        plot_sheet_set_frame_selection(doc.d, row, 1);
        for (int col = 1; col <= 3; ++col) {
            plot_viewport_set_selection(doc.d, row, col, col);  // 2 and 3: the second style
            plot_viewport_set_candidate(doc.d, row, col, 2);
        }
    }
    int frame_mark(int row) { return plot_sheet_frame_selection(*doc, row); }
    // The selection and candidate marks of the viewports of a sheet, summed.
    int viewport_marks(int row) {
        int sum = 0;
        for (int col = 1; col <= 3; ++col)
            sum +=
                plot_viewport_selection(*doc, row, col) + plot_viewport_candidate(*doc, row, col);
        return sum;
    }

    StartedDocument doc;
    FakeFrame frame{2};
};

TEST_F(SheetStates, EachResetClearsItsOwnFlagsOfOneSheetAndRedraws) {
    int redraws = frame.view.redraws;
    EXPECT_EQ(plot_sheet_reset_states(doc.d, 1, 0), 0);
    EXPECT_EQ(frame_mark(1), 0);
    EXPECT_EQ(viewport_marks(1), 1 + 2 + 3 + 3 * 2) << "the viewports keep theirs";
    EXPECT_EQ(frame.view.redraws, redraws + 1);

    redraws = frame.view.redraws;
    EXPECT_EQ(plot_sheet_reset_viewport_states(doc.d, 1, 0), 0);
    EXPECT_EQ(viewport_marks(1), 0);
    EXPECT_EQ(frame.view.redraws, redraws + 1);

    EXPECT_EQ(frame_mark(2), 1) << "the other sheet keeps its flags";
    EXPECT_EQ(viewport_marks(2), 1 + 2 + 3 + 3 * 2);
}

TEST_F(SheetStates, ASheetOutsideTheAlbumChangesNothing) {
    for (int sheet : {-1, 3, 99}) {
        SCOPED_TRACE(sheet);
        const int redraws = frame.view.redraws;
        EXPECT_EQ(plot_sheet_reset_states(doc.d, sheet, 0), 0);
        EXPECT_EQ(plot_sheet_reset_viewport_states(doc.d, sheet, 0), 0);
        EXPECT_EQ(frame.view.redraws, redraws);
        for (int row : {1, 2}) {
            EXPECT_EQ(frame_mark(row), 1);
            EXPECT_EQ(viewport_marks(row), 1 + 2 + 3 + 3 * 2);
        }
    }
    // Sheet 0 (no active sheet) has no viewports; its frame flag is cleared.
    EXPECT_EQ(plot_sheet_reset_viewport_states(doc.d, 0, 0), 0);
    EXPECT_EQ(plot_sheet_reset_states(doc.d, 0, 0), 0);
    EXPECT_EQ(plot_sheet_reset_states(nullptr, 1, 0), 0);
    EXPECT_EQ(plot_sheet_reset_viewport_states(nullptr, 1, 0), 0);
}

}  // namespace KV_FILE_ID
