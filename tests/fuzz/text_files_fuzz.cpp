// Fuzz target of the text files the viewer reads from outside: the first
// byte picks the reader, the rest is the file. 0: an INI file, read by the
// INI parser and then as the default layer file; 1: a layer-state file; 2:
// the registry file; 3: the remembered-folders file; 4: "textur.hst" (in
// the installation folder that the registry names). Every reader must take
// any bytes without reading outside them or leaking.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/script_program.h"
#include "fuzz_file.h"
#include "model/document.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "model/texture_search.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace {

// A folder of this process for the files that must have a name of their own.
const std::string& work_folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/kv_text_files_fuzz_" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        return f;
    }();
    return folder;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 5;
    ++data;
    --size;
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    switch (kind) {
        case 0: {
            IniFile ini;
            if (platform_ini_load(&ini, file.path)) {
                platform_ini_get_string(ini, "Layer", "Version", "");
                platform_ini_get_int(ini, "Layer", "Anzahl", 0);
            }
            LayerTable table{};
            table.state = -1;
            doc_layer_default_read(&table, file.path.c_str());
            doc_layer_table_free(&table);
            break;
        }
        case 1: {
            LayerSetList sets{};
            doc_layer_states_read(&sets, file.path.c_str());
            doc_layer_sets_free(&sets);
            break;
        }
        case 2: {
            platform_reg_set_file(RegHive::CurrentUser, file.path);
            platform_reg_reload();
            for (const std::string& key : platform_reg_subkeys(RegHive::CurrentUser, "SOFTWARE"))
                platform_reg_value_names(RegHive::CurrentUser, "SOFTWARE\\" + key);
            platform_reg_read_string(RegHive::CurrentUser, "SOFTWARE\\Velmora\\KAVRO22.0",
                                     "Sprache");
            platform_reg_read_dword(RegHive::CurrentUser, "SOFTWARE\\Velmora\\KAVRO22.0",
                                    "Sprache");
            break;
        }
        case 3:
            ui2_read_remembered_directories_from(file.path.c_str());
            break;
        case 4: {
            // The machine's registry names the installation folder, which
            // holds the history file.
            const std::string folder = work_folder();
            const std::string machine = folder + "/machine.reg";
            std::remove(machine.c_str());
            platform_reg_set_file(RegHive::LocalMachine, machine);
            platform_reg_reload();
            platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO22.0",
                                      "Installationsverzeichnis", folder);
            write_file(folder + "/textur.hst", data, size);
            std::string found;
            texture_history_search(found, "wall.png");
            break;
        }
    }
    return 0;
}
