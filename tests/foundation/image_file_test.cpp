/*
 * Exercises the image file module: the BMP, JPEG, PNG and TIFF writers, the extension-driven
 * img_read_file dispatcher, the in-memory PNG writer and the pixel helpers. Each test works in its
 * own directory from kv_test_fresh_dir, writes or hand-builds files, reads them back and compares
 * the bytes. The buffer layout the tests pin down is four bytes per pixel in B, G, R, A order,
 * with the image's bottom row first. Buffers returned by readers are owned by Pixels. Tests that
 * fix the clock for PNG time stamps switch back to the system clock afterwards.
 */
#include "foundation/image_file.h"

#include "foundation/clock.h"

#include "test_env.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

// Owns a pixel buffer handed back through a reader's uint8_t** out-parameter. Readers get &px.p,
// and failed reads are expected to leave p null. Copying is deleted so two owners can never free
// the same buffer.
struct Pixels {
    uint8_t* p = nullptr;
    Pixels() = default;
    explicit Pixels(uint8_t* q) : p(q) {}
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    // Runs whether or not a read succeeded; img_free_pixels(nullptr) is shown to be accepted in
    // PixelHelpers.
    ~Pixels() { img_free_pixels(p); }
};

// A gradient whose every pixel differs, with a varying alpha.
std::vector<uint8_t> gradient(int w, int h) {
    // The size is computed in size_t so w * h * 4 cannot overflow int.
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
            // Divides by w - 1 and h - 1, so both sizes must be at least 2. With w = 37, x = 36
            // gives exactly 255.
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            // For 37 x 23, x - y runs from -22 to 36, so blue stays within 117..146.
            p[2] = uint8_t(128 + (x - y) / 2);
            // The largest x + y used by any caller is 68 (40 x 30), giving alpha 244, so the value
            // never wraps.
            p[3] = uint8_t(40 + (x + y) * 3);
        }
    return v;
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A default-constructed istreambuf_iterator is the end. A file that cannot be opened yields an
    // empty vector.
    return {std::istreambuf_iterator<char>(f), {}};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageFile, WriteThenReadEveryFormat) {
    // The file writer stamps PNG files with the clock: two writes straddling a
    // second would differ.
    clock_set_fixed(1715000000);
    // The destructor restores the system clock even when an ASSERT returns early from the test
    // body.
    struct SystemClockAtEnd {
        ~SystemClockAtEnd() { clock_use_system(); }
    } restore;
    const std::string dir = kv_test_fresh_dir("img_roundtrip");
    // At 3 bytes a pixel, a 37-pixel row is 111 bytes, one short of a multiple of 4.
    const int w = 37, h = 23;  // odd sizes exercise the row padding
    struct Case {
        const char* name;
        // One shared signature for every case. The BMP and JPEG lambdas drop the alpha flag
        // because those writers take none, and being captureless they convert to this function
        // pointer.
        int (*write)(const char*, const ImageInfo&, const uint8_t*, bool);
        bool alpha;
        int tolerance;
        // The JPEG writer reports success as 1 and the others report it as 0, so each case carries
        // its own code.
        int ok;  // the writer's success code
    };
    const Case cases[] = {
        {"a.bmp",
         [](const char* p, const ImageInfo& i, const uint8_t* b, bool) {
             return img_write_bmp(p, i, b);
         },
         false, 0, 0},
        {"a.jpg",
         [](const char* p, const ImageInfo& i, const uint8_t* b, bool) {
             // Quality 95 still loses detail, hence the tolerance of 24 on this case alone.
             return img_write_jpeg(p, i, b, 95);
         },
         false, 24, 1},
        {"a.png", img_write_png, false, 0, 0},
        {"b.png", img_write_png, true, 0, 0},
        {"a.tif", img_write_tiff, false, 0, 0},
        {"b.tiff", img_write_tiff, true, 0, 0},
        {"c.PNG", img_write_file, true, 0, 0},
    };
    const std::vector<uint8_t> original = gradient(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing from a copy lets the next check catch a writer that changes its input in place,
        // such as by swapping channels.
        std::vector<uint8_t> buffer = original;
        const ImageInfo info{w, h, 300.0};
        const std::string path = dir + "/" + c.name;
        ASSERT_EQ(c.write(path.c_str(), info, buffer.data(), c.alpha), c.ok);
        EXPECT_EQ(buffer, original) << "the caller's buffer changed";
        // A second write of the same buffer gives the same file.
        const std::vector<uint8_t> first = file_bytes(path);
        // Rewrites the same path. With the clock fixed, even PNG time stamps must match the first
        // file byte for byte.
        ASSERT_EQ(c.write(path.c_str(), info, buffer.data(), c.alpha), c.ok);
        EXPECT_EQ(file_bytes(path), first);

        ImageInfo back;
        Pixels px;
        ASSERT_EQ(img_read_file(path.c_str(), false, &back, &px.p), 0);
        ASSERT_NE(px.p, nullptr);
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_NEAR(back.resolution, 300.0, 0.0254);
        int worst = 0;
        for (size_t i = 0; i < original.size(); ++i) {
            // A file written without alpha must come back opaque. For example, the first pixel's
            // alpha of 40 is expected as 255 from a.bmp, while b.png must return the 40.
            const int expect = (i % 4 == 3 && !c.alpha) ? 255 : original[i];
            // Keeps the largest error over all bytes, so a tolerance of 0 demands an exact match.
            worst = std::max(worst, std::abs(int(px.p[i]) - expect));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(ImageFile, BmpOfFiveByOneIs72Bytes) {
    const std::string dir = kv_test_fresh_dir("img_bmp5");
    // Two rows are generated because gradient divides by h - 1, but only the first row is written,
    // as height 1.
    std::vector<uint8_t> px = gradient(5, 2);
    const std::string path = dir + "/five.bmp";
    ASSERT_EQ(img_write_bmp(path.c_str(), ImageInfo{5, 1, 0}, px.data()), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 72u);
}

TEST(ImageFile, ExtensionsDecideTheReader) {
    const std::string dir = kv_test_fresh_dir("img_ext");
    write_bytes(dir + "/x.gif", {'G', 'I', 'F', '8', '9', 'a'});
    ImageInfo info;
    Pixels px;
    // The file exists but its extension has no reader, which gives -10.
    EXPECT_EQ(img_read_file((dir + "/x.gif").c_str(), false, &info, &px.p), -10);
    // A missing file gives -1 with either flag value, so the open failure is reported before the
    // extension is rejected.
    EXPECT_EQ(img_read_file((dir + "/y.gif").c_str(), false, &info, &px.p), -1);
    EXPECT_EQ(img_read_file((dir + "/y.gif").c_str(), true, &info, &px.p), -1);
    std::vector<uint8_t> g = gradient(8, 8);
    // The writer dispatcher rejects the same extension with the same -10.
    EXPECT_EQ(img_write_file((dir + "/out.gif").c_str(), ImageInfo{8, 8, 0}, g.data(), false), -10);

    // Upper-case JPG goes to the JPEG reader: a JPEG decoder error proves it.
    write_bytes(dir + "/Z.JPG", {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3});
    EXPECT_EQ(img_read_file((dir + "/Z.JPG").c_str(), false, &info, &px.p), -2);
    // A decoder failure must not leave a buffer behind.
    EXPECT_EQ(px.p, nullptr);
    // Overwrites the damaged file with a real JPEG. The writer's success code here is 1.
    ASSERT_EQ(img_write_jpeg((dir + "/Z.JPG").c_str(), ImageInfo{8, 8, 0}, g.data(), 80), 1);
    ASSERT_EQ(img_read_file((dir + "/Z.JPG").c_str(), false, &info, &px.p), 0);
    EXPECT_EQ(info.width, 8);
    // A resolution of 0 written out comes back as exactly 0.
    EXPECT_EQ(info.resolution, 0.0);
}

TEST(ImageFile, StoredWindowsPathOpensThroughCaseBlindFolders) {
    const std::string dir = kv_test_fresh_dir("img_stored");
    std::filesystem::create_directories(dir + "/Tex/Wood");
    std::vector<uint8_t> g = gradient(4, 4);
    ASSERT_EQ(
        img_write_png((dir + "/Tex/Wood/oak.png").c_str(), ImageInfo{4, 4, 0}, g.data(), true), 0);
    // The folder case differs from the real one (TEX and wood against Tex and Wood), and the path
    // has a drive prefix and backslashes, yet the read must still succeed.
    std::string stored = "C:" + dir + "\\TEX\\wood\\oak.png";
    for (char& c : stored)
        if (c == '/') c = '\\';
    ImageInfo info;
    Pixels px;
    EXPECT_EQ(img_read_file(stored.c_str(), false, &info, &px.p), 0);
    EXPECT_EQ(info.width, 4);
}

TEST(ImageFile, DamagedFilesGiveTheReadersCodes) {
    const std::string dir = kv_test_fresh_dir("img_damaged");
    std::vector<uint8_t> g = gradient(16, 8);
    const std::string good = dir + "/good.bmp";
    ASSERT_EQ(img_write_bmp(good.c_str(), ImageInfo{16, 8, 0}, g.data()), 0);
    const std::vector<uint8_t> bmp = file_bytes(good);
    // Takes the vector by value so each case patches its own copy. It writes v little-endian at
    // offset at, matching BMP's field order.
    auto patch32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    };
    const Case cases[] = {
        {"short.bmp", {'B', 'M', 1, 2}, -3},
        {"truncated.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100), -3},
        {"magic.bmp", patch32(bmp, 0, 0x00004D42u + 0x100u), -4},
        {"offset.bmp", patch32(bmp, 10, static_cast<uint32_t>(bmp.size()) + 8), -3},
        {"offset_small.bmp", patch32(bmp, 10, 20), -3},
        {"header_big.bmp", patch32(bmp, 14, 5000), -3},
        {"header_odd.bmp", patch32(bmp, 14, 20), -3},
        {"huge.bmp", patch32(patch32(bmp, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), -1},
        {"taller.bmp", patch32(bmp, 22, 400), -3},
        {"filesize.bmp", patch32(bmp, 2, 0xFFFFFFF0u), -3},
        {"garbage.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'}, -3},
        {"garbage.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 2}, -2},
        {"garbage.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        write_bytes(path, c.bytes);
        ImageInfo info;
        Pixels px;
        EXPECT_EQ(img_read_file(path.c_str(), false, &info, &px.p), c.code);
        EXPECT_EQ(px.p, nullptr);
    }
    ImageInfo info;
    Pixels px;
    // Called directly, the readers report a missing file with their own codes: -2 for BMP and PNG,
    // -1 for JPEG and TIFF. The dispatcher reports -1 in every case.
    EXPECT_EQ(img_read_bmp((dir + "/none.bmp").c_str(), &info, &px.p), -2);
    EXPECT_EQ(img_read_png((dir + "/none.png").c_str(), &info, &px.p), -2);
    EXPECT_EQ(img_read_jpeg((dir + "/none.jpg").c_str(), &info, &px.p), -1);
    EXPECT_EQ(img_read_tiff((dir + "/none.tif").c_str(), &info, &px.p), -1);
}

// Writing into a folder that does not exist gives -1 from every writer except PNG, which gives -2.
TEST(ImageFile, WritersFailOnUnwritablePaths) {
    std::vector<uint8_t> g = gradient(4, 4);
    const ImageInfo info{4, 4, 0};
    const std::string nowhere = kv_test_sandbox() + "/no/such/folder/";
    EXPECT_EQ(img_write_bmp((nowhere + "a.bmp").c_str(), info, g.data()), -1);
    EXPECT_EQ(img_write_jpeg((nowhere + "a.jpg").c_str(), info, g.data(), 80), -1);
    EXPECT_EQ(img_write_png((nowhere + "a.png").c_str(), info, g.data(), false), -2);
    img_tiff_set_handlers();
    EXPECT_EQ(img_write_tiff((nowhere + "a.tif").c_str(), info, g.data(), false), -1);
}

// Writes a PNG of the given kind through libpng itself.
void write_test_png(const std::string& path, int w, int h, int depth, int colour,
                    const std::vector<uint8_t>& rows_data, size_t row_bytes,
                    const png_color* palette = nullptr, int palette_n = 0,
                    const png_byte* trns = nullptr, int trns_n = 0) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT in a void helper returns from the helper only. The calling test goes on and
    // then fails to read the file.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, palette_n);
    if (trns) png_set_tRNS(png, info, trns, trns_n, nullptr);
    png_write_info(png, info);
    // rows_data must hold h * row_bytes bytes. Row y starts at y * row_bytes, written top row
    // first.
    for (int y = 0; y < h; ++y) png_write_row(png, rows_data.data() + y * row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(ImageFile, PngKindsReadIntoTheSameLayout) {
    const std::string dir = kv_test_fresh_dir("img_pngkinds");
    ImageInfo info;
    // Grey, 4 bits: two pixels a byte; row 0 (top) = levels 0 and 15.
    write_test_png(dir + "/grey4.png", 2, 2, 4, PNG_COLOR_TYPE_GRAY, {0x0F, 0x80}, 1);
    {
        Pixels px;
        ASSERT_EQ(img_read_file((dir + "/grey4.png").c_str(), false, &info, &px.p), 0);
        // The top image row is the buffer's last row.
        const uint8_t expect[16] = {136, 136, 136, 255, 0,   0,   0,   255,
                                    0,   0,   0,   255, 255, 255, 255, 255};
        // At 4 bits a level is scaled by 17, so 8 becomes 136 and 15 becomes 255. Grey fills all
        // three colour bytes, and alpha is 255. The bottom PNG row (0x80 gives levels 8 and 0)
        // comes first.
        EXPECT_EQ(std::memcmp(px.p, expect, 16), 0);
    }
    // Palette with transparency: entry 1 half transparent.
    const png_color pal[2] = {{255, 0, 0}, {0, 0, 255}};
    const png_byte trns[2] = {255, 128};
    write_test_png(dir + "/pal.png", 2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, 2, pal, 2, trns, 2);
    {
        Pixels px;
        ASSERT_EQ(img_read_file((dir + "/pal.png").c_str(), false, &info, &px.p), 0);
        // Red entry 0 becomes 0, 0, 255 with alpha 255, and blue entry 1 becomes 255, 0, 0 with
        // the tRNS alpha of 128, which shows the B, G, R, A order.
        const uint8_t expect[8] = {0, 0, 255, 255, 255, 0, 0, 128};
        EXPECT_EQ(std::memcmp(px.p, expect, 8), 0);
    }
    // 16-bit RGB with alpha, big-endian samples.
    write_test_png(dir + "/rgba16.png", 1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                   {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x40, 0x00}, 8);
    {
        Pixels px;
        ASSERT_EQ(img_read_file((dir + "/rgba16.png").c_str(), false, &info, &px.p), 0);
        // Samples are R 0x1234, G 0x5678, B 0x9ABC, A 0x4000. Only each high byte survives, laid
        // out as B, G, R, A.
        const uint8_t expect[4] = {0x9A, 0x56, 0x12, 0x40};
        EXPECT_EQ(std::memcmp(px.p, expect, 4), 0);
        // The file has no physical-size chunk, so the resolution is reported as 0.
        EXPECT_EQ(info.resolution, 0.0);
    }
}

TEST(ImageFile, PngFilesAreReproducibleAndStamped) {
    clock_set_fixed(1715000000);  // 2024-05-06 12:53:20 UTC
    const std::string dir = kv_test_fresh_dir("img_pngstamp");
    std::vector<uint8_t> g = gradient(6, 6);
    ASSERT_EQ(img_write_png((dir + "/a.png").c_str(), ImageInfo{6, 6, 96}, g.data(), false), 0);
    ASSERT_EQ(img_write_png((dir + "/b.png").c_str(), ImageInfo{6, 6, 96}, g.data(), false), 0);
    clock_use_system();
    const std::vector<uint8_t> a = file_bytes(dir + "/a.png");
    // Both files were written under the same fixed clock, so they must be identical.
    EXPECT_EQ(a, file_bytes(dir + "/b.png"));
    const std::string text(a.begin(), a.end());
    // Built with an explicit length of 14 because the embedded NUL, which separates a PNG text
    // keyword from its text, would end a plain string literal.
    EXPECT_NE(text.find(std::string("Software\0KAVRO", 14)), std::string::npos);
    EXPECT_NE(text.find("Creation Time"), std::string::npos);
    EXPECT_NE(text.find("6 May 2024 12:53:20 +0000"), std::string::npos);
    EXPECT_NE(text.find("tIME"), std::string::npos);
}

TEST(ImageFile, MemoryPngGrowsItsBlockAndDecodes) {
    struct Case {
        size_t first_write;
        size_t capacity;
    };
    // In each case the capacity is the first of 2048, 4096 or 8192 that holds the write. Exactly
    // 2048 bytes still fits the first block.
    for (const Case c : {Case{1, 2048}, Case{2048, 2048}, Case{2049, 4096}, Case{5000, 8192}}) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        ImgMemoryPng mem;
        // The callback receives only png and finds its ImgMemoryPng through it, so mem must be
        // registered before the direct call below.
        png_set_write_fn(png, &mem, img_memory_png_write_data, nullptr);
        std::vector<unsigned char> data(c.first_write, 0xAB);
        img_memory_png_write_data(png, data.data(), data.size());
        EXPECT_EQ(size_t(mem.end - mem.start), c.capacity) << c.first_write;
        EXPECT_EQ(size_t(mem.cursor - mem.start), c.first_write);
        EXPECT_EQ(std::memcmp(mem.start, data.data(), data.size()), 0);
        // The block is released with std::free, so the caller owns it after writing.
        std::free(mem.start);
        png_destroy_write_struct(&png, nullptr);
    }

    const int w = 40, h = 30;
    std::vector<uint8_t> g = gradient(w, h);
    const std::vector<uint8_t> original = g;
    uint8_t* data = nullptr;
    size_t size = 0;
    // The output buffer is allocated by the writer and released by the caller with std::free at
    // the end of the test.
    ASSERT_EQ(img_memory_png_write(&data, &size, ImageInfo{w, h, 72}, g.data(), true), 0);
    EXPECT_EQ(g, original);
    ASSERT_NE(data, nullptr);
    const std::string text(data, data + size);
    EXPECT_EQ(text.find("Creation Time"), std::string::npos);  // the file writer's only

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, data, size));
    // BGRA matches the writer's byte order, so the decoded bytes compare directly with the
    // original.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    // Negative stride: bottom row first, as the buffer holds it.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), -w * 4, nullptr));
    EXPECT_EQ(decoded, original);
    std::free(data);
}

TEST(ImageFile, PixelHelpers) {
    uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Swaps bytes 0 and 2 of each of 2 pixels and returns the count. {5,6,7,8} becomes {7,6,5,8},
    // so px[6] is 5.
    EXPECT_EQ(img_swap_red_blue(px, 2), 2);
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[6], 5);
    img_set_alpha_opaque(px, 2);
    EXPECT_EQ(px[7], 255);
    uint8_t rgb[8] = {10, 20, 30, 0, 40, 50, 60, 0};  // B, G, R, A
    // Packs in place down to 3 bytes a pixel, reversing each pixel's first three bytes: 10, 20, 30
    // becomes 30, 20, 10.
    img_rgba_to_bgr(rgb, 2);
    const uint8_t packed[6] = {30, 20, 10, 60, 50, 40};
    EXPECT_EQ(std::memcmp(rgb, packed, 6), 0);
    // Expands back to 4 bytes, undoing the reversal and setting alpha to 255.
    img_bgr_to_rgba(rgb, 2);
    const uint8_t back[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    EXPECT_EQ(std::memcmp(rgb, back, 8), 0);
    std::vector<uint8_t> rows = gradient(5, 2);
    // Each 5-pixel row packs to 15 bytes, padded to 16, so two rows give 32.
    EXPECT_EQ(img_pack_rgb_rows(rows.data(), 5, 2), 32);
    EXPECT_EQ(img_alloc_pixels(0, 5), nullptr);
    // 70000 * 70000 is 4.9e9, beyond a 32-bit int, and the allocator returns null.
    EXPECT_EQ(img_alloc_pixels(70000, 70000), nullptr);
    uint8_t* p = img_alloc_pixels(3, 3);
    ASSERT_NE(p, nullptr);
    // Buffers come back aligned to 4 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    img_free_pixels(p);
    img_free_pixels(nullptr);
}

// BMP files this program does not write: 8-bit palette rows stored top-down,
// and the old 12-byte header, both come out bottom row first.
TEST(ImageFile, BmpKindsReadIntoTheSameLayout) {
    const std::string dir = kv_test_fresh_dir("img_bmpkinds");
    auto le = [](std::vector<uint8_t>& b, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    // 2 x 2, 8 bits, palette of two colours (B, G, R, 0), height -2 (top-down).
    std::vector<uint8_t> top_down = {'B', 'M'};
    // File size: a 14-byte file header, a 40-byte info header, 8 palette bytes and two 4-byte
    // rows, 70 in all.
    le(top_down, 14 + 40 + 8 + 8, 4);
    le(top_down, 0, 4);
    // Pixel data starts at 62, straight after the palette.
    le(top_down, 14 + 40 + 8, 4);
    le(top_down, 40, 4);
    le(top_down, 2, 4);
    // A negative height marks rows stored top-down.
    le(top_down, static_cast<uint32_t>(-2), 4);
    le(top_down, 1, 2);
    le(top_down, 8, 2);
    le(top_down, 0, 4);
    le(top_down, 8, 4);
    le(top_down, 3780, 4);  // 96 dpi
    le(top_down, 3780, 4);
    // Two palette entries are in use.
    le(top_down, 2, 4);
    le(top_down, 0, 4);
    for (uint8_t c : {10, 20, 30, 0, 200, 210, 220, 0}) top_down.push_back(c);
    for (uint8_t p : {0, 1, 0, 0, 1, 1, 0, 0}) top_down.push_back(p);  // rows padded to 4 bytes
    write_bytes(dir + "/top.bmp", top_down);
    ImageInfo info;
    Pixels px;
    ASSERT_EQ(img_read_file((dir + "/top.bmp").c_str(), false, &info, &px.p), 0);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 2);
    // 3780 pixels per metre times 0.0254 is 96.012 dpi, inside the 0.03 tolerance.
    EXPECT_NEAR(info.resolution, 96.0, 0.03);
    // Buffer row 0 is the image's bottom row (palette entries 1, 1).
    const uint8_t expect[16] = {200, 210, 220, 255, 200, 210, 220, 255,
                                10,  20,  30,  255, 200, 210, 220, 255};
    EXPECT_EQ(std::memcmp(px.p, expect, 16), 0);

    // The old header: 16-bit sizes, 24-bit rows, no resolution.
    std::vector<uint8_t> old = {'B', 'M'};
    // 14 + 12 + 8: the file header, the 12-byte header and one 6-byte row padded to 8.
    le(old, 14 + 12 + 8, 4);
    le(old, 0, 4);
    // Pixel data follows the two headers at 14 + 12 = 26.
    le(old, 26, 4);
    le(old, 12, 4);
    le(old, 2, 2);
    le(old, 1, 2);
    le(old, 1, 2);
    // Width, height and plane count above are 16-bit fields in this header. This field sets 24
    // bits per pixel.
    le(old, 24, 2);
    for (uint8_t c : {1, 2, 3, 4, 5, 6, 0, 0}) old.push_back(c);
    write_bytes(dir + "/old.bmp", old);
    Pixels px2;
    ASSERT_EQ(img_read_file((dir + "/old.bmp").c_str(), false, &info, &px2.p), 0);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.resolution, 0.0);
    // The file's bytes keep their order, each pixel gains alpha 255, and the two padding bytes are
    // dropped.
    const uint8_t expect2[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    EXPECT_EQ(std::memcmp(px2.p, expect2, 8), 0);
}

}  // namespace KV_FILE_ID
