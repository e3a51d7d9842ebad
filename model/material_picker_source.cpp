// Image sources of the thumbnail picker. See material_picker_source.h.
#include "model/material_picker_source.h"

#include <cstdlib>
#include <cstring>

#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/services_used.h"

namespace {

// A library name is read as 20 bytes that need not end in a terminator; each copy adds one at
// index 20.
constexpr int kNameBytes = 20;
// Bound handed to string_copy_bounded for the dialog's folder text.
constexpr int kFolderRoom = 260;

// The names read last from a library, kept between pickers.
char g_names[kPickerMaxItems][kNameBytes];
// Rows of g_names that are valid. It is 0 after a failed read and after matlib_picker_cleanup.
int g_count_read_last = 0;

void forget_names() {
    std::memset(g_names, 0, sizeof g_names);
    g_count_read_last = 0;
}

}  // namespace

// =============================================================================
// CMiniImage
// =============================================================================

CMiniImage::~CMiniImage() {
    // names_ comes from calloc in CMatInfo::open_source; the derived buffers are freed by
    // ~CMatInfo before this runs.
    std::free(names_);
    names_ = nullptr;
}

int CMiniImage::draw_item(void*, int, int, int, int, int) {
    return 0;
}

const uint8_t* CMiniImage::item_pixels(int) {
    return nullptr;
}

int CMiniImage::open_source(const char* source_name) {
    // A null name is kept as an empty string.
    source_name_ = source_name ? source_name : "";
    return 0;
}

int CMiniImage::abort_requested() {
    return ui2_poll_escape_key(5);
}

int CMiniImage::item_count(const char*) {
    return 0;
}

void CMiniImage::release() {
    std::free(names_);
    names_ = nullptr;
    // With count_ at 0, item_name answers "" for every index.
    count_ = 0;
}

const char* CMiniImage::item_name(int index) const {
    if (!names_ || index < 0 || index >= count_) return "";
    return names_[index];
}

void CMiniImage::cancel() {
    keep_going_ = 0;
}

int CMiniImage::run_picker(int picker_mode, std::string* source_name, std::string* output) {
    // Copied first: the string behind `source_name` is overwritten only once a choice is made.
    const std::string start = source_name ? *source_name : std::string();
    // The wait cursor covers only the loading; the arrow is pushed back before the dialog opens.
    ui2_push_wait_cursor(&theDocument);
    const int opened = open_source(start.c_str());
    ui2_push_arrow_cursor(&theDocument);
    int result = -1;
    if (opened == 0) {
        CKugelMat dialog(picker_mode, nullptr);
        dialog.set_image_source(this);
        // The dialog starts at the caller's folder text, cut to kFolderRoom.
        string_copy_bounded(dialog.folder(), start.c_str(), kFolderRoom);
        // Only a DoModal answer of 1 counts as a choice; anything else leaves the result -1.
        if (dialog.DoModal() == 1) {
            const int index = dialog.selected_index();
            // An index outside the loaded items also gives -1.
            if (index >= 0 && index < count_) {
                if (output) {
                    if (source_name) *source_name = dialog.folder();
                    *output = std::string(dialog.folder()) + item_name(index);
                    result = 0;
                } else {
                    result = index;
                }
            }
        }
    }
    // Runs on every path, so the thumbnails and names never outlive the picker.
    release();
    return result;
}

// =============================================================================
// CMatInfo
// =============================================================================

CMatInfo::~CMatInfo() {
    // Inside the destructor this call reaches CMatInfo::release, which also frees the base names.
    release();
}

void CMatInfo::release() {
    std::free(pixels_);
    std::free(sizes_);
    pixels_ = nullptr;
    sizes_ = nullptr;
    // The base part frees names_ and zeroes count_.
    CMiniImage::release();
}

const uint8_t* CMatInfo::item_pixels(int index) {
    if (!pixels_ || index < 0 || index >= count_) return nullptr;
    // The blocks lie back to back: item 2 starts at 2 * bytes_per_item_.
    return pixels_ + static_cast<std::size_t>(index) * static_cast<std::size_t>(bytes_per_item_);
}

void CMatInfo::item_size(int index, int* width, int* height) const {
    const bool ok = sizes_ && index >= 0 && index < count_;
    // sizes_ holds a width and height pair per item, the width first.
    if (width) *width = ok ? sizes_[2 * index] : 0;
    if (height) *height = ok ? sizes_[2 * index + 1] : 0;
}

int CMatInfo::item_count(const char* source_name) {
    int count = 0;
    // Only an answer of 1 with at least one name is taken; the buffer has kPickerMaxItems rows.
    if (matlib_list_names(source_name, g_names, &count, kPickerMaxItems) == 1 && count >= 1) {
        g_count_read_last = count;
    } else {
        // The names of an earlier library must not stand for this one.
        forget_names();
    }
    return g_count_read_last;
}

int CMatInfo::open_source(const char* source_name) {
    // Frees the tables of an earlier open, so reopening does not keep them.
    release();
    CMiniImage::open_source(source_name);
    const int n = item_count(source_name);
    // An empty or unreadable library cannot be opened.
    if (n < 1) return -1;
    // calloc zero-fills each 256-byte row; only the first 21 bytes are written below.
    names_ = static_cast<char(*)[kPickerNameRoom]>(
        std::calloc(static_cast<std::size_t>(n), kPickerNameRoom));
    if (!names_) return -1;
    // n is at most kPickerMaxItems, 500, so it fits the 16-bit count.
    count_ = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        std::memcpy(names_[i], g_names[i], kNameBytes);
        names_[i][kNameBytes] = '\0';
    }
    // The allocator fills in the block size, the size table and the pixel blocks. On failure, the
    // names already made are released too.
    if (matlib_alloc_thumbnails(n, &bytes_per_item_, &sizes_, &pixels_) < 0) {
        release();
        return -1;
    }
    // Passed through a copy, so the read cannot change g_count_read_last.
    int wanted = g_count_read_last;
    matlib_read_thumbnails(&wanted, sizes_, pixels_, source_name);
    // A material without a thumbnail shows an empty block, whatever its
    // file holds there.
    for (int i = 0; i < n; ++i) {
        // A zero width or height marks an item without a thumbnail.
        if (sizes_[2 * i] > 0 && sizes_[2 * i + 1] > 0) continue;
        std::memset(pixels_ + static_cast<std::size_t>(i) * bytes_per_item_, 0,
                    static_cast<std::size_t>(bytes_per_item_));
    }
    return 0;
}

// =============================================================================
// Choosing a material
// =============================================================================

int matlib_pick_material(const char* library_path, int mode) {
    CMatInfo source(mode);
    std::string path = library_path ? library_path : "";
    // Without an output string, run_picker answers the chosen index or -1.
    return source.run_picker(1, &path, nullptr);
}

int matlib_picker_count_read_last() {
    return g_count_read_last;
}

const char* matlib_picker_name(int index) {
    // One static buffer serves all calls: the returned text holds until the next call.
    static char name[kNameBytes + 1];
    if (index < 0 || index >= g_count_read_last) return "";
    std::memcpy(name, g_names[index], kNameBytes);
    name[kNameBytes] = '\0';
    return name;
}

void matlib_picker_cleanup() {
    forget_names();
}
