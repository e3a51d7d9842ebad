// Texture frames (see texture_frame.h). No display material carries a
// mapping yet, so no part gets texture coordinates.
#include "ogl2/texture_frame.h"

int ogl2_texture_frame_setup(Document* /*doc*/, int /*part*/, TextureFrame* frame) {
    *frame = TextureFrame{};
    return 1;
}

void ogl2_face_texture_coords(const TextureFrame* /*frame*/, const double* /*p0*/,
                              const double* /*p1*/, const double* /*p2*/, float uv0[2],
                              float uv1[2], float uv2[2]) {
    uv0[0] = uv0[1] = uv1[0] = uv1[1] = uv2[0] = uv2[1] = 0.0f;
}
