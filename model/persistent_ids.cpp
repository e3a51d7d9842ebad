// Persistent ids and the consistency check. See persistent_ids.h.
#include "model/persistent_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/program_log.h"
#include "foundation/ui_texts.h"
#include "model/part_table.h"

namespace {

// Highest of ids[1..count] as unsigned numbers; 0 without a column.
uint32_t highest_of(const int* ids, int count) {
    // Ids are compared as unsigned, so an id of -1 counts as the highest of all; index 0 of the
    // column is never read.
    uint32_t highest = 0;
    for (int i = 1; ids && i <= count; ++i) {
        const uint32_t v = static_cast<uint32_t>(ids[i]);
        if (v > highest) highest = v;
    }
    return highest;
}

// Highest reference-point id of the parts, leaving out `skip` (as unsigned).
uint32_t ref_point_highest(const Document& doc, bool skip_all_ones) {
    const RefPointTable& t = doc.part_refpts;
    uint32_t highest = 0;
    if (!t.counts || !t.ids) return 0;
    // Rows past the table's capacity are not read, even when the part count is larger.
    for (int p = 1; p <= doc.parts.count && p <= doc.parts.capacity; ++p) {
        const int* ids = t.ids[p];
        for (int j = 1; ids && j <= t.counts[p]; ++j) {
            const uint32_t v = static_cast<uint32_t>(ids[j]);
            // Leaving out -1 finds the highest other id, which is needed when -1 already holds the
            // top.
            if (skip_all_ones && v == 0xFFFFFFFFu) continue;
            if (v > highest) highest = v;
        }
    }
    return highest;
}

// The id after `highest` by `step`; when that wraps to 0 (the highest is -1),
// one above the highest other id, and never 0.
int next_id(uint32_t highest, uint32_t highest_other, int step) {
    // Worked: ids 5 and -1 give a highest of 0xFFFFFFFF; adding 1 wraps to 0, so the id is 5 + 1 =
    // 6. Step 0 over a highest of 0 also gives 0, and then 1.
    uint32_t id = highest + static_cast<uint32_t>(step);
    if (id == 0) id = highest_other + 1;
    // The sum wraps again only when the other highest is itself all ones; this line keeps 0 from
    // ever being handed out.
    if (id == 0) id = 1;
    return static_cast<int>(id);
}

// Callers reject INT32_MIN before calling, because its negation does not fit an int.
int magnitude(int v) {
    return v < 0 ? -v : v;
}

}  // namespace

// =============================================================================
// Highest ids
// =============================================================================

int doc_points_update_max_id(Document* doc) {
    // The cast keeps the bits of the unsigned value, so a highest of 0xFFFFFFFF is stored as -1.
    doc->points.max_id = static_cast<int>(highest_of(doc->points.ids, doc->points.count));
    return doc->points.max_id;
}

int doc_edges_update_max_id(Document* doc) {
    doc->edges.max_id = static_cast<int>(highest_of(doc->edges.ids, doc->edges.count));
    return doc->edges.max_id;
}

void doc_faces_update_max_id(Document* doc) {
    doc->faces.max_id = static_cast<int>(highest_of(doc->faces.ids, doc->faces.count));
}

int doc_ngo_update_max_id(Document* doc) {
    doc->ngos.max_id = static_cast<int>(highest_of(doc->ngos.attributes.ids, doc->ngos.count));
    return doc->ngos.max_id;
}

int doc_ref_point_id_max(const Document& doc) {
    return static_cast<int>(ref_point_highest(doc, false));
}

// The next reference-point id is worked out from the tables, not from this stored value.
void doc_set_ref_point_id_max(Document* doc, int id) {
    doc->refpoint_id_max = id;
}

