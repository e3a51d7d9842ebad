// Layer files. See layer_files.h.
//
// Default layer file (key forms German / English):
//   [Layer_info]        Version=1, Sprache=DEUTSCH|ENGLISH; read also
//                       Anzahl_Layer / NumberOfLayers (never written)
//   [Vorgabewerte] / [DefaultValues]  read only: the switches, pen, line type
//   [Layer_<n>]         n = 1..256: Name, Stift / Pen, Linientyp / Linetype;
//                       read also the three switches
// Layer-state file:
//   [Layer_status_info] Version=2, Sprache, Anzahl_Status / Number_of_status
//   [Layer_status_<ss>] Status_Name, Status_Status
//   [Status_<ss>_Layer_<nnn>]  Sichtbar / Visible, Pickbar / Pickable,
//                       Aenderbar / Changeable
// Both begin with a banner of ten comment lines of 80 characters and four
// empty lines; every line ends in "\r\n".
#include "model/layer_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/layers.h"
#include "platform/ini_file.h"

namespace {

// The file name is appended to the roaming data folder when the caller gives no file name.
constexpr const char* kDefaultFile = "kavro_layer_default.txt";
constexpr const char* kStatesFile = "kavro_layer_states.txt";
// The UI language id for which files are written with German keys.
constexpr int kGermanUi = 1031;
// Pens and line types a layer may name; others read as the defaults.
constexpr int kHighestPen = 20;
constexpr int kHighestLinetype = 20;

// The key names that differ between the German and English forms of the files. Section names and
// the "Sprache", "Name" and "Status_" keys are the same in both forms.
struct Keys {
    const char* language;
    const char* layer_count;
    const char* set_count;
    const char* defaults;
    const char* visible;
    const char* selectable;
    const char* changeable;
    const char* pen;
    const char* linetype;
};

constexpr Keys kGerman = {"DEUTSCH", "Anzahl_Layer", "Anzahl_Status", "Vorgabewerte", "Sichtbar",
                          "Pickbar", "Aenderbar",    "Stift",         "Linientyp"};
constexpr Keys kEnglish = {"ENGLISH", "NumberOfLayers", "Number_of_status", "DefaultValues",
                           "Visible", "Pickable",       "Changeable",       "Pen",
                           "Linetype"};

// The comparison ignores case for ASCII letters only. Other bytes must match exactly.
bool equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
               return up(x) == up(y);
           });
}

// The keys a file was written with: its "Sprache", of which only nine
// characters count.
const Keys& keys_of_file(const IniFile& ini, const char* info_section) {
    std::string language = platform_ini_get_string(ini, info_section, "Sprache", "DEUTSCH");
    // After the cut, only an exact "ENGLISH" in any case selects English keys. "English" is
    // English, but "ENGLISH_UK" is cut to "ENGLISH_U" and reads as German, as does a missing
    // "Sprache".
    if (language.size() > 9) language.resize(9);
    return equal_nocase(language, "ENGLISH") ? kEnglish : kGerman;
}

// The keys a file is written with: German under a German UI only.
const Keys& keys_of_ui() {
    // Files are always written with the keys of the current UI, whatever language they were read
    // in.
    return lang_current_id(-1) == kGermanUi ? kGerman : kEnglish;
}

int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

// A name of the file (code-page bytes; the ASCII defaults read the same) as
// UTF-8 of at most 63 bytes.
void name_from_file(const std::string& bytes, char (&name)[kLayerNameLength]) {
    // The bytes are decoded with the code page of the current UI language and cut to
    // `kLayerNameLength - 1` bytes of UTF-8. The name is always terminated.
    const std::string utf8 =
        text_from_codepage_field(bytes.data(), static_cast<int>(bytes.size()), codepage());
    const std::string_view cut = text_cut_utf8(utf8, kLayerNameLength - 1);
    std::memcpy(name, cut.data(), cut.size());
    name[cut.size()] = '\0';
}

// A UTF-8 name as the code-page bytes the file holds.
std::string name_to_file(const char* name) {
    // At most `kLayerNameLength - 1` bytes of the name are read, even without a terminator. The
    // encoded length `n` sets the size of the returned string.
    const std::string_view utf8(name, strnlen(name, kLayerNameLength - 1));
    char field[kLayerNameLength];
    const int n = text_to_codepage_field(utf8, codepage(), field, kLayerNameLength);
    return std::string(field, static_cast<std::size_t>(n));
}

