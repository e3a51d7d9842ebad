// Writes the start corpus of the project reader fuzz target into the folder
// given as the first argument: small projects written by our own writer.
#include <string>

#include "model/document.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    int status = 0;
    for (int boards = 0; boards <= 3; ++boards) {
        auto* doc = new Document{};
        for (int i = 0; i < boards; ++i)
            kitchen::add_board(doc, i * 50.0, 0, 0, 19, 300, 500, 1 + i, 2 * i);
        const std::string path = dir + "/boards_" + std::to_string(boards) + ".kvo";
        if (projfile_write_project_body(doc, path.c_str()) != 0) status = 1;
        doc_clear(doc);
        delete doc;
    }
    return status;
}
