// Fuzz target of what the shell services of app/script_program.cpp read
// from outside: the first byte picks the input, the rest is the file. 0:
// the remembered-folders file, whose folders are then handed out and
// stored again as the file dialogs do; 1: the machine's registry file,
// whose manual path the manual command opens (the program start is
// recorded, never made). Every path must take any bytes without reading or
// writing outside its buffers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/script_program.h"
#include "foundation/command_ids.h"
#include "fuzz_file.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace {

// A folder of this process: the program-data folder the manuals live in.
const std::string& work_folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/kv_script_program_fuzz_" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        // The folder of this version's shared data must exist, else another one is taken.
        mkdir((f + "/Velmora").c_str(), 0700);
        mkdir((f + "/Velmora/KAVRO22.0").c_str(), 0700);
        setenv("XDG_DATA_DIRS", f.c_str(), 1);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        work_folder();
        platform_message_box_set_scripted(true);
        ui2_set_program_runner(
            [](const std::string& program, const std::vector<std::string>& args) {
                // The path is the one argument, whole.
                if (program.empty() || args.size() != 1) std::abort();
                return 1;
            });
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 2;
    FuzzFile file(data + 1, size - 1);
    if (!file.ok()) return 0;
    if (kind == 0) {
        ui2_read_remembered_directories_from(file.path.c_str());
        for (int slot = 0; slot < 53; ++slot) {
            char text[260 + 16];
            std::memset(text, 0x5A, sizeof text);
            if (ui2_remembered_directory(text, 0, slot) != 0) std::abort();
            if (std::memchr(text, '\0', 260) == nullptr) std::abort();
            for (size_t k = 260; k < sizeof text; ++k)
                if (text[k] != 0x5A) std::abort();
            // Stored again as a chosen file's folder.
            ui2_remembered_directory(text, 1, slot);
        }
    } else {
        platform_reg_set_file(RegHive::LocalMachine, file.path);
        platform_reg_reload();
        ui2_open_manual(kCmdViewerManual);
        platform_message_box_clear_shown();
    }
    return 0;
}
