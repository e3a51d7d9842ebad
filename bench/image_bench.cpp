// Reading a 4096 x 4096 PNG and JPEG through img_read_file, each beside
// decoding the same file with libpng or libjpeg straight into a plain
// buffer. The image layer should stay within 1.5x of the plain decode.
#include "foundation/image_file.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Edge of the square test image. At four bytes per pixel one buffer holds 4096 * 4096 * 4 =
// 67,108,864 bytes, which is why the products are taken in size_t rather than int.
constexpr int kSide = 4096;

// Writes both test files when constructed and deletes their directory when destroyed. It is only
// built through files(), so this happens once per process.
struct Files {
    std::string dir, png, jpg;
    Files() {
        dir = (std::filesystem::temp_directory_path() / "kv_image_bench").string();
        std::filesystem::create_directories(dir);
        png = dir + "/big.png";
        jpg = dir + "/big.jpg";
        // Row-major RGBA, four bytes per pixel, filled before either file is written.
        std::vector<uint8_t> px(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Byte offset of pixel (x, y). For example, x = 1 and y = 2 gives (2 * 4096 + 1) *
                // 4 = 32772.
                uint8_t* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
                // The casts keep only the low eight bits, so the gradients repeat every 256
                // pixels. For example, x = 300 stores 44.
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t((x ^ y) >> 3);
                p[3] = 255;
            }
        const ImageInfo info{kSide, kSide, 96};
        img_write_png(png.c_str(), info, px.data(), false);
        img_write_jpeg(jpg.c_str(), info, px.data(), 80);
    }
    // Runs at static destruction after the benchmarks, removing the directory and both files in
    // it.
    ~Files() { std::filesystem::remove_all(dir); }
};

// The function-local static writes the files on the first call. Each benchmark calls this before
// its timed loop, so the encoding is never measured.
const Files& files() {
    static const Files f;
    return f;
}

void BM_ReadPng_ImageLayer(benchmark::State& state) {
    const std::string& path = files().png;
    for (auto _ : state) {
        ImageInfo info;
        uint8_t* px = nullptr;
        if (img_read_file(path.c_str(), false, &info, &px) != 0) state.SkipWithError("read failed");
        // Keeps the decode from being discarded as unused.
        benchmark::DoNotOptimize(px);
        // Freed inside the loop so that each iteration pays for allocation and release, as the
        // libpng and libjpeg loops do with their vectors.
        img_free_pixels(px);
    }
}

void BM_ReadPng_Libpng(benchmark::State& state) {
    const std::string& path = files().png;
    for (auto _ : state) {
        // The simplified libpng API needs the struct zeroed and its version set before the header
        // is read.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) state.SkipWithError("libpng");
        // The format is set after the header read and before PNG_IMAGE_SIZE, which sizes the
        // buffer from it: 4096 * 4096 * 4 bytes for BGRA.
        image.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
        // A row stride of 0 lets libpng derive the stride from the width and format.
        png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr);
        benchmark::DoNotOptimize(buf.data());
    }
}

void BM_ReadJpeg_ImageLayer(benchmark::State& state) {
    const std::string& path = files().jpg;
    for (auto _ : state) {
        ImageInfo info;
        uint8_t* px = nullptr;
        if (img_read_file(path.c_str(), false, &info, &px) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(px);
        img_free_pixels(px);
    }
}

void BM_ReadJpeg_Libjpeg(benchmark::State& state) {
    const std::string& path = files().jpg;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // The error manager must be attached before jpeg_create_decompress.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        // RGB output is three bytes per pixel, so a row is 4096 * 3 = 12288 bytes.
        const size_t row = static_cast<size_t>(cinfo.output_width) * 3;
        std::vector<uint8_t> buf(row * cinfo.output_height);
        // output_scanline advances with each row read, so each call writes into its own slot of
        // buf.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = buf.data() + row * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        // The file is closed only after decompression has been finished and destroyed, because the
        // stdio source reads from it until then.
        std::fclose(f);
        benchmark::DoNotOptimize(buf.data());
    }
}

}  // namespace

BENCHMARK(BM_ReadPng_ImageLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPng_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJpeg_ImageLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJpeg_Libjpeg)->Unit(benchmark::kMillisecond);
