// Rescaling dimensions after a unit change. Dimensions keep no lengths of
// their own yet: the call is noted.
#include "model/unit_change_services.h"

UnitChangeCalls& unit_change_calls() {
    static UnitChangeCalls calls;
    return calls;
}

void dim_rescale(Document*, double factor, int inch_changed) {
    UnitChangeCalls& c = unit_change_calls();
    ++c.dim_rescales;
    c.dim_factor = factor;
    c.dim_inch_changed = inch_changed;
}

void unit_convert_dimension_style(Document*, CabinetConfig*, double) {
    ++unit_change_calls().style_conversions;
}
