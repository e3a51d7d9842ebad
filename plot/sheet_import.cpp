// Sheets and drawings of other project files. See sheet_import.h.
#include "plot/sheet_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "model/document.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_creation.h"
#include "projectfile/project_reader.h"
#include "projectfile/services_used.h"

namespace {

// A scratch Document for one read, cleared and freed on every path.
struct ScratchDocument {
    Document* d = new Document{};
    ScratchDocument() { doc_set_defaults(d); }
    ~ScratchDocument() {
        doc_clear(d);
        delete d;
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
};

// Opens a regular file for reading; null for anything else (a folder or a
// pipe would block or fail half way).
FILE* open_regular(const char* path) {
    if (!path || !path[0]) return nullptr;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

int plot_import_sheets_from_path(Document* doc, const char* path) {
    FILE* f = open_regular(path);
    if (!f) return -1;
    plot_import_sheets_from_file(f, doc, 1);
    return 0;
}

int plot_import_sheets_from_file(FILE* stream, Document* doc, int copy_printer) {
    if (!stream) return -1;
    if (!doc) {
        std::fclose(stream);
        return -1;
    }
    ScratchDocument scratch;
    {
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        projfile_read_object_file(stream, scratch.d, 0, nullptr, reader.get());
    }
    std::fclose(stream);
    const Document& s = *scratch.d;
    const int before = plot_sheet_count(doc, -1);
    const int highest_sheet = plot_recount_sheet_ids(doc);
    const int highest_viewport = plot_recount_viewport_ids(doc);
    for (int i = 1; s.plot_sheets && i <= s.plot_sheet_count; ++i) {
        const int row = plot_grow_sheet_table(doc);
        if (row < 0) break;
        plot_init_sheet(doc, row, row);
        plot_sheet_alloc_viewports(doc, row);
        plot_copy_sheet(doc, row, s.plot_sheets[i], copy_printer);
    }
    const int after = plot_sheet_count(doc, -1);
    if (after == before) return -1;
    for (int row = before + 1; row <= after; ++row) {
        if (plot_sheet_id(*doc, row) <= highest_sheet)
            plot_sheet_set_id(doc, row, plot_next_sheet_id(doc));
        for (int col = 1; col <= plot_viewport_count(*doc, row); ++col)
            if (plot_viewport_is_model_view(*doc, row, col))
                plot_viewport_set_fixed_window(doc, row, col, 0);
    }
    plot_renumber_copied_viewports(doc, before + 1, after, highest_viewport);
    return 0;
}
