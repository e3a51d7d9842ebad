// Edge attributes and the router table. See edge_attributes.h.
#include "model/edge_attributes.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/geometry_tables.h"
#include "model/part_frame.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

// Resource number of the message that doc_fbl_append shows when the router table cannot grow.
constexpr int kInternalErrorText = 10100;

// Starts from a value-initialised record, so every field is zero, then sets router_int2 to -1. No
// other field of the empty record differs from zero.
EdgeAttributes make_empty() {
    EdgeAttributes e{};
    e.router_int2 = -1;
    return e;
}

// Built once, before any caller runs. doc_edge_attributes_empty hands out a reference to it, and
// clearing or allocating records copies it, so every fresh or cleared record holds the same
// values.
const EdgeAttributes empty_record = make_empty();

// The record of an edge (sign ignored); null without a table or out of range.
const EdgeAttributes* record_of(const Document& doc, int edge) {
    // The edge's sign is dropped, so edges -7 and 7 read the same record. Valid numbers run from 1
    // to doc.edges.count, and slot 0 is never handed out.
    const int e = edge < 0 ? -edge : edge;
    if (doc.edges.attributes == nullptr || e < 1 || e > doc.edges.count) return nullptr;
    return &doc.edges.attributes[e];
}

// The banding readers go through here, so an edge whose banding_present is 0 answers the empty
// value even if its banding fields still hold data.
const EdgeAttributes* banded(const Document& doc, int edge) {
    const EdgeAttributes* a = record_of(doc, edge);
    return a != nullptr && a->banding_present != 0 ? a : nullptr;
}

// Sets a switch; turning it on shows the attributes.
int set_switch(Document* doc, int* which, int value) {
    // Without a per-edge table nothing is stored and 0 is returned. Value -1 only reads. Value 1
    // also turns the display switch on, while 0 or any other value is stored without touching the
    // display.
    if (doc->edges.attributes == nullptr) return 0;
    if (value != -1) {
        *which = value;
        if (value == 1) doc->edge_attributes_display = 1;
    }
    return *which;
}

// Two entries match when both flags are equal and, on every one of the five layers, both doubles
// differ by at most geom_tolerance while both ints and the texts (compared over at most 128 bytes)
// are exactly equal.
bool equal_entries(const FblRecord& a, const FblRecord& b) {
    if (a.in_use != b.in_use || a.zero_flag != b.zero_flag) return false;
    for (int k = 0; k < kFblLayers; ++k) {
        if (std::fabs(a.first[k] - b.first[k]) > geom_tolerance) return false;
        if (std::fabs(a.second[k] - b.second[k]) > geom_tolerance) return false;
        if (a.first_int[k] != b.first_int[k] || a.second_int[k] != b.second_int[k]) return false;
        if (std::strncmp(a.text[k], b.text[k], sizeof a.text[k]) != 0) return false;
    }
    return true;
}

// Part 0 scans every edge from 1 to the edge count; otherwise only the part's own range is
// scanned, and a first edge below 1 ends the search with 0. The answer is the lowest-numbered edge
// of the line type, or 0, which is never an edge number.
int first_edge_of_linetype(const Document& doc, int part, int linetype) {
    int first = 1;
    int last = doc.edges.count;
    if (part != 0) {
        first = doc_part_first_edge(doc, part);
        last = doc_part_last_edge(doc, part);
        if (first < 1) return 0;
    }
    for (int e = first; e <= last; ++e) {
        if (doc_edge_linetype(doc, 0, e) == linetype) return e;
    }
    return 0;
}

}  // namespace

const EdgeAttributes& doc_edge_attributes_empty() {
    return empty_record;
}

// ---- switches --------------------------------------------------------------------------

int doc_edge_attributes_display(Document* doc, int value) {
    // Follows the same read-or-store rule as the other switches, but storing here leaves the
    // banding and router switches as they are.
    if (!doc->edges.attributes) return 0;
    if (value != -1) doc->edge_attributes_display = value;
    return doc->edge_attributes_display;
}

int doc_edge_banding_switch(Document* doc, int value) {
    return set_switch(doc, &doc->edge_banding_switch, value);
}

int doc_edge_attributes_enabled(Document* doc, int value) {
    return set_switch(doc, &doc->edge_router_switch, value);
}

