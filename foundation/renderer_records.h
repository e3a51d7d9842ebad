// Plain records of the renderer that the lower layers read field by field:
// the view transform with its matrices and the plane frame of 2D work. The
// foundation's view clipping and the model's part geometry read them; their
// operations belong to the renderer (ogl2/view_transform.h,
// ogl2/plane_frame.h), whose headers include this one. (The per-part
// TriangleCache is held by the Document: model/services_used.h.)
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"

// A 4x4 matrix in column order (as glLoadMatrixd takes it): the element of
// row r and column c is m[4c + r]. Points are column vectors.
struct Matrix4 {
    double m[16];
};

// Bits of ViewTransform::flags.
inline constexpr std::uint32_t kViewProjectionCurrent = 1;  // projection is current
inline constexpr std::uint32_t kViewCombinedCurrent = 2;    // combined is current

// Kinds of view transform.
inline constexpr std::int32_t kViewOrthographic = 1;
inline constexpr std::int32_t kViewPerspective = 2;
inline constexpr std::int32_t kViewPerspectiveInfinite = 3;  // far plane at infinity

// The transform of a pane, a viewport or a pick; a plain value, copied whole.
struct ViewTransform {
    std::int32_t kind;       // kViewOrthographic, kViewPerspective, kViewPerspectiveInfinite
    std::uint32_t flags;     // kViewProjectionCurrent | kViewCombinedCurrent
    Matrix4 model_view;      // world to eye; the eye looks along its -z
    double near_depth;       // depth range along the viewing direction
    double far_depth;        // +infinity for kViewPerspectiveInfinite
    double near_limit;       // smallest near distance of a perspective camera; 0 for ortho
    double x0, x1, y0, y1;   // window: view-plane rectangle (ortho) or at unit distance
    double jitter_x, jitter_y;  // sub-pixel shift as a fraction of width and height
    Matrix4 projection;      // from kind, window, jitter, near and far
    Matrix4 combined;        // projection x model-view
};

// The frame of a plane for 2D work. In frame coordinates the plane is x-z,
// its normal points along -y, and the plane's 2D coordinates (u, v) are the
// frame's x and z.
struct PlaneFrame {
    Point3 origin;                          // first point of the outline
    Point3 normal;                          // unit normal of the outline
    TransformRecord world_to_frame;         // m3: R, world offset -> frame
    TransformRecord frame_to_world;         // m3: the inverse of R
    TransformRecord edge_rotation_inverse;  // m3: inverse of the last step of R
    std::int32_t axis_aligned;              // 1: coordinates are two world axes
    std::int32_t first_axis, second_axis;   // world axes (1 x, 2 y, 3 z) when aligned
};
