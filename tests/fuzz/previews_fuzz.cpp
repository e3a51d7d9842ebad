// Fuzz target of the project previews that the libraries panel shows: the
// bytes are a project file whose preview sections are read as the panel
// reads them, and the preview the panel would pick is decoded. A damaged
// file must give no previews (or previews whose bytes it holds) without
// reading outside it or leaving anything allocated.
#include <cstdint>
#include <cstdlib>

#include "dialogs/library_panel.h"
#include "dialogs/project_previews.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    const std::vector<ProjectPreview> previews = library_read_project_thumbnails(file.path.c_str());
    size_t total = 0;
    for (const ProjectPreview& p : previews) {
        // Every preview is a part of the file, of a side the panel can take.
        if (p.size <= 0 || p.size > 4096 || p.png.empty()) std::abort();
        total += p.png.size();
    }
    if (total > size) std::abort();
    // The panel's thumbnails are small: a preview that asks for more than
    // that is scaled down, one that cannot be decoded gives none.
    library_thumbnail_image(previews, 24);
    return 0;
}
