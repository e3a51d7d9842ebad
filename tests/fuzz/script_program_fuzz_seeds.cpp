// Writes the start corpus of the script-program fuzz target into the folder
// given as the first argument: a remembered-folders file in the layout its
// reader takes, and machine registry files written by the registry writer
// naming the manual's path, each led by the byte that picks its reader.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace {

void seed(const std::string& dir, int kind, const std::string& name,
          const std::vector<char>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put(static_cast<char>(kind));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const std::string folders =
        "Version 1\n4\nC:\\Projekte\\Kueche\\a.kvo\n/home/user/b.kvo\n\n/tmp/plots/sheet.plt\n";
    seed(dir, 0, "remembered_folders", std::vector<char>(folders.begin(), folders.end()));

    const std::string tmp = dir + "/seed_source";
    int status = 0;
    for (const char* manual : {"/usr/share/doc/kavro/Manual_VIEWER.pdf", "C:\\Kavro\\Hilfe.pdf"}) {
        std::remove(tmp.c_str());
        platform_reg_set_file(RegHive::LocalMachine, tmp);
        platform_reg_reload();
        if (!platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO22.0",
                                       "DOVUD_PDF_Hilfedateipfad", manual))
            status = 1;
        seed(dir, 1, std::string("registry_") + (manual[0] == '/' ? "posix" : "windows"),
             bytes_of(tmp));
    }
    std::remove(tmp.c_str());
    return status;
}
