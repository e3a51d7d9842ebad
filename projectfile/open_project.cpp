// Opening a project: the file must be a project container; until the loader
// reads its sections, opening names the Document after the file.
#include "projectfile/open_project.h"

#include <cstdio>
#include <cstring>

#include "model/document.h"
#include "projectfile/services_used.h"

int projfile_open_project(Document* doc, const char* path, int /*mode*/) {
    if (doc == nullptr || path == nullptr || path[0] == '\0') return -1;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return -1;
    char magic[8] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (n != sizeof magic || std::memcmp(magic, "KAVRO_OB", 8) != 0) return -1;
    doc_set_file_name(doc, path, nullptr);
    ui2_update_main_title(doc);
    return 0;
}
