// Viewport outlines, windows, fitting and scaling (see viewport_fit.h).
#include "plot/viewport_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "app/message_boxes.h"
#include "app/point_input.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "drawing2d/sections.h"
#include "drawing2d/text_measure.h"
#include "foundation/degree_math.h"
#include "foundation/pick_records.h"
#include "foundation/ui_texts.h"
#include "foundation/window_aspect.h"
#include "model/dimension_key.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/geometry_tables.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "plot/drawing_extents.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "projectfile/services_used.h"
#include "projectfile/undo.h"
#include "views/plot_navigation.h"
#include "views/plot_view_state.h"
#include "views/services_used.h"
#include "views/view_services.h"

namespace {

// The one tolerance every near_zero test in this file uses, whether the value is a factor, a frame
// size or a window extent.
constexpr double tol = geom_tolerance;
// Plot units in a millimetre.
constexpr double kUnitsPerMm = 40.0;
// How far a plane view may exceed the frame before a refit is offered.
constexpr double kRefitAllowance = 1.1;
// The half extents of a fitted window grow by this: a 2.5 % margin.
constexpr double kFitMargin = 1.025;

// The test is absolute, not relative, so any width or factor of tol or less counts as zero,
// whatever its units.
bool near_zero(double v) {
    return std::fabs(v) <= tol;
}

// The bounds start inverted, so the first finite point sets all four and empty() stays true until
// then. Non-finite points are dropped, so a projection that yields infinity or NaN cannot spoil
// the box. Example: add(2,5) then add(-1,3) gives x0=-1, x1=2, y0=3, y1=5.
struct Extent {
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Any finite add makes x0<=x1 and y0<=y1, so this is true only while no usable point has
    // arrived.
    bool empty() const { return x0 > x1 || y0 > y1; }
};

// While alive the Document's layer visibility is that of the viewport, so
// only what the viewport shows counts; the old switches come back after.
class ViewportLayers {
public:
    // Entries 1..n of the document's visibility string take the viewport's switches; entry 0 is
    // left alone. Any character other than '0' in the viewport's string turns a layer on. When the
    // document has no visibility string, or there is no viewport or layer string, nothing is saved
    // and the destructor does nothing.
    ViewportLayers(Document* doc, int row, int col) : doc_(doc) {
        char* visible = doc->layers.flags.visible;
        const PlotViewport* v = plot_viewport_ptr(doc, row, col);
        if (!visible || !v || !v->layers) return;
        // n is held to the shorter of the two tables, so neither string is read or written past
        // its own count.
        const std::size_t n = std::min<std::size_t>(kLayerCount, kPlotLayerCount);
        // Only the n entries about to be overwritten are saved, starting at index 1, so the
        // destructor writes back exactly those.
        saved_.assign(visible + 1, visible + 1 + n);
        for (std::size_t i = 1; i <= n; ++i) visible[i] = v->layers[i] != '0' ? '1' : '0';
    }
    // The switches come back on every exit from the scope, including the early returns in
    // plot_viewport_window_from_model.
    ~ViewportLayers() {
        if (!saved_.empty())
            std::memcpy(doc_->layers.flags.visible + 1, saved_.data(), saved_.size());
    }
    // Copying is deleted so the saved switches are written back once, by one object.
    ViewportLayers(const ViewportLayers&) = delete;
    ViewportLayers& operator=(const ViewportLayers&) = delete;

private:
    Document* doc_;
    std::string saved_;
};

// The corners go lower left, lower right, upper right, upper left when x0<x1 and y0<y1, so r[0]
// and r[2] are opposite corners, which the parts-list case of plot_fit_viewport_by_kind relies on.
void store_outline(Document* doc, int row, int col, double x0, double y0, double x1, double y1) {
    const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    plot_viewport_set_rect(doc, row, col, c);
}

// For these kinds plot_viewport_build_outline takes the stored window as millimetres from the
// viewport origin instead of passing it through the model factor.
bool is_2d_or_code(int kind) {
    return plot_is_2d_kind(kind) || (kind >= kPlotKindCodeFirst && kind <= kPlotKindCodeLast);
}

// The drawn extents of a section's part under the camera of its axis.
bool section_window(Document* doc, int row, int col, Extent* e) {
    const PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return false;
    // The viewport's text carries the section's number; an index below 1 means none was found, and
    // then the extent is left as it was and the result is false.
    const int section = section_find_by_number_text(*doc, v->text);
    if (section < 1) return false;
    const int part = section_part(*doc, section);
    if (part < 1) return false;
    ViewTransform vt;
    // The camera is built only for the section's axis type, with no window, so it serves purely to
    // project the points.
    ogl2_camera_for_view_type(doc, &vt, section_axis(*doc, section), 0, 0, nullptr);
    // The p >= 1 test stops at once when the part's first point index is below 1, so a part
    // without points leaves the extent empty and the result false.
    for (int p = doc_part_first_point(*doc, part); p >= 1 && p <= doc_part_last_point(*doc, part);
         ++p) {
        double x = 0, y = 0, z = 0, vx = 0, vy = 0;
        doc_point(*doc, 0, p, &x, &y, &z);
        geom_project_point_to_view(&vt, x, y, z, &vx, &vy);
        e->add(vx, vy);
    }
    return !e->empty();
}

// Gives 0 when the viewport has no dimension; otherwise the plane that dim_plane reports, whose
// sign plot_viewport_build_outline tests.
int sheet_dimension_plane(Document* doc, int row, int col) {
    return plot_viewport_dimension(doc, row, col) ? dim_plane(doc, col, row) : 0;
}

}  // namespace

