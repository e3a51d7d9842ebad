// Sheets and drawings of other project files. See sheet_import.h.
#include "plot/sheet_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/services_used.h"
#include "app/message_boxes.h"
#include "drawing2d/hatch_generation.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/text_sections.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/renderer_records.h"
#include "foundation/string_utils.h"
#include "input/ucs.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "ogl2/view_projection.h"
#include "platform/regular_file.h"
#include "plot/drawing_extents.h"
#include "projectfile/assoc_section_sections.h"
#include "projectfile/material_library.h"
#include "projectfile/merge_steps.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_records.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

// A scratch Document for one read, cleared and freed on every path.
struct ScratchDocument {
    Document* d = new Document{};
    ScratchDocument() { doc_set_defaults(d); }
    ~ScratchDocument() {
        doc_clear(d);
        delete d;
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
};

}  // namespace

int plot_import_sheets_from_path(Document* doc, const char* path) {
    FILE* f = platform_open_regular(path ? path : "");
    if (!f) return -1;
    plot_import_sheets_from_file(f, doc, 1);
    return 0;
}

int plot_import_sheets_from_file(FILE* stream, Document* doc, int copy_printer) {
    if (!stream) return -1;
    if (!doc) {
        std::fclose(stream);
        return -1;
    }
    ScratchDocument scratch;
    {
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        projfile_read_object_file(stream, scratch.d, 0, nullptr, reader.get());
    }
    std::fclose(stream);
    const Document& s = *scratch.d;
    const int before = plot_sheet_count(doc, -1);
    const int highest_sheet = plot_recount_sheet_ids(doc);
    const int highest_viewport = plot_recount_viewport_ids(doc);
    for (int i = 1; s.plot_sheets && i <= s.plot_sheet_count; ++i) {
        const int row = plot_grow_sheet_table(doc);
        if (row < 0) break;
        plot_init_sheet(doc, row, row);
        plot_sheet_alloc_viewports(doc, row);
        plot_copy_sheet(doc, row, s.plot_sheets[i], copy_printer);
    }
    const int after = plot_sheet_count(doc, -1);
    if (after == before) return -1;
    for (int row = before + 1; row <= after; ++row) {
        if (plot_sheet_id(*doc, row) <= highest_sheet)
            plot_sheet_set_id(doc, row, plot_next_sheet_id(doc));
        for (int col = 1; col <= plot_viewport_count(*doc, row); ++col)
            if (plot_viewport_is_model_view(*doc, row, col))
                plot_viewport_set_fixed_window(doc, row, col, 0);
    }
    plot_renumber_copied_viewports(doc, before + 1, after, highest_viewport);
    return 0;
}

// =============================================================================
// A project read as one flat drawing
// =============================================================================

namespace {

// The hatch lines as they are made: points numbered on from the file's
// points, segments on from its edges.
struct HatchLines {
    int first_point = 1;
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<std::int32_t, 4>> segments;  // start, end, line type, pen
    int add_point(double u, double v) {
        points.push_back({u, v});
        return first_point + static_cast<int>(points.size()) - 1;
    }
    void add_segment(int a, int b, int lt, int p) { segments.push_back({a, b, lt, p}); }
};

// A point reference without its sign (the sign gives the edge's direction);
// INT_MIN comes out as 2^31, which names no point.
std::uint32_t magnitude(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v), sign = 0u - (u >> 31);
    return (u ^ sign) - sign;
}

// `p` names one of the P points.
bool names_point(std::uint32_t p, int P) {
    return p - 1u < static_cast<std::uint32_t>(P);
}

// Edges 1..E's ends without their signs into start and end, in one
// branch-free pass that the compiler runs several edges at a time. False
// when some end names no point: the caller then writes the segments anew,
// leaving those edges out.
bool copy_edge_ends(std::int32_t* __restrict start, std::int32_t* __restrict end,
                    const std::int32_t* __restrict from, const std::int32_t* __restrict to, int E,
                    int P) {
    std::uint32_t outside = 0;
    for (int e = 1; e <= E; ++e) {
        const std::uint32_t p = magnitude(from[e]), q = magnitude(to[e]);
        outside |= static_cast<std::uint32_t>(!names_point(p, P)) |
                   static_cast<std::uint32_t>(!names_point(q, P));
        start[e] = static_cast<std::int32_t>(p);
        end[e] = static_cast<std::int32_t>(q);
    }
    return outside == 0;
}

