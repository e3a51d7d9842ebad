// The user coordinate system of the Document (see ucs.h).
#include "input/ucs.h"

#include <cstdlib>
#include <cstring>

#include "foundation/vec_matrix.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "projectfile/services_used.h"

int input_ucs_enabled(Document* doc, int value) {
    // The previous state is folded to 0 or 1, because any non-zero on value counts as on.
    const int was = doc->ucs.on ? 1 : 0;
    if (value > 0)
        doc->ucs.on = 1;
    else if (value == 0)
        doc->ucs.on = 0;
    return was;
}

void input_ucs_to_world(const Document& doc, Point3* out, const Point3* in, int origin_flag) {
    if (!doc.ucs.on) {
        *out = *in;
        return;
    }
    // The origin is added after the rotation, so it is a world position. With an identity rotation
    // and origin (1,0,0), the input (2,0,0) with flag 1 gives (3,0,0); with flag 0x100 the low
    // byte is zero, so it gives (2,0,0).
    matrix_transform_vec3(out, doc.ucs.rotation, in);
    if (origin_flag & 0xFF) {
        out->x += doc.ucs.origin[0];
        out->y += doc.ucs.origin[1];
        out->z += doc.ucs.origin[2];
    }
}

void input_world_to_ucs(const Document& doc, Point3* out, const Point3* in, int origin_flag) {
    if (!doc.ucs.on) {
        *out = *in;
        return;
    }
    Point3 p = *in;
    // This reverses input_ucs_to_world: it removes the origin first, then applies the inverse
    // rotation.
    if (origin_flag & 0xFF) {
        p.x -= doc.ucs.origin[0];
        p.y -= doc.ucs.origin[1];
        p.z -= doc.ucs.origin[2];
    }
    matrix_transform_vec3(out, doc.ucs.inverse, &p);
}

void input_get_ucs_frame(const Document& doc, double* origin, double* rotation) {
    for (int i = 0; i < 3; ++i) origin[i] = doc.ucs.origin[i];
    for (int i = 0; i < 9; ++i) rotation[i] = doc.ucs.inverse[i];
}

void input_get_ucs_frame_to_world(const Document& doc, double* origin, double* rotation) {
    for (int i = 0; i < 3; ++i) origin[i] = doc.ucs.origin[i];
    for (int i = 0; i < 9; ++i) rotation[i] = doc.ucs.rotation[i];
}

void input_world_to_ucs_safe(const Document& doc, Point3* out, const Point3* in, int flag) {
    // Copying the input first means the conversion never reads a point that it has already partly
    // written.
    const Point3 p = *in;  // out may be in
    input_world_to_ucs(doc, out, &p, flag);
}

void input_ucs_to_world_safe(const Document& doc, Point3* out, const Point3* in, int flag) {
    const Point3 p = *in;  // out may be in
    input_ucs_to_world(doc, out, &p, flag);
}

void input_copy_ucs(Document* doc, const Document& source) {
    if (doc == &source) return;
    // The old list is freed before the assignment overwrites the pointer. The list is then reset
    // to null so the two documents never share one buffer.
    std::free(doc->ucs.list);
    doc->ucs = source.ucs;
    doc->ucs.list = nullptr;
    // A source without a list has no stored systems, whatever its count says.
    if (!source.ucs.list || source.ucs.stored_count < 0) doc->ucs.stored_count = 0;
    if (doc_alloc_ucs_records(doc) != 0) {
        doc->ucs.stored_count = 0;
        return;
    }
    // Entries are copied from index 1 onward, and only when records were made for a positive
    // count.
    if (doc->ucs.stored_count > 0)
        std::memcpy(doc->ucs.list + 1, source.ucs.list + 1,
                    sizeof(UcsEntry) * static_cast<size_t>(doc->ucs.stored_count));
}