// =============================================================================
// Outlines
// =============================================================================

void plot_partslist_table_anchor(int align, double ox, double oy, double w, double h, double* left,
                                 double* top) {
    // Codes 1..9 go up the rows of a keypad turned on its side: 1..3 left,
    // 4..6 centred, 7..9 right; within each, bottom, middle, top at the
    // origin. 12, 15 and 18 sit on the origin like 1, 4 and 7.
    double x = ox, y = oy;
    // Example: align 8 with origin (100,200), w 80 and h 40 gives left 20 and top 220, so the
    // table spans y 180..220 and the origin is the middle of its right side.
    switch (align) {
        case 1:
        case 12:
            y = oy + h;
            break;
        case 2:
            y = oy + h / 2;
            break;
        case 3:
            break;
        case 4:
        case 15:
            y = oy + h, x = ox - w / 2;
            break;
        case 5:
            y = oy + h / 2, x = ox - w / 2;
            break;
        case 6:
            x = ox - w / 2;
            break;
        case 7:
        case 18:
            y = oy + h, x = ox - w;
            break;
        case 8:
            y = oy + h / 2, x = ox - w;
            break;
        case 9:
            x = ox - w;
            break;
        // Any code not listed, 0 included, leaves the top-left corner on the origin, the same as
        // 3.
        default:
            break;
    }
    *left = x;
    *top = y;
}

// Collects every text setting of the viewport and asks text2d_text_box for the four corners in the
// text's own units. plot_viewport_build_outline then scales them by kUnitsPerMm and adds the
// origin, while plot_fit_viewport_by_kind stores their bounds directly as the window.
void plot_viewport_text_box(Document* doc, int row, int col, double corners[4][2]) {
    char* text = nullptr;
    // The text comes back as a heap string that the std::free below releases; when none is
    // returned, an empty text is measured instead.
    plot_viewport_content_text(*doc, row, col, &text);
    char font[32] = "";
    plot_viewport_text_font(*doc, row, col, font, sizeof font);
    double height = 0, ratio = 0;
    plot_viewport_text_height_ratio(*doc, row, col, &height, &ratio);
    int bold = 0, italic = 0;
    plot_viewport_text_style(*doc, row, col, &bold, &italic);
    text2d_text_box(corners, plot_viewport_text_angle(*doc, row, col),
                    plot_viewport_text_align(*doc, row, col),
                    plot_viewport_text_layout_width(*doc, row, col), text ? text : "", font, height,
                    ratio, bold, italic, 1.0, 0.0, 0.0);
    // std::free on a null pointer does nothing, so this call also holds when no text was returned.
    std::free(text);
}

// Each branch ends by writing four corners in plot units: 2D and code kinds from the window in
// millimetres, a parts list from its table, sheet text from its rotated box, and every other kind
// from the model window through the viewport factor. Example of the last: origin (1000,500),
// factor 2 and window (-10,-5,10,5) give x 980..1020 and y 490..510.
void plot_viewport_build_outline(Document* doc, int row, int col) {
    const PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    const int kind = plot_viewport_kind(*doc, row, col);
    const double ox = v->origin_x, oy = v->origin_y;
    if (is_2d_or_code(kind)) {
        // Example: origin (100,100) and window (0,0,50,30) give corners from (100,100) to
        // (2100,1300).
        store_outline(doc, row, col, ox + kUnitsPerMm * v->window[0],
                      oy + kUnitsPerMm * v->window[1], ox + kUnitsPerMm * v->window[2],
                      oy + kUnitsPerMm * v->window[3]);
        return;
    }
    if (kind == kPlotKindPartsList) {
        const double w = plot_partslist_table_width(doc, row, col);
        // The measured height is capped by asl_max_height, so a long list is outlined no taller
        // than that cap.
        const double h =
            std::min(v->asl_max_height, plot_partslist_table_height_measured(doc, row, col));
        // The outline is the rectangle the table is drawn in, for every code.
        double left = 0, top = 0;
        // The anchor returns the top edge, so the outline reaches down from top by h and right
        // from left by w.
        plot_partslist_table_anchor(v->asl_align, ox, oy, w, h, &left, &top);
        store_outline(doc, row, col, left, top - h, left + w, top);
        return;
    }
    if (kind == kPlotKindSheetText) {
        double c[4][2];
        plot_viewport_text_box(doc, row, col, c);
        // Each corner is mapped on its own, so a rotated text keeps its slant; the outline is
        // stored as four corners rather than a min/max box.
        for (auto& p : c) {
            p[0] = ox + kUnitsPerMm * p[0];
            p[1] = oy + kUnitsPerMm * p[1];
        }
        plot_viewport_set_rect(doc, row, col, c);
        return;
    }
    double w[4];
    // The stored window is used as it stands only when the window is fixed.
    std::copy(v->window, v->window + 4, w);
    const bool fixed = plot_viewport_fixed_window(*doc, row, col) != 0;
    // plot_viewport_window_from_model writes nothing for kinds it does not handle, or when a
    // section is not found, so the copied window is the fallback.
    if (!fixed) plot_viewport_window_from_model(doc, row, col, &w[0], &w[1], &w[2], &w[3]);
    // The factor is 0 when the scale is near zero, and then every corner collapses onto the
    // origin.
    const double f = plot_viewport_factor(*doc, row, col);
    // A sheet dimension drawn from a plane's back side runs mirrored in x.
    const bool mirrored =
        kind == kPlotKindSheetDimension && !fixed && sheet_dimension_plane(doc, row, col) < 0;
    // Example of the mirror: ox 1000, f 2 and window x -10..10 give x0=1020 and x1=980, so the
    // first corner lies to the right.
    const double x0 = mirrored ? ox - f * w[0] : ox + f * w[0];
    const double x1 = mirrored ? ox - f * w[2] : ox + f * w[2];
    store_outline(doc, row, col, x0, oy + f * w[1], x1, oy + f * w[3]);
}

