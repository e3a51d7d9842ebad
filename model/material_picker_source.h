// The image sources of the thumbnail picker. The picker dialog reads no
// files itself: it pages through a source that tells it the number of
// items, their names and their 172 x 128 thumbnails. CMiniImage is that
// interface with empty answers; CMatInfo serves the materials of a library
// file (at most 500 of them). matlib_pick_material lets the user choose a
// material of a library; the material assignment calls it. Prefix matlib_.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

// The most materials a picker offers, and the room of one item name.
inline constexpr int kPickerMaxItems = 500;
inline constexpr int kPickerNameRoom = 256;

class CMiniImage {
public:
    CMiniImage() = default;
    virtual ~CMiniImage();
    CMiniImage(const CMiniImage&) = delete;
    CMiniImage& operator=(const CMiniImage&) = delete;

    // Draws item `index` into a rectangle of a device; 0 (sources draw
    // nothing of their own).
    virtual int draw_item(void* device, int index, int left, int top, int right, int bottom);
    // The item's pixels (172 x 128, 3 bytes each, B, G, R); null here.
    virtual const uint8_t* item_pixels(int index);
    // Loads the items of a source; 0, or -1. Here: only the name is kept.
    virtual int open_source(const char* source_name);
    // 1 when the user pressed Esc since the last look; keys read while
    // looking are not delivered.
    virtual int abort_requested();
    // The number of items of a source; 0 here.
    virtual int item_count(const char* source_name);
    // Frees the tables; the object stays an empty source.
    virtual void release();

    // Opens the source under the wait cursor and runs the picker on it.
    // Without `output`: the 0-based index of the chosen item, or -1 when
    // nothing was chosen or the source could not be opened. With `output`:
    // 0 and the source name (as the dialog left it, also written back)
    // followed by the item's name, or -1. The tables are released after.
    int run_picker(int picker_mode, std::string* source_name, std::string* output);
    // The picker asks a busy source to stop.
    void cancel();

    int count() const { return count_; }
    // The item's name; "" out of range.
    const char* item_name(int index) const;
    const std::string& source_name() const { return source_name_; }
    int keep_going() const { return keep_going_; }

protected:
    int16_t count_ = 0;
    char (*names_)[kPickerNameRoom] = nullptr;  // count_ entries
    std::string source_name_;
    uint8_t keep_going_ = 1;
};

// The materials of a library file (mode 0, the only mode used).
class CMatInfo : public CMiniImage {
public:
    explicit CMatInfo(int mode) : mode_(mode) {}
    ~CMatInfo() override;

    const uint8_t* item_pixels(int index) override;
    // The names of the library (at most 500), and their thumbnails: blocks
    // of materials without a thumbnail are zero. 0; -1 when the library
    // cannot be read or the thumbnails find no room.
    int open_source(const char* source_name) override;
    // Reads at most 500 names of the library into the program-wide names
    // buffer: their number. A library that cannot be read leaves the buffer
    // empty and answers 0.
    int item_count(const char* source_name) override;
    void release() override;

    // The thumbnail size of an item (0, 0 for none or out of range).
    void item_size(int index, int* width, int* height) const;
    int mode() const { return mode_; }

private:
    uint8_t* pixels_ = nullptr;  // count_ blocks of bytes_per_item_
    int16_t* sizes_ = nullptr;   // width and height per item
    int bytes_per_item_ = 0;
    int mode_ = 0;
};

// Lets the user choose a material of the library: the 0-based index of the
// material, or -1.
int matlib_pick_material(const char* library_path, int mode);
// The program-wide names buffer of the picker: the count read last and
// name i of it ("" out of range).
int matlib_picker_count_read_last();
const char* matlib_picker_name(int index);
// Empties the program-wide names buffer (exit).
void matlib_picker_cleanup();