// Points 1..P on the axes A and B (1 x, 2 y, 3 z) into xy.
template <int A, int B>
void copy_plane_points(double (*__restrict xy)[2], const double* __restrict coords, int P) {
    for (int k = 1; k <= P; ++k) {
        xy[k][0] = coords[3 * k + A];
        xy[k][1] = coords[3 * k + B];
    }
}

// The drawing's points and segments, written once into arrays made at their
// final size: the file's points on the plane's axes `a` and `b`, its edges
// (one that names a point the file does not have is left out), then the
// hatch lines. The arrays are allocated as hatch_pattern_alloc leaves them
// (slot 0 and the room beyond the counts zero), without clearing what is
// written at once.
int fill_lines(Drawing2D* d, const Document& s, const double* coords, int a, int b,
               const HatchLines& hatch) {
    const int P = s.points.count;
    const int E = s.edges.count;
    const int HP = static_cast<int>(hatch.points.size());
    const int HS = static_cast<int>(hatch.segments.size());
    // The small arrays (file entries, items) as the allocation makes them.
    if (hatch_pattern_alloc(0, 0, 0, 0, d) != 0) return -1;
    const std::size_t points = static_cast<std::size_t>(P + HP) + 4;
    const std::size_t segments = static_cast<std::size_t>(E + HS) + 1;
    auto* xy = static_cast<double(*)[2]>(std::malloc(points * sizeof(double[2])));
    std::int32_t* lists[4] = {};
    for (auto*& l : lists)
        l = static_cast<std::int32_t*>(std::malloc(segments * sizeof(std::int32_t)));
    if (!xy || !lists[0] || !lists[1] || !lists[2] || !lists[3]) {
        std::free(xy);
        for (auto* l : lists) std::free(l);
        return -1;
    }
    std::free(d->points);
    std::free(d->segmentStart);
    std::free(d->segmentEnd);
    std::free(d->segmentLineType);
    std::free(d->segmentPen);
    d->points = xy;
    d->segmentStart = lists[0];
    d->segmentEnd = lists[1];
    d->segmentLineType = lists[2];
    d->segmentPen = lists[3];

    xy[0][0] = xy[0][1] = 0.0;
    // The axes as constants, so that each point is one load and one store;
    // a plane's axes (geom_plane_axes) are x and z, y and z, or x and y.
    if (a == 1 && b == 3)
        copy_plane_points<1, 3>(xy, coords, P);
    else if (a == 2 && b == 3)
        copy_plane_points<2, 3>(xy, coords, P);
    else
        copy_plane_points<1, 2>(xy, coords, P);
    for (int k = 0; k < HP; ++k) {
        xy[P + 1 + k][0] = hatch.points[k][0];
        xy[P + 1 + k][1] = hatch.points[k][1];
    }
    for (std::size_t k = static_cast<std::size_t>(P + HP) + 1; k < points; ++k)
        xy[k][0] = xy[k][1] = 0.0;
    d->pointCount = P + HP;

    std::int32_t *start = lists[0], *end = lists[1], *line_type = lists[2], *pen = lists[3];
    start[0] = end[0] = line_type[0] = pen[0] = 0;
    const std::int32_t* from = s.edges.start;
    const std::int32_t* to = s.edges.end;
    const std::int32_t* types = s.edges.linetype;
    const std::int32_t* pens = s.edges.pen;
    int n = 0;
    if (E > 0 && copy_edge_ends(start, end, from, to, E, P)) {
        // Every edge names points of the file, as in a file read whole: the
        // ends went over in one pass, the line types and pens go as blocks.
        n = E;
        const std::size_t bytes = static_cast<std::size_t>(E) * sizeof(std::int32_t);
        if (types)
            std::memcpy(line_type + 1, types + 1, bytes);
        else
            std::fill_n(line_type + 1, E, 1);
        if (pens)
            std::memcpy(pen + 1, pens + 1, bytes);
        else
            std::fill_n(pen + 1, E, 1);
    } else {
        for (int e = 1; e <= E; ++e) {
            const std::uint32_t p = magnitude(from[e]), q = magnitude(to[e]);
            if (!names_point(p, P) || !names_point(q, P)) continue;
            ++n;
            start[n] = static_cast<std::int32_t>(p);
            end[n] = static_cast<std::int32_t>(q);
            line_type[n] = types ? types[e] : 1;
            pen[n] = pens ? pens[e] : 1;
        }
    }
    for (const auto& h : hatch.segments) {
        ++n;
        start[n] = h[0];
        end[n] = h[1];
        line_type[n] = h[2];
        pen[n] = h[3];
    }
    for (std::size_t k = static_cast<std::size_t>(n) + 1; k < segments; ++k)
        start[k] = end[k] = line_type[k] = pen[k] = 0;
    d->segmentCount = n;
    return 0;
}