// Only the valid flag of each viewport 1..n is cleared; no outline is rebuilt here.
void plot_invalidate_outlines(Document* doc, int row) {
    const int n = plot_viewport_count(*doc, row);
    for (int col = 1; col <= n; ++col) plot_viewport_set_outline_valid(doc, row, col, 0);
}

// col 0 takes every viewport of the row, any other value only that one. When nothing finite is
// found the outputs stay at DBL_MAX and -DBL_MAX, so xmin exceeds xmax.
void plot_viewports_extent(Document* doc, int row, int col, double* xmin, double* xmax,
                           double* ymin, double* ymax) {
    Extent e;
    const int n = plot_viewport_count(*doc, row);
    // Example: col 0 with n 3 visits 1..3; col 2 visits only 2.
    for (int c = col == 0 ? 1 : col; c <= (col == 0 ? n : col); ++c) {
        double r[4][2];
        plot_viewport_rect(doc, row, c, r);
        for (const auto& p : r) e.add(p[0], p[1]);
    }
    *xmin = e.x0;
    *xmax = e.x1;
    *ymin = e.y0;
    *ymax = e.y1;
}

// On success rows gets a malloc'd array of column/area pairs in ascending area, which the caller
// must free, and count gets the pair count. Filter 2 keeps only sheet texts; any other value keeps
// all viewports. With no match or a failed allocation the result is -1, with count 0 and rows
// null.
int plot_sort_viewports_by_area(Document* doc, int row, int* count, double** rows, int filter,
                                double (*outlines)[4][2]) {
    *count = 0;
    *rows = nullptr;
    const int n = plot_viewport_count(*doc, row);
    struct Row {
        double index, area;
    };
    std::vector<Row> found;
    for (int c = 1; c <= n; ++c) {
        if (filter == 2 && plot_viewport_kind(*doc, row, c) != kPlotKindSheetText) continue;
        double r[4][2];
        plot_viewport_rect(doc, row, c, r);
        // outlines is indexed by column, so it needs room for n+1 entries; entry 0 and
        // filtered-out columns are not written.
        if (outlines) std::memcpy(outlines[c], r, sizeof r);
        Extent e;
        for (const auto& p : r) e.add(p[0], p[1]);
        // The column is stored as a double so that index and area share one array. The area is
        // that of the corners' bounding box: corners (0,0), (40,0), (40,20), (0,20) give 800.
        found.push_back({static_cast<double>(c), e.empty() ? 0.0 : (e.x1 - e.x0) * (e.y1 - e.y0)});
    }
    if (found.empty()) return -1;
    // std::sort is not stable, so viewports of equal area may come out in any order.
    std::sort(found.begin(), found.end(),
              [](const Row& a, const Row& b) { return a.area < b.area; });
    // The layout is out[2i] the column and out[2i+1] its area.
    auto* out = static_cast<double*>(std::malloc(found.size() * 2 * sizeof(double)));
    if (!out) return -1;
    for (std::size_t i = 0; i < found.size(); ++i) {
        out[2 * i] = found[i].index;
        out[2 * i + 1] = found[i].area;
    }
    *rows = out;
    *count = static_cast<int>(found.size());
    return 0;
}

// =============================================================================
// Windows and scales
// =============================================================================

