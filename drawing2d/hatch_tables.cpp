// Hatch styles and patterns of the Document. The 2D drawing does not keep
// style or pattern records yet: the tables stay empty, so a loaded project
// brings none and the faces keep their hatch entries as read.
#include "model/document.h"
#include "model/geometry_tables.h"
#include "projectfile/services_used.h"

void hatch_face_entry_default(Document* doc, const FaceHatchEntry* source, int source_face,
                              int face) {
    if (face < 1 || face > doc->faces.capacity) return;
    const bool keyed = source && source_face >= 1 &&
                       (source[source_face].hatchKey || source[source_face].coveringId);
    // A default entry needs no hatch entries where the faces have none.
    if (!doc->faces.hatch && (!keyed || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face] = source && source_face >= 1 ? source[source_face] : FaceHatchEntry{};
    // The lookup hints name slots of the source's tables: look them up again.
    doc->faces.hatch[face].styleSlot = 0;
    doc->faces.hatch[face].patternSlot = 0;
    doc->faces.hatch[face].edgeSlot = 0;
}

void hatch_release_pattern_displays(Document* /*doc*/) {}

const Drawing2D* hatch_pattern_at(const Drawing2D* /*patterns*/, int /*i*/) {
    return nullptr;
}
const HatchStyle* hatch_style_at(const HatchStyle* /*styles*/, int /*i*/) {
    return nullptr;
}
HatchStyle* hatch_style_at_mut(HatchStyle* /*styles*/, int /*i*/) {
    return nullptr;
}
int hatch_pattern_key(const Drawing2D* /*pattern*/) {
    return 0;
}
int hatch_style_key(const HatchStyle* /*style*/) {
    return 0;
}
int hatch_style_pattern(const HatchStyle* /*style*/) {
    return 0;
}
void hatch_style_set_pattern(HatchStyle* /*style*/, int /*key*/) {}
int hatch_pattern_equal(int /*flag*/, const Drawing2D* a, const Drawing2D* b) {
    return a == b ? 1 : 0;
}
int hatch_style_equal(int /*flag*/, const HatchStyle* a, const HatchStyle* b) {
    return a == b ? 1 : 0;
}
int hatch_pattern_append(Document* /*doc*/, const Drawing2D* /*pattern*/) {
    return -1;
}
int hatch_style_append(Document* /*doc*/, const HatchStyle* /*style*/) {
    return -1;
}

int hatch_face_hatch_key(const Document& doc, int face) {
    if (!doc.faces.hatch || face < 1 || face > doc.faces.count) return 0;
    return doc.faces.hatch[face].hatchKey;
}

void hatch_set_face_hatch_key(Document* doc, int face, int key) {
    if (face < 1 || face > doc->faces.count) return;
    if (!doc->faces.hatch && (key == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face].hatchKey = key;
}