// The built drawing into the record: points, segments, texts and the
// pictures of the parts whose material has one.
int fill_drawing(Drawing2D* d, const HatchLines& hatch, const std::vector<Drawing2DItem>& items,
                 const Document& s, const double* coords, int a, int b) {
    hatch_pattern_free(d);
    const int M = s.parts.count;
    if (fill_lines(d, s, coords, a, b, hatch) != 0) {
        hatch_pattern_free(d);
        return -1;
    }
    d->value = 0.0;
    for (const Drawing2DItem& it : items)
        if (hatch_pattern_add_item(d, it.pen, it.x, it.y, it.text, it.code, it.width, it.height,
                                   it.widthRatio, it.angle, it.font, it.bold, it.italic) < 0) {
            hatch_pattern_free(d);
            return -1;
        }
    // Pictures: a part whose material names a texture shows it over the
    // part's extent. Without room for them the drawing has none.
    if (M > 0 && s.part_info.material && s.parts.entries) {
        std::vector<std::array<char, MATLIB_PATH_SIZE>> names(static_cast<std::size_t>(M) + 2);
        for (auto& n : names) n[0] = '\0';
        matlib_resolve_material_textures(
            M, reinterpret_cast<char(*)[MATLIB_PATH_SIZE]>(names.data()),
            reinterpret_cast<const char(*)[MATLIB_MATERIAL_PATH_SIZE]>(s.part_info.material));
        int files = 0;
        for (int part = 1; part <= M; ++part) files += names[part][0] != '\0';
        if (files > 0) {
            auto* file_names = static_cast<char(*)[260]>(std::calloc(files + 2, 260));
            auto* boxes = static_cast<double(*)[4]>(std::calloc(files + 2, sizeof(double[4])));
            if (file_names && boxes) {
                int n = 0;
                const int points = s.points.count;
                for (int part = 1; part <= M; ++part) {
                    if (names[part][0] == '\0') continue;
                    ++n;
                    string_copy_bounded(file_names[n], names[part].data(), 260);
                    const PartEntry& e = s.parts.entries[part];
                    double box[4] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
                    for (int k = std::max(e.first_point, 1); k <= std::min(e.last_point, points);
                         ++k) {
                        box[0] = std::min(box[0], coords[3 * k + a]);
                        box[1] = std::max(box[1], coords[3 * k + a]);
                        box[2] = std::min(box[2], coords[3 * k + b]);
                        box[3] = std::max(box[3], coords[3 * k + b]);
                    }
                    if (box[0] > box[1]) box[0] = box[1] = box[2] = box[3] = 0.0;
                    std::memcpy(boxes[n], box, sizeof box);
                }
                std::free(d->fileNames);
                std::free(d->fileBoxes);
                d->fileNames = file_names;
                d->fileBoxes = boxes;
                d->fileCount = n;
            } else {
                std::free(file_names);
                std::free(boxes);
            }
        }
    }
    return 0;
}

