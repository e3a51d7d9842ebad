// Material library files for the tests of the material picker and the
// material assignment, built with the container builder: the materials'
// names and, when asked, their thumbnails. A material with an odd index has
// no thumbnail (sizes 0, 0) although its pixel block in the file is filled;
// every block is filled with the byte 0x40 + its index mod 64.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"

namespace kvtest {

inline constexpr int kFixtureThumbBytes = 172 * 128 * 3;

inline std::string write_picker_library(const std::string& path,
                                        const std::vector<std::string>& names, bool thumbnails) {
    ContainerBuilder b;
    b.magic("KVMAT001").standard_header("MATERIAL");
    b.section<int16_t>("NMAT", 3, {static_cast<int16_t>(names.size())});
    std::vector<char> fixed(names.size() * 20, '\0');
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(&fixed[i * 20], names[i].data(), std::min<std::size_t>(names[i].size(), 19));
    b.section<char>("MATNAMES", 1, fixed);
    std::vector<char> long_names;
    for (const std::string& name : names) {
        long_names.insert(long_names.end(), name.begin(), name.end());
        long_names.push_back('\0');
    }
    b.section<char>("MATLONGNAMES", 1, long_names);
    if (thumbnails) {
        std::vector<int16_t> sizes;
        std::vector<unsigned char> data(names.size() * kFixtureThumbBytes);
        for (std::size_t i = 0; i < names.size(); ++i) {
            sizes.push_back(i % 2 == 0 ? 172 : 0);
            sizes.push_back(i % 2 == 0 ? 128 : 0);
            std::memset(&data[i * kFixtureThumbBytes], 0x40 + static_cast<int>(i % 64),
                        kFixtureThumbBytes);
        }
        b.section<int16_t>("MINIMAT_SIZE", 3, sizes);
        b.section<unsigned char>("MINIMAT_DATA", 1, data);
    }
    return b.write_file(path);
}

// Names "Mat 1", "Mat 2" ... "Mat n".
inline std::vector<std::string> numbered_materials(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("Mat " + std::to_string(i));
    return names;
}

}  // namespace kvtest
