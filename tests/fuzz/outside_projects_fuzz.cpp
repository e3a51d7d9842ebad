// Fuzz target of the readers that take another project file by its path:
// the first byte picks the reader, the rest is the file. 0: a hatch pattern
// file; 1: the default parts-list file; 2: the import of plot sheets from
// another project (also the sheet template). Each must refuse a damaged
// file without reading outside it, and leave nothing allocated.
#include <cstdint>
#include <cstdlib>

#include "app/app_settings.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "fuzz_file.h"
#include "model/document.h"
#include "partslist/list_sections.h"
#include "platform/message_box.h"
#include "plot/sheet_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform_message_box_set_scripted(true);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 3;
    FuzzFile file(data + 1, size - 1);
    if (!file.ok()) return 0;
    if (kind == 0) {
        Drawing2D pattern;
        hatch_pattern_init(&pattern);
        hatch_load_pattern_from_file(file.path.c_str(), &pattern);
        hatch_pattern_free(&pattern);
    } else {
        auto* doc = new Document{};
        doc_set_defaults(doc);
        ui2_read_settings(nullptr, doc);
        doc_reset(doc);
        if (kind == 1)
            pl_read_list_file(doc, file.path.c_str());
        else
            plot_import_sheets_from_path(doc, file.path.c_str());
        doc_clear(doc);
        delete doc;
    }
    platform_message_box_clear_shown();
    return 0;
}