// The boxes of the drawing's texts as the hatching view sees them: each
// corner, given on the plane's two axes, is lifted onto the plane and
// projected as the face points are (user to world coordinates, then the
// view), so that the boxes and the faces meet whatever way the view turns
// the plane. Empty without texts.
std::vector<ClearanceBox> text_boxes_in_view(const Document& doc,
                                             const std::vector<Drawing2DItem>& items, int a, int b,
                                             const ViewTransform& vt) {
    std::vector<ClearanceBox> out;
    if (items.empty()) return out;
    Drawing2D texts{};
    hatch_pattern_init(&texts);
    for (const Drawing2DItem& it : items)
        hatch_pattern_add_item(&texts, it.pen, it.x, it.y, it.text, it.code, it.width, it.height,
                               it.widthRatio, it.angle, it.font, it.bold, it.italic);
    int last = -1;
    ClearanceBox* boxes = nullptr;
    hatch_collect_drawing_text_boxes(texts.itemCount, &last, &boxes, &texts);
    hatch_pattern_free(&texts);
    for (int k = 0; k <= last; ++k) {
        ClearanceBox box{};
        for (int c = 0; c < 4; ++c) {
            double on_plane[3] = {0, 0, 0};
            on_plane[a - 1] = boxes[k].x[c];
            on_plane[b - 1] = boxes[k].y[c];
            const Point3 user{on_plane[0], on_plane[1], on_plane[2]};
            Point3 world{};
            input_ucs_to_world_safe(doc, &world, &user, 1);
            geom_project_point_to_view(&vt, world.x, world.y, world.z, &box.x[c], &box.y[c]);
        }
        out.push_back(box);
    }
    std::free(boxes);
    return out;
}

// The hatch lines of the source's hatched faces, on the plane's two axes,
// as points and segments of the drawing, kept clear of the drawing's texts.
// The faces' hatch keys name the Document's styles (merged before). Stops
// after the face at which the abort flag is found set.
int plot_import_view_geometry(Document* doc, HatchLines* out, const Document& source,
                              const std::vector<Point3>& points, int plane,
                              const std::vector<Drawing2DItem>& items, double alpha, double beta) {
    int a = 1, b = 2, normal = 3;
    geom_plane_axes(plane, &a, &b, &normal);
    const double Point3::*axis[3] = {&Point3::x, &Point3::y, &Point3::z};
    const int F = source.faces.count;
    if (!source.faces.hatch || !source.faces.records || !source.faces.indices) return 0;
    const int P = static_cast<int>(points.size()) - 1;
    // The view the faces are hatched in: the one that shows the plane face
    // on. A drawing whose points lie in no one plane keeps x and y, as the
    // top view shows them.
    ViewTransform vt{};
    std::vector<ClearanceBox> boxes;
    if (!items.empty()) {
        ogl2_camera_for_view_type(doc, &vt, plane == 5 ? 1 : plane, alpha, beta, nullptr);
        boxes = text_boxes_in_view(*doc, items, a, b, vt);
    }
    const int box_count = static_cast<int>(boxes.size());
    // The face points, with room for the corners of the holes the text
    // boxes cut (the clearance grows the array with realloc).
    int point_count = P, point_capacity = P + 100;
    auto* face_points = static_cast<Point3*>(
        std::malloc(sizeof(Point3) * (static_cast<std::size_t>(point_capacity) + 1)));
    if (!face_points) return -1;
    std::copy(points.begin(), points.end(), face_points);
    HatchSegmentList segments{};
    for (int f = 1; f <= F; ++f) {
        const int key = source.faces.hatch[f].hatchKey;
        if (key == 0) continue;
        const int style = hatch_find_style(*doc, key);
        if (style < 1) continue;
        const int type = hatch_style_type(*doc, style);
        if (type == 0 || type == 9 || type == 8) continue;
        const FaceRecord& rec = source.faces.records[f];
        if (rec.count < 3 || rec.start < 1 || rec.start + rec.count - 1 > source.faces.index_used)
            continue;
        std::vector<int> list(source.faces.indices + rec.start,
                              source.faces.indices + rec.start + rec.count);
        bool inside = true;
        for (int k : list) inside = inside && std::abs(k) >= 1 && std::abs(k) <= P;
        if (!inside) continue;
        int n = static_cast<int>(list.size());
        // The hole corners of earlier faces are not needed any more.
        point_count = P;
        if (box_count > 0) {
            list.resize(list.size() + 6 * static_cast<std::size_t>(box_count) + 2);
            if (hatch_clip_lines_around_boxes(doc, list.data(), n, &n, &face_points, &point_count,
                                              &point_capacity, box_count - 1, boxes.data(),
                                              &vt) != 0)
                n = static_cast<int>(rec.count);  // out of memory: hatch the whole face
        }
        const int pen = hatch_style_pen(*doc, style);
        int line_type = hatch_style_linetype(*doc, style);
        segments.count = 0;
        if (type == 6) {
            hatch_pattern_fill(
                doc, 0, hatch_find_pattern(*doc, hatch_style_pattern_key(*doc, style)), face_points,
                hatch_style_mode(*doc, style), 1.0, n, list.data(), &segments, pen, line_type);
        } else {
            double spacing = hatch_style_spacing(*doc, style);
            double angle = hatch_style_angle(*doc, style);
            if (type == 7) {
                spacing *= 2;
                line_type = 1;
            }
            if (type == 5) {
                spacing = doc_pen_width(*doc, pen) / 2.0;
                angle = 0;
                line_type = 1;
            }
            if (std::fabs(spacing) > geom_tolerance &&
                hatch_line_fill(doc, 0, 0, angle, type, spacing, face_points, 1.0, n, list.data(),
                                pen, line_type, &segments) == 0) {
                if (type == 2)
                    hatch_line_fill(doc, 0, 0, angle + 90, type, spacing, face_points, 1.0, n,
                                    list.data(), pen, hatch_style_linetype(*doc, style), &segments);
                else if (type == 7)
                    hatch_line_fill(doc, 0, 1, angle, type, spacing, face_points, 1.0, n,
                                    list.data(), pen, 2, &segments);
            }
        }
        for (int k = 1; k <= segments.count; ++k) {
            const HatchSegment& s = segments.items[k];
            const Point3 p{s.start[0], s.start[1], s.start[2]}, q{s.end[0], s.end[1], s.end[2]};
            const int i = out->add_point(p.*axis[a - 1], p.*axis[b - 1]);
            const int j = out->add_point(q.*axis[a - 1], q.*axis[b - 1]);
            out->add_segment(i, j, s.lineType, s.pen);
        }
        if (ui2_abort_flag(-1) != 0) break;
    }
    std::free(segments.items);
    std::free(face_points);
    return 0;
}

