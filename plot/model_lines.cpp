// Model viewports drawn as lines (see model_lines.h).
#include "plot/model_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "drawing2d/annotation_drawing.h"
#include "drawing2d/dimension_drawing.h"
#include "drawing2d/draw_sink.h"
#include "drawing2d/hatch_generation.h"
#include "drawing2d/hidden_lines.h"
#include "drawing2d/sections.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"
#include "input/ucs.h"
#include "model/drawing_units.h"
#include "model/edge_chains.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/services_used.h"
#include "ogl2/view_projection.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"

namespace {

// Bits of plot_viewport_flags: 4 lets the model's lines be drawn at all, 64 picks the hidden-line
// drawing, 128 adds hidden edges to it, 8192 adds hatching and 16384 is handed on to the hatching
// and hidden-line code as the islands switch.
constexpr int kFlagEdges = 4;
constexpr int kFlagSolid = 64;
constexpr int kFlagHidden = 128;
constexpr int kFlagHatching = 8192;
constexpr int kFlagIslands = 16384;

// Growable 1-based arrays of the result.
struct Lines {
    // Slot 0 of each array is a placeholder so that point and segment indices count from 1; the
    // counts handed out later are the sizes minus 1.
    std::vector<SheetPoint> points{SheetPoint{0.0, 0.0}};
    std::vector<ModelEdgeSegment> segments{ModelEdgeSegment{}};
    // Returns the new point's 1-based index, e.g. 1 for the first call on a fresh Lines.
    int add_point(double x, double y) {
        points.push_back({x, y});
        return static_cast<int>(points.size()) - 1;
    }
};

// A view point on the sheet.
SheetPoint to_sheet(const Document& doc, int row, int col, double x, double y) {
    return {plot_viewport_to_sheet_x(doc, row, col, x), plot_viewport_to_sheet_y(doc, row, col, y)};
}

// Every model point projected onto the sheet, with the user coordinate
// system off so that the view sees world coordinates.
void project_points(Document* doc, int row, int col, const ViewTransform* view, Lines* out) {
    const int n = doc_point_count(doc, -1);
    // Switches the user coordinate system off and keeps its previous state, which is put back
    // after the loop.
    const int ucs = input_ucs_enabled(doc, 0);
    // Model point p lands at index p, so edge segments can use model point numbers directly as
    // indices.
    out->points.resize(static_cast<std::size_t>(n) + 1);
    for (int p = 1; p <= n; ++p) {
        double x = 0.0, y = 0.0;
        doc_point_to_view(*doc, view, p, &x, &y);
        out->points[static_cast<std::size_t>(p)] = to_sheet(*doc, row, col, x, y);
    }
    input_ucs_enabled(doc, ucs);
}

// Every model point turned into the view's frame (x right, y into the view,
// z up), 1-based at [3k + 1 .. 3k + 3], for the face orientation test.
std::vector<double> turned_points(Document* doc, int row, int col, int view_type) {
    // Row i, column j of the 1-based 4x4 at m4[4i + j].
    TransformRecord rot{};
    // Starts from the identity: i from 1 to 4 sets indices 5, 10, 15 and 20, the diagonal of the
    // 1-based layout.
    for (int i = 1; i <= 4; ++i) rot.m4[4 * i + i] = 1.0;
    double alpha = 0.0, beta = 0.0;
    plot_viewport_angles(*doc, row, col, &alpha, &beta);
    double block[9];
    plot_viewport_perspective_camera(*doc, row, col, block);
    ogl2_view_type_rotation(view_type, &rot, alpha, beta, block);
    const int n = doc_point_count(doc, -1);
    // Size 3n + 4 makes room for the last point at 3n + 1 .. 3n + 3, with indices 0..3 unused; for
    // n = 2 the size is 10 and point 2 sits at 7..9.
    std::vector<double> out(3 * static_cast<std::size_t>(n) + 4, 0.0);
    const double* m = rot.m4;
    for (int p = 1; p <= n; ++p) {
        double x = 0.0, y = 0.0, z = 0.0;
        doc_point_ucs(*doc, 0, p, &x, &y, &z);
        double* o = &out[3 * static_cast<std::size_t>(p) + 1];
        // Rows 1..3 of the matrix, with column 4 as the translation; row 4 is not used.
        for (int r = 1; r <= 3; ++r)
            o[r - 1] = m[4 * r + 1] * x + m[4 * r + 2] * y + m[4 * r + 3] * z + m[4 * r + 4];
    }
    return out;
}

// The depth component of a face's normal in the view frame.
double face_depth_normal(const Document& doc, int face, const std::vector<double>& turned) {
    int count = 0;
    const int* list = doc_face_index_list_and_count(doc, 0, face, &count);
    // A face with fewer than three indices gets 0, which the orientation test counts as not
    // negative.
    if (list == nullptr || count < 3) return 0.0;
    std::vector<int> vertices(static_cast<std::size_t>(count) + 1, 0);
    // Loop marks are negative numbers; the outer loop ends at the first.
    int n = 0;
    // E.g. a list 4, 7, 9, -1, 12, … gives n = 3 with vertices 4, 7, 9 at slots 1..3.
    for (int i = 0; i < count && list[i] > 0; ++i)
        vertices[static_cast<std::size_t>(++n)] = list[i];
    if (n < 3) return 0.0;
    double nx = 0.0, ny = 0.0, nz = 0.0;
    geom_polygon_normal(n, vertices.data(), turned.data(), &nx, &ny, &nz);
    // With y pointing into the view, the sign of ny tells which way the face is turned relative to
    // the viewer.
    return ny;
}

bool part_shown(Document* doc, int row, int col, int part) {
    return plot_viewport_layer_visible(*doc, row, col, doc_part_layer_of(*doc, part)) == 1;
}

// The edges of the listed parts: hard edges, and smooth edges only where
// they outline the part (their two faces turned different ways).
void collect_part_edges(Document* doc, int row, int col, const std::vector<int>& parts,
                        const std::vector<double>* turned, Lines* out) {
    for (int part : parts) {
        const int first = doc_part_first_edge(*doc, part);
        const int last = doc_part_last_edge(*doc, part);
        // Skips parts without a valid edge range and parts whose layer the viewport hides.
        if (first < 1 || last < first || !part_shown(doc, row, col, part)) continue;
        // Makes sure the part's edge lengths exist before entries are asked for below.
        doc_part_edge_lengths_ensure(doc, part);
        for (int e = first; e <= last; ++e) {
            const int cls = doc_edge_draw_class(*doc, 0, e);
            // Edges of class 0 or below are never drawn.
            if (cls <= 0) continue;
            int shown_lt = 1, pen = 1, lt = 1, replaced = 0;
            doc_edge_display_pen_linetype(*doc, 0, e, &shown_lt, &pen, &lt, &replaced);
            int start = 0, end = 0;
            doc_edge_points_signed(*doc, 0, e, &start, &end);
            // Class 2 edges whose signed end point is negative are left out.
            if (cls == 2 && end < 0) continue;
            // When no turned points were computed, every smooth edge is kept.
            if (cls == 1 && turned != nullptr) {
                int f1 = 0, f2 = 0;
                doc_edge_faces(*doc, 0, e, &f1, &f2);
                // An edge with only one face (f2 is 0) is kept without the test.
                if (f2 != 0) {
                    const double a = face_depth_normal(*doc, std::abs(f1), *turned);
                    const double b = face_depth_normal(*doc, std::abs(f2), *turned);
                    // Both normals on the same side (both negative, or both 0 or more) means the
                    // edge does not outline the part, so it is skipped; a = -0.3, b = 0.5 keeps
                    // it.
                    if ((a < 0.0) == (b < 0.0)) continue;
                }
            }
            ModelEdgeSegment s{};
            // The signs are dropped; the indices refer to the projected model points.
            s.start = std::abs(start);
            s.end = std::abs(end);
            s.pen = pen;
            s.line_type = shown_lt;
            // Without a length entry the dash phase runs from 0 at both ends.
            if (doc_part_edge_length_entry(doc, part, e, &s.start_length, &s.end_length) != 0) {
                s.start_length = 0.0;
                s.end_length = 0.0;
            }
            out->segments.push_back(s);
        }
    }
}

// The hatch lines of the hatched faces in the face range, as segments of
// their own. The hatching computes in the same frame as the projected
// points, so the user coordinate system is off meanwhile.
void hatch_edges(Document* doc, int row, int col, int view_type, double pitch, double yaw,
                 const ViewTransform* view, int first, int last, int islands, Lines* out) {
    if (first < 1 || last < first) return;
    // hatch_draw_part_range fills the list with 1-based items that are released with std::free
    // once copied.
    HatchSegmentList list{0, 0, nullptr};
    const int ucs = input_ucs_enabled(doc, 0);
    hatch_draw_part_range(doc, first, last, view_type, pitch, yaw, view, &list, islands, row, col);
    input_ucs_enabled(doc, ucs);
    for (int i = 1; i <= list.count; ++i) {
        const HatchSegment& h = list.items[i];
        double x = 0.0, y = 0.0;
        geom_project_point_to_view(view, h.start[0], h.start[1], h.start[2], &x, &y);
        const SheetPoint a = to_sheet(*doc, row, col, x, y);
        geom_project_point_to_view(view, h.end[0], h.end[1], h.end[2], &x, &y);
        const SheetPoint b = to_sheet(*doc, row, col, x, y);
        ModelEdgeSegment s{};
        // Each hatch line gets two new points of its own, appended after the model points and not
        // shared.
        s.start = out->add_point(a.x, a.y);
        s.end = out->add_point(b.x, b.y);
        s.pen = h.pen;
        s.line_type = h.lineType;
        // start_length stays 0 and end_length is the line's length in model coordinates, so the
        // dash pattern runs along the line; plot_draw_model_view scales both by the same factor.
        s.end_length =
            std::hypot(h.end[0] - h.start[0], h.end[1] - h.start[1], h.end[2] - h.start[2]);
        out->segments.push_back(s);
    }
    std::free(list.items);
}

// The hidden-line drawing of the whole model: visible edges in their own
// pen, hidden ones (with flag 128) in the hidden-edge pen and line type.
int hidden_line_edges(Document* doc, int row, int col, int view_type, const ViewCamera* camera,
                      int flags, Lines* out) {
    // The window grows by 1% of its larger side on every side: x 0..200 and y 0..100 give grow 2
    // and a window of -2..202 by -2..102.
    double x0 = camera->x0, x1 = camera->x1, y0 = camera->y0, y1 = camera->y1;
    const double grow = 0.01 * std::max(x1 - x0, y1 - y0);
    x0 -= grow;
    x1 += grow;
    y0 -= grow;
    y1 += grow;
    double block[9];
    plot_viewport_perspective_camera(*doc, row, col, block);
    ViewTransform wide{};
    // This widened transform is used only for the hidden-line computation; the camera itself is
    // left as it is.
    ogl2_camera_for_view_type_window(doc, &wide, view_type, camera->pitch, camera->yaw, block, x0,
                                     x1, y0, y1);
    HiddenLineSegment* visible = nullptr;
    HiddenLineSegment* hidden = nullptr;
    HiddenPoint* points = nullptr;
    int point_count = 0, visible_count = 0, hidden_count = 0;
    const int rc = hidden_visible_edges(doc, nullptr, (flags & kFlagHatching) ? 1 : 0,
                                        (flags & kFlagIslands) ? 1 : 0, &visible, &hidden,
                                        &point_count, &visible_count, &hidden_count, &points,
                                        view_type, camera->pitch, camera->yaw, &wide, row, col);
    // base is the number of points already held (0 for a fresh Lines), so the result's point i
    // becomes index base + i.
    const int base = static_cast<int>(out->points.size()) - 1;
    for (int p = 1; p <= point_count && points != nullptr; ++p) {
        const SheetPoint s = to_sheet(*doc, row, col, points[p].x, points[p].y);
        out->add_point(s.x, s.y);
    }
    auto add = [&](const HiddenLineSegment& h, int pen, int lt) {
        out->segments.push_back(ModelEdgeSegment{base + h.startPoint, base + h.endPoint, pen, lt,
                                                 h.dashStart, h.dashEnd});
    };
    for (int i = 1; i <= visible_count && visible != nullptr; ++i)
        add(visible[i], visible[i].pen, visible[i].lineType);
    // Hidden edges are added only with flag 128, all in the settings' hidden-edge pen and line
    // type.
    if (flags & kFlagHidden)
        for (int i = 1; i <= hidden_count && hidden != nullptr; ++i)
            add(hidden[i], doc->settings.UkpenSolid, doc->settings.UkLtSolid);
    std::free(visible);
    std::free(hidden);
    std::free(points);
    // Negative results are passed on; any other result is reported as 0.
    return rc < 0 ? rc : 0;
}

template <typename T>
T* to_malloc(const std::vector<T>& v) {
    // The copy lives in a malloc block so that the caller releases it with std::free; the vectors
    // always hold at least slot 0, so the size is never 0.
    T* p = static_cast<T*>(std::malloc(sizeof(T) * v.size()));
    if (p != nullptr) std::memcpy(static_cast<void*>(p), v.data(), sizeof(T) * v.size());
    return p;
}

}  // namespace

