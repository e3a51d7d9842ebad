// The lists a Document without lists gets when the parts-list view first
// opens (the user's list file, else "List 1" made here), the command that
// opens the view, and the small services of the parts-list commands.
//
// The list file is only read, and only at its fixed place in the user's
// roaming folder: no path comes from a file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "partslist/services_used.h"
#include "foundation/paths.h"
#include "foundation/return_codes.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_sections.h"
#include "partslist/list_window.h"
#include "platform/regular_file.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"

namespace {

constexpr const char* kListFileName = "kavro_plist.kavro-list";
constexpr int kPathSize = 260;
constexpr int kListNameText = 25800;  // "List %d"
constexpr int kListNameBytes = 256;

// The default list's columns: count, name tree, construction type,
// position, length, width, thickness, material, price per piece.
constexpr int kDefaultColumnTypes[] = {1, 49, 45, 46, 4005, 5005, 6005, 9, 11};

// A heap Document for reading a file into, cleared on every path.
struct ScratchDocument {
    Document* d = new Document{};
    ScratchDocument() = default;
    ~ScratchDocument() {
        doc_clear(d);
        delete d;
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
};

// "List %d" with the number, cut to the name's room at a whole character.
std::string default_list_name(int n) {
    std::string text = string_load_resource(kListNameText, nullptr, 0);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return std::string(text_cut_utf8(text, kListNameBytes));
}

}  // namespace

// =============================================================================
// The list file
// =============================================================================

int pl_default_list_file_path(char* buffer, int size) {
    return file_in_user_folder(buffer, size, kListFileName, true, KnownFolder::RoamingData);
}

int pl_read_list_file(Document* doc, const char* path) {
    if (!doc || !path) return KV_FAIL;
    ScratchDocument scratch;
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    FILE* f = platform_open_regular(path);
    if (!f) return KV_FAIL;
    int rc = KV_FAIL;
    if (projfile_read_object_file(f, scratch.d, 0, nullptr, reader.get()) >= 0) {
        rc = pl_copy_lists(doc, *scratch.d) == 0 ? KV_OK : KV_FAIL;
        pl_update_max_ids(doc);
    }
    std::fclose(f);
    return rc;
}

int pl_load_default_lists(Document* doc) {
    if (!doc || pl_list_count(*doc) > 0) return KV_OK;
    char path[kPathSize] = {};
    if (pl_default_list_file_path(path, kPathSize) == 0 && pl_read_list_file(doc, path) == 0)
        return KV_OK;
    pl_create_default_list(doc);
    return KV_OK;
}

int pl_create_default_list(Document* doc) {
    const int n = pl_add_list(doc);
    if (n < 0) return n;
    pl_set_list_name(doc, n, default_list_name(n).c_str());
    pl_set_list_flags(doc, n, 1);  // object groups as a tree
    pl_set_list_frame_pen(doc, n, 7);
    pl_set_list_totals_line_pen(doc, n, 8);
    pl_set_list_text_pen(doc, n, 9);
    pl_set_list_row_line_pen(doc, n, 10);
    pl_set_list_font_name(doc, n, doc_screen_font_name(*doc));
    pl_set_list_font_height(doc, n, 3.0);
    pl_set_list_cell_padding(doc, n, 1.5);
    for (int type : kDefaultColumnTypes) {
        const int c = pl_add_column(doc, n);
        if (c < 1) break;
        pl_set_column_type(doc, n, c, type, 1);
        pl_default_column_width(doc, n, c);
        pl_default_column_alignment(doc, n, c);
        pl_default_column_decimals(doc, n, c);
        // Sorted by the name tree, ascending.
        if (type == 49) pl_set_primary_sort(doc, n, c, 1);
    }
    return n;
}

// =============================================================================
// The command and its services
// =============================================================================

int pl_show_parts_list_view(Document* doc) {
    pl_load_default_lists(doc);
    ui2_switch_main_view(doc, 3, pl_remembered_list(doc, -1));
    return ui2_restore_menu_after_command(0);
}

int pl_current_list_index(Document* doc, int* id) {
    if (id) *id = 0;
    QWidget* window = ui2_parts_list_window(ui2_main_frame());
    if (!window || !doc) return KV_FAIL;
    const int shown = pl_list_window_shown_id(window);
    const int n = pl_find_list_by_id(*doc, shown);
    if (n == 0) return KV_BAD_ARG;
    if (id) *id = shown;
    return n;
}

CommandArgs* pl_new_list_command_data(QWidget* window, int list, int column, int row) {
    const PLCommandData data{window, list, row, column};
    return ui2_new_shared_blob(sizeof data, &data);
}