void plot_viewport_window_from_model(Document* doc, int row, int col, double* x0, double* y0,
                                     double* x1, double* y1) {
    // The outputs are written only for the kinds handled below; for any other kind the caller's
    // values stay.
    const PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    const int kind = plot_viewport_kind(*doc, row, col);
    // For the length of this call only the viewport's own layers are visible, so the model extents
    // count only what it shows.
    ViewportLayers layers(doc, row, col);
    // The window of these kinds does not follow the model, so the stored window is returned as it
    // stands.
    if (is_2d_or_code(kind) || kind == kPlotKindPerspective || kind == kPlotKindPicture ||
        kind == kPlotKindFrameOnly || kind == kPlotKindSheetDimension) {
        plot_viewport_window(*doc, row, col, x0, y0, x1, y1);
        return;
    }
    // 11..13 map to -1..-3 by the same rule as plot_kind_to_view_type; for example, 11 becomes -1.
    if ((kind >= 1 && kind <= 3) || (kind >= 11 && kind <= 13)) {
        const int type = kind > 10 ? 10 - kind : kind;
        ViewTransform vt;
        ogl2_camera_for_view_type(doc, &vt, type, 0, 0, nullptr);
        double ext[6];
        plot_drawing_extents_3d(doc, type, ext, 0, nullptr);
        double ax = 0, ay = 0, bx = 0, by = 0;
        // The window is the min/max of two opposite corners of the 3D extents box after
        // projection.
        geom_project_point_to_view(&vt, ext[0], ext[2], ext[4], &ax, &ay);
        geom_project_point_to_view(&vt, ext[1], ext[3], ext[5], &bx, &by);
        // A reverse view sees an axis turned round: its corners swap.
        *x0 = std::min(ax, bx);
        *y0 = std::min(ay, by);
        *x1 = std::max(ax, bx);
        *y1 = std::max(ay, by);
        return;
    }
    if (kind == kPlotKindAxonometric) {
        double box[4];
        // The 2D box comes as x-min, x-max, y-min, y-max, unlike the x0, y0, x1, y1 order of the
        // outputs.
        plot_drawing_extents_2d(doc, v->axo_alpha, v->axo_beta, box, 0, nullptr);
        *x0 = box[0];
        *x1 = box[1];
        *y0 = box[2];
        *y1 = box[3];
        return;
    }
    if (kind == kPlotKindSectionView) {
        Extent e;
        // With no section, no part or no finite point, the outputs stay untouched.
        if (!section_window(doc, row, col, &e)) return;
        *x0 = e.x0;
        *y0 = e.y0;
        *x1 = e.x1;
        *y1 = e.y1;
    }
}

// Only the four kinds below change the window; any other kind, or a missing viewport, leaves
// everything as it was.
void plot_fit_viewport_by_kind(Document* doc, int row, int col, int kind) {
    if (!plot_viewport_ptr(doc, row, col)) return;
    switch (kind) {
        case kPlotKindPartsList: {
            plot_viewport_set_outline_valid(doc, row, col, 0);
            double r[4][2];
            plot_viewport_rect(doc, row, col, r);
            // The window is the outline's opposite corners converted from plot units to
            // millimetres: corners (400,800) and (4400,2000) give window (10,20,110,50).
            plot_viewport_set_window(doc, row, col, r[0][0] / kUnitsPerMm, r[0][1] / kUnitsPerMm,
                                     r[2][0] / kUnitsPerMm, r[2][1] / kUnitsPerMm);
            break;
        }
        case kPlotKindSheetDimension: {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The stored window is loaded first, so the extents call, which writes only when it
            // finds something, leaves it unchanged; it is stored only when a referenced viewport
            // exists and x0<=x1.
            plot_viewport_window(*doc, row, col, &x0, &y0, &x1, &y1);
            if (plot_sheet_dimension_extents(doc, row, col, &x0, &y0, &x1, &y1) > 0 && x0 <= x1)
                plot_viewport_set_window(doc, row, col, x0, y0, x1, y1);
            break;
        }
        case kPlotKindSheetText: {
            // Only while a plot view can show the text.
            if (!ui2_plot_view_window()) break;
            double c[4][2];
            plot_viewport_text_box(doc, row, col, c);
            Extent e;
            for (const auto& p : c) e.add(p[0], p[1]);
            // The window is the bounding box of the possibly rotated text box.
            if (!e.empty()) plot_viewport_set_window(doc, row, col, e.x0, e.y0, e.x1, e.y1);
            break;
        }
        case kPlotKindSectionView: {
            Extent e;
            if (section_window(doc, row, col, &e))
                plot_viewport_set_window(doc, row, col, e.x0, e.y0, e.x1, e.y1);
            break;
        }
        default:
            break;
    }
}

// The factor that makes the window fit the frame along its tighter axis. Example: frame 1000x500
// and window 100x100: 1 < 2, so H/h = 5 and the window becomes 500x500 on the sheet. A zero frame
// or window height is replaced by 1; a zero window width uses the heights alone.
double plot_viewport_fit_factor(Document* doc, int row, int col) {
    double W = 0, H = 0;
    plot_sheet_frame_size(*doc, row, &W, &H);
    double x0, y0, x1, y1;
    plot_viewport_window(*doc, row, col, &x0, &y0, &x1, &y1);
    const double w = x1 - x0;
    double h = y1 - y0;
    if (near_zero(H)) H = 1;
    if (near_zero(h)) h = 1;
    if (near_zero(w)) return H / h;
    return w / h >= W / H ? W / w : H / h;
}

int plot_confirm_refit(Document* doc, int row, int col, int kind) {
    plot_kind_to_view_type(&kind);
    // After mapping, 11..13 are -1..-3, so both ranges cover the six orthogonal views.
    if ((kind >= 1 && kind <= 3) || (kind >= -3 && kind <= -1)) {
        double x0, y0, x1, y1;
        plot_viewport_window(*doc, row, col, &x0, &y0, &x1, &y1);
        const double w = std::fabs(plot_viewport_to_sheet_x(*doc, row, col, x1) -
                                   plot_viewport_to_sheet_x(*doc, row, col, x0));
        const double h = std::fabs(plot_viewport_to_sheet_y(*doc, row, col, y1) -
                                   plot_viewport_to_sheet_y(*doc, row, col, y0));
        double W = 0, H = 0;
        plot_sheet_frame_size(*doc, row, &W, &H);
        // Example: a frame 1000 wide accepts up to 1100; a window 1150 wide on the sheet brings up
        // the yes/no question.
        if (w <= kRefitAllowance * W && h <= kRefitAllowance * H) return 0;
        return ui2_yes_no_question(string_load_resource(19125, nullptr, 0)) == 1 ? 1 : 0;
    }
    // Other kinds, a frame-only or 2D one for instance, return 0, so with ask set they get no
    // refit.
    return kind == kPlotKindAxonometric || kind == kPlotKindPerspective ? 1 : 0;
}

