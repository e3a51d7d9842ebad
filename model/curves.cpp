// Curves.
#include "model/curves.h"

#include <cstdlib>

void doc_curves_free(Document* doc) {
    CurveTable& c = doc->curves;
    for (int i = 0; c.rows && i <= c.count; ++i) {
        std::free(c.rows[i].start_points);
        std::free(c.rows[i].end_points);
        std::free(c.rows[i].start_tangents);
        std::free(c.rows[i].end_tangents);
    }
    std::free(c.rows);
    c = CurveTable{};
}
