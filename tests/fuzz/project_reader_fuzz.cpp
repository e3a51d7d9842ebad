// Fuzz target of opening a project: arbitrary bytes are opened as a project
// file the way the viewer opens one (reader, scratch Document, load into the
// open Document, message box on failure), over a Document that holds a
// project of its own. Every count and stored reference comes from the file,
// so nothing may be allocated or touched on its word alone; a refused file
// must leave the open project as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_settings.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/undo.h"
#include "fuzz_file.h"
#include "tools/make_sample/kitchen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform_message_box_set_scripted(true);
        return true;
    }();
    (void)ready;
    FuzzFile file(data, size);
    if (file.fd < 0) return 0;

    auto* doc = new Document{};
    doc_set_defaults(doc);
    ui2_read_settings(nullptr, doc);
    doc_reset(doc);
    kitchen::add_board(doc, 0, 0, 0, 600, 19, 720, 3);
    const int points = doc->points.count, parts = doc->parts.count;

    if (projfile_open_project(doc, file.path.c_str(), 0) != 0 &&
        !projfile_last_load_error().document_reset &&
        (doc->points.count != points || doc->parts.count != parts))
        std::abort();  // a refused file changed the open project

    platform_message_box_clear_shown();
    projfile_modified_flag(0);
    doc_clear(doc);
    delete doc;
    return 0;
}
