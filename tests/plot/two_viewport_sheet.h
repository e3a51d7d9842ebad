// A project written by the project writer for the started program's plot
// view tests: one board, one A4 landscape sheet with a top and a front view
// of the board, both shaded with edges at 1:20, side by side.
#pragma once

#include <string>

#include "model/document.h"
#include "model/drawing_units.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_writer.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace kvtest {

inline constexpr int kTwoViewportFlags = 0x104;  // shaded, edges
inline constexpr double kTwoViewportScale = 20;

struct TwoViewportSheet {
    std::string project;
    bool written = false;
    // Written into a fresh test folder of that name.
    explicit TwoViewportSheet(const char* folder) {
        const std::string dir = kv_test_fresh_dir(folder);
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        unit_set_drawing_unit(doc, "mm", 0);
        kitchen::add_board(doc, 0, 0, 0, 600, 400, 19, kitchen::kWorktopPen);
        bool ok = plot_create_sheet(doc, "A4", 0) == 1;
        plot_sheet_set_size(doc, 1, 11880, 8400);
        for (int i = 0; i < 2 && ok; ++i) {
            const int col = plot_append_viewport(doc, 1);
            ok = col == i + 1;
            plot_viewport_set_kind(doc, 1, col, 1 + i);
            plot_viewport_set_scale(doc, 1, col, kTwoViewportScale);
            plot_viewport_set_flags(doc, 1, col, kTwoViewportFlags);
            plot_viewport_set_fixed_window(doc, 1, col, 1);
            plot_viewport_set_window(doc, 1, col, 0, 0, 1000, 1000);
            plot_viewport_set_origin_x(doc, 1, col, 1000 + 4000 * i);
            plot_viewport_set_origin_y(doc, 1, col, 1000);
        }
        project = dir + "/sheet.kvo";
        written = ok && projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
};

}  // namespace kvtest
