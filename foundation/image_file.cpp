// Raster image files on libjpeg, libpng, libtiff and the platform's BMP
// decoder. The JPEG and PNG coders report errors by long jumps: each coder
// runs in a function of its own that keeps everything it changes after the
// jump point in a state record reached through a pointer, and holds no C++
// object with a destructor, so a jump leaves nothing behind.
#include "foundation/image_file.h"

#include "foundation/clock.h"
#include "foundation/degree_math.h"
#include "foundation/paths.h"
#include "foundation/services_used.h"
#include "platform/bitmap.h"
#include "platform/regular_file.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Inches per metre (1 / 0.0254), so dots per inch times this gives pixels per metre: 300 dpi gives
// 11811.02.
constexpr double kPixelsPerMetrePerDpi = 39.37007874015748;
// One gibibyte; img_size_ok divides it by 4 bytes per pixel, so at most 268435456 pixels, for
// example 16384 x 16384.
constexpr int64_t kMaxImageBytes = int64_t(1) << 30;

// Rows carry no padding: 4 bytes per pixel, widened to size_t before the product so a width near
// the int limit does not overflow.
size_t row_bytes(int width) {
    return static_cast<size_t>(width) * 4;
}

// Image row k from the top lives in buffer row height - 1 - k.
const uint8_t* top_row(const uint8_t* pixels, const ImageInfo& info, int k) {
    // Height 10: k = 0 gives buffer row 9 and k = 9 gives buffer row 0. The PNG, JPEG and TIFF
    // writers walk k upward to emit the top row first.
    return pixels + static_cast<size_t>(info.height - 1 - k) * row_bytes(info.width);
}

uint32_t pixels_per_metre(double dpi) {
    // Rounds to the nearest pixel per metre: 72 dpi gives 2834.65 + 0.5, truncated to 2835.
    double v = dpi * kPixelsPerMetrePerDpi + 0.5;
    // The negated test also catches NaN, so zero, negative and NaN resolutions all come out as 0.
    if (!(v > 0)) return 0;
    // Clamped to the largest 32-bit value instead of an out-of-range cast.
    if (v > 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

bool info_ok(const ImageInfo& info, const uint8_t* pixels) {
    // The shared precondition of every writer here: a buffer, and a size img_size_ok accepts.
    return pixels && img_size_ok(info.width, info.height);
}

bool ends_with_ci(const std::string& s, const char* suffix) {
    // Only the string side is lowercased, so the suffix must be given in lowercase, as every
    // caller here does.
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    }
    return true;
}

// Little-endian stores and loads, the byte order of BMP header fields; put32 writes the low half
// then the high half, and get32 of bytes 36 00 00 00 gives 54.
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | get16(p + 2) << 16;
}

// ---- JPEG -------------------------------------------------------------------

struct JpegError {
    // The library's error manager is the first member, so the err pointer the library hands back
    // can be cast to the whole record in img_jpeg_error_exit.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's error exit: keep the message, show nothing, go back to the
// coder's jump point.
void img_jpeg_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Returns to the setjmp in jpeg_decode or jpeg_encode, which destroys the coder and reports
    // failure; control never comes back to the library call.
    longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped instead of printed.
void img_jpeg_silent_message(j_common_ptr) {}

struct JpegRead {
    jpeg_decompress_struct cinfo;
    JpegError err;
    FILE* file = nullptr;
    uint8_t* pixels = nullptr;
    ImageInfo info;
};

// Return codes: 0 with s->pixels and s->info filled; -2 after a library error; -3 for an
// unexpected component count, a size img_size_ok refuses or a failed allocation. The caller opens
// and closes s->file.
int jpeg_decode(JpegRead* s) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = img_jpeg_error_exit;
    s->err.pub.output_message = img_jpeg_silent_message;
    // Everything changed after this point lives in *s, so after a jump s->pixels still names the
    // buffer, if any, and can be freed here; a non-volatile local changed after setjmp would be
    // indeterminate.
    if (setjmp(s->err.jump)) {
        jpeg_destroy_decompress(&s->cinfo);
        img_free_pixels(s->pixels);
        s->pixels = nullptr;
        return -2;
    }
    jpeg_create_decompress(&s->cinfo);
    jpeg_stdio_src(&s->cinfo, s->file);
    // TRUE makes a stream that holds only tables, with no image, an error rather than a quiet
    // return.
    jpeg_read_header(&s->cinfo, TRUE);
#ifdef JCS_EXTENSIONS
    // Straight into the buffer's byte order; the same pixels as decoding to
    // RGB and reordering.
    s->cinfo.out_color_space = JCS_EXT_BGRA;
    const int comps = 4;
#else
    s->cinfo.out_color_space = JCS_RGB;
    const int comps = 3;
#endif
    // Starting decompression fixes output_width, output_height and output_components for the
    // chosen colour space.
    jpeg_start_decompress(&s->cinfo);
    const int w = static_cast<int>(s->cinfo.output_width);
    const int h = static_cast<int>(s->cinfo.output_height);
    // Any component count other than the one the row loop expects is refused, so each decoded row
    // fills exactly one 4 x width buffer row.
    if (static_cast<int>(s->cinfo.output_components) != comps || !img_size_ok(w, h) ||
        !(s->pixels = img_alloc_pixels(w, h))) {
        jpeg_destroy_decompress(&s->cinfo);
        return -3;
    }
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        const int k = static_cast<int>(s->cinfo.output_scanline);
        // Rows arrive top first and are placed bottom up. With the plain RGB space a row fills
        // only the first 3 x width bytes and is widened in place on the next line.
        JSAMPROW row = s->pixels + static_cast<size_t>(h - 1 - k) * row_bytes(w);
        jpeg_read_scanlines(&s->cinfo, &row, 1);
        if (comps == 3) img_bgr_to_rgba(row, w);  // the extended spaces fill alpha with 255
    }
    // density_unit 1 means dots per inch and 2 dots per centimetre: 118 per centimetre gives
    // 299.72 dpi. Unit 0 is only an aspect ratio and leaves 0. Only X_density is read.
    double res = 0.0;
    if (s->cinfo.density_unit == 1)
        res = s->cinfo.X_density;
    else if (s->cinfo.density_unit == 2)
        res = s->cinfo.X_density * 2.54;
    // Finish comes before destroy; s->info is filled only on this success path.
    jpeg_finish_decompress(&s->cinfo);
    jpeg_destroy_decompress(&s->cinfo);
    s->info.width = w;
    s->info.height = h;
    s->info.resolution = res;
    return 0;
}