// Stores any nonzero switch read from a file as '1' and zero as '0'.
char switch_char(int value) {
    return value != 0 ? '1' : '0';
}

int within_or(int value, int highest, int fallback) {
    return value >= 1 && value <= highest ? value : fallback;
}

// Pads or cuts the text to 79 characters and ends it with '*', giving 80. For example, ";*"
// becomes ";*", then 77 spaces, then "*".
std::string pad_line(std::string_view text) {
    std::string line(text);
    line.resize(79, ' ');
    return line + "*";
}

// Ten comment lines of 80 characters and four empty lines.
void write_banner(IniFile* ini, const char* german_title, const char* english_title) {
    // The star line is ";" followed by 79 stars, which is also 80 characters.
    const std::string stars = ";" + std::string(79, '*');
    const std::string empty = pad_line(";*");
    const std::string lines[10] = {stars,
                                   empty,
                                   pad_line(";*   Velmora"),
                                   pad_line(";*   www.velmora.example"),
                                   empty,
                                   pad_line(";*   3D CAD System KAVRO"),
                                   pad_line(std::string(";*   ") + german_title),
                                   pad_line(std::string(";*   ") + english_title),
                                   empty,
                                   stars};
    for (const std::string& line : lines) platform_ini_append_line(ini, line);
    for (int i = 0; i < 4; ++i) platform_ini_append_line(ini, "");
}

// A non-empty file name is used as it is. Otherwise the path is the roaming folder followed by
// `kDefaultFile`, and the function fails when that folder is unknown.
bool default_file_path(const char* file_name, std::string* path) {
    if (file_name && *file_name) {
        *path = file_name;
        return true;
    }
    const char* folder = path_home_folder(KnownFolder::RoamingData, false);
    if (!folder) return false;
    *path = std::string(folder) + kDefaultFile;
    return true;
}

bool states_file_path(const char* file_name, std::string* path) {
    if (file_name && *file_name) {
        *path = file_name;
        return true;
    }
    char buffer[4096];
    if (doc_layer_states_default_path(buffer, sizeof buffer) < 0) return false;
    *path = buffer;
    return true;
}

// Reading into and writing from a table need all three switch arrays, the names, the pens and the
// line types.
bool table_complete(const LayerTable& t) {
    return t.flags.visible && t.flags.selectable && t.flags.changeable && t.names && t.pens &&
           t.linetypes;
}

std::string layer_section(int n) {
    return "Layer_" + std::to_string(n);
}

// The set number has at least two digits: set 3 gives "Layer_status_03" and set 123 gives
// "Layer_status_123". `set_layer_section(3, 7)` gives "Status_03_Layer_007".
std::string set_section(int s) {
    char section[32];
    std::snprintf(section, sizeof section, "Layer_status_%02d", s);
    return section;
}

std::string set_layer_section(int s, int n) {
    char section[48];
    std::snprintf(section, sizeof section, "Status_%02d_Layer_%03d", s, n);
    return section;
}

}  // namespace

// =============================================================================
// Default layer file
// =============================================================================

