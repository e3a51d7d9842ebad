// Project previews (see project_previews.h).
#include "dialogs/project_previews.h"

#include <cstdio>
#include <memory>

#include "platform/regular_file.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

namespace {

// Previews are at most 1024 pixels square; their PNG bytes stay far below this.
constexpr int64_t kMaxPreviewBytes = 64 * 1024 * 1024;
// Largest side a preview record may state; a record that gives a larger one, or none, makes the
// whole file count as damaged.
constexpr int kMaxPreviewSide = 4096;

// Deleter for the unique_ptr below, so that each early return closes the file.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

// Each preview has four int32 values in the reference section: the first is its PNG's length in
// bytes and the second its side. The other two are not read here. The PNGs lie back to back at the
// start of the data section, in record order.
std::vector<ProjectPreview> library_read_project_thumbnails(const char* path) {
    std::vector<ProjectPreview> out;
    std::unique_ptr<FILE, FileCloser> f(path ? platform_open_regular(path) : nullptr);
    if (!f) return out;
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    ProjfileReader* r = reader.get();
    if (projfile_read_header(f.get(), r) != 0) return out;
    // Every count is checked against the sections before anything is read:
    // a damaged file gives no previews, nothing more.
    const int ints = projfile_section_count(kTagProjThumbRef, r);
    // One record is four ints, so a count that is not a positive multiple of four cannot be split
    // into records.
    if (ints <= 0 || ints % 4 != 0 ||
        !projfile_elements_fit(r, kTagProjThumbRef, PROJFILE_INT32, ints))
        return out;
    std::vector<int32_t> refs(ints);
    if (projfile_read_section(f.get(), refs.data(), 0, ints - 1, PROJFILE_INT32, kTagProjThumbRef,
                              r) != 0)
        return out;
    // The cap is checked after each addition, so the sum stays far from overflow and the buffer
    // below is bounded.
    int64_t total = 0;
    for (int k = 0; k < ints; k += 4) {
        if (refs[k] <= 0 || refs[k + 1] <= 0 || refs[k + 1] > kMaxPreviewSide) return out;
        total += refs[k];
        if (total > kMaxPreviewBytes) return out;
    }
    // The data section may hold more bytes than the records use; only the first `total` are read.
    // For records of 5000 and 3000 bytes, total is 8000 and the section needs at least 8000.
    if (total > projfile_section_count(kTagProjThumbData, r) ||
        !projfile_elements_fit(r, kTagProjThumbData, PROJFILE_BYTE, total))
        return out;
    std::vector<uint8_t> bytes(static_cast<size_t>(total));
    if (projfile_read_section(f.get(), bytes.data(), 0, total - 1, PROJFILE_BYTE, kTagProjThumbData,
                              r) != 0)
        return out;
    // Offset of the next PNG in `bytes`: with the lengths above, 0 for the first preview and 5000
    // for the second.
    int64_t at = 0;
    for (int k = 0; k < ints; k += 4) {
        ProjectPreview p;
        p.size = refs[k + 1];
        p.png.assign(bytes.begin() + at, bytes.begin() + at + refs[k]);
        out.push_back(std::move(p));
        at += refs[k];
    }
    return out;
}
