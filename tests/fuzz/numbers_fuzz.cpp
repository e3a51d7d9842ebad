// Fuzz target of typed numbers: the expression evaluator, the number parsers
// and the length parser, metric and in inch mode (the first byte picks the
// mode), on the text of the input. Each must end on any text, with finite
// results or its error, and without reading past the text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_settings.h"
#include "foundation/expression.h"
#include "foundation/number_text.h"
#include "model/document.h"
#include "model/drawing_units.h"

namespace {

Document* document() {
    static Document* doc = [] {
        auto* d = new Document{};
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
        return d;
    }();
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Document* doc = document();
    unit_inch_mode(doc, data[0] & 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    int error = 0;
    std::string work = text;
    const double value = expr_evaluate(work, &error);
    if (error == EXPR_OK && !std::isfinite(value)) std::abort();  // a value must be a number
    std::string normal = text;
    expr_normalize(normal);
    expr_check_syntax(normal, &error);
    expr_scan_number(normal, &error);

    double out = 0;
    parse_double_or_default(text.c_str(), &out, 0.0);
    parse_decimal(text.c_str());
    char copy[64];
    parse_first_positive_number(text.c_str(), copy, sizeof copy);
    parse_length_dialog(*doc, text.c_str(), 0.0, data[0] & 2);
    return 0;
}