int doc_next_ref_point_id(Document* doc, int step) {
    // Worked: a highest of 7 with step 3 gives 10, which is also stored.
    const uint32_t highest = ref_point_highest(*doc, false);
    const uint32_t other = highest == 0xFFFFFFFFu ? ref_point_highest(*doc, true) : highest;
    const int id = next_id(highest, other, step);
    // The highest id stays -1 when an id of -1 exists.
    const uint32_t stored =
        static_cast<uint32_t>(id) > highest ? static_cast<uint32_t>(id) : highest;
    doc_set_ref_point_id_max(doc, static_cast<int>(stored));
    return id;
}

// The stored part_id_max is used as it stands; the part ids are scanned only when it is -1.
// Worked: 41 gives 42, which is stored.
int doc_next_part_id(Document* doc) {
    const uint32_t highest = static_cast<uint32_t>(doc->part_id_max);
    uint32_t other = highest;
    if (highest == 0xFFFFFFFFu) {
        other = 0;
        const int* ids = doc->part_attributes.ids;
        for (int p = 1; ids && p <= doc->parts.count; ++p) {
            const uint32_t v = static_cast<uint32_t>(ids[p]);
            if (v != 0xFFFFFFFFu && v > other) other = v;
        }
    }
    const int id = next_id(highest, other, 1);
    // When the highest is -1, the new id lies below it and is not recorded here, so a second call
    // answers the same id unless the first has been put into a part's id column in between.
    if (static_cast<uint32_t>(id) > highest) doc->part_id_max = id;
    return id;
}

int doc_point_by_id(const Document& doc, int id) {
    const int* ids = doc.points.ids;
    // Only points inside some part's run are searched, each run clamped to 1..count; the first
    // match in part order wins.
    if (id == 0 || !ids || !doc.parts.entries) return 0;
    for (int p = 1; p <= doc.parts.count; ++p) {
        const PartEntry& e = doc.parts.entries[p];
        const int first = e.first_point < 1 ? 1 : e.first_point;
        const int last = e.last_point > doc.points.count ? doc.points.count : e.last_point;
        for (int pt = first; pt <= last; ++pt) {
            if (ids[pt] == id) return pt;
        }
    }
    return 0;
}

// =============================================================================
// Consistency check
// =============================================================================

int doc_check_parts(const Document& doc) {
    const int P = doc.points.count, E = doc.edges.count, F = doc.faces.count;
    // Missing entries are reported as part 1.
    if (doc.parts.count > 0 && !doc.parts.entries) return 1;
    for (int i = 1; i <= doc.parts.count; ++i) {
        const PartEntry& e = doc.parts.entries[i];
        // A part that lost all its points keeps the empty run first..first - 1.
        if (e.first_point < 1 || e.last_point < e.first_point - 1 || e.last_point > P) return i;
        // With first_edge 0 the upper bound is not tested; the next test decides whether such a
        // run is empty.
        if (e.first_edge != 0 && e.last_edge > E) return i;
        // A non-empty edge run must start at edge 1 or above; (0, 0) is empty.
        const bool edges_empty =
            e.last_edge < e.first_edge || (e.first_edge == 0 && e.last_edge == 0);
        if (!edges_empty && e.first_edge < 1) return i;
        // first_face must be 1 or more even when the face run is empty; the upper bound applies
        // only when last_face >= first_face.
        if (e.first_face < 1) return i;
        if (e.last_face >= e.first_face && e.last_face > F) return i;
    }
    return 0;
}

int doc_check_face_lists(const Document& doc) {
    // U is the number of used entries in the shared face index array; runs are 1-based within it.
    const int U = doc.faces.index_used;
    // Missing records while faces are present are reported as face 1.
    if (doc.faces.count > 0 && !doc.faces.records) return 1;
    for (int f = 1; f <= doc.faces.count; ++f) {
        const FaceRecord& r = doc.faces.records[f];
        if (r.count < 1 || r.start < 1 || r.start > U) return f;
        // Entries running past the used ones would be read from beyond them.
        if (static_cast<int64_t>(r.start) + r.count - 1 > U) return f;
    }
    return 0;
}

