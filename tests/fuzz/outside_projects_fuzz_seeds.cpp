// Writes the start corpus of the fuzz target of project files read by path
// into the folder given as the first argument: projects written by our own
// writer (boards, which a pattern file holds; the project with sheets, lists
// and hatches) and projects with sheets of the older layout, each once for
// every reader (the leading byte).
#include <fstream>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "old_sheet_seeds.h"
#include "projectfile/project_writer.h"
#include "tests/support/rich_project.h"
#include "tools/make_sample/kitchen_model.h"

using namespace kvtest;

namespace {

std::vector<unsigned char> written(Document* doc, const std::string& tmp, bool* ok) {
    if (projfile_write_project_body(doc, tmp.c_str()) != 0) *ok = false;
    doc_clear(doc);
    delete doc;
    return file_bytes(tmp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const std::string tmp = dir + "/seed_source";
    bool ok = true;
    std::vector<std::vector<unsigned char>> files;

    auto* boards = new Document{};
    for (int i = 0; i < 2; ++i) kitchen::add_board(boards, i * 50.0, 0, 0, 19, 300, 500, 1 + i);
    files.push_back(written(boards, tmp, &ok));
    auto* rich = new Document{};
    if (!rich::build(rich)) ok = false;
    files.push_back(written(rich, tmp, &ok));
    for (const auto& old : fuzz_seeds::old_sheet_files()) files.push_back(old);
    std::remove(tmp.c_str());

    int n = 0;
    for (const auto& bytes : files)
        for (char kind = 0; kind < 3; ++kind) {
            std::ofstream out(dir + "/seed" + std::to_string(n++), std::ios::binary);
            out.put(kind);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
    return ok ? 0 : 1;
}
