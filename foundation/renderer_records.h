// Plain records of the renderer that the lower layers read field by field:
// the view transform with its matrices, the plane frame of 2D work, the
// size the background image loader reports, and the camera, pass arguments
// and bitmap options of a rendering into memory. The foundation's view
// clipping, the model's part geometry and the project files' preview images
// use them; their operations belong to the renderer (ogl2/view_transform.h,
// ogl2/plane_frame.h, ogl2/camera_setup.h, ogl2/frame.h), whose headers
// include this one. The Document holds
// the display caches of its parts and groups, whose operations live in
// ogl2/gpu_cache.h. (The per-part TriangleCache is held by the Document:
// model/services_used.h.)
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
    std::int32_t kind;          // kViewOrthographic, kViewPerspective, kViewPerspectiveInfinite
    std::uint32_t flags;        // kViewProjectionCurrent | kViewCombinedCurrent
    Matrix4 model_view;         // world to eye; the eye looks along its -z
    double near_depth;          // depth range along the viewing direction
    double far_depth;           // +infinity for kViewPerspectiveInfinite
    double near_limit;          // smallest near distance of a perspective camera; 0 for ortho
    double x0, x1, y0, y1;      // window: view-plane rectangle (ortho) or at unit distance
    double jitter_x, jitter_y;  // sub-pixel shift as a fraction of width and height
    Matrix4 projection;         // from kind, window, jitter, near and far
    Matrix4 combined;           // projection x model-view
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

// One construction point of a dimension: where it comes from, where it
// lies in the world, in the plane frame of the dimension and in the view.
// The plane-frame anchors of the renderer write u, v and the view point.
struct AnnotationPoint {
    std::int32_t part;   // part of a reference point; 0 otherwise
    std::int32_t index;  // the part's reference-point number; 0 otherwise
    double x, y, z;      // world position
    double u, v;         // position in the plane frame
    double view_x, view_y;
};

// A client array and the GL buffer it is uploaded into.
struct GlBufferObject {
    std::int32_t size;      // bytes of client data to upload
    std::int32_t capacity;  // bytes allocated in the GL buffer store; 0 when none
    std::uint32_t name;     // GL buffer name; 0 when none
    void* data;             // client data (malloc'd), owned until uploaded with flag 1 or freed
};

// ---- display caches of parts and groups -------------------------------------------
// A record of all zero bytes is a valid empty cache: not built, no GL
// objects, no matrix in use.

// One vertex of a point buffer; the pen number is drawn as the texture
// coordinate into the pen colour texture.
struct PointVertex {
    float x, y, z;
    float pen;
};
static_assert(sizeof(PointVertex) == 16, "PointVertex is uploaded byte for byte");

// Point markers: run 1, run 2 and run 3 follow each other in the buffer.
struct GpuVertexBuffer {
    Matrix4 matrix;             // extra model transform of the cached vertices
    std::int32_t valid;         // 1 when built
    std::int32_t apply_matrix;  // 1: the matrix is multiplied onto the model-view
    std::int32_t count1;        // vertices of the first run
    std::int32_t count2;        // vertices of the second run
    std::int32_t count3;        // vertices of the third run
    GlBufferObject buffer;      // PointVertex records
};

// One draw call of an edge buffer. The three values are (pen, wider-line
// flag, line type) in the fixed-function layout, or the widest pen first in
// the pen-line layout.
struct EdgeDrawRun {
    std::int32_t flags;
    std::int32_t value1;
    std::int32_t value2;
    std::int32_t value3;
    std::int32_t first;  // first vertex
    std::int32_t count;  // vertex count
};
static_assert(sizeof(EdgeDrawRun) == 24, "six int32 values");

struct EdgeVertexBuffer {
    Matrix4 matrix;
    std::int32_t apply_matrix;
    std::int32_t valid;
    std::int32_t run_count;
    EdgeDrawRun* runs;   // run_count records (malloc'd), owned by the record
    std::int32_t kinds;  // OR of the low three flag bits of all runs
    GlBufferObject buffer;
};

struct FaceVertexBuffer {
    Matrix4 matrix;
    std::int32_t valid;
    std::int32_t apply_matrix;
    std::int32_t mapping_kind;  // texture mapping kind (0..3) of the coordinates
    std::int32_t vertex_count;  // three per triangle
    GlBufferObject buffer;
    // 1 when the triangles bound a solid from outside (see
    // ogl2_part_triangles_bound_solid): those facing a light cast the whole
    // shadow of the part. -1 until asked: only the shadow pass needs it, and
    // a build on the drawing thread does not pay for it
    // (ogl2_face_buffer_bounds_solid).
    std::int32_t bounds_solid;
};

struct DisplayMaterial;

// What the 3D view draws of one part.
struct PartGpuCache {
    GpuVertexBuffer points;  // run 1 ordinary, run 2 reference, run 3 marked points
    EdgeVertexBuffer edges;
    EdgeVertexBuffer hidden_edges;  // in the style of lines hidden behind faces
    FaceVertexBuffer faces;
    DisplayMaterial* material;  // not owned; null = not assigned yet
    // The pen that colours the part when no library material applies; 0 =
    // not computed. Kept by the model (doc_part_dominant_pen), dropped with
    // the edges.
    int dominant_pen;
    // The line type most of the part's edges draw with; 0 = not computed.
    // Kept by the model (doc_part_dominant_linetype), dropped with the edges.
    int dominant_linetype;
};