// The scratch row is a plain pointer into a vector owned by img_write_jpeg, so no object with a
// destructor lives across the jump point.
struct JpegWrite {
    jpeg_compress_struct cinfo;
    JpegError err;
    FILE* file = nullptr;
    const uint8_t* pixels = nullptr;
    ImageInfo info;
    int quality = 80;
    uint8_t* row = nullptr;  // one scratch row of packed R, G, B
};

// Returns 1 on success and -3 after a library error; the caller owns the file and the scratch row,
// so the jump path only destroys the compressor.
int jpeg_encode(JpegWrite* s) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = img_jpeg_error_exit;
    s->err.pub.output_message = img_jpeg_silent_message;
    if (setjmp(s->err.jump)) {
        jpeg_destroy_compress(&s->cinfo);
        return -3;
    }
    jpeg_create_compress(&s->cinfo);
    jpeg_stdio_dest(&s->cinfo, s->file);
    s->cinfo.image_width = static_cast<JDIMENSION>(s->info.width);
    s->cinfo.image_height = static_cast<JDIMENSION>(s->info.height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    // Defaults are set after the colour space and before density and quality, which then override
    // them.
    jpeg_set_defaults(&s->cinfo);
    // Resolution is written as dots per inch only when above geom_tolerance, rounded and capped at
    // the 16-bit field: 299.72 becomes 300. Otherwise the default density stays.
    if (s->info.resolution > geom_tolerance) {
        const double d = std::min(s->info.resolution + 0.5, 65535.0);
        s->cinfo.density_unit = 1;
        s->cinfo.X_density = static_cast<UINT16>(d);
        s->cinfo.Y_density = static_cast<UINT16>(d);
    }
    // TRUE forces baseline-compatible quantisation tables, limited to 8-bit entries, even at low
    // quality.
    jpeg_set_quality(&s->cinfo, s->quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    const int w = s->info.width;
    for (int k = 0; k < s->info.height; ++k) {
        const uint8_t* src = top_row(s->pixels, s->info, k);
        // Each B, G, R, A pixel becomes packed R, G, B; alpha is dropped.
        for (int i = 0; i < w; ++i) {
            s->row[3 * i] = src[4 * i + 2];
            s->row[3 * i + 1] = src[4 * i + 1];
            s->row[3 * i + 2] = src[4 * i];
        }
        JSAMPROW r = s->row;
        jpeg_write_scanlines(&s->cinfo, &r, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    jpeg_destroy_compress(&s->cinfo);
    return 1;
}

// ---- PNG ----------------------------------------------------------------------

void png_silent_error(png_structp png, png_const_charp) {
    // Jumps to the setjmp in png_decode or png_encode without printing the message.
    png_longjmp(png, 1);
}
void png_silent_warning(png_structp, png_const_charp) {}

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
    ImageInfo out;
};

// Returns 0 with s->pixels and s->out filled; -1 when the read or info structure cannot be
// created, before any jump point exists; -3 after a library error, an unsupported layout, a
// refused size or a failed allocation.
int png_decode(PngRead* s) {
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_silent_error,
                                    png_silent_warning);
    if (!s->png) return -1;
    s->info = png_create_info_struct(s->png);
    if (!s->info) {
        png_destroy_read_struct(&s->png, nullptr, nullptr);
        return -1;
    }
    // Only the chunks that make the pixels and the resolution are read: the
    // text, profile and palette-suggestion chunks are skipped unread, so a
    // length from a damaged file cannot drive an allocation.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0tIME\0";
    // 7 is the count of names listed in kSkipped.
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 7);
    // Caps any single chunk allocation at 8 MiB; a larger chunk raises an error and ends in -3.
    png_set_chunk_malloc_max(s->png, 8u << 20);
    // From here on the library may jump; pixels and rows are held in *s so this handler frees
    // whatever was allocated before the jump.
    if (setjmp(png_jmpbuf(s->png))) {
        png_destroy_read_struct(&s->png, &s->info, nullptr);
        img_free_pixels(s->pixels);
        s->pixels = nullptr;
        std::free(s->rows);
        s->rows = nullptr;
        return -3;
    }
    png_init_io(s->png, s->file);
    png_read_info(s->png, s->info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(s->png, s->info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    // tRNS is checked once and used twice: it is expanded to alpha, and then no filler byte is
    // added since the expanded alpha already fills the fourth byte.
    const bool trns = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    // Together these transforms take each colour type to 8-bit B, G, R, A: 8-bit grey without
    // tRNS, for example, becomes the grey value in blue, green and red with filler 0xFF as alpha.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
    if (trns) png_set_tRNS_to_alpha(s->png);
    if (depth == 16) png_set_strip_16(s->png);
    if (depth < 8) png_set_packing(s->png);
    png_set_bgr(s->png);
    if (!trns && !(colour & PNG_COLOR_MASK_ALPHA)) png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s->png);
    // Updates the info so png_get_rowbytes reports the transformed row size.
    png_read_update_info(s->png, s->info);
    // The sizes are checked before the casts to int, and the transformed row must be exactly 4 x
    // width bytes; any other layout is refused rather than read with the wrong stride.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || !img_size_ok(w, h) ||
        png_get_rowbytes(s->png, s->info) != row_bytes(static_cast<int>(w))) {
        png_destroy_read_struct(&s->png, &s->info, nullptr);
        return -3;
    }
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    s->pixels = img_alloc_pixels(iw, ih);
    // Both are stored in *s before png_error, so the jump handler frees whichever allocation
    // succeeded.
    s->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!s->pixels || !s->rows) png_error(s->png, "out of memory");
    // rows[0], the top image row, points at the last buffer row, so png_read_image fills the
    // buffer bottom up.
    for (int k = 0; k < ih; ++k)
        s->rows[k] = s->pixels + static_cast<size_t>(ih - 1 - k) * row_bytes(iw);
    png_read_image(s->png, s->rows);
    double res = 0.0;
    png_uint_32 xr = 0, yr = 0;
    int unit = 0;
    // Only a metre unit with equal x and y densities gives a resolution: 11811 per metre becomes
    // 299.9994 dpi.
    if (png_get_pHYs(s->png, s->info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER && xr == yr)
        res = xr * 0.0254;
    png_destroy_read_struct(&s->png, &s->info, nullptr);
    std::free(s->rows);
    s->rows = nullptr;
    s->out.width = iw;
    s->out.height = ih;
    s->out.resolution = res;
    return 0;
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;         // the file writer's output
    ImgMemoryPng* mem = nullptr;  // the memory writer's output
    const uint8_t* pixels = nullptr;
    ImageInfo image;
    // True writes RGBA; false writes RGB with the buffer's fourth byte dropped.
    bool alpha = false;
};

