// Edge attributes and the router table.
#include "model/edge_attributes.h"

namespace {

EdgeAttributes make_empty() {
    EdgeAttributes e{};
    e.router_int2 = -1;
    return e;
}

const EdgeAttributes empty_record = make_empty();

}  // namespace

const EdgeAttributes& doc_edge_attributes_empty() { return empty_record; }

int doc_edge_attributes_display(Document* doc, int value) {
    if (!doc->edges.attributes) return 0;
    if (value != -1) doc->edge_attributes_display = value;
    return doc->edge_attributes_display;
}