int doc_layer_default_read(LayerTable* table, const char* file_name) {
    std::string path;
    if (!default_file_path(file_name, &path)) return -1;
    IniFile ini;
    platform_ini_load(&ini, path);  // a missing file reads as version -1
    // Only version 1 is accepted. A missing file or a file of another version leaves the table as
    // it was.
    if (platform_ini_get_int(ini, "Layer_info", "Version", -1) != 1) return -1;
    // A table with any array missing is freed and allocated again for `kLayerCount` layers. When
    // that fails, the function returns -1.
    if (!table_complete(*table)) {
        doc_layer_table_free(table);
        if (doc_layer_table_alloc(table, kLayerCount) < 0) return -1;
    }
    const Keys& k = keys_of_file(ini, "Layer_info");
    // The count in the file is capped at `kLayerCount`, and a missing count reads as 256. Layers
    // after the count are not touched.
    const int count =
        std::min(platform_ini_get_int(ini, "Layer_info", k.layer_count, 256), kLayerCount);
    const int visible = platform_ini_get_int(ini, k.defaults, k.visible, 1);
    const int selectable = platform_ini_get_int(ini, k.defaults, k.selectable, 1);
    const int changeable = platform_ini_get_int(ini, k.defaults, k.changeable, 1);
    // The file's default pen and line type must also lie within 1 to 20, or they fall back to 5
    // and 1.
    const int pen = within_or(platform_ini_get_int(ini, k.defaults, k.pen, 5), kHighestPen, 5);
    const int linetype =
        within_or(platform_ini_get_int(ini, k.defaults, k.linetype, 1), kHighestLinetype, 1);

    table->state = 1;
    for (int n = 1; n <= count; ++n) {
        const std::string section = layer_section(n);
        table->flags.visible[n] =
            switch_char(platform_ini_get_int(ini, section, k.visible, visible));
        table->flags.selectable[n] =
            switch_char(platform_ini_get_int(ini, section, k.selectable, selectable));
        table->flags.changeable[n] =
            switch_char(platform_ini_get_int(ini, section, k.changeable, changeable));
        // A layer's own pen or line type outside the range falls back to the file's default, not
        // to 5 or 1. For example, Pen=25 under a default of 7 gives 7.
        table->pens[n] =
            within_or(platform_ini_get_int(ini, section, k.pen, pen), kHighestPen, pen);
        table->linetypes[n] = within_or(platform_ini_get_int(ini, section, k.linetype, linetype),
                                        kHighestLinetype, linetype);
        char fallback[kLayerNameLength];
        doc_layer_default_name(n, fallback);
        // A layer without a Name takes its default name from `doc_layer_default_name`.
        name_from_file(platform_ini_get_string(ini, section, "Name", fallback), table->names[n]);
    }
    return 0;
}

int doc_layer_default_write(const LayerTable* table, const char* file_name) {
    // An incomplete table is not written, and the function returns -1.
    if (!table_complete(*table)) return -1;
    std::string path;
    if (!default_file_path(file_name, &path)) return -1;
    IniFile ini;
    write_banner(&ini, "Layer Einstellungen", "Layer settings");
    const Keys& k = keys_of_ui();
    platform_ini_set_string(&ini, "Layer_info", "Version", "1");
    platform_ini_set_string(&ini, "Layer_info", "Sprache", k.language);
    platform_ini_append_line(&ini, "");
    platform_ini_append_line(&ini, "");
    // Every one of the `kLayerCount` layers is written with its name, pen and line type only. The
    // switches and the layer count are not written, so on reading they come from the defaults.
    for (int n = 1; n <= kLayerCount; ++n) {
        const std::string section = layer_section(n);
        platform_ini_append_line(&ini, "");
        platform_ini_set_string(&ini, section, "Name", name_to_file(table->names[n]));
        platform_ini_set_string(&ini, section, k.pen, format_int(table->pens[n]));
        platform_ini_set_string(&ini, section, k.linetype, format_int(table->linetypes[n]));
    }
    // Returns 0 when the file is saved, -1 otherwise.
    return platform_ini_save(ini, path) ? 0 : -1;
}

// =============================================================================
// Layer-state files
// =============================================================================

int doc_layer_states_default_path(char* buffer, int size) {
    // The path is the states file in the user's roaming data folder. The function returns 0, or -1
    // when the path cannot be had.
    return file_in_user_folder(buffer, size, kStatesFile, true, KnownFolder::RoamingData) < 0 ? -1
                                                                                              : 0;
}

