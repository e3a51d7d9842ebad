// Fuzz target of the section container reader: arbitrary bytes are opened
// with both directory readers, then every section that the directory names
// is read, each buffer sized only after the file was asked whether that many
// elements can stand in it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "projectfile/section_container.h"

namespace {

void read_everything(FILE* f, ProjfileReader* r) {
    for (int tag = 1; tag <= r->catalogue_size; ++tag) {
        const ProjfileDirEntry& e = r->slots[tag];
        const int size = projfile_type_size(e.type);
        const int count = projfile_section_count(tag, r);
        if (size > 0 && count > 0 && projfile_elements_fit(r, tag, e.type, count)) {
            std::vector<unsigned char> buf(static_cast<size_t>(count + 1) *
                                           static_cast<size_t>(size));
            projfile_read_section(f, buf.data(), 1, count, e.type, tag, r);
            projfile_read_elements(f, buf.data(), 1, 1, e.type, tag, r);  // may run past the end
            if (e.type == PROJFILE_CHAR) {
                projfile_read_bytes_section(f, buf.data(), 1, count, PROJFILE_CHAR, tag, r);
                projfile_read_text_rows(f, buf.data(), 1, 1, PROJFILE_CHAR, tag, r);
            }
        }
        // Old block sections carry their byte count in the directory.
        if (count > 0 && count <= 4096) {
            std::vector<unsigned char> blob(4096);
            projfile_read_blob_section(f, blob.data(), e.type, tag, r);
        }
        projfile_read_int_section(f, 0, tag, r);
    }
    char kind[21] = {};
    projfile_read_filetype(f, kind, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<unsigned char> bytes(data, data + size);
    for (int scanning : {1, 0}) {
        FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
        if (!f) return 0;
        ProjfileReader r;
        projfile_reader_init(&r);
        char magic[21] = {};
        if (projfile_read_header_text(f, magic, 20, &r) >= 0 &&
            projfile_open_container(f, magic, &r, scanning) == 0)
            read_everything(f, &r);
        std::fclose(f);
    }
    return 0;
}