// Returns 0; -1 when the write or info structure cannot be created; -3 after a library error,
// which includes a failed growth of the memory block.
int png_encode(PngWrite* s) {
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_silent_error,
                                     png_silent_warning);
    if (!s->png) return -1;
    s->info = png_create_info_struct(s->png);
    if (!s->info) {
        png_destroy_write_struct(&s->png, nullptr);
        return -1;
    }
    if (setjmp(png_jmpbuf(s->png))) {
        png_destroy_write_struct(&s->png, &s->info);
        return -3;
    }
    // A file writer sets s->file; otherwise output goes through img_memory_png_write_data into
    // *s->mem, with no flush callback.
    if (s->file)
        png_init_io(s->png, s->file);
    else
        png_set_write_fn(s->png, s->mem, img_memory_png_write_data, nullptr);
    const png_uint_32 w = static_cast<png_uint_32>(s->image.width);
    const png_uint_32 h = static_cast<png_uint_32>(s->image.height);
    png_set_IHDR(s->png, s->info, w, h, 8, s->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // pHYs is written even for resolution 0, as 0 pixels per metre, since pixels_per_metre maps 0
    // to 0.
    const png_uint_32 ppm = pixels_per_metre(s->image.resolution);
    png_set_pHYs(s->png, s->info, ppm, ppm, PNG_RESOLUTION_METER);

    // Writable char arrays, because png_text takes non-const key and text pointers.
    char key_software[] = "Software";
    char value_software[] = "KAVRO";
    char key_time[] = "Creation Time";
    char value_time[32] = {0};
    png_text text[2];
    std::memset(text, 0, sizeof(text));
    text[0].compression = PNG_TEXT_COMPRESSION_NONE;
    text[0].key = key_software;
    text[0].text = value_software;
    // 5 matches the length of value_software.
    text[0].text_length = 5;
    int ntext = 1;
    // Only file output gets the tIME chunk and the Creation Time text; memory encoding writes the
    // software text alone.
    if (s->file) {
        png_time stamp;
        png_convert_from_time_t(&stamp, clock_now());
        png_set_tIME(s->png, s->info, &stamp);
        // If the time cannot be formatted, the tIME chunk is still set but only one text entry is
        // written.
        if (png_convert_to_rfc1123_buffer(value_time, &stamp)) {
            text[1].compression = PNG_TEXT_COMPRESSION_NONE;
            text[1].key = key_time;
            text[1].text = value_time;
            text[1].text_length = std::strlen(value_time);
            ntext = 2;
        }
    }
    png_set_text(s->png, s->info, text, ntext);
    png_write_info(s->png, s->info);
    // Transforms set after png_write_info apply to the rows: they are given as B, G, R, A and
    // written in R, G, B order, and without alpha the filler setting strips the fourth byte of
    // each input pixel.
    png_set_bgr(s->png);
    if (!s->alpha) png_set_filler(s->png, 0, PNG_FILLER_AFTER);
    // PNG stores the top row first, so rows are taken from the buffer's end backward.
    for (int k = 0; k < s->image.height; ++k)
        png_write_row(s->png, top_row(s->pixels, s->image, k));
    png_write_end(s->png, s->info);
    png_destroy_write_struct(&s->png, &s->info);
    return 0;
}