// Results are two malloc'd 1-based arrays that the caller releases with std::free; the outputs are
// cleared first so they read as empty on failure.
int plot_viewport_edges(Document* doc, int row, int col, int view_type, double alpha, double beta,
                        ViewCamera* camera, ViewTransform* view, int group, int* point_count,
                        SheetPoint** points, int* segment_count, ModelEdgeSegment** segments) {
    *point_count = 0;
    *segment_count = 0;
    *points = nullptr;
    *segments = nullptr;
    const int flags = plot_viewport_flags(*doc, row, col);
    Lines lines;
    // The hidden-line path draws the whole model; group, view, alpha and beta are not used on it,
    // only the camera's pitch and yaw.
    if (flags & kFlagSolid) {
        hidden_line_edges(doc, row, col, view_type, camera, flags, &lines);
    } else {
        std::vector<int> parts;
        // A nonzero group restricts the lines to that one part; 0 means every part from 1 to the
        // part count.
        if (group != 0) {
            parts.push_back(group);
        } else {
            const int n = doc_part_count(*doc);
            for (int p = 1; p <= n; ++p) parts.push_back(p);
        }
        project_points(doc, row, col, view, &lines);
        // The turned points are needed only when a smooth edge asks which
        // way its faces look.
        bool smooth = false;
        // The scan stops at the first smooth edge found.
        for (int part : parts) {
            for (int e = doc_part_first_edge(*doc, part), last = doc_part_last_edge(*doc, part);
                 !smooth && e >= 1 && e <= last; ++e)
                smooth = doc_edge_draw_class(*doc, 0, e) == 1;
            if (smooth) break;
        }
        std::vector<double> turned;
        if (smooth) turned = turned_points(doc, row, col, view_type);
        // Hatch segments come before the edge segments, so they are drawn first and edges go on
        // top.
        if (flags & kFlagHatching) {
            // The group's own faces, or every face of the model.
            const int first = group != 0 ? doc_part_first_face(*doc, group) : 1;
            const int last = group != 0 ? doc_part_last_face(*doc, group) : doc->faces.count;
            hatch_edges(doc, row, col, view_type, alpha, beta, view, first, last,
                        (flags & kFlagIslands) ? 1 : 0, &lines);
        }
        collect_part_edges(doc, row, col, parts, smooth ? &turned : nullptr, &lines);
    }
    *points = to_malloc(lines.points);
    *segments = to_malloc(lines.segments);
    // If either copy fails, both blocks are freed, -1 is returned and the counts stay 0.
    if (*points == nullptr || *segments == nullptr) {
        std::free(*points);
        std::free(*segments);
        *points = nullptr;
        *segments = nullptr;
        return -1;
    }
    *point_count = static_cast<int>(lines.points.size()) - 1;
    *segment_count = static_cast<int>(lines.segments.size()) - 1;
    return 0;
}