// plot_point_set_plane of the points after their scaling by g. The reader
// measured the points as it read them: scaled by a positive g (rounding
// keeps the order of the values) those extents are the scaled points' own
// as long as they stay finite, and the points are not walked again.
int point_set_plane(const ProjfileGeometryFacts& facts, double g, int P, const double* coords) {
    if (facts.point_extents_known && g > 0.0) {
        double min[3], max[3];
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            min[k] = facts.point_min[k] * g;
            max[k] = facts.point_max[k] * g;
            finite = finite && std::isfinite(min[k]) && std::isfinite(max[k]) && min[k] <= max[k];
        }
        if (finite) return plot_extent_plane(min, max);
    }
    return plot_point_set_plane(P, coords);
}

// 1 when the file, open in `reader`, holds texts in a layout older than the
// current one (their count is read through `s`, whose own count stays).
bool holds_old_texts(FILE* f, Document* s, ProjfileReader* reader) {
    int text_version = 190;
    projfile_read_text_version(f, &text_version, reader);
    const int kept = s->text_count;
    const int texts = text2d_read_count(f, s, reader);
    s->text_count = kept;
    return texts > 0 && text_version < 200;
}

}  // namespace

int plot_import_view(Document* doc, Drawing2D* drawing, int /*kind_code*/, const char* path,
                     double alpha, double beta) {
    if (!doc || !drawing) return -1;
    FILE* f = platform_open_regular(path ? path : "");
    if (!f) return -1;
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
    double plotdata[2] = {0.0, 0.0};
    ProjfileGeometryFacts facts{};
    const double* read_points = nullptr;
    int read_point_count = 0;
    ScratchDocument scratch;
    Document& s = *scratch.d;
    {
        // One read of the whole file; the text version and the drawing
        // scale come from the same directory afterwards. Texts written
        // before the current text layout are not taken: the user is told,
        // also when the rest of the file could not be read.
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        // projfile_read_object_file in its two steps: what the reader found
        // out about the points holds while the scratch keeps them as read.
        int32_t info[PROJFILE_INFO_BLOCK];
        bool read = projfile_read_model_tables(f, &s, info, nullptr, reader.get()) == 0;
        if (read) {
            facts = reader->geometry;
            read_points = s.points.coords;
            read_point_count = s.points.count;
            read = projfile_read_further_tables(f, &s, 0, info, reader.get()) == 0;
        }
        if (!read) {
            projfile_reader_init(reader.get());
            if (std::fseek(f, 0, SEEK_SET) == 0 && projfile_read_header(f, reader.get()) == 0 &&
                holds_old_texts(f, &s, reader.get()))
                ui2_message_box_id(17909);
            return -1;
        }
        if (holds_old_texts(f, &s, reader.get())) {
            ui2_message_box_id(17909);
            return -1;
        }
        projfile_read_plotdata(f, plotdata, reader.get());
    }
    if (s.points.coords != read_points || s.points.count != read_point_count)
        facts.point_extents_known = false;
    file.reset();
    const double g = unit_inch_mode(doc, -1) != 0 ? unit_to_mm(*doc, 1.0)
                     : plotdata[0] > 0.0          ? plotdata[0] / 0.001
                                                  : 1.0;
    // The points in millimetres, scaled in the scratch copy itself.
    const int P = s.points.count;
    double* coords = s.points.coords;
    if (g != 1.0)
        for (std::size_t k = 4; k < 3 * static_cast<std::size_t>(P) + 4; ++k) coords[k] *= g;
    const int plane = P > 0 ? point_set_plane(facts, g, P, coords) : 0;
    int a = 1, b = 2, normal = 3;
    geom_plane_axes(plane, &a, &b, &normal);
    // Texts, moved by their part's first point when attached to a part.
    std::vector<Drawing2DItem> items;
    const TextColumns* tc = s.text_columns;
    const int T = tc ? std::min<int>(s.text_count, static_cast<int>(tc->text.size()) - 1) : 0;
    for (int i = 1; i <= T; ++i) {
        Drawing2DItem it{};
        it.code = tc->anchor[i];
        it.pen = tc->pen[i];
        it.bold = tc->bold[i];
        it.italic = tc->italic[i];
        std::memcpy(it.font, tc->fontName[i].data(), sizeof it.font);
        it.font[sizeof it.font - 1] = '\0';
        it.x = tc->x[i] * g;
        it.y = tc->y[i] * g;
        it.width = tc->width[i];
        it.angle = tc->angle[i];
        it.height = tc->height[i];
        it.widthRatio = tc->widthFactor[i];
        if (tc->ownerPartId[i] > 0) {
            const int part = doc_part_index_by_id(s, tc->ownerPartId[i]);
            const int first = part > 0 ? s.parts.entries[part].first_point : 0;
            if (first >= 1 && first <= P) {
                it.x += coords[3 * first + a];
                it.y += coords[3 * first + b];
            }
        }
        it.text = const_cast<char*>(tc->text[i].c_str());  // copied below
        items.push_back(it);
    }
    // Hatching of the faces, with the file's styles merged into the
    // Document's (also when no face has an entry: the faces of a file that
    // hatches none have no entries).
    HatchLines hatch;
    hatch.first_point = P + 1;
    if (s.hatch_style_count > 0) {
        projfile_merge_patterns(doc, s.hatch_style_count, s.hatch_styles, s.hatch_pattern_count,
                                s.hatch_patterns);
        projfile_merge_hatch_styles(doc, 0, 0, s.faces.count, 0, 0, s.hatch_style_count,
                                    s.hatch_styles, s.faces.hatch);
        std::vector<Point3> points(static_cast<std::size_t>(P) + 1, Point3{0, 0, 0});
        for (int k = 1; k <= P; ++k)
            points[k] = {coords[3 * k + 1], coords[3 * k + 2], coords[3 * k + 3]};
        plot_import_view_geometry(doc, &hatch, s, points, plane, items, alpha, beta);
    }
    return fill_drawing(drawing, hatch, items, s, coords, a, b);
}
