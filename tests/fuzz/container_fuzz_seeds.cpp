// Writes the start corpus of the container fuzz target into the folder given
// as the first argument: files from our writer and from the fixture builder.
#include <cstdio>
#include <string>
#include <vector>

#include "container_builder.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

using namespace kvtest;

namespace {

// Each writer call runs only while every earlier one returned 0, and the file is closed whether or
// not a step failed; false reports any failure. The declarations come before the header sections
// and the data. Each declaration's first number matches the count later written under the same
// last argument: 3 doubles under 9, 2 ints under 10 and 8 chars under 60. Section 123 is declared
// with 0 and never written.
bool write_with_writer(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = projfile_write_file_header(f, 1, "KAVRO_OB") == 0;
    ok = ok && projfile_declare_section(f, 3, PROJFILE_DOUBLE, 9) == 0;
    ok = ok && projfile_declare_section(f, 2, PROJFILE_INT32, 10) == 0;
    ok = ok && projfile_declare_section(f, 8, PROJFILE_CHAR, 60) == 0;
    ok = ok && projfile_declare_section(f, 0, PROJFILE_INT32, 123) == 0;
    ok = ok && projfile_write_header_sections(f, "OBJEKT") == 0;
    const double d[3] = {1, 2, 3};
    const int ints[2] = {7, -7};
    ok = ok && projfile_write_section(f, d, 3, PROJFILE_DOUBLE, 9) == 0;
    ok = ok && projfile_write_section(f, ints, 2, PROJFILE_INT32, 10) == 0;
    // The literal holds "Layer 1" (7 bytes) followed by an embedded NUL, so the 8 bytes written
    // end in that NUL.
    ok = ok && projfile_write_bytes_section(f, "Layer 1\0", 1, 8, PROJFILE_CHAR, 60) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!write_with_writer(dir + "/writer.kvo")) return 1;
    ContainerBuilder()
        .standard_header()
        .section<int32_t>("MAKROS", 4, {1, 2})
        .write_file(dir + "/plain.kvo");
    ContainerBuilder()
        .byte_order("MM")
        .standard_header()
        .section<double>("PUNKTE", 7, {1.5})
        .x64(50)
        .section<int16_t>("INFO4", 3, {4})
        .write_file(dir + "/big_x64.kvo");
    ContainerBuilder()
        .name_len(24)
        .standard_header()
        .declared("OTHERINFO", 1, 0)
        .section<unsigned char>("LOGFONTS", 10, {0, 0, 0, 0, 1, 2})
        .count(2)
        .write_file(dir + "/n24_blob.kvo");
    // One int32 section is added per catalogue name, from index 3 up to n inclusive, each holding
    // its own index as its single value. With n below 3 the material file gets only its header.
    const ProjfileName* names = nullptr;
    const int n = projfile_material_section_names(&names);
    ContainerBuilder mat;
    mat.magic("KVMAT001").standard_header("MAT");
    for (int t = 3; t <= n; ++t) mat.section<int32_t>(names[t], 4, {t});
    mat.write_file(dir + "/material.kvm");
    return 0;
}
