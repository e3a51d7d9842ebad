// Writes the start corpus of the library-file fuzz target into the folder
// given as the first argument: library files written by our own writer
// (no folder, folders of this machine, stored Windows paths and file URLs).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/libraries.h"

namespace {

bool seed(const std::string& dir, const std::string& name,
          const std::vector<std::string>& folders) {
    const std::string tmp = dir + "/seed_source" + kLibraryExtension;
    if (!library_write_folders(tmp, folders)) return false;
    std::ifstream in(tmp, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::remove(tmp.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    bool ok = seed(dir, "empty", {});
    ok = seed(dir, "local", {"/tmp", "/usr/share"}) && ok;
    ok = seed(dir, "stored",
              {"C:\\Users\\Planer\\Documents\\Kuechen", "file:///tmp/Projekte",
               "D:/Kavro/Bibliothek", "/TMP"}) &&
         ok;
    return ok ? 0 : 1;
}