// ---- TIFF -----------------------------------------------------------------------

void tiff_silent(const char*, const char*, va_list) {}

// The files this program writes (8-bit RGB or RGB with unassociated alpha,
// top-left origin) are read scanline by scanline, which keeps the alpha as
// stored. 0 done; -1 another layout (use the general reader); -3 read error.
int tiff_read_plain_rgb(TIFF* t, uint32_t w, uint32_t h, uint8_t* buf) {
    // Returns -1 before reading any scanline, so the caller can still use the general reader on
    // the same handle; orientation and planar configuration fall back to defaults, but a missing
    // photometric tag sends the file to the general reader.
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return -1;
    if (bits != 8 || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
        orientation != ORIENTATION_TOPLEFT || (samples != 3 && samples != 4))
        return -1;
    // With four samples the fourth must be the single extra sample marked unassociated alpha, as
    // img_write_tiff writes it.
    if (samples == 4) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (!TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count != 1 ||
            kinds[0] != EXTRASAMPLE_UNASSALPHA)
            return -1;
    }
    // The scanline must be exactly w x samples bytes, which also guarantees the row vector holds
    // one whole scanline.
    if (TIFFScanlineSize(t) != static_cast<tmsize_t>(w) * samples) return -1;
    std::vector<uint8_t> row(static_cast<size_t>(w) * samples);
    for (uint32_t k = 0; k < h; ++k) {
        // A scanline read error is final: the caller does not retry with the general reader on -3.
        if (TIFFReadScanline(t, row.data(), k, 0) < 0) return -3;
        // Image row k goes to buffer row h - 1 - k; samples R, G, B and optional A become B, G, R,
        // A, with alpha 255 when there are three samples.
        uint8_t* dst = buf + static_cast<size_t>(h - 1 - k) * row_bytes(static_cast<int>(w));
        for (uint32_t i = 0; i < w; ++i) {
            dst[4 * i] = row[samples * i + 2];
            dst[4 * i + 1] = row[samples * i + 1];
            dst[4 * i + 2] = row[samples * i];
            dst[4 * i + 3] = samples == 4 ? row[samples * i + 3] : 255;
        }
    }
    return 0;
}

}  // namespace

// ---- buffers and conversions -----------------------------------------------------

bool img_size_ok(int64_t width, int64_t height) {
    // Both sizes must be positive and fit int32; their product, at most about 2^62 in int64, must
    // not exceed 2^28 pixels.
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    return width * height <= kMaxImageBytes / 4;
}

uint8_t* img_alloc_pixels(int width, int height) {
    if (!img_size_ok(width, height)) return nullptr;
    void* p = nullptr;
    // 16-byte aligned, with the byte count computed in size_t; std::free releases a posix_memalign
    // block, which is how img_free_pixels frees it.
    if (posix_memalign(&p, 16, static_cast<size_t>(width) * static_cast<size_t>(height) * 4) != 0)
        return nullptr;
    return static_cast<uint8_t*>(p);
}

void img_free_pixels(void* block) {
    std::free(block);
}

int img_swap_red_blue(uint8_t* pixels, int n) {
    // Swapping bytes 0 and 2 turns B, G, R, A into R, G, B, A and back; returns the count given.
    for (int i = 0; i < n; ++i) std::swap(pixels[4 * i], pixels[4 * i + 2]);
    return n;
}

void img_set_alpha_opaque(uint8_t* pixels, int n) {
    for (int i = 0; i < n; ++i) pixels[4 * i + 3] = 255;
}