int doc_edge_attribute_switches_update(Document* doc) {
    if (doc->edges.attributes == nullptr) return 0;
    // The display switch is cleared first, but the banding and router switches are only ever set
    // here, never cleared, so a switch that was on stays on even when no edge needs it.
    doc->edge_attributes_display = 0;
    // Edges are walked from last to first. Example: with the router switch off, edge 2 routed and
    // edge 1 banded, edge 2 sets router and display, then edge 1 sets banding and, finding router
    // on, returns 1 at once. If the router switch was already on, the first banded edge met
    // returns 1.
    for (int e = doc->edges.count; e >= 1; --e) {
        const EdgeAttributes& a = doc->edges.attributes[e];
        if (a.banding_present != 0) {
            doc->edge_banding_switch = 1;
            doc->edge_attributes_display = 1;
            if (doc->edge_router_switch) return 1;
        }
        if (a.router_kind > 0) {
            doc->edge_router_switch = 1;
            doc->edge_attributes_display = 1;
            if (doc->edge_banding_switch) return 1;
        }
    }
    return doc->edge_attributes_display;
}

// ---- readers ---------------------------------------------------------------------------

int doc_edge_has_attributes(const Document& doc, int edge) {
    const EdgeAttributes* a = record_of(doc, edge);
    // Passes banding_present through as stored, without folding it to 0 or 1.
    return a != nullptr ? a->banding_present : 0;
}

int doc_edge_has_router_path(const Document& doc, int edge) {
    const EdgeAttributes* a = record_of(doc, edge);
    return a != nullptr && a->router_kind > 0 ? 1 : 0;
}

int doc_edge_attribute_count(const Document& doc, int edge) {
    const EdgeAttributes* a = banded(doc, edge);
    return a != nullptr ? a->banding_count : 0;
}

const char* doc_edge_attribute_text(const Document& doc, int edge) {
    const EdgeAttributes* a = banded(doc, edge);
    return a != nullptr ? a->banding_text : "";
}

double doc_edge_attribute_value(const Document& doc, int edge) {
    const EdgeAttributes* a = banded(doc, edge);
    return a != nullptr ? a->banding_value : 0.0;
}

void doc_edge_attributes_copy(EdgeAttributes* target, const EdgeAttributes* source) {
    // A self-copy is skipped but the -5 to 10 rewrite still runs, so passing the same record twice
    // converts its code in place.
    if (target != source) *target = *source;
    if (target->code == -5) target->code = 10;
}

void doc_edge_attributes_clear(Document* doc, int edge) {
    const int e = edge < 0 ? -edge : edge;
    // Uses the same bounds as record_of: with no table, edge 0 or an edge beyond the count,
    // nothing happens.
    if (doc->edges.attributes == nullptr || e < 1 || e > doc->edges.count) return;
    doc->edges.attributes[e] = empty_record;
}

// ---- router table ----------------------------------------------------------------------

int doc_fbl_count(Document* doc, int count) {
    // Stores the count as given; the records buffer is not resized here.
    if (count != -1) doc->fbl_count = count;
    return doc->fbl_count;
}

int doc_fbl_append(Document* doc, const FblRecord* entry) {
    const int old = doc->fbl_count;
    void* grown = nullptr;
    // Entries are numbered from 1, so the buffer holds old + 2 records with slot 0 unused.
    // Example: with 3 entries it grows to 5 records, and the new entry lands at index 4. At the
    // limit no reallocation is tried, and the failure path is taken.
    if (old < kFblMaxEntries) {
        grown = std::realloc(doc->fbl_records, sizeof(FblRecord) * (static_cast<size_t>(old) + 2));
    }
    // A failed realloc leaves the old block in place, so the table keeps its entries and count,
    // and only the message is shown.
    if (grown == nullptr) {
        ui2_message_box(string_load_resource(kInternalErrorText, nullptr, 0));
        return old;
    }
    doc->fbl_records = static_cast<FblRecord*>(grown);
    doc->fbl_records[old + 1] = *entry;
    doc->fbl_count = old + 1;
    return doc->fbl_count;
}

int doc_fbl_find_or_append(Document* doc, const FblRecord* entry, int append) {
    // A linear scan from entry 1, so with duplicates in the table the lowest number wins. A null
    // buffer counts as an empty table whatever the count says.
    for (int i = 1; i <= doc->fbl_count && doc->fbl_records != nullptr; ++i) {
        if (equal_entries(doc->fbl_records[i], *entry)) return i;
    }
    if (!append) return 0;
    const int old = doc->fbl_count;
    const int count = doc_fbl_append(doc, entry);
    // A table that could not grow has no entry for it: the old count would
    // name another edge's entry.
    return count > old ? count : 0;
}

