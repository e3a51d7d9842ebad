// Snap and confirmation services of the point input. The object snap has
// no objects to find yet: the picked point stays as it is.
#include "input/point_services.h"

#include "app/services_used.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
int g_confirm_kind = 0;
}

void snap_find(Document*, PickContext*, SnapState*, PointInputSettings*, PickState*) {}
void snap_show_feedback(Document*, PickContext*, SnapState*, PointInputSettings*, int) {}

int input_confirm_kind(int kind) {
    if (kind != -1) g_confirm_kind = kind;
    return g_confirm_kind;
}

void pick_free_context_list(PickContext*) {}

int input_parse_values(const char* text, double* values, int max) {
    if (!text || !values) return 0;
    int n = 0;
    const char* p = text;
    while (*p && n < max) {
        while (*p == ' ' || *p == '\t' || *p == ';' || *p == '*') ++p;
        if (!*p) break;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(p, &end);
        if (end == p || errno == ERANGE || !std::isfinite(v)) return -1;
        values[n++] = v;
        p = end;
    }
    // Trailing text that is no value makes the input unreadable.
    while (*p == ' ' || *p == '\t') ++p;
    return *p ? -1 : n;
}

double snap_depth(const void* snap) {
    return snap ? static_cast<const SnapState*>(snap)->depth : 0.0;
}
