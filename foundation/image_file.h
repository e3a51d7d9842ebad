// Raster image files: BMP, JPEG, PNG and TIFF read and written through one
// pixel layout, and PNG encoded into memory for the project previews.
// Textures and background images are read here; exported views and
// ray-traced images are written here. Prefix img_.
//
// Pixel buffer: width x height pixels of 4 bytes, in the byte order blue,
// green, red, alpha; the bottom row of the image first; rows of exactly
// 4 x width bytes; allocated with img_alloc_pixels, released with
// img_free_pixels. The writers never change the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 0.0;  // dots per inch, 0 when the file gives none
};

// ---- whole files, format chosen by extension -------------------------------
// ".tiff"/".tif", ".jpeg"/".jpg", ".bmp", ".png", compared without regard to
// case. A missing file is looked for as a stored path (separators, drive
// letter, case of each folder) and, with `search`, by the texture search.
// -1 when it is not found; -10 for any other extension; else the reader's code.
int img_read_file(const char* path, bool search, ImageInfo* info, uint8_t** pixels);
// The file img_read_file reads for `path`: the path when it names a regular
// file, else the stored path found here, else (with `search`) the texture
// search's find. 0 with `out` set; -1 when there is none.
int img_resolve_path(const char* path, bool search, std::string& out);
// -10 for any other extension; else the writer's code (JPEG at quality 80,
// TIFF without alpha).
int img_write_file(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha);

// ---- readers: on failure no buffer is handed out ----------------------------
// 0; -2 cannot open; -3 header or data short, or inconsistent with the file;
// -4 not "BM"; -1 out of memory (also for images too large to hold).
int img_read_bmp(const char* path, ImageInfo* info, uint8_t** pixels);
// 0; -1 cannot open; -2 decoder error; -3 out of memory.
int img_read_jpeg(const char* path, ImageInfo* info, uint8_t** pixels);
// 0; -2 cannot open; -1 decoder cannot be set up; -3 decoder error or out of memory.
int img_read_png(const char* path, ImageInfo* info, uint8_t** pixels);
// 0; -1 cannot open or no size; -2 out of memory; -3 the image cannot be read.
int img_read_tiff(const char* path, ImageInfo* info, uint8_t** pixels);

// ---- writers: 0 or positive only on success ----------------------------------
// 24-bit bottom-up BMP. 0; -1 cannot create or write.
int img_write_bmp(const char* path, const ImageInfo& info, const uint8_t* pixels);
// Baseline JPEG at `quality`. 1; -1 cannot create; -3 encoder error.
int img_write_jpeg(const char* path, const ImageInfo& info, const uint8_t* pixels, int quality);
// 8-bit RGB or RGBA PNG. 0; -2 cannot create; -1 encoder set-up; -3 encoder error.
int img_write_png(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha);
// 8-bit RGB or RGBA (unassociated alpha) TIFF, LZW. 0; -1 cannot create or write.
int img_write_tiff(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha);

// ---- PNG in memory ------------------------------------------------------------
// Encode into a new block owned by the caller (free with std::free).
// 0; -1 encoder set-up; -3 encoder error (nothing handed out then).
int img_memory_png_write(uint8_t** data, size_t* size, const ImageInfo& info, const uint8_t* pixels,
                         bool alpha);

// Output state of the memory writer: block start, end of its capacity and
// the write cursor; all null at first.
struct ImgMemoryPng {
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    uint8_t* cursor = nullptr;
};
struct png_struct_def;
// The memory writer's output callback (the encoder's io pointer is an
// ImgMemoryPng). Grows the block to 2048 bytes, or by doubling, until the
// data fit; a failed growth raises the encoder error.
void img_memory_png_write_data(png_struct_def* png, unsigned char* data, size_t length);

// ---- buffers and conversions ----------------------------------------------------
// A 16-byte aligned block of width x height x 4 bytes; null when out of
// memory or when the size is not positive or too large to address.
uint8_t* img_alloc_pixels(int width, int height);
// Releases any block of img_alloc_pixels or the platform's aligned allocation.
void img_free_pixels(void* block);
// True when width x height pixels can be held (positive sizes, at most 1 GiB).
bool img_size_ok(int64_t width, int64_t height);

// In place over n 4-byte pixels.
int img_swap_red_blue(uint8_t* pixels, int n);
void img_set_alpha_opaque(uint8_t* pixels, int n);
// 4-byte (B, G, R, A) to packed 3-byte (R, G, B), front to back.
void img_rgba_to_bgr(uint8_t* pixels, int n);
// Packed 3-byte (R, G, B) to 4-byte (B, G, R, 255), back to front.
void img_bgr_to_rgba(uint8_t* pixels, int n);
// Each row of 4-byte pixels to 3-byte pixels (bytes 0, 1, 2) padded with
// (width mod 4) zero bytes; answers the packed size in bytes.
int img_pack_rgb_rows(uint8_t* pixels, int width, int height);

// Installs do-nothing error and warning handlers in libtiff; answers 0.
int img_tiff_set_handlers();