void img_rgba_to_bgr(uint8_t* pixels, int n) {
    // Front to back works because pixel i's three output bytes start at 3i, never past 4i where
    // its input starts.
    for (int i = 0; i < n; ++i) {
        const uint8_t b = pixels[4 * i], g = pixels[4 * i + 1], r = pixels[4 * i + 2];
        pixels[3 * i] = r;
        pixels[3 * i + 1] = g;
        pixels[3 * i + 2] = b;
    }
}

void img_bgr_to_rgba(uint8_t* pixels, int n) {
    // Back to front because output pixel i spans bytes 4i to 4i+3, past every unread input byte
    // below 3i; going forward would overwrite input not yet read.
    for (int i = n - 1; i >= 0; --i) {
        const uint8_t r = pixels[3 * i], g = pixels[3 * i + 1], b = pixels[3 * i + 2];
        pixels[4 * i] = b;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = r;
        pixels[4 * i + 3] = 255;
    }
}

// Padding by width mod 4 makes each row 3 x width + width mod 4 bytes, a multiple of 4: width 5
// gives 15 + 1 = 16, the same stride img_write_bmp uses.
int img_pack_rgb_rows(uint8_t* pixels, int width, int height) {
    uint8_t* dst = pixels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * row_bytes(width);
        for (int i = 0; i < width; ++i) {
            // Source and destination may overlap; the destination never runs ahead.
            const uint8_t b = src[4 * i], g = src[4 * i + 1], r = src[4 * i + 2];
            *dst++ = b;
            *dst++ = g;
            *dst++ = r;
        }
        for (int i = 0; i < width % 4; ++i) *dst++ = 0;
    }
    // The packed size is height x (3 x width + width mod 4).
    return static_cast<int>(dst - pixels);
}

int img_tiff_set_handlers() {
    // libtiff's handlers are process-wide, so one call covers every later TIFF read and write.
    TIFFSetErrorHandler(tiff_silent);
    TIFFSetWarningHandler(tiff_silent);
    return 0;
}

// ---- BMP --------------------------------------------------------------------------

int img_read_bmp(const char* path, ImageInfo* info, uint8_t** pixels) {
    *pixels = nullptr;
    // Returns -2 when the file cannot be opened; short or inconsistent headers give -3.
    FILE* f = platform_open_regular(path);
    if (!f) return -2;
    uint8_t head[14];
    if (std::fread(head, 1, 14, f) != 14) {
        std::fclose(f);
        return -3;
    }
    if (head[0] != 'B' || head[1] != 'M') {
        std::fclose(f);
        return -4;
    }
    // Every size and offset in the headers is checked against what the file holds.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // Bytes 2 and 10 of the file header hold the declared file size and the offset of the pixel
    // data.
    const uint32_t file_size = get32(head + 2);
    const uint32_t offset = get32(head + 10);
    // The declared size must cover the file header plus the smallest, 12-byte, info header and
    // must not exceed the real length; bytes past it are ignored.
    if (length < 0 || file_size < 14 + 12 || file_size > static_cast<unsigned long>(length) ||
        std::fseek(f, 14, SEEK_SET) != 0) {
        std::fclose(f);
        return -3;
    }
    // Only file_size bytes are read, from offset 14, after the 14 header bytes already held.
    std::vector<uint8_t> data(file_size);
    std::memcpy(data.data(), head, 14);
    const size_t got = std::fread(data.data() + 14, 1, file_size - 14, f);
    std::fclose(f);
    if (got != file_size - 14) return -3;

    const uint32_t header_size = get32(data.data() + 14);
    // The info header is either the 12-byte core form or at least 40 bytes and fits in the file;
    // the pixel data starts after it and inside the file.
    if (header_size < 12 || (header_size > 12 && header_size < 40) ||
        header_size > file_size - 14 || offset < 14 + header_size || offset >= file_size)
        return -3;
    int64_t width, height;
    double res = 0.0;
    uint32_t bits, compression = 0;
    if (header_size >= 40) {
        // Headers of 40 bytes or more give signed 32-bit sizes at 18 and 22, bits per pixel at 28,
        // compression at 30 and pixels per metre at 38 and 42; equal densities become dots per
        // inch.
        width = static_cast<int32_t>(get32(data.data() + 18));
        height = static_cast<int32_t>(get32(data.data() + 22));
        bits = get16(data.data() + 28);
        compression = get32(data.data() + 30);
        const uint32_t xppm = get32(data.data() + 38), yppm = get32(data.data() + 42);
        if (xppm == yppm) res = xppm * 0.0254;
    } else {
        // The core header has unsigned 16-bit width, height and bits per pixel at 18, 20 and 24.
        width = get16(data.data() + 18);
        height = get16(data.data() + 20);
        bits = get16(data.data() + 24);
    }
    // A negative height marks a top-down file; only its magnitude is checked here, and int64 holds
    // the magnitude of the most negative int32.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || bits == 0) return -3;
    // A size img_size_ok refuses gives -1, the header's code for images too large to hold.
    if (!img_size_ok(width, height)) return -1;
    // Uncompressed (or bit-field) rows must lie wholly inside the file.
    if (compression == 0 || compression == 3) {
        // Stride rounded up to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 x 4 = 16. Other
        // compressions are left to the decoder.
        const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
        if (row * static_cast<uint64_t>(height) > file_size - offset) return -3;
    }

    int w = 0, h = 0;
    // The decoder allocates through img_alloc_pixels, so the result can be released with
    // img_free_pixels, as on the mismatch path below.
    const int rc = platform_bitmap_decode(data.data(), data.size(), &w, &h, pixels,
                                          [](int a, int b) { return img_alloc_pixels(a, b); });
    // The decoder's -1 passes through; any other failure becomes -3.
    if (rc != 0) return rc == -1 ? -1 : -3;
    // The decoded size must agree with the header's; otherwise the buffer is freed and nothing is
    // handed out.
    if (w != width || h != height) {
        img_free_pixels(*pixels);
        *pixels = nullptr;
        return -3;
    }
    info->width = w;
    info->height = h;
    info->resolution = res;
    return 0;
}

