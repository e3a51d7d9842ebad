// Writes the start corpus of the text-file fuzz target into the folder given
// as the first argument: each file written by the program's own writers (an
// INI file, the default layer file, a layer-state file, the registry file)
// or in the layout its reader takes (the remembered folders, "textur.hst"),
// led by the byte that picks its reader.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace {

std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void seed(const std::string& dir, int kind, const std::string& name,
          const std::vector<char>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put(static_cast<char>(kind));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void seed_text(const std::string& dir, int kind, const std::string& name, const std::string& text) {
    seed(dir, kind, name, std::vector<char>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const std::string tmp = dir + "/seed_source";
    int status = 0;

    // An INI file of two sections through the INI writer.
    IniFile ini;
    platform_ini_set_string(&ini, "Layer", "Version", "1");
    platform_ini_set_string(&ini, "Layer", "Name1", "Carcass");
    platform_ini_set_string(&ini, "Other", "Key", "a=b");
    if (!platform_ini_save(ini, tmp)) status = 1;
    seed(dir, 0, "ini", bytes_of(tmp));

    // The default layer file of a table with its defaults.
    LayerTable table{};
    table.state = -1;
    if (doc_layer_table_alloc(&table, 256) == 0) {
        doc_layer_table_defaults(&table);
        if (doc_layer_default_write(&table, tmp.c_str()) != 0) status = 1;
        seed(dir, 0, "layer_file", bytes_of(tmp));
    } else {
        status = 1;
    }
    doc_layer_table_free(&table);

    // A layer-state file of two sets.
    LayerSetList sets{};
    bool sets_ok = doc_layer_sets_resize(&sets, 2) == 0;
    if (sets_ok) {
        std::snprintf(sets.sets[1].name, sizeof sets.sets[1].name, "Ground floor");
        std::snprintf(sets.sets[2].name, sizeof sets.sets[2].name, "Fronts");
        sets.sets[2].status = 1;
    }
    if (sets_ok && doc_layer_states_write(&sets, tmp.c_str()) == 0)
        seed(dir, 1, "layer_states", bytes_of(tmp));
    else
        status = 1;
    doc_layer_sets_free(&sets);

    // The registry file with a string and a number.
    std::remove(tmp.c_str());
    platform_reg_set_file(RegHive::CurrentUser, tmp);
    platform_reg_reload();
    platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora\\KAVRO22.0", "Pfad",
                              "C:\\Kavro");
    platform_reg_write_dword(RegHive::CurrentUser, "SOFTWARE\\Velmora\\KAVRO22.0", "Sprache", 7);
    seed(dir, 2, "registry", bytes_of(tmp));

    seed_text(dir, 3, "remembered_folders",
              "Version 1\n3\nC:\\Projekte\\Kueche\\a.kvo\n/home/user/b.kvo\n\n");
    seed_text(dir, 4, "texture_history", "/usr/share/textures\n  C:\\Texturen  \n\n/tmp/\n");
    std::remove(tmp.c_str());
    return status;
}
