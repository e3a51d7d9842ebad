// Writes the start corpus of the image fuzz target into the folder given as
// the first argument: a small image in each format, each led by the byte
// that picks its extension.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/image_file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    std::vector<uint8_t> px(5 * 3 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
    const ImageInfo info{5, 3, 72};
    img_tiff_set_handlers();
    struct Kind {
        int selector;
        const char* ext;
    };
    int status = 0;
    for (const Kind k : {Kind{0, ".bmp"}, Kind{1, ".png"}, Kind{2, ".jpg"}, Kind{3, ".tif"}}) {
        const std::string tmp = dir + "/seed_source" + k.ext;
        const int rc = k.selector == 3 ? img_write_tiff(tmp.c_str(), info, px.data(), true)
                                       : img_write_file(tmp.c_str(), info, px.data(), true);
        if (rc < 0) {
            status = 1;
            continue;
        }
        std::ifstream in(tmp, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::remove(tmp.c_str());
        std::ofstream out(dir + "/seed" + std::to_string(k.selector), std::ios::binary);
        out.put(static_cast<char>(k.selector));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return status;
}
