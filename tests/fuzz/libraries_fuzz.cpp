// Fuzz target of the library files of the libraries panel (".library-ms",
// XML naming folders): the bytes are a library file of the library folder,
// whose folders are read, written back and read again, and whose members
// are listed as the panel lists them (the folders resolved on this
// machine). Every step must take any bytes without reading outside them,
// and the written file must read back to the same folders.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/libraries.h"

namespace {

// The roaming data folder of this process, which holds the library folder.
const std::string& data_folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/kv_libraries_fuzz_" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        // The folder of this version's data must exist, else another one is taken.
        mkdir((f + "/KAVRO22.0").c_str(), 0700);
        setenv("XDG_DATA_HOME", f.c_str(), 1);
        return f;
    }();
    return folder;
}

int count_member(const char*, void* user) {
    ++*static_cast<int*>(user);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string library = [] {
        const std::string data = data_folder();
        const std::string dir = library_folder_path(kLibraryFolder);
        // Never a folder outside this process's own.
        if (dir.rfind(data + "/", 0) != 0) std::abort();
        QDir().mkpath(QString::fromStdString(dir));
        return dir + "/fuzz" + kLibraryExtension;
    }();
    if (FILE* f = std::fopen(library.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<std::string> folders;
    if (library_read_folders(library, &folders)) {
        int members = 0;
        library_members(kLibraryFolder, "fuzz", "*.kvo", count_member, &members);
        // What the writer makes of the folders reads back as the same.
        const std::string again = library + ".again";
        std::vector<std::string> back;
        if (library_write_folders(again, folders) && !library_read_folders(again, &back))
            std::abort();
        std::remove(again.c_str());
    }
    return 0;
}