int doc_layer_states_read(LayerSetList* list, const char* file_name) {
    std::string path;
    if (!states_file_path(file_name, &path)) return -1;
    IniFile ini;
    platform_ini_load(&ini, path);
    if (platform_ini_get_int(ini, "Layer_status_info", "Version", -1) != 2) return -1;
    const Keys& k = keys_of_file(ini, "Layer_status_info");
    // A missing count means 256 sets; a larger count than the file has
    // sections for is not believed, so a damaged count cannot drive a huge
    // allocation.
    int count = platform_ini_get_int(ini, "Layer_status_info", k.set_count, 256);
    count = std::min(count, std::max(256, platform_ini_section_count(ini)));
    // The list is resized to the count. The loop below then runs over `list->count`.
    if (doc_layer_sets_resize(list, count) != 0) return -1;
    const int visible = platform_ini_get_int(ini, k.defaults, k.visible, 1);
    const int selectable = platform_ini_get_int(ini, k.defaults, k.selectable, 1);
    const int changeable = platform_ini_get_int(ini, k.defaults, k.changeable, 1);
    for (int s = 1; s <= list->count; ++s) {
        LayerSet& set = list->sets[s];
        // A set missing any switch array gets all three allocated for `kLayerCount` layers. A
        // failed allocation returns -1, and earlier sets keep the values already read.
        if ((!set.flags.visible || !set.flags.selectable || !set.flags.changeable) &&
            doc_layer_flags_alloc(&set.flags, kLayerCount) < 0)
            return -1;
        const std::string section = set_section(s);
        char fallback[kLayerNameLength];
        // A set without a name gets "Layer Set" and its two-digit number, for example "Layer Set
        // 04".
        std::snprintf(fallback, sizeof fallback, "Layer Set %02d", s);
        name_from_file(platform_ini_get_string(ini, section, "Status_Name", fallback), set.name);
        set.status = platform_ini_get_int(ini, section, "Status_Status", 0);
        // Every layer of every set is read. A missing key takes the value from the defaults
        // section, or 1 when that is missing too.
        for (int n = 1; n <= kLayerCount; ++n) {
            const std::string layer = set_layer_section(s, n);
            set.flags.visible[n] =
                switch_char(platform_ini_get_int(ini, layer, k.visible, visible));
            set.flags.selectable[n] =
                switch_char(platform_ini_get_int(ini, layer, k.selectable, selectable));
            set.flags.changeable[n] =
                switch_char(platform_ini_get_int(ini, layer, k.changeable, changeable));
        }
    }
    return 0;
}

int doc_layer_states_write(const LayerSetList* list, const char* file_name) {
    // An empty list writes no file and returns 0.
    if (list->count < 1 || !list->sets) return 0;
    std::string path;
    if (!states_file_path(file_name, &path)) return -1;
    IniFile ini;
    write_banner(&ini, "Layer Status", "Layer States");
    const Keys& k = keys_of_ui();
    platform_ini_set_string(&ini, "Layer_status_info", "Version", "2");
    platform_ini_set_string(&ini, "Layer_status_info", "Sprache", k.language);
    platform_ini_set_string(&ini, "Layer_status_info", k.set_count, format_int(list->count));
    int written = 0;
    for (int i = 1; i <= list->count; ++i) {
        const LayerSet& set = list->sets[i];
        // Sets with status -1 are left out, and the rest are numbered one after another. For
        // example, sets 1, 2 and 3 with set 2 at -1 are written as sets 01 and 02.
        if (set.status == -1) continue;
        const int s = ++written;
        platform_ini_append_line(&ini, "");
        platform_ini_append_line(&ini, "");
        const std::string section = set_section(s);
        platform_ini_set_string(&ini, section, "Status_Name", name_to_file(set.name));
        platform_ini_set_string(&ini, section, "Status_Status", format_int(set.status));
        for (int n = 1; n <= kLayerCount; ++n) {
            const std::string layer = set_layer_section(s, n);
            // A missing flag array, or any character other than '0', is written as "1".
            auto on = [&](const char* flags) { return flags && flags[n] == '0' ? "0" : "1"; };
            platform_ini_append_line(&ini, "");
            platform_ini_set_string(&ini, layer, k.visible, on(set.flags.visible));
            platform_ini_set_string(&ini, layer, k.selectable, on(set.flags.selectable));
            platform_ini_set_string(&ini, layer, k.changeable, on(set.flags.changeable));
        }
    }
    // When sets were left out, the count written earlier is replaced by the number actually
    // written, so reading does not expect the skipped sections.
    if (written != list->count)
        platform_ini_set_string(&ini, "Layer_status_info", k.set_count, format_int(written));
    return platform_ini_save(ini, path) ? 0 : -1;
}