// mode 2 first rebuilds the window from the model, with a margin unless keep; with ask a refusal
// ends here. The window is then fitted to the frame's aspect and the scale is taken from it.
// status becomes 1 only when the scale was set.
void plot_fit_viewport_scale(Document* doc, int row, int col, int ask, int keep, int mode,
                             int* status) {
    if (status) *status = 0;
    if (!plot_viewport_ptr(doc, row, col)) return;
    double x0, y0, x1, y1;
    plot_viewport_window(*doc, row, col, &x0, &y0, &x1, &y1);
    const double kept[4] = {x0, y0, x1, y1};
    if (mode == 2) {
        plot_viewport_window_from_model(doc, row, col, &x0, &y0, &x1, &y1);
        if (!keep) {
            // Example of the margin: x 0..100 has centre 50 and half width 51.25, so it becomes
            // -1.25..101.25.
            const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            const double hx = (x1 - x0) / 2 * kFitMargin, hy = (y1 - y0) / 2 * kFitMargin;
            x0 = cx - hx;
            x1 = cx + hx;
            y0 = cy - hy;
            y1 = cy + hy;
        }
        plot_viewport_set_window(doc, row, col, x0, y0, x1, y1);
    }
    // When the refit is declined, status stays 0, though in mode 2 the rebuilt window has already
    // been stored.
    if (ask && !plot_confirm_refit(doc, row, col, plot_viewport_kind(*doc, row, col))) return;
    double W = 0, H = 0;
    plot_sheet_frame_size(*doc, row, &W, &H);
    const double aspect = near_zero(H) ? 1.0 : W / H;
    const double divisor = keep ? 0.0 : 10.0;
    const double ratio = keep && !near_zero(y1 - y0) ? (x1 - x0) / (y1 - y0) : 1.0;
    math_fit_window_aspect(aspect, x0, x1, y0, y1, &x0, &x1, &y0, &y1, divisor, ratio);
    // The fitted window must be stored before plot_viewport_fit_factor, which reads the stored
    // window, not these locals.
    plot_viewport_set_window(doc, row, col, x0, y0, x1, y1);
    // Example: fit factor 10 with 0.001 metres per unit gives scale 40000 / 10 * 0.001 = 4.
    plot_viewport_set_scale(doc, row, col,
                            plot_scale_from_factor(plot_viewport_fit_factor(doc, row, col),
                                                   unit_metres_per_unit(*doc)));
    if (status) *status = 1;
    // Keeping the window changes only the scale.
    if (mode == 3) plot_viewport_set_window(doc, row, col, kept[0], kept[1], kept[2], kept[3]);
}

// The window centre keeps its place on the sheet while the scale changes; if that place lay
// outside the frame, it goes to the frame's lower-left corner (fx0, fy0) instead.
void plot_viewport_rescale(Document* doc, int row, int col, double scale) {
    if (!plot_viewport_ptr(doc, row, col)) return;
    projfile_modified_flag(1);
    double x0, y0, x1, y1;
    plot_viewport_window(*doc, row, col, &x0, &y0, &x1, &y1);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The sheet position has to be taken under the old factor, before set_scale changes it.
    const double sx = plot_viewport_to_sheet_x(*doc, row, col, cx);
    const double sy = plot_viewport_to_sheet_y(*doc, row, col, cy);
    plot_viewport_set_scale(doc, row, col, scale);
    const double f = plot_viewport_factor(*doc, row, col);
    double fx0, fx1, fy0, fy1;
    plot_sheet_frame_rect(*doc, row, &fx0, &fx1, &fy0, &fy1);
    const bool inside = sx >= fx0 && sx <= fx1 && sy >= fy0 && sy <= fy1;
    // Example: window centre (10,20) on the sheet at (500,600) inside the frame, new factor 4: the
    // origin becomes (460,520), so the centre still lands at (500,600).
    plot_viewport_set_origin_x(doc, row, col, (inside ? sx : fx0) - f * cx);
    plot_viewport_set_origin_y(doc, row, col, (inside ? sy : fy0) - f * cy);
    // Scale and origin have moved, so the stored outline is stale.
    plot_viewport_set_outline_valid(doc, row, col, 0);
}

// col > 0 rescales that viewport only, otherwise all; viewports that are not views, or are 2D, are
// skipped.
void plot_set_viewport_scale(Document* doc, int row, int col, double scale) {
    const int n = plot_viewport_count(*doc, row);
    for (int c = col > 0 ? col : 1; c <= (col > 0 ? col : n); ++c) {
        if (!plot_viewport_is_view(*doc, row, c) || plot_viewport_is_2d(*doc, row, c)) continue;
        const bool perspective = plot_viewport_kind(*doc, row, c) == kPlotKindPerspective;
        // A perspective viewport receives the reciprocal of the scale, so a near-zero scale skips
        // it rather than divide; other kinds get the scale as given.
        if (perspective && near_zero(scale)) continue;
        plot_viewport_rescale(doc, row, c, perspective ? 1.0 / scale : scale);
    }
    // Runs for the whole document even when no viewport was rescaled.
    dim_invalidate_display_all(doc);
}

