// Builds the sample kitchen through the model API, with one plot sheet,
// and writes it as a project file: make_sample <output.kvo>. The written
// bytes depend on nothing but the model, so the committed
// examples/sample.kvo can be compared with a fresh run.
#include <cstdio>

#include "foundation/clock.h"
#include "model/document.h"
#include "model/pens.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"
#include "tools/make_sample/sample_sheet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <output.kvo>\n");
        return 2;
    }
    // The file carries the date it was written: a fixed noon keeps the bytes
    // the same on every day.
    clock_set_fixed(1767268800);  // 2026-01-01 12:00 UTC
    Document* doc = new Document{};
    // The pen table is written with the project: it carries the default pens
    // of a started program, as a project saved by the viewer does, or the
    // sample would be drawn in black pens.
    kitchen::default_pens(doc);
    int rc = kitchen::build_kitchen(doc) && kitchen::name_kitchen_boards(doc) &&
                     kitchen::add_sample_sheet(doc)
                 ? projfile_write_project_body(doc, argv[1])
                 : -1;
    if (rc != 0) std::fprintf(stderr, "make_sample: writing %s failed (%d)\n", argv[1], rc);
    doc_clear(doc);
    delete doc;
    return rc == 0 ? 0 : 1;
}