int img_write_bmp(const char* path, const ImageInfo& info, const uint8_t* pixels) {
    if (!info_ok(info, pixels)) return -1;
    const int w = info.width;
    // Same stride as img_pack_rgb_rows: 3 bytes per pixel plus width mod 4 zero bytes, a multiple
    // of 4.
    const size_t row = static_cast<size_t>(w) * 3 + static_cast<size_t>(w % 4);
    const uint64_t packed = static_cast<uint64_t>(row) * static_cast<uint64_t>(info.height);
    // The whole file, pixels plus the 56-byte header, must fit the 32-bit size field.
    if (packed + 56 > 0xFFFFFFFFu) return -1;
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    // A 14-byte file header and a 40-byte info header, with pixel data at offset 56; bytes 54 and
    // 55 and the compression field stay zero.
    uint8_t head[56] = {0};
    head[0] = 'B';
    head[1] = 'M';
    put32(head + 2, static_cast<uint32_t>(packed + 56));
    put32(head + 10, 56);
    put32(head + 14, 40);
    put32(head + 18, static_cast<uint32_t>(w));
    // A positive height declares a bottom-up file, the buffer's own row order, so rows are written
    // in buffer order below.
    put32(head + 22, static_cast<uint32_t>(info.height));
    // One plane, 24 bits per pixel, then the pixel data size at 34.
    put16(head + 26, 1);
    put16(head + 28, 24);
    put32(head + 34, static_cast<uint32_t>(packed));
    const uint32_t ppm = pixels_per_metre(info.resolution);
    put32(head + 38, ppm);
    put32(head + 42, ppm);
    bool ok = std::fwrite(head, 1, 56, f) == 56;
    std::vector<uint8_t> scratch(row, 0);
    for (int y = 0; ok && y < info.height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * row_bytes(w);
        for (int i = 0; i < w; ++i) {
            // Bytes 0, 1, 2 are blue, green, red, BMP's own order, so they are copied unchanged;
            // the padding bytes of scratch are zeroed once and never written.
            scratch[3 * i] = src[4 * i];
            scratch[3 * i + 1] = src[4 * i + 1];
            scratch[3 * i + 2] = src[4 * i + 2];
        }
        ok = std::fwrite(scratch.data(), 1, row, f) == row;
    }
    // A failed close, which can mean buffered data was not written, turns success into -1.
    if (std::fclose(f) != 0) ok = false;
    return ok ? 0 : -1;
}

// ---- JPEG ---------------------------------------------------------------------------

int img_read_jpeg(const char* path, ImageInfo* info, uint8_t** pixels) {
    *pixels = nullptr;
    JpegRead s;
    s.file = platform_open_regular(path);
    // Open failure is -1 here; jpeg_decode's -2 and -3 pass through.
    if (!s.file) return -1;
    const int rc = jpeg_decode(&s);
    // Closed here on both paths, since jpeg_decode never closes the file.
    std::fclose(s.file);
    if (rc != 0) return rc;
    *info = s.info;
    *pixels = s.pixels;
    return 0;
}

int img_write_jpeg(const char* path, const ImageInfo& info, const uint8_t* pixels, int quality) {
    // Sizes above 65500 on either side are refused with -3 before any file is created.
    if (!info_ok(info, pixels) || info.width > 65500 || info.height > 65500) return -3;
    // Owned here, outside the coder, so no destructor-bearing object lives across the jump point;
    // it is freed on either path when this function returns.
    std::vector<uint8_t> row(static_cast<size_t>(info.width) * 3);
    JpegWrite s;
    s.file = std::fopen(path, "wb");
    if (!s.file) return -1;
    s.pixels = pixels;
    s.info = info;
    s.quality = quality;
    s.row = row.data();
    int rc = jpeg_encode(&s);
    // A failed close turns the success code 1 into -3; an earlier error code is kept.
    if (std::fclose(s.file) != 0 && rc > 0) rc = -3;
    return rc;
}

// ---- PNG -----------------------------------------------------------------------------

