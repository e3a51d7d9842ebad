// Writes the start corpus of the project reader fuzz target into the folder
// given as the first argument: small projects written by our own writer,
// the sample kitchen with its plot sheet, an album holding a viewport of
// every kind, a project with sheets, lists, dimensions, hatches and texts,
// and projects with plot sheets of the older layout.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "drawing2d/hatch_tables.h"
#include "model/document.h"
#include "old_sheet_seeds.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_writer.h"
#include "tests/support/rich_project.h"
#include "tools/make_sample/kitchen_model.h"
#include "tools/make_sample/sample_sheet.h"

namespace {

int write(Document* doc, const std::string& path) {
    const int rc = projfile_write_project_body(doc, path.c_str());
    doc_clear(doc);
    delete doc;
    return rc == 0 ? 0 : 1;
}

// One sheet with a viewport of every kind, each with a little content, a
// dimension, a code text or a table font where its kind has one.
bool every_kind(Document* doc) {
    kitchen::add_board(doc, 0, 0, 0, 19, 300, 500, 1);
    if (plot_create_sheet(doc, "kinds", 1) != 1) return false;
    const int kinds[] = {1,   2,   3,   5,   6,   11,  12,  13,  -1,  -2,  -4,
                         -5,  -6,  -10, -11, -12, -13, -14, -15, -16, -17, -18,
                         -19, -20, -21, -22, -23, -24, -25, -26, -27, -28};
    for (int kind : kinds) {
        const int col = plot_append_viewport(doc, 1);
        if (col < 1) return false;
        plot_viewport_set_kind(doc, 1, col, kind);
        PlotViewport* v = plot_viewport_ptr(doc, 1, col);
        Drawing2D& c = v->content;
        if (hatch_pattern_alloc(2, 1, 1, 0, &c) != 0) return false;
        c.pointCount = 2;
        c.segmentCount = 1;
        c.fileCount = 1;
        c.points[2][0] = 10;
        c.segmentStart[1] = 1;
        c.segmentEnd[1] = 2;
        std::strcpy(c.fileNames[1], "logo.bmp");
        hatch_pattern_add_item(&c, 1, 0, 0, "17", 12, 5, 3, 1, 0, "Arial", 0, 0);
        if (kind == -23 && plot_viewport_alloc_dimension(v) == 0) v->dimension->type = 1;
        if (kind <= -26) v->code_text = strdup("KAVRO");
        if (kind == -25) std::strcpy(v->asl_font_family, "Arial");
        if (kind == -10) v->content_text = strdup("$NAME");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    int status = 0;
    for (int boards = 0; boards <= 3; ++boards) {
        auto* doc = new Document{};
        for (int i = 0; i < boards; ++i)
            kitchen::add_board(doc, i * 50.0, 0, 0, 19, 300, 500, 1 + i, 2 * i);
        status |= write(doc, dir + "/boards_" + std::to_string(boards) + ".kvo");
    }
    auto* sample = new Document{};
    kitchen::default_pens(sample);
    if (!kitchen::build_kitchen(sample) || !kitchen::add_sample_sheet(sample)) status = 1;
    status |= write(sample, dir + "/sample.kvo");
    auto* kinds = new Document{};
    if (!every_kind(kinds)) status = 1;
    status |= write(kinds, dir + "/every_viewport_kind.kvo");
    auto* full = new Document{};
    if (!rich::build(full)) status = 1;
    status |= write(full, dir + "/rich.kvo");
    int n = 0;
    for (const auto& old : fuzz_seeds::old_sheet_files()) {
        std::ofstream out(dir + "/old_sheets_" + std::to_string(n++) + ".kvo", std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()),
                  static_cast<std::streamsize>(old.size()));
    }
    return status;
}
