// The working plane of a 3D pane and its axis cross. At the start of each
// frame the frame code fills a ViewPaneFrame for the pane: the plane in
// which points are placed and picked (by the pane's view type, in the user
// coordinate system when it is on), the UCS XY plane, the UCS axes in world
// coordinates and which of them face the viewer. From it the axis cross is
// built: the three UCS axes as lines through the whole view, split where
// they pass the UCS XY plane and the near and far planes, so that the render
// passes can style each part. No GL here. Prefix ogl2_pane_frame_ /
// ogl2_axis_.
#pragma once

#include <cstdint>

#include "ogl2/camera_setup.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_transform.h"

struct Document;

// Bits of ViewPaneFrame::flags: the UCS axis is not seen end-on (only set
// with kRenderAllAxes).
inline constexpr std::int32_t kPaneFrameXAxisSeen = 0x2;
inline constexpr std::int32_t kPaneFrameYAxisSeen = 0x4;
inline constexpr std::int32_t kPaneFrameZAxisSeen = 0x8;

struct ViewPaneFrame {
    std::int32_t flags;          // kPaneFrame*AxisSeen
    std::int32_t plane_axes[3];  // the working plane's two axes and its normal axis (1 x, 2 y, 3 z)
    Point3 ucs_origin;           // UCS frame in world coordinates (with kRenderAllAxes;
    Point3 ucs_x, ucs_y, ucs_z;  // otherwise origin 0 and the world axes)
    double reserved_a[3];        // 1.0 each
    AxisPlane working_plane;
    AxisPlane ucs_xy_plane;
    double working_facing;  // -(normal . viewing vector): > 0 when the normal faces the viewer
    double xy_facing;       // the same for the UCS XY plane
    double reserved_b[2];   // 1.0 each
};

// A piece of an axis in homogeneous coordinates; w 0 is a point at infinity
// in the given direction.
struct AxisSegment {
    std::int32_t axis;  // 1 x, 2 y, 3 z; 0 nothing to draw
    double start[4];
    double end[4];
};

// Groups of three segments (x, y, z), "behind" and "in front" of the UCS XY
// plane as seen from the viewer.
enum AxisCrossGroup {
    kAxisBehindBeyondFar = 0,
    kAxisFrontBeyondFar = 1,
    kAxisBehindInside = 2,
    kAxisFrontInside = 3,
    kAxisBehindNearer = 4,
    kAxisFrontNearer = 5,
};

// Points in eye coordinates. The colours are the packed red, green, blue,
// 255 bytes of each axis (ogl2_pack_colour_rgba8) kept in a float's bits, as
// the line vertices carry them.
struct AxisCross {
    AxisSegment segments[18];  // group g, axis k at 3g + k - 1
    float colours[3];
};

// Flags 0, plane axes 1, 2, 3, the world frame, both planes the world XY
// plane through the origin.
void ogl2_pane_frame_init(ViewPaneFrame* frame);
// Fills a pane's frame for one frame of drawing; camera is the pane's
// camera, view its transform.
void ogl2_pane_frame_setup(Document* doc, ViewPaneFrame* frame, const ViewCamera* camera,
                           const ViewTransform* view, const RenderPassArgs* args);
// The UCS part of the set-up: with kRenderAllAxes the UCS frame in world
// coordinates and the seen-axis flags.
void ogl2_pane_frame_ucs(Document* doc, ViewPaneFrame* frame, const ViewCamera* camera,
                         const ViewTransform* view, const RenderPassArgs* args);
// The plane spanned by the UCS axes a1, a2 (1 x, 2 y, 3 z) with normal axis
// n, at coordinate `depth` along n; world axes while the UCS is off.
void ogl2_axis_plane_at_depth(const Document& doc, AxisPlane* plane, int a1, int a2, int n,
                              double depth);
// Splits a homogeneous segment by the plane (a, b, c, d): the parts with
// negative and positive plane values. A part that gets nothing has axis 0.
// A segment lying in the plane goes to the negative part for a negative
// bias, else to the positive part.
void ogl2_clip_segment_by_plane(AxisSegment* negative, AxisSegment* positive, const double plane[4],
                                const AxisSegment* segment, double bias);
// The axis cross of a pane from its frame and transform.
void ogl2_axis_cross_build(const Document& doc, AxisCross* cross, const ViewTransform* view,
                           const ViewPaneFrame* frame);
// The axis-cross line width in pixels; a setting of 0 counts as 1.
float ogl2_axis_cross_line_width(const Document& doc);
// Each channel (0..1) times 255 plus 0.5, truncated, as the bytes red,
// green, blue, 255 in memory order.
std::uint32_t ogl2_pack_colour_rgba8(double red, double green, double blue);