// The document is marked modified and redrawn even when no viewport was a view.
void plot_viewports_change_flags(Document* doc, int row, int col, int set, int clear) {
    const int n = plot_viewport_count(*doc, row);
    for (int c = col > 0 ? col : 1; c <= (col > 0 ? col : n); ++c)
        if (plot_viewport_is_view(*doc, row, c))
            plot_viewport_change_flags(doc, row, c, set, clear);
    projfile_modified_flag(1);
    view_redraw_all(doc);
}

void plot_viewport_centre_in_frame(Document* doc, int row, int col) {
    PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    const double f = plot_viewport_factor(*doc, row, col);
    double fx0, fx1, fy0, fy1;
    plot_sheet_frame_rect(*doc, row, &fx0, &fx1, &fy0, &fy1);
    // The origin is chosen so the window centre through the factor lands on the frame centre:
    // frame centre (5000,3000), factor 2 and window centre (100,50) give (4800,2900).
    const double dx = (fx0 + fx1) / 2 - f * (v->window[0] + v->window[2]) / 2;
    const double dy = (fy0 + fy1) / 2 - f * (v->window[1] + v->window[3]) / 2;
    // For a parts list the same difference is added to its current origin instead of replacing it.
    if (plot_viewport_kind(*doc, row, col) == kPlotKindPartsList) {
        v->origin_x += dx;
        v->origin_y += dy;
    } else {
        v->origin_x = dx;
        v->origin_y = dy;
    }
    v->outline_valid = 0;
}

void plot_viewport_centre_on_sheet(Document* doc, int row, int col) {
    PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    double fx0, fx1, fy0, fy1;
    plot_sheet_frame_rect(*doc, row, &fx0, &fx1, &fy0, &fy1);
    const double cx = (fx0 + fx1) / 2, cy = (fy0 + fy1) / 2;
    double tx = cx, ty = cy;
    // When the check returns 1, the origin moves by the offset from the frame centre to that
    // point; otherwise tx and ty stay at the frame centre and the origin does not move.
    if (doc_plot_view_centre_valid(doc, -1) == 1) doc_plot_view_centre(doc, 0, &tx, &ty);
    v->origin_x += tx - cx;
    v->origin_y += ty - cy;
    v->outline_valid = 0;
}

// =============================================================================
// Viewports from the 3D view
// =============================================================================

void plot_viewport_init_from_view(Document* doc, int row, int col, int type, int fixed) {
    PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    // Types -1..-3 become 11..13, the inverse of plot_kind_to_view_type; for example, -2 becomes
    // 12.
    const int kind = type >= -3 && type <= -1 ? 10 - type : type;
    v->kind = kind;
    // A perspective viewport always gets a fixed window, whatever fixed says.
    plot_viewport_set_fixed_window(doc, row, col, kind == kPlotKindPerspective ? 1 : fixed);
    int flags = kPlotFlagFrom3dView;
    // kPlotFlagFrom3dView is always set; from the view's display flags only the seven listed bits
    // are taken, and none when there are no flags.
    if (const uint32_t* view = ui2_view_display_flags()) {
        constexpr int kTaken = kPlotFlagEdges | kPlotFlagSolid | kPlotFlagHiddenEdges |
                               kPlotFlagHatching | kPlotFlagHatchingIslands | kPlotFlagShaded |
                               kPlotFlagMaterials;
        flags |= static_cast<int>(*view) & kTaken;
    }
    v->flags = flags;
    if (v->layers && doc->layers.flags.visible) {
        const int n = std::min(kLayerCount, kPlotLayerCount);
        // Here only '1' counts as on, whereas ViewportLayers treats any character but '0' as on.
        for (int i = 1; i <= n; ++i) v->layers[i] = doc->layers.flags.visible[i] == '1' ? '1' : '0';
    }
    doc_axo_angles(*doc, &v->axo_alpha, &v->axo_beta);
    // An axonometric viewport takes pitch and yaw from the first pane 0..4 whose camera is
    // axonometric; with none, the document's angles stay.
    if (kind == kPlotKindAxonometric) {
        for (int pane = 0; pane <= 4; ++pane) {
            const ViewCamera* c = ui2_view_pane_camera(pane);
            if (c && c->type == kPlotKindAxonometric) {
                v->axo_alpha = c->pitch;
                v->axo_beta = c->yaw;
                break;
            }
        }
    }
    if (kind == kPlotKindPerspective) {
        ViewParams& block = doc->camera;
        // A flag value of 1 runs projfile_perspective_zoom_extents before the camera is copied, so
        // the copy sees the updated block.
        if (view_camera_block_flag(&block, -1) == 1) projfile_perspective_zoom_extents(doc);
        std::copy(block.eye, block.eye + 3, v->eye);
        std::copy(block.target, block.target + 3, v->target);
        v->perspective_param = block.distance;
        // Example: aperture 90 gives c = 1, and b_zu_h 2 then gives the window (-1,-0.5,1,0.5); a
        // near-zero b_zu_h is replaced by 1.
        const double c = math_tan_deg(block.aperture / 2);
        const double a = near_zero(block.b_zu_h) ? 1.0 : block.b_zu_h;
        plot_viewport_set_window(doc, row, col, -c, -c / a, c, c / a);
    }
}