void plot_draw_model_view(PlotDevice* dev, ViewCamera* camera, ViewTransform* view, int view_type,
                          const FlatTextStyle* flat_text, int row, int col, int group) {
    Document* doc = dev->doc;
    const PlotDeviceOps& ops = *dev->ops;
    // 1. Model units to plot units.
    const double scale = plot_viewport_scale(*doc, row, col);
    // The factor from model units to plot units; e.g. 0.001 metres per unit at scale 10 gives
    // 0.001 / 2.5e-5 / 10 = 4. A scale within the tolerance of 0 gives 0.
    const double s =
        std::fabs(scale) > geom_tolerance ? unit_metres_per_unit(*doc) / 2.5e-5 / scale : 0.0;

    // 2. The clip: the fixed window on the sheet within the drawing rectangle.
    double cx0 = -std::numeric_limits<double>::max(), cy0 = cx0;
    double cx1 = std::numeric_limits<double>::max(), cy1 = cx1;
    if (plot_viewport_fixed_window(*doc, row, col)) {
        double w0, w1, w2, w3;
        plot_viewport_window(*doc, row, col, &w0, &w1, &w2, &w3);
        const double ox = plot_viewport_origin_x(*doc, row, col);
        const double oy = plot_viewport_origin_y(*doc, row, col);
        // The window corners are in model units, scaled by s and shifted by the viewport's origin.
        cx0 = w0 * s + ox;
        cy0 = w1 * s + oy;
        cx1 = w2 * s + ox;
        cy1 = w3 * s + oy;
    }
    double dx0, dx1, dy0, dy1;
    plot_sheet_drawing_rect(*doc, row, &dx0, &dx1, &dy0, &dy1);
    cx0 = std::max(cx0, dx0);
    cy0 = std::max(cy0, dy0);
    cx1 = std::min(cx1, dx1);
    cy1 = std::min(cy1, dy1);
    // Every device operation is optional and skipped when null.
    if (ops.clip_begin) ops.clip_begin(dev, cx0, cy0, cx1, cy1);

    // 3. Reverse views.
    int type = view_type;
    // Reverse types above 10 become negative: 11 gives -1 and 13 gives -3.
    if (type > 10) type = 10 - type;

    // 4. The model's lines.
    if ((plot_viewport_flags(*doc, row, col) & kFlagEdges) && dev->no_model_lines == 0) {
        int np = 0, ns = 0;
        SheetPoint* pts = nullptr;
        ModelEdgeSegment* segs = nullptr;
        // The result is not checked: on failure the counts stay 0 and the loop draws nothing.
        plot_viewport_edges(doc, row, col, type, camera->pitch, camera->yaw, camera, view, group,
                            &np, &pts, &ns, &segs);
        for (int i = 1; i <= ns; ++i) {
            const ModelEdgeSegment& g = segs[i];
            // Segments with a point index outside 1..np are skipped.
            if (g.start < 1 || g.start > np || g.end < 1 || g.end > np) continue;
            if (ops.pen) ops.pen(dev, g.pen);
            if (ops.line_type) ops.line_type(dev, g.line_type);
            // Each segment is a move and a line, with the dash phases scaled to plot units by s.
            if (ops.move_phase)
                ops.move_phase(dev, pts[g.start].x, pts[g.start].y, g.start_length * s);
            if (ops.line_phase) ops.line_phase(dev, pts[g.end].x, pts[g.end].y, g.end_length * s);
        }
        std::free(pts);
        std::free(segs);
    }

    // 5. The annotations through a plot sink with the same factor.
    PlotDrawSink sink;
    sink_plot_init(&sink, dev);
    // The same factor and origin as the lines, so the annotations line up with them.
    sink.scale = s;
    sink.offset_x = plot_viewport_origin_x(*doc, row, col);
    sink.offset_y = plot_viewport_origin_y(*doc, row, col);
    ViewCamera annot = *camera;
    annot.type = type;
    DrawSink* base = &sink.base;
    // A one-item 1-based list holding the group, used only when the group is nonzero.
    int items[2] = {0, group};
    const IntList single{1, 1, items};
    annot_draw_dimensions(doc, base, &annot, group != 0 ? &single : nullptr, view, row, col);
    annot_draw_section_markers(doc, base, &annot, 2, group, view, row, col);
    double size = 5.5;
    annot_draw_flat_part_labels(doc, base, view, &annot, flat_text, group, row, col, 1, &size);
    if (annot_edge_attributes_shown(doc, type, group)) {
        annot_draw_edge_symbols(doc, base, &annot, view, flat_text, 0, row, col, group);
        annot_draw_milling_symbols(doc, base, type, view, 5.5, group, row, col);
    }
    // Symbols, texts and text points are drawn only for the whole model, never for a single group.
    if (group == 0) {
        annot_draw_symbols(doc, base, &annot, row, col);
        annot_draw_texts(doc, base, &annot, row, col);
        annot_draw_text_points(doc, base, &annot, row, col);
    }
    // The sink is released before the clip is ended.
    sink_plot_free(&sink);

    // 6.
    if (ops.clip_end) ops.clip_end(dev);
}

