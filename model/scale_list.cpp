// The Document's list of drawing scales: values ascending, each with the time
// of its last use (-1 for the built-in scales). Entries are 1-based; the
// arrays are malloc'd, since the Document's clean-up frees them with free().
#include <cstdint>
#include <cstdlib>

#include "model/document.h"
#include "model/scales_images.h"

namespace {
constexpr double kBuiltin[15] = {1, 2, 2.5, 5, 10, 15, 20, 25, 30, 33.33, 40, 50, 75, 100, 125};
}

int doc_scale_list_resize(Document* doc, int n) {
    if (n < 0) return KV_BAD_ARG;
    ScaleList& s = doc->scales;
    const size_t slots = static_cast<size_t>(n) + 1;
    auto* values = static_cast<double*>(std::realloc(s.values, slots * sizeof(double)));
    if (!values) return KV_FAIL;
    s.values = values;
    auto* times = static_cast<int64_t*>(std::realloc(s.use_order, slots * sizeof(int64_t)));
    if (!times) return KV_FAIL;
    s.use_order = times;
    for (int i = s.count + 1; i <= n; ++i) {
        s.values[i] = 0;
        s.use_order[i] = -1;
    }
    s.values[0] = 0;
    s.use_order[0] = -1;
    s.count = n;
    return KV_OK;
}

void doc_scale_list_defaults(Document* doc) {
    doc->scales.count = 0;
    if (doc_scale_list_resize(doc, 15) != KV_OK) return;
    for (int i = 1; i <= 15; ++i) {
        doc->scales.values[i] = kBuiltin[i - 1];
        doc->scales.use_order[i] = -1;
    }
}

int doc_scale_list_count(const Document& doc) {
    return doc.scales.count;
}

void doc_scale_list_set_value(Document* doc, int i, double value) {
    if (i < 1 || i > doc->scales.count) return;
    doc->scales.values[i] = value;
}

void doc_scale_list_set_time(Document* doc, int i, double time) {
    if (i < 1 || i > doc->scales.count) return;
    doc->scales.use_order[i] = time < 0 ? -1 : static_cast<int64_t>(time);
}