void doc_edge_router_register(Document* doc, int edge) {
    const int e = edge < 0 ? -edge : edge;
    if (doc->edges.attributes == nullptr || e < 1 || e > doc->edges.count) return;
    EdgeAttributes& a = doc->edges.attributes[e];
    // Edges of router kind 0 or 1, and edges that already hold an entry number, are left alone, so
    // registering an edge again never adds a second entry.
    if (a.router_entry != 0 || a.router_kind == 0 || a.router_kind == 1) return;
    // Only layer 0 is filled. The other four layers stay zero from value initialisation and take
    // part in the comparison as zeros.
    FblRecord entry{};
    entry.in_use = 1;
    entry.zero_flag = std::fabs(a.router_value) < geom_tolerance ? 1 : 0;
    entry.first[0] = a.router_value;
    entry.second[0] = 0.0;
    entry.first_int[0] = a.router_int1;
    entry.second_int[0] = a.router_int2;
    std::memcpy(entry.text[0], a.router_text, sizeof entry.text[0]);
    // The text is copied over the full layer width and then cut at its last byte, so the stored
    // text always ends within its 128 bytes.
    entry.text[0][sizeof entry.text[0] - 1] = '\0';
    // Equal entries are shared: two edges with the same value, ints and text get the same entry
    // number.
    const int number = doc_fbl_find_or_append(doc, &entry, 1);
    // The table may have moved; the edge record has not.
    doc->edges.attributes[e].router_entry = number;
}

// ---- reference edges -------------------------------------------------------------------

int doc_edge_is_linetype_19(const Document& doc, int edge) {
    // The sign is stripped before the line type is read.
    return doc_edge_linetype(doc, 0, edge < 0 ? -edge : edge) == 19 ? 1 : 0;
}

int doc_edge_is_linetype_20(const Document& doc, int edge) {
    return doc_edge_linetype(doc, 0, edge < 0 ? -edge : edge) == 20 ? 1 : 0;
}

int doc_part_find_reference_edge(ReferenceEdgeQuery query) {
    const Document& doc = *query.doc;
    *query.edge = 0;
    // Line type 19 anywhere in the range wins over a type-20 edge, even one with a lower number.
    if (const int e = first_edge_of_linetype(doc, query.part, 19)) {
        *query.edge = e;
        return 1;
    }
    if (const int e = first_edge_of_linetype(doc, query.part, 20)) {
        *query.edge = e;
        return 2;
    }
    // The face fallback needs a real part, so part 0 with use_faces set still answers 0.
    if (query.use_faces && query.part != 0) {
        int largest = 0, opposite = 0;
        doc_part_largest_opposite_faces(query.doc, query.part, &largest, &opposite, 0);
        if (largest != 0) {
            const int first = doc_part_first_edge(doc, query.part);
            const int last = doc_part_last_edge(doc, query.part);
            // Clamped to 1 so that no edge 0 is scanned. An edge that borders the largest face on
            // either side counts, and the lowest such edge is taken.
            for (int e = std::max(first, 1); e <= last; ++e) {
                int f1 = 0, f2 = 0;
                doc_edge_faces(doc, 0, e, &f1, &f2);
                if (f1 == largest || f2 == largest) {
                    *query.edge = e;
                    return 3;
                }
            }
        }
    }
    return 0;
}

void doc_edge_attributes_detect(Document* doc, int /*flag*/) {
    // The flag plays no part; the only work is deriving the switches.
    doc_edge_attribute_switches_update(doc);
}

void doc_edge_coating_from_attributes(Document* /*doc*/, int /*edge*/) {}

void doc_fbl_replace_from(Document* doc, const Document& source) {
    // Replacing a table with itself returns early; otherwise the entries about to be copied would
    // be freed first.
    if (doc == &source) return;
    std::free(doc->fbl_records);
    doc->fbl_records = nullptr;
    doc->fbl_count = 0;
    // Entries are appended one at a time through doc_fbl_append, so they keep their numbers as
    // long as every growth succeeds. A failed growth shows the message, and the loop goes on with
    // the later entries.
    for (int i = 1; source.fbl_records && i <= source.fbl_count; ++i)
        doc_fbl_append(doc, &source.fbl_records[i]);
}