int plot_base_model_viewport(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    const int kind = plot_viewport_kind(*doc, row, col);
    ViewCamera camera{};
    ViewTransform view{};
    // The viewport's kind is used directly as the view type.
    plot_viewport_view_transform(doc, &camera, &view, kind, row, col);
    plot_draw_model_view(dev, &camera, &view, kind, &doc->settings.flat_text, row, col, 0);
    return 0;
}

int plot_base_label_view(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    // Kind -8 is drawn as view type 5, every other kind as type 1.
    const int type = plot_viewport_kind(*doc, row, col) == -8 ? 5 : 1;
    ViewCamera camera{};
    ViewTransform view{};
    plot_viewport_view_transform(doc, &camera, &view, type, row, col);
    plot_draw_model_view(dev, &camera, &view, type, &doc->settings.flat_text, row, col, 0);
    return 0;
}

int plot_base_section_view(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    char text[260] = "";
    plot_viewport_text(*doc, row, col, text, sizeof text);
    const int section = section_find_by_number_text(*doc, text);
    // No section with that number text gives -1; a section without a part gives 0 and draws
    // nothing.
    if (section < 0) return -1;
    const int group = section_part(*doc, section);
    if (group == 0) return 0;
    // The section's axis serves as the view type, and its part restricts the drawing to that
    // group.
    const int axis = section_axis(*doc, section);
    ViewCamera camera{};
    ViewTransform view{};
    plot_viewport_view_transform(doc, &camera, &view, axis, row, col);
    plot_draw_model_view(dev, &camera, &view, axis, &doc->settings.flat_text, row, col, group);
    return 0;
}
