// Covering ids of the faces' hatch records: the key of the coating style a
// face carries, 0 for none; and the covering texts of faces. The coating
// styles themselves are not kept yet: each covering text is held in a small
// table of this module under the key it was given, per Document, so that
// faces copied with their hatch entries share their covering's text.
#include <map>
#include <string>
#include <utility>

#include "drawing2d/hatch_styles.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"

namespace {

using CoveringKey = std::pair<const Document*, int>;

std::map<CoveringKey, std::string>& covering_texts() {
    static std::map<CoveringKey, std::string> texts;
    return texts;
}

}  // namespace

const char* hatch_face_pattern_file_by_key(const Document& doc, int face) {
    const int key = hatch_face_covering_id(doc, face);
    if (key == 0) return "";
    const auto found = covering_texts().find({&doc, key});
    return found == covering_texts().end() ? "" : found->second.c_str();
}

void hatch_set_face_covering_text(Document* doc, int face, const char* text) {
    if (!doc || face < 1 || face > doc->faces.count) return;
    if (!text || !*text) {
        hatch_set_face_covering_id(doc, face, 0);
        return;
    }
    const int key = hatch_next_style_key();
    covering_texts()[{doc, key}] = text;
    hatch_set_face_covering_id(doc, face, key);
}

void hatch_covering_texts_free() {
    covering_texts().clear();
}

int hatch_face_covering_id(const Document& doc, int face) {
    if (!doc.faces.hatch || face < 1 || face > doc.faces.count) return 0;
    return doc.faces.hatch[face].coveringId;
}

void hatch_set_face_covering_id(Document* doc, int face, int id) {
    if (face < 1 || face > doc->faces.count) return;
    // Faces without hatch entries carry no covering: 0 needs no entry.
    if (!doc->faces.hatch && (id == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face].coveringId = id;
}
