// Writes the start corpus of the material library fuzz target into the
// folder given as the first argument: small libraries from the builder.
#include <cstdint>
#include <string>
#include <vector>

#include "container_builder.h"

using namespace kvtest;

namespace {

// Every per-material section is sized by n: per material there are 20 name bytes, 21 coefficients,
// 2 texture kinds, 512 texture-name bytes, 43 ext words and 66048 thumbnail bytes. Throughout, the
// number after each section name goes with its element type: 1 for bytes, 3 for int16, 5 for
// uint32 and 7 for double.
ContainerBuilder library(int n, bool long_names) {
    ContainerBuilder b;
    b.magic("KVMAT001").standard_header("MATERIAL");
    b.section<int16_t>("NMAT", 3, {static_cast<int16_t>(n)});
    b.section<char>("MATNAMES", 1, std::vector<char>(static_cast<size_t>(n) * 20, 'M'));
    b.section<double>("KOEFF", 7, std::vector<double>(static_cast<size_t>(n) * 21, 0.5));
    b.section<int16_t>("TEXART", 3, std::vector<int16_t>(static_cast<size_t>(n) * 2, 1));
    b.section<char>("TEXNAMES", 1, std::vector<char>(static_cast<size_t>(n) * 512, 't'));
    b.section<double>("TEXPARS", 7, std::vector<double>(static_cast<size_t>(n), 1.0));
    b.section<uint32_t>("EXTPARS", 5, std::vector<uint32_t>(static_cast<size_t>(n) * 43, 7));
    b.section<int16_t>("MINIMAT_SIZE", 3, std::vector<int16_t>(static_cast<size_t>(n) * 2, 4));
    b.section<unsigned char>("MINIMAT_DATA", 1,
                             std::vector<unsigned char>(static_cast<size_t>(n) * 66048, 9));
    b.section<int16_t>("TEXMAT1", 3, std::vector<int16_t>(static_cast<size_t>(n), 2));
    // The names are joined, each ended by a NUL. For n = 3 that gives three 11-byte names, 33
    // bytes in all.
    if (long_names) {
        std::vector<char> all;
        for (int i = 0; i < n; ++i) {
            const std::string s = "Material " + std::to_string(i);
            all.insert(all.end(), s.begin(), s.end());
            all.push_back('\0');
        }
        b.section<char>("MATLONGNAMES", 1, all);
    }
    return b;
}

}  // namespace

// main returns 0 whatever the writes give. Only the two-material seed lacks the long-name section.
int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    library(1, true).write_file(dir + "/one.kvm");
    library(3, true).write_file(dir + "/three.kvm");
    library(2, false).write_file(dir + "/fixed_names.kvm");
    return 0;
}