// What the background image loader reports of the image it read.
struct BackgroundImageSize {
    double width = 0;
    double height = 0;
    double resolution = 0;
};

// ---- cameras and the arguments of a rendering --------------------------------------
// The project files fill them for the preview images; the renderer's
// operations on them are in ogl2/camera_setup.h and ogl2/frame.h.

// Bits of ViewCamera::flags.
inline constexpr std::int32_t kCameraKeepWidth = 0x1;     // fitting keeps the width
inline constexpr std::int32_t kCameraFitInside = 0x4;     // the whole window stays visible
inline constexpr std::int32_t kCameraExactWindow = 0x8;   // no fitting
inline constexpr std::int32_t kCameraAspectGiven = 0x20;  // perspective: the aspect field applies
inline constexpr std::int32_t kCameraWindowGiven = 0x40;  // perspective: window not from the angle

// View types of ViewCamera::type (negative standard types: the opposite side).
inline constexpr std::int32_t kCameraTop = 1;
inline constexpr std::int32_t kCameraFront = 2;
inline constexpr std::int32_t kCameraSide = 3;
inline constexpr std::int32_t kCameraAxonometric = 5;
inline constexpr std::int32_t kCameraPerspective = 6;

// What a pane or viewport wants to see. The nine doubles from eye to aspect
// are the perspective block, copied as one block from the document's camera.
struct ViewCamera {
    std::int32_t type;      // 1 top, 2 front, 3 side, negated opposites; 5 axo; 6 perspective
    std::int32_t flags;     // kCamera* bits
    double x0, y0, x1, y1;  // the window, in this order (unlike ViewTransform)
    double pitch;           // axonometric elevation; below -91: not set
    double yaw;             // axonometric turn about z; below -1: not set
    Point3 eye;             // perspective
    Point3 target;
    double view_angle;  // full horizontal opening angle in degrees
    double near_limit;  // smallest near distance
    double aspect;      // width / height the window is made for (kCameraAspectGiven)
};

// Bits of RenderPassArgs::flags, the display flags of the view.
inline constexpr std::uint32_t kRenderObjects = 0x1;    // every model pass needs it
inline constexpr std::uint32_t kRenderHighlight = 0x2;  // highlight of the selection
inline constexpr std::uint32_t kRenderEdges = 0x4;
inline constexpr std::uint32_t kRenderPoints = 0x8;
inline constexpr std::uint32_t kRenderRefPoints = 0x10;
inline constexpr std::uint32_t kRenderSolid = 0x40;
inline constexpr std::uint32_t kRenderHiddenEdges = 0x80;
inline constexpr std::uint32_t kRenderShaded = 0x100;
inline constexpr std::uint32_t kRenderShadowPlane = 0x200;
inline constexpr std::uint32_t kRenderAllAxes = 0x400;  // draw the UCS axes across the view
inline constexpr std::uint32_t kRenderAntialias = 0x800;
inline constexpr std::uint32_t kRenderGrid = 0x1000;
inline constexpr std::uint32_t kRenderHatching = 0x2000;
inline constexpr std::uint32_t kRenderHatchIslands = 0x4000;
inline constexpr std::uint32_t kRenderSmallAxes = 0x8000;
inline constexpr std::uint32_t kRenderMaterials = 0x10000;
inline constexpr std::uint32_t kRenderCheckerboard = 0x20000;

// Overlay modes.
inline constexpr std::int32_t kOverlayWindow = 1;  // interactive window: overlays are drawn
inline constexpr std::int32_t kOverlayImage = 2;   // image: the passes end after the 2D drawing

struct RenderPassArgs {
    std::uint32_t flags = 0;  // kRender* bits
    std::int32_t overlay_mode = kOverlayWindow;
    std::int32_t subframe_count = 0;  // jittered sub-frames; 0 or 1 = none
    double model_to_mm = 1.0;         // millimetres on paper per model unit
    // Set by the GL plot device only: its viewport texts or lines are
    // suppressed in the 2D drawing of the pass.
    std::int32_t texts_off = 0;
    std::int32_t lines_off = 0;
    std::int32_t single_part = 0;  // 0 = all parts; n = only part n
};

// What the caller of ogl2_render_to_bitmap asks for besides the size.
struct BitmapRenderOptions {
    ViewCamera camera{};
    RenderPassArgs* args = nullptr;
    std::int32_t pen_colour_mode = 1;  // 1 screen colours of the document, else plot colours
    std::int32_t pen_width_set = 0;    // 0: widths from the image scale
    std::int32_t unpremultiply = 0;    // 1: divide the colours by alpha after reading
    std::int32_t fixed_background = 0;
    double background_bgra[4] = {0, 0, 0, 0};  // blue, green, red, alpha
};

// The image size, and the pixels per inch of paper the rendering reports.
struct BitmapSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double pixels_per_inch = 0;  // out: pixels per inch of paper
};