int img_read_png(const char* path, ImageInfo* info, uint8_t** pixels) {
    *pixels = nullptr;
    PngRead s;
    s.file = platform_open_regular(path);
    // Open failure is -2 here; png_decode's -1 and -3 pass through.
    if (!s.file) return -2;
    const int rc = png_decode(&s);
    std::fclose(s.file);
    if (rc != 0) return rc;
    *info = s.out;
    *pixels = s.pixels;
    return 0;
}

int img_write_png(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha) {
    if (!info_ok(info, pixels)) return -3;
    PngWrite s;
    s.file = std::fopen(path, "wb");
    if (!s.file) return -2;
    s.pixels = pixels;
    s.image = info;
    s.alpha = alpha;
    int rc = png_encode(&s);
    // A failed close turns success into -3; an earlier error code is kept.
    if (std::fclose(s.file) != 0 && rc == 0) rc = -3;
    return rc;
}

void img_memory_png_write_data(png_struct_def* png, unsigned char* data, size_t length) {
    auto* st = static_cast<ImgMemoryPng*>(png_get_io_ptr(png));
    const size_t used = static_cast<size_t>(st->cursor - st->start);
    const size_t capacity = static_cast<size_t>(st->end - st->start);
    // Grows when the remaining capacity is short: to 2048 bytes when twice the capacity is under
    // 2050, including the first, empty call, else to double, doubling again until used + length
    // fit. From empty, a 3000-byte write gives 2048, then 4096.
    if (capacity - used < length) {
        size_t grown = capacity * 2 < 2050 ? 2048 : capacity * 2;
        while (grown < used + length) {
            // Refuses to double past SIZE_MAX instead of wrapping.
            if (grown > SIZE_MAX / 2)
                png_error(png, "img_memory_png_write_data failed to allocate memory.");
            grown *= 2;
        }
        auto* block = static_cast<uint8_t*>(std::realloc(st->start, grown));
        // png_error jumps to png_encode's handler; the old block stays in st->start for
        // img_memory_png_write to free.
        if (!block) png_error(png, "img_memory_png_write_data failed to allocate memory.");
        st->start = block;
        st->end = block + grown;
        // The cursor is rebuilt from its offset, since realloc may move the block.
        st->cursor = block + used;
    }
    // A zero length skips memcpy, whose destination may still be null before the first growth.
    if (length) std::memcpy(st->cursor, data, length);
    st->cursor += length;
}

int img_memory_png_write(uint8_t** data, size_t* size, const ImageInfo& info, const uint8_t* pixels,
                         bool alpha) {
    *data = nullptr;
    *size = 0;
    // *data and *size were cleared first, so any failure hands out null and 0.
    if (!info_ok(info, pixels)) return -3;
    ImgMemoryPng mem;
    PngWrite s;
    s.mem = &mem;
    s.pixels = pixels;
    s.image = info;
    s.alpha = alpha;
    // s.file stays null, so png_encode writes through the memory callback.
    const int rc = png_encode(&s);
    if (rc != 0) {
        // Frees whatever the block had reached when encoding failed; null when nothing was
        // written.
        std::free(mem.start);
        return rc;
    }
    *data = mem.start;
    *size = static_cast<size_t>(mem.cursor - mem.start);
    return 0;
}

// ---- TIFF ------------------------------------------------------------------------------

int img_read_tiff(const char* path, ImageInfo* info, uint8_t** pixels) {
    *pixels = nullptr;
    // Opened as a regular file first; the library gets a descriptor of its own.
    FILE* f = platform_open_regular(path);
    if (!f) return -1;
    // The duplicate lets the FILE close at once; TIFFClose later closes the duplicate, and it is
    // closed here only when TIFFFdOpen fails.
    const int fd = dup(fileno(f));
    std::fclose(f);
    if (fd < 0) return -1;
    TIFF* t = TIFFFdOpen(fd, path, "r");
    if (!t) {
        close(fd);
        return -1;
    }
    uint32_t w = 0, h = 0;
    // Width and length are required tags; a missing or zero value gives -1.
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) ||
        w == 0 || h == 0) {
        TIFFClose(t);
        return -1;
    }
    // img_size_ok checks the 32-bit sizes before the casts to int.
    uint8_t* buf =
        img_size_ok(w, h) ? img_alloc_pixels(static_cast<int>(w), static_cast<int>(h)) : nullptr;
    if (!buf) {
        TIFFClose(t);
        return -2;
    }
    // The scanline reader first; -1 means another layout and falls through to the general reader.
    const int rc = tiff_read_plain_rgb(t, w, h, buf);
    if (rc < 0) {
        // The library's general reader; it premultiplies an unassociated alpha.
        auto* raster = reinterpret_cast<uint32_t*>(buf);
        if (rc == -3 || !TIFFReadRGBAImageOriented(t, w, h, raster, ORIENTATION_BOTLEFT, 0)) {
            TIFFClose(t);
            img_free_pixels(buf);
            return -3;
        }
        const size_t n = static_cast<size_t>(w) * h;
        // Each value is read whole into v before its own 4 bytes are rewritten as B, G, R, A, so
        // the in-place conversion never reads a changed value.
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = raster[i];
            buf[4 * i] = static_cast<uint8_t>(TIFFGetB(v));
            buf[4 * i + 1] = static_cast<uint8_t>(TIFFGetG(v));
            buf[4 * i + 2] = static_cast<uint8_t>(TIFFGetR(v));
            buf[4 * i + 3] = static_cast<uint8_t>(TIFFGetA(v));
        }
    }
    float xres = 0, yres = 0;
    const bool has_x = TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) != 0;
    const bool has_y = TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) != 0;
    double res = 0.0;
    // x is preferred; if both exist and differ by more than geom_tolerance, the resolution is 0; y
    // alone is used as it is.
    if (has_x) {
        res = xres;
        if (has_y && std::abs(double(xres) - double(yres)) > geom_tolerance) res = 0.0;
    } else if (has_y) {
        res = yres;
    }
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Inch is the default unit; centimetre values are scaled: 118.11 per centimetre gives 300 dpi.
    // Other units leave the value unscaled.
    if (unit == RESUNIT_CENTIMETER) res *= 2.54;
    // Non-positive, tiny or NaN resolutions become 0.
    if (!(res > geom_tolerance)) res = 0.0;
    TIFFClose(t);
    info->width = static_cast<int32_t>(w);
    info->height = static_cast<int32_t>(h);
    info->resolution = res;
    *pixels = buf;
    return 0;
}

