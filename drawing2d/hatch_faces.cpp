// The hatch of each face: its entry in the Document's face-entry array, the
// style and pattern reached through it, the longest edge as the reference
// of hatches measured from it, and the creation of styles from the hatch
// dialog's values and their assignment to faces.
#include <cmath>
#include <cstring>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/string_utils.h"
#include "input/prompts.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "views/view_services.h"

namespace {

// The entry is handed out writable even for a const Document, so the lookups below can store their
// cached slots in it. The answer is null when there is no entry array or the face is outside
// 1..count.
FaceHatchEntry* entry_of(const Document& doc, int face) {
    if (!doc.faces.hatch || face < 1 || face > doc.faces.count) return nullptr;
    return &doc.faces.hatch[face];
}

}  // namespace

// ---- entries ----------------------------------------------------------------------------

int hatch_face_hatch_key(const Document& doc, int face) {
    const FaceHatchEntry* e = entry_of(doc, face);
    // A face without an entry reads as key 0, not hatched.
    return e ? e->hatchKey : 0;
}

void hatch_set_face_hatch_key(Document* doc, int face, int key) {
    if (face < 1 || face > doc->faces.count) return;
    // Faces without entries read as not hatched: 0 needs no entry.
    if (!doc->faces.hatch && (key == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    FaceHatchEntry& e = doc->faces.hatch[face];
    e.hatchKey = key;
    // The cached style and pattern slots belong to the old key, so they are cleared and the next
    // lookup searches again.
    e.styleSlot = 0;
    e.patternSlot = 0;
}

void hatch_clear_face_entry(Document* doc, int face) {
    // This is bounded by capacity rather than count, so spare entries past the used faces can be
    // reset too.
    if (face >= 1 && face <= doc->faces.capacity && doc->faces.hatch)
        doc->faces.hatch[face] = FaceHatchEntry{};
}

void hatch_face_entry_init(FaceHatchEntry* entry, int hatch_key, int covering_id, int style_slot,
                           int pattern_slot) {
    entry->hatchKey = hatch_key;
    entry->coveringId = covering_id;
    entry->styleSlot = style_slot;
    entry->patternSlot = pattern_slot;
}

void hatch_copy_face_entry(Document* doc, int target, int source) {
    FaceTable& t = doc->faces;
    // Both faces must lie within capacity and the entry array must exist, or nothing is copied.
    // The cached slots are copied along with the keys.
    if (!t.hatch || target < 1 || target > t.capacity || source < 1 || source > t.capacity) return;
    const FaceHatchEntry& s = t.hatch[source];
    hatch_face_entry_init(&t.hatch[target], s.hatchKey, s.coveringId, s.styleSlot, s.patternSlot);
}

void hatch_face_entry_default(Document* doc, const FaceHatchEntry* source, int source_face,
                              int face) {
    if (face < 1 || face > doc->faces.capacity) return;
    // A source entry counts only when it carries a hatch key or a covering id. Only then is an
    // entry array allocated for a Document that has none.
    const bool keyed = source && source_face >= 1 &&
                       (source[source_face].hatchKey || source[source_face].coveringId);
    // A default entry needs no hatch entries where the faces have none.
    if (!doc->faces.hatch && (!keyed || doc_faces_alloc_hatch(doc) != 0)) return;
    FaceHatchEntry& e = doc->faces.hatch[face];
    // With a source, its whole entry is copied, slots included; without one, the entry becomes all
    // zero.
    if (source && source_face >= 1) {
        const FaceHatchEntry& s = source[source_face];
        hatch_face_entry_init(&e, s.hatchKey, s.coveringId, s.styleSlot, s.patternSlot);
    } else {
        hatch_face_entry_init(&e, 0, 0, 0, 0);
    }
}

void hatch_clear_part_face_cache(Document* doc, int part) {
    if (!doc || !doc->faces.hatch) return;
    const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
    // Zeroing edgeSlot makes hatch_face_reference_edge search for each face's longest edge again.
    // The loop stops at the first face outside 1..count and does not run at all when first is
    // below 1.
    for (int f = first; f >= 1 && f <= last && f <= doc->faces.count; ++f)
        doc->faces.hatch[f].edgeSlot = 0;
}

// ---- style and pattern of a face -----------------------------------------------------------

int hatch_face_style(const Document& doc, int face) {
    FaceHatchEntry* e = entry_of(doc, face);
    if (!e || e->hatchKey == 0) return 0;
    // The cached slot is used only while it is in range and the style there still has the face's
    // key; otherwise the key is searched for and the slot updated.
    const int slot = e->styleSlot;
    if (slot >= 1 && slot <= doc.hatch_style_count && doc.hatch_styles &&
        doc.hatch_styles[slot].key == e->hatchKey)
        return slot;
    const int found = hatch_find_style(doc, e->hatchKey);
    // A key with no style answers 0 and leaves the cache as it was.
    if (found < 1) return 0;
    e->styleSlot = found;
    return found;
}

int hatch_face_type(const Document& doc, int face) {
    // Each of these accessors passes the face's style slot to the style table's reader, or 0 when
    // the face has none.
    return hatch_style_type(doc, hatch_face_style(doc, face));
}
int hatch_face_flags(const Document& doc, int face) {
    return hatch_style_flags(doc, hatch_face_style(doc, face));
}
int hatch_face_relative_mode(const Document& doc, int face) {
    return hatch_style_mode(doc, hatch_face_style(doc, face));
}
double hatch_face_angle(const Document& doc, int face) {
    return hatch_style_angle(doc, hatch_face_style(doc, face));
}
double hatch_face_spacing(const Document& doc, int face) {
    return hatch_style_spacing(doc, hatch_face_style(doc, face));
}
int hatch_face_pen(const Document& doc, int face) {
    return hatch_style_pen(doc, hatch_face_style(doc, face));
}
int hatch_face_linetype(const Document& doc, int face) {
    // A face outside the Document's range answers 1 without looking at any style.
    if (face < 1 || face > doc.faces.count) return 1;
    return hatch_style_linetype(doc, hatch_face_style(doc, face));
}

namespace {

// Index of the pattern with the key, through and into the face's slot.
int pattern_through_slot(const Document& doc, FaceHatchEntry* e, int key) {
    // The cache rule is the same as for the style slot: the slot is kept while it still points at
    // a pattern with this key. e must not be null.
    const int slot = e->patternSlot;
    if (slot >= 1 && slot <= doc.hatch_pattern_count && doc.hatch_patterns &&
        doc.hatch_patterns[slot].key == key)
        return slot;
    const int found = hatch_find_pattern(doc, key);
    if (found >= 1) e->patternSlot = found;
    return found;
}

}  // namespace

int hatch_face_pattern(const Document& doc, int face) {
    const int style = hatch_face_style(doc, face);
    if (style < 1) return 0;
    const int key = doc.hatch_styles[style].patternKey;
    // Keys of 0 or below are answered as they are, without a pattern lookup.
    if (key <= 0) return key;
    // A style of 1 or more implies the face has an entry, so the pointer passed on is not null.
    return pattern_through_slot(doc, entry_of(doc, face), key);
}

const char* hatch_face_pattern_file(const Document& doc, int face) {
    const int pattern = hatch_face_pattern(doc, face);
    return pattern >= 1 ? hatch_pattern_first_file(doc, pattern) : "";
}

int hatch_face_coating_pattern_key(const Document& doc, int face) {
    const FaceHatchEntry* e = entry_of(doc, face);
    // The covering id is itself a style key, and the coating's pattern key is that style's pattern
    // key.
    if (!e || e->coveringId == 0) return 0;
    const HatchStyle* s = hatch_style_record_by_key(doc, e->coveringId);
    return s ? s->patternKey : 0;
}

const char* hatch_face_pattern_file_by_key(const Document& doc, int face) {
    const int key = hatch_face_coating_pattern_key(doc, face);
    if (key <= 0) return "";
    // A positive key implies the face has an entry, and the lookup goes through the same
    // patternSlot that hatch_face_pattern uses.
    const int pattern = pattern_through_slot(doc, entry_of(doc, face), key);
    return pattern >= 1 ? hatch_pattern_first_file(doc, pattern) : "";
}

int hatch_face_covering_id(const Document& doc, int face) {
    const FaceHatchEntry* e = entry_of(doc, face);
    return e ? e->coveringId : 0;
}

void hatch_set_face_covering_id(Document* doc, int face, int id) {
    if (face < 1 || face > doc->faces.count) return;
    // Faces without hatch entries carry no covering: 0 needs no entry.
    if (!doc->faces.hatch && (id == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face].coveringId = id;
}

// ---- longest edge -------------------------------------------------------------------------

int hatch_face_reference_edge(const Document& doc, int face, double start[3], double direction[3]) {
    // The answer is 0 for a face outside 1..count with the outputs untouched, -1 when the face has
    // no usable references, -2 for a zero-length edge, and 0 with a unit direction otherwise.
    if (face < 1 || face > doc.faces.count) return 0;
    int count = 0;
    const int* refs = doc_face_index_list_and_count(doc, 0, face, &count);
    if (!refs || count < 1 || (count < 3 && refs[0] <= 0)) return -1;
    // refs is 0-based here: reference i of the face is refs[i - 1].
    auto ref = [&](int i) { return refs[i - 1]; };
    auto point = [&](int i) {
        Point3 p{};
        doc_point_xyz(doc, 0, std::abs(ref(i)), &p);
        return p;
    };
    FaceHatchEntry* e = entry_of(doc, face);
    // The edge found is cached in edgeSlot, and a slot outside 1..count is searched for again.
    int slot = e ? e->edgeSlot : 0;
    if (slot < 1 || slot > count) {
        slot = 1;
        double best = -1;
        // Only the first contour is searched, since the loop stops at the first non-positive
        // reference. Edge i runs from point i to point i % count + 1, so with four references edge
        // 4 closes back to point 1.
        for (int i = 1; i <= count && ref(i) > 0; ++i) {
            const Point3 a = point(i), b = point(i % count + 1);
            const double d = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            if (d > best) {
                best = d;
                slot = i;
            }
        }
        if (e) e->edgeSlot = slot;
    }
    const Point3 a = point(slot), b = point(slot % count + 1);
    start[0] = a.x;
    start[1] = a.y;
    start[2] = a.z;
    direction[0] = b.x - a.x;
    direction[1] = b.y - a.y;
    direction[2] = b.z - a.z;
    const double length = std::hypot(direction[0], direction[1], direction[2]);
    if (length < geom_tolerance) return -2;
    // For an edge from (0,0,0) to (3,4,0), the length 5 gives direction (0.6, 0.8, 0).
    for (int k = 0; k < 3; ++k) direction[k] /= length;
    return 0;
}

// ---- creation and assignment -----------------------------------------------------------------

namespace {

// The working records of one find-or-create; freed on every way out.
struct Working {
    // Working owns the pattern record, set up in the constructor and freed in the destructor, so
    // every return in the callers frees it. Copying is deleted to keep a single owner.
    HatchStyle style{};
    Drawing2D pattern;
    Working() { hatch_pattern_init(&pattern); }
    ~Working() { hatch_pattern_free(&pattern); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    // One file entry named `name`, nothing else.
    bool one_file(const char* name) {
        // File entries are numbered from 1, so the single name goes to fileNames[1], cut to fit.
        if (hatch_pattern_alloc(0, 0, 1, 0, &pattern) != 0) return false;
        pattern.fileCount = 1;
        string_copy_bounded(pattern.fileNames[1], name, sizeof pattern.fileNames[1]);
        return true;
    }
};

// Finds an equal style (and pattern) in the Document, appending what is
// missing; the style's key, or 0 when an append fails.
int find_or_append(Document* doc, Working& w, bool with_pattern) {
    int pattern_index = 0;
    // When pattern_index comes back set, that existing pattern is reused rather than appended.
    const int found = hatch_find_equal(
        1, &pattern_index, &w.style, with_pattern ? &w.pattern : nullptr, doc->hatch_style_count,
        doc->hatch_styles, doc->hatch_pattern_count, doc->hatch_patterns);
    // An equal style already present is shared: its key is answered and nothing is appended.
    if (found >= 1) return doc->hatch_styles[found].key;
    if (with_pattern && pattern_index == 0) {
        pattern_index = hatch_pattern_append(doc, &w.pattern);
        // A failed pattern append answers 0, which the callers store as not hatched.
        if (pattern_index < 1) return 0;
    }
    // Styles without a pattern get pattern key 0.
    w.style.patternKey = pattern_index >= 1 ? doc->hatch_patterns[pattern_index].key : 0;
    const int appended = hatch_style_append(doc, &w.style);
    return appended >= 1 ? doc->hatch_styles[appended].key : 0;
}

}  // namespace

int hatch_style_find_or_create(Document* doc, const HatchDialogValues* values) {
    // Type 0 means no hatch and answers key 0.
    if (!doc || !values || values->type == 0) return 0;
    Working w;
    w.style.type = values->type;
    w.style.angle = values->angle;
    w.style.spacing = values->distance;
    w.style.lineType = values->linetype;
    w.style.pen = values->pen;
    w.style.relativeToLongestEdge = values->align_to_longest_edge;
    w.style.objectUnits = values->object_units;
    char file[260];
    string_copy_bounded(file, values->file_name, sizeof file);
    bool with_pattern = false;
    switch (values->type) {
        case 5:
            // Solid hatches always use line type 1, whatever the dialog held.
            w.style.lineType = 1;
            break;
        case 6: {
            if (!*file || hatch_load_pattern_from_file(file, &w.pattern) != 0) return 0;
            // A pattern file is accepted only when its first file box has a width and a height
            // beyond geom_tolerance; any other load answers 0.
            const double width =
                w.pattern.fileBoxes && w.pattern.fileCount >= 1 ? w.pattern.fileBoxes[1][1] : 0.0;
            const double height =
                w.pattern.fileBoxes && w.pattern.fileCount >= 1 ? w.pattern.fileBoxes[1][3] : 0.0;
            if (!(std::fabs(width) > geom_tolerance && std::fabs(height) > geom_tolerance))
                return 0;
            with_pattern = true;
            break;
        }
        case 8:
            // A bitmap hatch needs a non-empty file name.
            if (!*file || !w.one_file(file)) return 0;
            with_pattern = true;
            break;
        case 9:
            // Type 9 stores the name as its single file entry and, unlike type 8, accepts an empty
            // one.
            if (!w.one_file(file)) return 0;
            with_pattern = true;
            break;
        default:
            break;
    }
    return find_or_append(doc, w, with_pattern);
}

int hatch_assign_to_faces(Document* doc, const HatchDialogValues* values, const IntList* faces) {
    // When no style can be made, the key is 0 and the listed faces become unhatched. faces->items
    // is read from 1 to count, and views are redrawn in every case.
    const int key = hatch_style_find_or_create(doc, values);
    if (faces && faces->items)
        for (int i = 1; i <= faces->count; ++i) hatch_set_face_hatch_key(doc, faces->items[i], key);
    view_redraw_all(doc);
    view_update_all();
    return 0;
}

void hatch_set_face_from_values(Document* doc, int face, int part, int type, int object_units,
                                double angle, double spacing, int line_type, int pen) {
    if (!doc || face < 1 || face > doc->faces.count) return;
    // Type 10 takes the part's core hatch key when the part has a non-zero one, and otherwise
    // falls back to type 0.
    if (type == 10) {
        const int core = part >= 1 ? doc_part_core_hatch(*doc, part) : 0;
        if (core != 0) {
            hatch_set_face_hatch_key(doc, face, core);
            return;
        }
        type = 0;
    }
    Working w;
    w.style.type = type;
    w.style.objectUnits = object_units;
    w.style.angle = angle;
    w.style.spacing = spacing;
    w.style.lineType = line_type;
    w.style.pen = pen;
    // The style is found or appended without a pattern, and its key, 0 on failure, is set on the
    // face.
    hatch_set_face_hatch_key(doc, face, find_or_append(doc, w, false));
}

void hatch_set_face_covering_text(Document* doc, int face, const char* text) {
    if (!doc || face < 1 || face > doc->faces.count) return;
    HatchDialogValues values{};
    // The covering text is kept as a type 9 style whose single file entry is the text, with a null
    // text counting as empty. The face's covering id becomes that style's key.
    values.type = 9;
    string_copy_bounded(values.file_name, text ? text : "", sizeof values.file_name);
    hatch_set_face_covering_id(doc, face, hatch_style_find_or_create(doc, &values));
}

int hatch_choose_file(int bitmap, char file[260]) {
    input_prompt1_set_id(16097);
    char path[260] = {};
    // bitmap chooses the file dialog's arguments. A result below 1 counts as cancelled and answers
    // -1, leaving file unchanged.
    const int chosen =
        dlg_file_open(bitmap ? 51 : 19, bitmap ? 28 : 1, bitmap ? 1 : 0, path, nullptr);
    input_prompt1_clear();
    if (chosen < 1) return -1;
    // file must hold 260 bytes, and the chosen path is copied bounded to that size.
    string_copy_bounded(file, path, 260);
    return 0;
}
