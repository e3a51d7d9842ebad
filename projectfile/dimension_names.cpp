// Whether a dimension asks for its value when a project is opened: a "?"
// in the name of a linear dimension.
#include <algorithm>
#include <cstring>

#include "model/document.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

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
