// Fuzz target of the project reader: arbitrary bytes are read as a whole
// project into a scratch Document, which is then freed. Every count and
// stored reference comes from the file, so nothing may be allocated or
// touched on its word alone.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "model/document.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<unsigned char> bytes(data, data + size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    auto* doc = new Document{};
    double version = 0;
    projfile_read_object_file(f, doc, 0, &version, reader.get());
    std::fclose(f);
    doc_clear(doc);
    delete doc;
    return 0;
}
