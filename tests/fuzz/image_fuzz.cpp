// Fuzz target of the image readers: the bytes go into a file whose extension
// the first byte picks (BMP, PNG, JPEG, TIFF), which is then read; every
// reader must refuse a damaged file with its code and read nothing outside
// what the file holds.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char* const kExt[4] = {".bmp", ".png", ".jpg", ".tif"};
    static const std::string base = "/tmp/kv_image_fuzz_" + std::to_string(getpid());
    static const bool quiet = img_tiff_set_handlers() == 0;
    (void)quiet;
    const std::string path = base + kExt[data[0] % 4];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    ImageInfo info;
    uint8_t* pixels = nullptr;
    if (img_read_file(path.c_str(), false, &info, &pixels) == 0) {
        // The whole buffer must be there.
        volatile uint8_t last = pixels[static_cast<size_t>(info.width) * info.height * 4 - 1];
        (void)last;
        img_free_pixels(pixels);
    }
    std::remove(path.c_str());
    return 0;
}
