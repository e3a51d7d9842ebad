// A Document with plot sheets for the device and renderer tests: sheets of
// 16800 x 11880 plot units (A3 landscape) with offsets 200 and frame
// margins 400, the built-in line types at scale 0.5, and helpers that add
// viewports of a kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "model/line_types.h"
#include "plot/plot_sheets.h"
#include "tests/support/test_document.h"

namespace kvtest {

struct PlotFixture : StartedDocument {
    explicit PlotFixture(int sheets = 1) {
        linetype_table_free();
        linetype_set_scale(0.5);
        linetype_table_init();
        for (int i = 1; i <= sheets; ++i) {
            EXPECT_EQ(plot_create_sheet(d, "Sheet", 0), 1);
            plot_sheet_set_size(d, i, 16800, 11880);
            plot_sheet_set_offsets(d, i, 200, 200, 200, 200);
            plot_sheet_set_frame_margins(d, i, 400, 400, 400, 400);
        }
    }
    ~PlotFixture() { linetype_table_free(); }
    // A new viewport of the kind on the sheet; its column.
    int add(int kind, int row = 1) {
        const int col = plot_append_viewport(d, row);
        EXPECT_GT(col, 0);
        plot_viewport_set_kind(d, row, col, kind);
        return col;
    }
    PlotViewport& vp(int row, int col) { return *plot_viewport_ptr(d, row, col); }
    // Gives the viewport a content text of its own.
    void set_content_text(int row, int col, const char* text) {
        PlotViewport& v = vp(row, col);
        std::free(v.content_text);
        v.content_text = strdup(text);
    }
};

}  // namespace kvtest
