// Material library files for the tests (see material_library_fixture.h).
#include "material_library_fixture.h"

#include <algorithm>
#include <cstring>

#include "foundation/image_file.h"

namespace kvtest {

namespace {

// Each text gets a zero-filled slot of `width` bytes, and at most width - 1 bytes are copied, so
// every slot keeps a closing zero and longer texts are cut. For example, {"Oak"} with width 20
// gives "Oak" followed by 17 zeros.
std::vector<char> fixed_texts(const std::vector<std::string>& texts, size_t width) {
    std::vector<char> out(texts.size() * width, '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(&out[i * width], texts[i].data(), std::min(texts[i].size(), width - 1));
    return out;
}

// Copies the float's bit pattern into a uint32_t unchanged, so the texture sizes can sit in the
// uint32_t EXTPARS section next to the flags.
uint32_t bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

}  // namespace

ContainerBuilder material_library(const std::vector<LibraryMaterial>& mats) {
    const size_t n = mats.size();
    ContainerBuilder b;
    b.magic("KVMAT001").standard_header("MATERIAL");
    b.section<int16_t>("NMAT", 3, {static_cast<int16_t>(n)});
    std::vector<std::string> names, first, second;
    std::vector<double> koeff, pars;
    std::vector<int16_t> art(2 * n);
    std::vector<uint32_t> ext;
    for (size_t i = 0; i < n; ++i) {
        const LibraryMaterial& m = mats[i];
        names.push_back(m.name);
        first.push_back(m.texture);
        second.push_back(m.bump);
        // Each material adds 21 KOEFF values. Index k defaults to 0.1 * k, so index 5 is 0.5.
        // Indexes 0..2 take the colour and index 7 takes coefficient7.
        for (int k = 0; k < 21; ++k) {
            double v = 0.1 * k;
            if (k == 0) v = m.red;
            if (k == 1) v = m.green;
            if (k == 2) v = m.blue;
            if (k == 7) v = m.coefficient7;
            koeff.push_back(v);
        }
        // TEXART holds all kinds first, then all flags. With two materials it is {kind0, kind1,
        // flags0, flags1}.
        art[i] = m.texture_kind;
        art[n + i] = m.texture_flags;
        pars.push_back(m.texture_param);
    }
    // EXTPARS is laid out as n flags, then 40 * n zeros, then n widths, then n heights. With n = 2
    // that is 2 + 80 + 2 + 2 = 86 values.
    for (const LibraryMaterial& m : mats) ext.push_back(m.ext_flags);
    ext.insert(ext.end(), 40 * n, 0u);
    for (const LibraryMaterial& m : mats) ext.push_back(bits(m.texture_width));
    for (const LibraryMaterial& m : mats) ext.push_back(bits(m.texture_height));
    // MATNAMES cuts each name to 19 characters in its 20-byte slot. MATLONGNAMES below keeps the
    // full names.
    b.section<char>("MATNAMES", 1, fixed_texts(names, 20));
    b.section<double>("KOEFF", 7, koeff);
    b.section<int16_t>("TEXART", 3, art);
    // TEXNAMES holds every first texture name in a 256-byte slot, followed by every second name in
    // the same layout.
    std::vector<char> texnames = fixed_texts(first, 256);
    const std::vector<char> tex2 = fixed_texts(second, 256);
    texnames.insert(texnames.end(), tex2.begin(), tex2.end());
    b.section<char>("TEXNAMES", 1, texnames);
    b.section<double>("TEXPARS", 7, pars);
    b.section<uint32_t>("EXTPARS", 5, ext);
    std::vector<char> all;
    // The full names are packed end to end, each followed by one zero and with no padding: "Oak"
    // and "Pine" give 9 bytes.
    for (const std::string& s : names) {
        all.insert(all.end(), s.begin(), s.end());
        all.push_back('\0');
    }
    b.section<char>("MATLONGNAMES", 1, all);
    return b;
}

std::string write_material_library(const std::string& path,
                                   const std::vector<LibraryMaterial>& materials) {
    return material_library(materials).write_file(path);
}

std::string write_plain_png(const std::string& path, int width, int height, int r, int g, int b) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    // Four bytes per pixel, in the order b, g, r, then an opaque alpha of 255.
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(b);
        px[i + 1] = static_cast<uint8_t>(g);
        px[i + 2] = static_cast<uint8_t>(r);
        px[i + 3] = 255;
    }
    ImageInfo info;
    info.width = width;
    info.height = height;
    img_write_png(path.c_str(), info, px.data(), false);
    return path;
}

}  // namespace kvtest
