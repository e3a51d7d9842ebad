// Object groups.
#include "model/groups.h"

#include <cstdlib>

#include "model/attribute_columns.h"
#include "model/services_used.h"

void doc_free_group_tables(Document* doc) {
    GroupTable& g = doc->groups;
    doc_attr_free(&g.attributes);
    ogl2_group_caches_free_all(doc);
    std::free(g.gpu_caches);
    g.gpu_caches = nullptr;
    std::free(g.groups);
    g.groups = nullptr;
    std::free(g.own_coos);
    g.own_coos = nullptr;
    g.count = 0;
    g.capacity = 0;
    g.key_counter = 0;
    g.number_counter = 0;
}

int doc_group_count(Document* doc, int value) {
    if (value != -1) doc->groups.count = value;
    return doc->groups.count;
}

int doc_group_ref_point_total(const Document& doc) {
    const GroupTable& g = doc.groups;
    if (!g.refpts.counts) return 0;
    int total = 0;
    for (int i = 1; i <= g.count; ++i) total += g.refpts.counts[i] > 0 ? g.refpts.counts[i] : 0;
    return total;
}