int img_write_tiff(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha) {
    if (!info_ok(info, pixels)) return -1;
    TIFF* t = TIFFOpen(path, "w");
    if (!t) return -1;
    const int samples = alpha ? 4 : 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(info.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(info.height));
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (alpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // TIFFDefaultStripSize with 0 lets the library choose the rows per strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Resolution tags are written, in inches, only when above geom_tolerance.
    if (info.resolution > geom_tolerance) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(info.resolution));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(info.resolution));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(t, TIFFTAG_SOFTWARE, "KAVRO");
    std::vector<uint8_t> row(static_cast<size_t>(info.width) * samples);
    bool ok = true;
    // Orientation is top-left, so file row k is image row k taken through top_row; B, G, R, A
    // become R, G, B and, with alpha, A.
    for (int k = 0; ok && k < info.height; ++k) {
        const uint8_t* src = top_row(pixels, info, k);
        for (int i = 0; i < info.width; ++i) {
            row[samples * i] = src[4 * i + 2];
            row[samples * i + 1] = src[4 * i + 1];
            row[samples * i + 2] = src[4 * i];
            if (alpha) row[samples * i + 3] = src[4 * i + 3];
        }
        // A negative return stops the loop; TIFFClose still runs.
        ok = TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(k), 0) >= 0;
    }
    TIFFClose(t);
    return ok ? 0 : -1;
}

// ---- by extension -------------------------------------------------------------------------

int img_read_file(const char* path, bool search, ImageInfo* info, uint8_t** pixels) {
    *pixels = nullptr;
    if (!path || !*path) return -1;
    std::string p;
    // The path is resolved before the extension test, so the found path's extension picks the
    // reader.
    if (img_resolve_path(path, search, p) != 0) return -1;
    // Codes are the readers' own and differ by format: open failure is -1 for TIFF and JPEG but -2
    // for BMP and PNG.
    if (ends_with_ci(p, ".tiff") || ends_with_ci(p, ".tif"))
        return img_read_tiff(p.c_str(), info, pixels);
    if (ends_with_ci(p, ".jpeg") || ends_with_ci(p, ".jpg"))
        return img_read_jpeg(p.c_str(), info, pixels);
    if (ends_with_ci(p, ".bmp")) return img_read_bmp(p.c_str(), info, pixels);
    if (ends_with_ci(p, ".png")) return img_read_png(p.c_str(), info, pixels);
    return -10;
}

int img_resolve_path(const char* path, bool search, std::string& out) {
    if (!path || !*path) return -1;
    std::string p = path;
    // A path naming an existing file is used unchanged; otherwise the stored-path lookup, then,
    // with search, texture_find must return 0 and p must then name an existing file.
    if (!file_exists(p)) {
        std::string found;
        if (path_find_stored(p, found))
            p = found;
        else if (!search || texture_find(p) != 0 || !file_exists(p))
            return -1;
    }
    out = std::move(p);
    return 0;
}

int img_write_file(const char* path, const ImageInfo& info, const uint8_t* pixels, bool alpha) {
    // A null path becomes empty and falls through to -10.
    const std::string p = path ? path : "";
    if (ends_with_ci(p, ".tiff") || ends_with_ci(p, ".tif"))
        return img_write_tiff(p.c_str(), info, pixels, false);
    if (ends_with_ci(p, ".jpeg") || ends_with_ci(p, ".jpg"))
        return img_write_jpeg(p.c_str(), info, pixels, 80);
    if (ends_with_ci(p, ".bmp")) return img_write_bmp(p.c_str(), info, pixels);
    if (ends_with_ci(p, ".png")) return img_write_png(p.c_str(), info, pixels, alpha);
    return -10;
}
