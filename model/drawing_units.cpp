// Drawing units. The unit fields live in the Document record; this module is
// their one writer.
#include "model/drawing_units.h"

#include "model/dimension_key.h"
#include "model/document.h"
#include "model/scales_images.h"
#include "model/services_used.h"

#include <cstdio>
#include <cstring>

namespace {

// Metres per unit; the foot is computed as its definition says, so it stays
// one step below the double nearest 0.3048.
const double kFootMetres = 12.0 * 0.0254;

bool is(const char* name, const char* unit) {
    return name && std::strcmp(name, unit) == 0;
}

void copy_name(char* field, size_t size, const char* name) {
    std::snprintf(field, size, "%s", name ? name : "");
}

// Scale factor: model length per millimetre on paper.
double factor(const Document& doc, double scale) {
    return scale / (1000.0 * unit_metres_per_unit(doc));
}

// Dividing by a factor of 0 (a document whose scale was never set) would
// give an infinite length: such a length stays as it is.
double unscale(double length, double f) {
    return f != 0.0 ? length / f : length;
}

}  // namespace

double unit_name_to_metres(const char* name) {
    if (is(name, "mm")) return 0.001;
    if (is(name, "cm")) return 0.01;
    if (is(name, "dm")) return 0.1;
    if (is(name, "m")) return 1.0;
    if (is(name, "km")) return 1000.0;
    if (is(name, "inch")) return 0.0254;
    if (is(name, "ft")) return kFootMetres;
    return 0.001;
}

int unit_name_is_imperial(const char* name) {
    return is(name, "inch") || is(name, "ft") ? 1 : 0;
}

double unit_name_to_mm(double value, const Document& doc) {
    return unit_name_is_imperial(doc.unit_name) ? value * kUnitMmPerInch : value;
}

void unit_set_drawing_unit(Document* doc, const char* name, int remember) {
    if (!doc) return;
    copy_name(doc->unit_name, sizeof doc->unit_name, name);
    if (remember == 1) copy_name(doc->settings_unit_name, sizeof doc->settings_unit_name, name);
    doc->inch_mode = unit_name_is_imperial(name);
    if (is(name, "mm")) {
        doc->unit_decimals = 2;
    } else if (is(name, "m") || is(name, "km")) {
        doc->unit_decimals = 5;
    } else if (is(name, "inch") || is(name, "ft")) {
        doc->unit_decimals = 6;
    } else if (is(name, "dm")) {
        // A decimetre project keeps its unit; as "cm" it would be read at a
        // tenth of its size.
        doc->unit_decimals = 3;
    } else {
        doc->unit_decimals = 3;
        copy_name(doc->unit_name, sizeof doc->unit_name, "cm");
    }
}

int unit_kind(const Document& doc) {
    return doc.unit_decimals;
}

const char* unit_name_text(const Document& doc) {
    return doc.unit_name;
}

double unit_metres_per_unit(const Document& doc) {
    // Feet projects hold their lengths in inches (inch mode): the factors
    // must use the inch, or every scale would be off by twelve.
    if (is(doc.unit_name, "ft")) return 0.0254;
    return unit_name_to_metres(doc.unit_name);
}

int unit_inch_mode(Document* doc, int value) {
    if (!doc) return 0;
    if (value != -1) doc->inch_mode = value;
    return doc->inch_mode;
}

int unit_imperial_style(const Document& doc) {
    return doc.settings.imperial_style;
}

int unit_imperial_potenz(const Document& doc) {
    return doc.settings.imperial_potenz;
}

double unit_to_mm(const Document& doc, double value) {
    return doc.inch_mode ? value * kUnitMmPerInch : value;
}

double unit_from_mm(const Document& doc, double value) {
    return doc.inch_mode ? value * kUnitInchPerMm : value;
}

double unit_document_scale_factor(const Document& doc) {
    return factor(doc, doc_drawing_scale(doc));
}

double unit_viewport_scale_factor(const Document& doc, int sheet, int viewport,
                                  int override_sheet) {
    if (override_sheet != 0) sheet = override_sheet;
    const double scale =
        sheet == 0 ? doc_drawing_scale(doc) : view_drawing_scale(doc, sheet, viewport);
    return factor(doc, scale);
}

double unit_scale_length(const Document& doc, int already_scaled, double length, int sheet,
                         int viewport) {
    if (already_scaled) return length;
    return length * unit_viewport_scale_factor(doc, sheet, viewport, 0);
}

double unit_unscale_length(const Document& doc, int scaled, double length,
                           const DimensionKey& key) {
    if (scaled == 0) return length;
    // A dimension shown on a sheet takes that sheet's viewport; a sheet's own
    // dimension the viewport that holds it.
    const int sheet = key.view_sheet != 0 ? key.view_sheet : key.sheet;
    const int viewport = key.view_sheet != 0 ? key.view_viewport : key.index;
    const double scale =
        sheet == 0 ? doc_drawing_scale(doc) : view_drawing_scale(doc, sheet, viewport);
    return unscale(length, factor(doc, scale));
}
