// QR-code bitmaps of label texts: their size, the bytes of dark and light
// modules in each pixel form, the row padding and order, texts that cannot
// be encoded, and a bitmap a phone's reader reads (zbarimg).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/image_file.h"
#include "plot/sheet_render.h"

namespace KV_FILE_ID {

struct Bitmap {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int status = 0;
    Bitmap(const char* text, int b, int p) {
        status = plot_qrcode_bitmap(text, b, &pixels, &width, p);
    }
    ~Bitmap() { std::free(pixels); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

std::vector<int> bytes_at(const Bitmap& bm, int row_bytes, int x, int y, int n) {
    const std::uint8_t* p = bm.pixels + static_cast<std::size_t>(y) * row_bytes + x * n;
    return std::vector<int>(p, p + n);
}

TEST(PlotQrCode, SizeAndPixelsOfTheColourForm) {
    Bitmap bm("hello world", -4, 8);
    ASSERT_EQ(bm.status, 0);
    ASSERT_EQ(bm.width, 200);  // 25 modules of 8 pixels
    const std::vector<int> dark{0, 0, 0, 255}, light{255, 255, 255, 255};
    // Bottom-up: the first row is the code's bottom row, whose left end is a
    // finder pattern (dark border, light ring inside).
    EXPECT_EQ(bytes_at(bm, 800, 0, 0, 4), dark);
    EXPECT_EQ(bytes_at(bm, 800, 7, 7, 4), dark);
    EXPECT_EQ(bytes_at(bm, 800, 8, 8, 4), light);
    // The last row is the code's top row: the top-right finder.
    EXPECT_EQ(bytes_at(bm, 800, 199, 199, 4), dark);
    EXPECT_EQ(bytes_at(bm, 800, 184, 184, 4), light);
    EXPECT_EQ(bytes_at(bm, 800, 7 * 8, 0, 4), light) << "the separator right of the finder";
}

TEST(PlotQrCode, SizesRowsAndMask) {
    {
        Bitmap bm("HELLO", -4, 8);
        ASSERT_EQ(bm.status, 0);
        EXPECT_EQ(bm.width, 168);  // 21 modules
    }
    {
        // Three bytes a pixel, one a module, top-down: rows of 75 bytes padded to 76.
        Bitmap bm("hello world", 3, 1);
        ASSERT_EQ(bm.status, 0);
        EXPECT_EQ(bm.width, 25);
        EXPECT_EQ(bytes_at(bm, 76, 0, 0, 3), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(bytes_at(bm, 76, 1, 1, 3), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(bytes_at(bm, 76, 2, 2, 3), (std::vector<int>{0, 0, 0}));
        // The same code bottom-up has the same rows in the other order.
        Bitmap flipped("hello world", -3, 1);
        ASSERT_EQ(flipped.status, 0);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_EQ(bytes_at(bm, 76, x, y, 3), bytes_at(flipped, 76, x, 24 - y, 3))
                    << x << " " << y;
    }
    {
        // A mask: dark 255 on 0.
        Bitmap bm("hello world", 1, 2);
        ASSERT_EQ(bm.status, 0);
        EXPECT_EQ(bm.width, 50);
        EXPECT_EQ(bytes_at(bm, 52, 0, 0, 1), std::vector<int>{255});
        EXPECT_EQ(bytes_at(bm, 52, 2, 2, 1), std::vector<int>{0});
    }
}

TEST(PlotQrCode, TextsAndArgumentsThatGiveNoBitmap) {
    const std::string long_text(2000, 'x');
    struct Case {
        const char* text;
        int b, p, status;
    } cases[] = {
        {long_text.c_str(), -4, 8, -1},  // more than a QR code holds
        {nullptr, -4, 8, -1},           {"hello", 0, 8, -2}, {"hello", -4, 0, -2},
        {"hello", 4, 1 << 27, -2},  // the buffer's size would overflow
    };
    for (const Case& c : cases) {
        Bitmap bm(c.text, c.b, c.p);
        EXPECT_EQ(bm.status, c.status) << c.b << " " << c.p;
        EXPECT_EQ(bm.pixels, nullptr);
        EXPECT_EQ(bm.width, 0);
    }
}

TEST(PlotQrCode, AReaderDecodesTheBitmap) {
    Bitmap bm("hello world", -4, 8);
    ASSERT_EQ(bm.status, 0);
    // The code on white paper with a quiet zone of four modules, as printed.
    const int margin = 32, side = bm.width + 2 * margin;
    std::vector<std::uint8_t> page(static_cast<std::size_t>(side) * side * 4, 255);
    for (int y = 0; y < bm.width; ++y)
        std::copy_n(bm.pixels + static_cast<std::size_t>(y) * bm.width * 4, bm.width * 4,
                    page.begin() + (static_cast<std::size_t>(y + margin) * side + margin) * 4);
    char path[] = "/tmp/kv_qr_XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ImageInfo info;
    info.width = info.height = side;
    ASSERT_EQ(img_write_png(path, info, page.data(), false), 0);
    const std::string command = std::string("zbarimg --quiet --raw ") + path;
    FILE* reader = popen(command.c_str(), "r");
    ASSERT_NE(reader, nullptr);
    std::string out;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, reader) != nullptr) out += chunk;
    const int status = pclose(reader);
    std::remove(path);
    EXPECT_EQ(status, 0) << "zbarimg (Debian's zbar-tools) must be installed";
    EXPECT_EQ(out, "hello world\n");
}

}  // namespace KV_FILE_ID
