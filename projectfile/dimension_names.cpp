// Parametric dimension names. Dimensions keep no names yet: tests script
// which dimension names which variable.
#include <map>
#include <string>

#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/variable_services.h"

namespace {
std::map<int, std::string>& scripted() {
    static std::map<int, std::string> names;
    return names;
}
}  // namespace

void projfile_dimension_name_script(int dimension, const char* name) {
    if (!name) {
        scripted().clear();
        return;
    }
    scripted()[dimension] = name;
}

int projfile_dimension_name_has_query(Document*, int first, int last) {
    for (const auto& [d, name] : scripted())
        if (d >= first && d <= last && name.find('?') != std::string::npos) return 1;
    return 0;
}

int projfile_parse_dimension_name(Document*, int dimension, int, char* variable, int size) {
    const auto it = scripted().find(dimension);
    if (it == scripted().end()) return 0;
    if (variable && size > 0) string_copy_bounded(variable, it->second.c_str(), size);
    return 1;
}
