// The names file. See names_file.h.
#include "model/names_file.h"

#include <string>

#include "foundation/paths.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "platform/file_replace.h"

int names_file_path(char* buffer, int size) {
    const std::string name = std::string("kavro_names_") + lang_code() + ".txt";
    return file_in_user_folder(buffer, size, name.c_str(), true, KnownFolder::RoamingData);
}

int names_file_write_line(FILE* file, std::string_view text, int wide) {
    if (wide) {
        // UTF-16 never needs more units than UTF-8 has bytes.
        std::string field(2 * (text.size() + 1), '\0');
        const int units =
            text_to_utf16le_field(text, field.data(), static_cast<int>(text.size()) + 1);
        std::fwrite(field.data(), 2, static_cast<std::size_t>(units), file);
        std::fwrite("\r\0\n\0", 1, 4, file);
    } else {
        // A code-page character is one byte, never more than its UTF-8 form.
        std::string field(text.size() + 1, '\0');
        const int bytes =
            text_to_codepage_field(text, text_codepage_for_language(lang_current_id(-1)),
                                   field.data(), static_cast<int>(field.size()));
        std::fwrite(field.data(), 1, static_cast<std::size_t>(bytes), file);
        std::fwrite("\r\n", 1, 2, file);
    }
    return 1;
}

int names_file_write(const NamesList& list) {
    char path[4096];
    if (names_file_path(path, sizeof path) < 0) return 0;
    // The new list goes to a temporary file that replaces the old one only
    // when every line is written, so a failed save loses nothing.
    ReplaceFile file;
    if (!platform_replace_open(&file, path)) return 0;
    for (const std::string& name : list.names) {
        names_file_write_line(file.stream, name, 0);
        if (std::ferror(file.stream)) {
            platform_replace_discard(&file);
            return 0;
        }
    }
    return platform_replace_commit(&file) ? 1 : 0;
}

int names_list_save(NamesList* list) {
    const int result = names_file_write(*list);
    if (result == 1) list->changed = 0;
    return result;
}

void names_list_clear(NamesList* list) {
    *list = NamesList{};
}
