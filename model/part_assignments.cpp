// Name tests of parts.
#include "model/part_assignments.h"

#include <cstring>
#include <string>

#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"

namespace {
std::string upper(const char* text) {
    return string_upper_static(text ? text : "");
}
}  // namespace

int doc_part_is_noflat(const Document& doc, int part) {
    return upper(doc_part_name(doc, part)).find("NOFLAT") != std::string::npos ? 1 : 0;
}

int doc_part_is_handle_or_knob(const Document& doc, int part) {
    if (doc_part_is_noflat(doc, part)) return 1;
    const std::string name = upper(doc_part_name(doc, part));
    const std::string handle = upper(string_load_resource(23774, nullptr, 0));
    const std::string knob = upper(string_load_resource(23791, nullptr, 0));
    for (const std::string& word : {handle, std::string("GRIFF"), std::string("HANDLE"), knob,
                                    std::string("KNOPF"), std::string("KNOB")})
        if (!word.empty() && name.find(word) != std::string::npos) return 1;
    return 0;
}