// Returns the new column, or -1 when no viewport could be appended.
int plot_add_view_viewport(Document* doc, int row, int type, int mode, int* status) {
    if (status) *status = 0;
    const int col = plot_append_viewport(doc, row);
    if (col < 1) return -1;
    plot_viewport_init_from_view(doc, row, col, type, type == kPlotKindPerspective || mode == 1);
    // In mode 1 the window is that of the current view camera, when one exists.
    if (mode == 1) {
        if (const ViewCamera* c = ui2_view_camera())
            plot_viewport_set_window(doc, row, col, c->x0, c->y0, c->x1, c->y1);
    }
    const int kind = plot_viewport_kind(*doc, row, col);
    if (kind == kPlotKindFrameOnly || kind == kPlotKindSectionView) {
        plot_fit_viewport_by_kind(doc, row, col, kind);
    } else {
        // Here ask is 1 and keep is set only for perspective, so an orthogonal view wider than the
        // frame brings up the question.
        plot_fit_viewport_scale(doc, row, col, 1, type == kPlotKindPerspective, mode, status);
        dim_reset_display_all(doc);
    }
    // Centring comes after the fit, since it uses the factor the fit has just set.
    plot_viewport_centre_in_frame(doc, row, col);
    return col;
}

// The result is 0 only when there is no sheet or state; a cancel, a miss or a finished copy all
// return 1. The new viewport is kept only when the drag returns 1 and, unless it is a picture, the
// properties dialog returns 0.
int plot_viewport_from_view(Document* doc, PlotViewState* state, const double press[2]) {
    const int row = plot_sheet_of_active_view(doc);
    if (row < 1 || !state) return 0;
    double sx = 0, sy = 0;
    view_map_normalised_point(&sx, &sy, press[0], press[1], state->x0, state->x1, state->y0,
                              state->y1);
    double dx = 0, dy = 0;
    PickContext pick{};
    pick.cursor_x = sx;
    pick.cursor_y = sy;
    // The flag is cleared first, so only an abort during this rubber band cancels.
    ui2_abort_flag(0);
    ui2_rubber_band_loop(doc, &pick, 2, sx, sy, &dx, &dy, 0, nullptr, nullptr);
    if (ui2_abort_flag(-1)) return 1;
    // The start corner moves so that the rectangle runs up and right.
    if (dx < 0) sx += dx, dx = -dx;
    if (dy < 0) sy += dy, dy = -dy;
    const double corner[4][2] = {{sx, sy}, {sx + dx, sy}, {sx + dx, sy + dy}, {sx, sy + dy}};
    int source = 0;
    // The search runs from the last viewport down and stops at the first hit, so a later viewport
    // wins where they overlap. A corner must lie strictly inside; one on an edge does not count.
    for (int c = plot_viewport_count(*doc, row); c >= 1 && source == 0; --c) {
        const int kind = plot_viewport_kind(*doc, row, c);
        if (kind <= 0 && kind != kPlotKindPicture) continue;
        double r[4][2];
        plot_viewport_rect(doc, row, c, r);
        Extent e;
        for (const auto& p : r) e.add(p[0], p[1]);
        for (const auto& p : corner)
            if (p[0] > e.x0 && p[0] < e.x1 && p[1] > e.y0 && p[1] < e.y1) source = c;
    }
    if (source == 0) return 1;
    const int col = plot_append_viewport(doc, row);
    if (col < 1) return 1;
    // The copy carries the source's settings, so its window, mapped through the source's origin
    // and factor, shows exactly the dragged rectangle.
    plot_viewport_copy(plot_viewport_ptr(doc, row, col), plot_viewport_ptr(doc, row, source));
    plot_viewport_set_fixed_window(doc, row, col, 1);
    // Example: source origin x 1000 and factor 2 turn a corner at sheet x 1100 into window x 50.
    plot_viewport_set_window(doc, row, col, plot_viewport_from_sheet_x(*doc, row, source, sx),
                             plot_viewport_from_sheet_y(*doc, row, source, sy),
                             plot_viewport_from_sheet_x(*doc, row, source, sx + dx),
                             plot_viewport_from_sheet_y(*doc, row, source, sy + dy));
    const int dragged = plot_drag_viewport(doc, row, col, sx, sy, 1, 1);
    view_redraw_all(doc);
    bool keep = dragged == 1;
    if (keep && plot_viewport_kind(*doc, row, col) != kPlotKindPicture)
        keep = plot_viewport_properties(doc, col) == 0;
    if (!keep) plot_delete_viewport(doc, row, col);
    view_redraw_all(doc);
    return 1;
}

// =============================================================================
// Sheet dimensions
// =============================================================================

namespace {

// The point (u, w, v) is taken from the dimension's frame to the world and projected; ext is
// x-min, y-min, x-max, y-max, and a non-finite projection is skipped.
void widen_view(const DimensionDisplayCache* c, const ViewTransform* view, double u, double w,
                double v, double ext[4]) {
    double wx = 0, wy = 0, wz = 0, vx = 0, vy = 0;
    ogl2_frame_point_to_world(u, w, v, &wx, &wy, &wz, &c->frame);
    geom_project_point_to_view(view, wx, wy, wz, &vx, &vy);
    if (!std::isfinite(vx) || !std::isfinite(vy)) return;
    ext[0] = std::min(ext[0], vx);
    ext[1] = std::min(ext[1], vy);
    ext[2] = std::max(ext[2], vx);
    ext[3] = std::max(ext[3], vy);
}

}  // namespace

