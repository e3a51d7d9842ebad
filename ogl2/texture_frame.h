// Where a textured material sits on a part: the part's texture frame and the
// texture coordinates of a triangle in it. Until display materials carry a
// mapping, every part answers "no mapping" (kind 0) and coordinates 0.
// Prefix ogl2_.
#pragma once

struct Document;

struct TextureFrame {
    int kind;  // 0 none, 1 planar, 2 spherical, 3 cylindrical
    double origin[3];
    double a[3];  // planar: dual basis of s; else the polar or cylinder axis
    double b[3];  // planar: dual basis of t; else the zero meridian
    double c[3];  // a x b
};

// Zeroes the frame and sets it up from the part's material: 0, or 1 when the
// material has no mapping kind 1..3 (the frame stays zeroed, kind 0).
int ogl2_texture_frame_setup(Document* doc, int part, TextureFrame* frame);
// Texture coordinates (s, t) of a triangle's three corners.
void ogl2_face_texture_coords(const TextureFrame* frame, const double p0[3], const double p1[3],
                              const double p2[3], float uv0[2], float uv1[2], float uv2[2]);
