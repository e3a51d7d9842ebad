// Non-geometric objects. See ngo_table.h.
#include "model/ngo_table.h"

#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/column_storage.h"

namespace {

using column_storage::grow_column;

// Objects are numbered 1..count; slot 0 and the spare slots up to the capacity count as absent.
bool bad_object(const Document& doc, int object) {
    return object < 1 || object > doc.ngos.count;
}

// Passes only the object and the change mask to doc_ngo_changed, all other arguments 0.
void announce(Document* doc, int object, uint32_t ngo_mask) {
    doc_ngo_changed(doc, object, 0, 0, ngo_mask, 0, 0);
}

// Reads when value is -1 and otherwise stores value first, so doc_ngo_count(doc, 5) sets the count
// to 5 and returns 5, while doc_ngo_count(doc, -1) only returns it.
int get_set(int& field, int value) {
    if (value != -1) field = value;
    return field;
}

}  // namespace

int doc_ngo_count(Document* doc, int value) {
    return get_set(doc->ngos.count, value);
}
int doc_ngo_capacity(Document* doc, int value) {
    return get_set(doc->ngos.capacity, value);
}

int doc_grow_ngo_layers(Document* doc, int n) {
    return grow_column(doc->ngos.layers, n);
}
int doc_grow_ngo_int_attr(Document* doc, int n) {
    return grow_column(doc->ngos.int_attrs, n);
}

int doc_grow_ngo_int_arrays(Document* doc, int n) {
    // The layers column grows first; when it fails the int attributes are not tried and -1 is
    // returned.
    if (doc_grow_ngo_layers(doc, n) < 0) return -1;
    return doc_grow_ngo_int_attr(doc, n);
}

int doc_grow_ngos(Document* doc, int n) {
    NgoTable& t = doc->ngos;
    if (n < 0) return -1;
    // Columns are asked for capacity + n + 4 entries while the capacity itself rises only by n;
    // capacity 10 and n 3 ask for 17 and leave capacity 13.
    const int room = t.capacity + n + 4;
    if (doc_grow_ngo_int_arrays(doc, room) < 0) return -1;
    // The attribute resize keeps a column that cannot grow at its old size:
    // only the key columns are sure to exist afterwards.
    doc_attr_resize_present(&t.attributes, room, 0);
    if (!t.attributes.ids || !t.attributes.group_keys) return -1;
    t.capacity += n;
    // Every slot after count up to the new capacity is reset, including those between count and
    // the old capacity: attribute defaults, the document's current layer and int attribute 0.
    for (int i = t.count + 1; i <= t.capacity; ++i) {
        doc_attr_defaults(i, t.capacity, &t.attributes);
        t.layers[i] = doc_current_layer(*doc);
        t.int_attrs[i] = 0;
    }
    return 0;
}

int doc_ngo_layer(const Document& doc, int object) {
    // A missing object or column reads as layer 1 here and int attribute 1 below, but as id 0 and
    // group key 0.
    if (bad_object(doc, object) || !doc.ngos.layers) return 1;
    return doc.ngos.layers[object];
}

int doc_ngo_int_attr(const Document& doc, int object) {
    if (bad_object(doc, object) || !doc.ngos.int_attrs) return 1;
    return doc.ngos.int_attrs[object];
}

int doc_ngo_id(const Document& doc, int object) {
    if (bad_object(doc, object) || !doc.ngos.attributes.ids) return 0;
    return doc.ngos.attributes.ids[object];
}

int doc_ngo_group_key(const Document& doc, int object) {
    if (bad_object(doc, object) || !doc.ngos.attributes.group_keys) return 0;
    return doc.ngos.attributes.group_keys[object];
}

int doc_ngo_index_by_id(const Document& doc, int id) {
    const int* ids = doc.ngos.attributes.ids;
    // Id 0 is never looked up; the scan over 1..count returns the first match, or 0 when none.
    if (id == 0 || !ids) return 0;
    for (int i = 1; i <= doc.ngos.count; ++i) {
        if (ids[i] == id) return i;
    }
    return 0;
}

int doc_ngo_set_layer(Document* doc, int object, int layer) {
    if (bad_object(*doc, object)) return 0;
    // A missing layers column is created with capacity + 1 entries so that index capacity fits;
    // its negative growth code is returned.
    if (!doc->ngos.layers) {
        const int rc = doc_grow_ngo_layers(doc, doc->ngos.capacity + 1);
        if (rc < 0) return rc;
    }
    doc->ngos.layers[object] = layer;
    announce(doc, object, 0x40);
    return 0;
}

void doc_ngo_set_id(Document* doc, int object, int id) {
    if (bad_object(*doc, object)) return;
    // The parts lists drop the item under its old id, then insert it anew.
    if (doc_ngo_id(*doc, object) != 0) announce(doc, object, 0x8);
    // When the attribute setter fails, the 0x10 notice that reinserts the item is not sent.
    if (doc_attr_set_id(&doc->ngos.attributes, doc->ngos.capacity, object, id) < 0) return;
    announce(doc, object, 0x10);
}

void doc_ngo_set_group_key(Document* doc, int object, int key) {
    if (bad_object(*doc, object)) return;
    if (doc_attr_set_group_key(&doc->ngos.attributes, doc->ngos.capacity, object, key) < 0) return;
    announce(doc, object, 0x1);
}

void doc_ngo_set_int_attr(Document* doc, int object, int value) {
    if (bad_object(*doc, object)) return;
    // Creates a missing column as for layers, but a growth failure returns silently with no
    // notice.
    if (!doc->ngos.int_attrs && doc_grow_ngo_int_attr(doc, doc->ngos.capacity + 1) < 0) return;
    doc->ngos.int_attrs[object] = value;
    announce(doc, object, 0x4);
}