// 37 points are sampled at angles p2[0] + k*step, k = 0..36, at radius |size| about (p1[0], p1[2])
// in the frame plane. A negative size reverses the sweep. Example: start 0, sweep 90 and size 5
// give a point every 2.5 degrees from 0 to 90.
void plot_extend_arc_extents(const DimensionDisplayCache* display, const ViewTransform* view,
                             const DimensionSegment* arc, double ext[4]) {
    const double r = std::fabs(arc->size);
    const double step = (arc->size < 0 ? -arc->p2[2] : arc->p2[2]) / 36;
    for (int k = 0; k <= 36; ++k) {
        const double a = arc->p2[0] + k * step;
        widen_view(display, view, arc->p1[0] + r * math_cos_deg(a), 0.0,
                   arc->p1[2] + r * math_sin_deg(a), ext);
    }
}

void plot_extend_segment_extents(const DimensionDisplayCache* display, const ViewTransform* view,
                                 const DimensionSegment* segment, double ext[4]) {
    widen_view(display, view, segment->p1[0], segment->p1[1], segment->p1[2], ext);
    widen_view(display, view, segment->p2[0], segment->p2[1], segment->p2[2], ext);
}

// The result is the referenced viewport's column, 0 when it is missing. The outputs are written
// only when a cache exists and some finite point was found, widened by 1 % of the diagonal: a 300
// by 400 box grows by 5 on each side.
int plot_sheet_dimension_extents(Document* doc, int row, int col, double* xmin, double* ymin,
                                 double* xmax, double* ymax) {
    int first = 0, second = 0;
    plot_sheet_dimension_refs(*doc, row, col, &first, &second);
    const int ref = plot_viewport_index_by_id(*doc, row, first);
    if (ref < 1) return 0;
    const DimensionDisplayCache* c = plot_viewport_dimension_cache(doc, row, col);
    if (!c) return ref;
    ViewCamera camera{};
    ViewTransform view{};
    // The transform is that of the referenced viewport, so the extents come out in its window
    // coordinates.
    plot_viewport_view_transform(doc, &camera, &view, plot_viewport_kind(*doc, row, ref), row, ref);
    double ext[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const DimensionSegment& s : c->dimension_lines) {
        // Lines of kinds 1 and 6 add their two ends and kind 3 adds its arc; other kinds do not
        // count.
        if (s.kind == 1 || s.kind == 6) plot_extend_segment_extents(c, &view, &s, ext);
        if (s.kind == 3) plot_extend_arc_extents(c, &view, &s, ext);
    }
    for (const DimensionSegment& s : c->extension_lines)
        if (s.kind == 1) plot_extend_segment_extents(c, &view, &s, ext);
    // The text box corners lie in the frame plane at zero second coordinate and count only when
    // the axes are valid or the first text is present.
    if (c->text_axes_valid || c->texts[0].present)
        for (const auto& p : c->text_box) widen_view(c, &view, p[0], 0.0, p[1], ext);
    for (const DimensionTextItem& t : c->texts)
        if (t.present) widen_view(c, &view, t.anchor[0], t.anchor[1], t.anchor[2], ext);
    if (ext[0] > ext[2]) return ref;
    const double m = 0.01 * std::hypot(ext[2] - ext[0], ext[3] - ext[1]);
    *xmin = ext[0] - m;
    *ymin = ext[1] - m;
    *xmax = ext[2] + m;
    *ymax = ext[3] + m;
    return ref;
}

// A dimension whose first or second reference is missing is collected and deleted after the loop;
// every other one gets its display rebuilt under its source's camera and its window refitted. At
// the end every outline of the row is stale.
void plot_refit_sheet_dimensions(Document* doc, int row) {
    const int n = plot_viewport_count(*doc, row);
    std::vector<int> orphans;
    for (int col = 1; col <= n; ++col) {
        if (plot_viewport_kind(*doc, row, col) != kPlotKindSheetDimension) continue;
        int first = 0, second = 0;
        plot_sheet_dimension_refs(*doc, row, col, &first, &second);
        const int a = plot_viewport_index_by_id(*doc, row, first);
        const int b = plot_viewport_index_by_id(*doc, row, second);
        if (a < 1 || b < 1) {
            orphans.push_back(col);
            continue;
        }
        // The transform of the measured view, or the dimension's own when
        // that has no camera kind.
        const int source = plot_is_model_view_kind(plot_viewport_kind(*doc, row, a)) ? a : col;
        ViewCamera camera{};
        ViewTransform view{};
        plot_viewport_view_transform(doc, &camera, &view, plot_viewport_kind(*doc, row, source),
                                     row, source);
        // The old display is reset before the build.
        dim_reset_display(doc, col, row);
        double alpha = 0, beta = 0;
        plot_viewport_angles(*doc, row, source, &alpha, &beta);
        dim_build_display(doc, DimensionKey{row, row, col, col}, &view, alpha, beta);
        // The refit reads the display just built, so it must follow dim_build_display.
        plot_fit_viewport_by_kind(doc, row, col, kPlotKindSheetDimension);
    }
    // The deletions run from the highest column down, so any renumbering of later viewports cannot
    // move one still waiting in the list.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it)
        plot_delete_viewport(doc, row, *it);
    plot_invalidate_outlines(doc, row);
}
