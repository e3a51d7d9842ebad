// Parametric dimension names: whether a dimension asks for its value ("?"
// in its formula text), and the variable a dimension names. Names are not
// parsed yet: tests script which dimension names which variable.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/variable_services.h"
#include "projectfile/services_used.h"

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

int projfile_dimension_name_has_query(Document* doc, int first, int last) {
    if (!doc) return 0;
    last = std::min(last, dim_count(doc, -1));
    for (int d = std::max(first, 1); d <= last; ++d) {
        if (!dim_is_linear_type(doc, d, 0)) continue;
        const char* formula = dim_formula_text(doc, d, 0);
        if (formula && std::strchr(formula, '?')) return 1;
    }
    return 0;
}

int projfile_parse_dimension_name(Document*, int dimension, int, char* variable, int size) {
    const auto it = scripted().find(dimension);
    if (it == scripted().end()) return 0;
    if (variable && size > 0) string_copy_bounded(variable, it->second.c_str(), size);
    return 1;
}
