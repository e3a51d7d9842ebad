// Fixed-width text rows of project-file sections.
#include "projectfile/text_rows.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"

namespace {

// Looked up on each call rather than kept, so a row is encoded or decoded with the code page of
// the UI language current at that moment.
int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

}  // namespace

void projfile_text_to_row(const char* text, char* row, int width) {
    if (width < 1) return;
    text_to_codepage_field(text ? std::string_view(text) : std::string_view(), codepage(), row,
                           width);
}

void projfile_text_from_row(const char* row, int width, char* field, int field_size) {
    // A field of no bytes is left untouched; any other field is zeroed first, so a null row or a
    // width below 1 leaves it empty and terminated.
    if (field_size < 1) return;
    std::memset(field, 0, static_cast<size_t>(field_size));
    if (!row || width < 1) return;
    const std::string text = text_from_codepage_field(row, width, codepage());
    // One byte stays for the terminator: with field_size 8 at most 7 bytes are copied, cut back to
    // a whole UTF-8 character.
    const std::string_view cut = text_cut_utf8(text, static_cast<size_t>(field_size) - 1);
    std::memcpy(field, cut.data(), cut.size());
}
