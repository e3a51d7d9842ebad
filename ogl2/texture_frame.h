// Where a textured material sits on a part: the part's texture frame, made
// from its reference points when it has enough of them, otherwise from its
// own extents, and the texture coordinates of points and triangles in it.
// The face buffer builder asks for the frame and the coordinates of every
// triangle; the ray tracer for the frame and the frame coordinates of single
// points. Headless: nothing here needs a GL context. Prefix ogl2_.
#pragma once

struct Document;

// Mapping kinds of a material and of a frame.
inline constexpr int kMappingNone = 0;
inline constexpr int kMappingPlanar = 1;
inline constexpr int kMappingSpherical = 2;
inline constexpr int kMappingCylindrical = 3;

struct TextureFrame {
    int kind;  // kMapping*
    double origin[3];
    double a[3];  // planar: dual basis of s; else the polar or cylinder axis
    double b[3];  // planar: dual basis of t; else the zero meridian
    double c[3];  // a x b (spherical and cylindrical)
};

// Zeroes the frame and sets it up from the part's material: 0, or 1 when the
// material has no mapping kind 1..3 (the frame stays zeroed, kind 0).
int ogl2_texture_frame_setup(Document* doc, int part, TextureFrame* frame);
// Texture coordinates (s, t) of a triangle's three corners. Around the
// spherical and cylindrical seam the second and third corner follow the
// first, so no triangle spans the whole texture.
void ogl2_face_texture_coords(const TextureFrame* frame, const double p0[3], const double p1[3],
                              const double p2[3], float uv0[2], float uv1[2], float uv2[2]);
// The point's frame coordinates, d = point - origin: planar (a.d, b.d, 0);
// spherical and cylindrical (b.d, c.d, a.d); zeros for other kinds.
void ogl2_texture_coords(const TextureFrame* frame, const double point[3], double out[3]);

// ---- frame builders: 0, or -1 when the points are degenerate --------------------------
// The builders fill origin, a, b (and c); the kind is the caller's.

// a and b span one texture repeat; with both sizes (width, height) above the
// tolerance they are first scaled to those lengths. Afterwards
// frame.a . a = 1, frame.a . b = 0, frame.b . b = 1, frame.b . a = 0.
int ogl2_texture_frame_planar(const double origin[3], const double a[3], const double b[3],
                              const double size[2], TextureFrame* frame);
// The planar frame on the two longer sides of a box given by its origin and
// the three corners next to it.
int ogl2_texture_frame_planar_box(const double origin[3], const double p1[3], const double p2[3],
                                  const double p3[3], const double size[2], TextureFrame* frame);
// Centre p1, zero meridian towards p3, pole axis normal to the plane of the
// three points.
int ogl2_texture_frame_spherical(const double p1[3], const double p2[3], const double p3[3],
                                 TextureFrame* frame);
// Axis normal to p1, p2, p3 through p1, zero meridian towards p3; t runs from
// 0 at p1 to 1 at the distance of p4.
int ogl2_texture_frame_cylindrical(const double p1[3], const double p2[3], const double p3[3],
                                   const double p4[3], TextureFrame* frame);
// The box of all corners of the part's triangles; 0..0 on every axis
// without triangles.
void ogl2_part_triangle_box(Document* doc, int part, double min[3], double max[3]);
