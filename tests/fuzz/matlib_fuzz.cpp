// Fuzz target of the material library reader: arbitrary bytes are read as a
// library into tables of a fixed capacity, listed by name and read for
// thumbnails; nothing may be written outside the tables.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "projectfile/material_library.h"

// The path carries the process id so that parallel fuzz processes keep apart. The same file is
// overwritten on every input and removed at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kv_matlib_fuzz_" + std::to_string(getpid()) + ".kvm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Every table has room for 16 entries. Rows are 21 coefficients wide, and ext2 and ext3 rows
    // are 20 words wide. The capacity tells the reader where to stop.
    constexpr int kEntries = 16;
    std::vector<char> names(kEntries * MATLIB_NAME_SIZE), tex1(kEntries * MATLIB_PATH_SIZE),
        tex2(kEntries * MATLIB_PATH_SIZE);
    std::vector<double> koeff(kEntries * 21), pars(kEntries);
    std::vector<int16_t> kind1(kEntries), kind2(kEntries), texmat1(kEntries);
    std::vector<uint32_t> ext1(kEntries), ext2(kEntries * 20), ext3(kEntries * 20), ext4(kEntries),
        ext5(kEntries);
    MaterialTables t;
    t.capacity = kEntries;
    // Flat vectors are viewed as arrays of fixed-width rows, so each entry's name or path fills
    // one row.
    t.names = reinterpret_cast<char(*)[MATLIB_NAME_SIZE]>(names.data());
    t.coefficients = koeff.data();
    t.texture_kind1 = kind1.data();
    t.texture_kind2 = kind2.data();
    t.texture_name1 = reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(tex1.data());
    t.texture_name2 = reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(tex2.data());
    t.texture_params = pars.data();
    t.ext1 = ext1.data();
    t.ext2 = reinterpret_cast<uint32_t(*)[20]>(ext2.data());
    t.ext3 = reinterpret_cast<uint32_t(*)[20]>(ext3.data());
    t.ext4 = ext4.data();
    t.ext5 = ext5.data();
    t.texmat1 = texmat1.data();
    int16_t n = 0;
    matlib_read(path.c_str(), nullptr, &n, t);

    int count = 0;
    // The name listing writes into the same name rows and is bounded by the same 16 entries.
    matlib_list_names(path.c_str(), t.names, &count, kEntries);

    // There is room for 4 thumbnails, with two int16 sizes and MATLIB_THUMB_BYTES of pixels per
    // slot. thumbs passes that room in on entry.
    std::vector<int16_t> sizes(2 * 4);
    std::vector<uint8_t> pixels(4 * MATLIB_THUMB_BYTES);
    int thumbs = 4;
    matlib_read_thumbnails(&thumbs, sizes.data(), pixels.data(), path.c_str());
    std::remove(path.c_str());
    return 0;
}