int doc_check_face_indices(const Document& doc) {
    const int P = doc.points.count, U = doc.faces.index_used;
    if (doc.faces.count > 0 && (!doc.faces.records || !doc.faces.indices)) return 1;
    for (int f = 1; f <= doc.faces.count; ++f) {
        const FaceRecord& r = doc.faces.records[f];
        // A run outside the used entries cannot be read: the face is invalid.
        if (r.count < 1 || r.start < 1 || static_cast<int64_t>(r.start) + r.count - 1 > U) return f;
        // Entries are signed point numbers: the sign is set aside, the magnitude must lie in 1..P,
        // and 0 and INT32_MIN are invalid.
        for (int k = r.start; k < r.start + r.count; ++k) {
            const int v = doc.faces.indices[k];
            if (v == 0 || v == INT32_MIN || magnitude(v) > P) return f;
        }
    }
    return 0;
}

int doc_check_edges(const Document& doc) {
    const EdgeTable& t = doc.edges;
    const int P = doc.points.count, F = doc.faces.count;
    // A missing column while edges are present is reported as edge 1.
    if (t.count > 0 && (!t.start || !t.end || !t.face1 || !t.face2)) return 1;
    auto bad_point = [P](int v) { return v == 0 || v == INT32_MIN || magnitude(v) > P; };
    for (int e = 1; e <= t.count; ++e) {
        if (bad_point(t.start[e]) || bad_point(t.end[e])) return e;
        // Face numbers may range from 0, meaning no face on that side, up to F.
        if (t.face1[e] < 0 || t.face1[e] > F || t.face2[e] < 0 || t.face2[e] > F) return e;
    }
    return 0;
}

namespace {

// The message naming the first finding, in the UI language.
void log_finding(const char* text) {
    // The message is passed as the argument of %s, so a percent sign in it is printed and not read
    // as a format.
    program_log().log_error("%s", text);
}

void log_element(int owner, int element, int in_part_id, int alone_id) {
    char text[1024];
    // An owner above 0 picks the text that takes the part and the element; otherwise the text
    // takes the element alone.
    if (owner > 0)
        std::snprintf(text, sizeof text, string_load_resource(in_part_id, nullptr, 0), owner,
                      element);
    else
        std::snprintf(text, sizeof text, string_load_resource(alone_id, nullptr, 0), element);
    log_finding(text);
}

}  // namespace

namespace {

bool parts_pass(Document* doc) {
    const int part = doc_check_parts(*doc);
    if (!part) return true;
    char text[1024];
    std::snprintf(text, sizeof text, string_load_resource(16957, nullptr, 0), part);
    log_finding(text);
    return false;
}

}  // namespace

int doc_check_consistency(Document* doc) {
    return doc_check_consistency_known(doc, false, false, false);
}

int doc_check_consistency_known(Document* doc, bool runs, bool elements, bool parts) {
    // When the check is switched off, nothing is checked and 0 is answered.
    if (!doc->settings.PruefeKvoGueltigkeit) return 0;
    if (!parts && !parts_pass(doc)) return -1;
    // With every run known to pass, the entries' check of a face would only
    // repeat the runs' check before it looks at the entries.
    int face = runs ? 0 : doc_check_face_lists(*doc);
    // When the runs failed, the entries are not looked at; with elements known, both the entries
    // and the edges are skipped.
    if (!face && !elements) face = doc_check_face_indices(*doc);
    if (face) {
        // The part that owns the face, found only now, chooses the text; only the first finding is
        // logged.
        log_element(doc_part_of_face(*doc, face), face, 16952, 16954);
        return -1;
    }
    if (const int edge = elements ? 0 : doc_check_edges(*doc)) {
        log_element(doc_part_of_edge(*doc, edge), edge, 16953, 16955);
        return -1;
    }
    return 0;
}
