// New plot sheets, copies of other Documents' sheets, title blocks and the
// 2D content operations they use. See sheet_creation.h.
#include "plot/sheet_creation.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/services_used.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/text_services.h"
#include "foundation/date_utils.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_import.h"
#include "plot/viewport_fit.h"
#include "plot/sheet_settings.h"
#include "projectfile/undo.h"
#include "views/view_services.h"

namespace {

// Sheet rows are numbered from 1, so a Document without a sheet table, or any row outside
// 1..plot_sheet_count, is refused.
bool row_ok(const Document* doc, int row) {
    return doc && doc->plot_sheets && row >= 1 && row <= doc->plot_sheet_count;
}

// The face of title-block texts: the Document's sheet text font.
const char* title_block_font(const Document& doc) {
    // An empty font setting falls back to Arial.
    return doc.settings.PlotBlatt_Schrift[0] ? doc.settings.PlotBlatt_Schrift : "Arial";
}

// Makes a malloc'd copy that includes the terminating NUL, or returns nullptr when the allocation
// fails; the caller owns it and releases it with free.
char* heap_text(const std::string& s) {
    char* t = static_cast<char*>(std::malloc(s.size() + 1));
    if (t) std::memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

// Replaces *text by `s`; an allocation failure keeps the old text.
void replace_text(char** text, const std::string& s) {
    // The new copy is made before the old text is freed, so `s` may be built from *text itself.
    if (char* t = heap_text(s)) {
        std::free(*text);
        *text = t;
    }
}

}  // namespace

// =============================================================================
// Sheets
// =============================================================================

int plot_create_sheet(Document* doc, const char* name, int first_sheet) {
    // Returns -1 for a null Document, 0 when the sheets came from the template, and 1 when a blank
    // sheet was made.
    if (!doc) return -1;
    bool from_template = false;
    {
        // The settings object lives only for this block, so it is released before the sheet table
        // is grown.
        SheetSettings settings(doc);
        // The template is tried only for a first sheet of a Document that has none, and only when
        // automatic templates are switched on; it counts only if the import succeeds and leaves at
        // least one sheet.
        if (first_sheet && plot_sheet_count(doc, -1) == 0 && settings->template_automatisch != 0) {
            // A template that opens but holds no sheet gives a blank sheet:
            // the caller asked for one.
            from_template = plot_import_sheets_from_path(doc, settings->template_pfad) == 0 &&
                            plot_sheet_count(doc, -1) > 0;
        }
    }
    int result = 0;
    if (!from_template) {
        // A negative row means the table could not grow; nothing else has changed at that point.
        const int row = plot_grow_sheet_table(doc);
        if (row < 0) return -1;
        plot_init_sheet(doc, row, row);
        plot_sheet_alloc_viewports(doc, row);
        if (name) plot_sheet_set_name(doc, row, name);
        result = 1;
    }
    // In both cases the last sheet becomes current; with a template this is the template's last
    // sheet.
    plot_current_sheet(doc, plot_sheet_count(doc, -1));
    return result;
}

// Copies the first `count` sheets of `source` (rows 1..count, capped at its sheet count) as new
// sheets named after them, and stops at the first sheet that cannot be created.
void plot_append_sheets(Document* doc, int count, const Document& source) {
    if (!doc || !source.plot_sheets) return;
    count = std::min(count, source.plot_sheet_count);
    if (count <= 0) return;
    // The highest viewport id is taken before any copy, so the renumbering can tell the copied
    // viewports from the Document's own.
    const int highest = plot_recount_viewport_ids(doc);
    const int first = plot_sheet_count(doc, -1) + 1;
    for (int i = 1; i <= count; ++i) {
        const PlotSheet& src = source.plot_sheets[i];
        // first_sheet 0 keeps the template out; only a result of 1 means a new blank row was added
        // for the copy.
        if (plot_create_sheet(doc, src.name, 0) != 1) break;
        plot_copy_sheet(doc, plot_sheet_count(doc, -1), src, 1);
    }
    // When no sheet was copied, `first` is one past the last row, so the range is empty.
    plot_renumber_copied_viewports(doc, first, plot_sheet_count(doc, -1), highest);
}

// =============================================================================
// Title blocks
// =============================================================================

namespace {

// One line of the DIN grid in block millimetres; `pen` indexes the thick, medium and thin pens
// through pen_of.
struct TitleLine {
    double x0, y0, x1, y1;
    int pen;  // 0 thick, 1 medium, 2 thin
};

// The DIN grid as it has always been drawn, digits as written.
constexpr TitleLine kDinLines[] = {
    {0, 0, 0, 57, 0},
    {0, 57, 185, 57, 0},
    {54, 0, 54, 57, 1},
    {97, 0, 97, 57, 1},
    {54, 16.888, 185, 16.888, 1},
    {0, 38, 185, 38, 1},
    {0, 4.2222, 185, 4.22222, 2},
    {0, 8.444444, 54, 8.44444, 2},
    {0, 12.6666, 54, 12.6666, 2},
    {0, 16.8888, 54, 16.8888, 2},
    {0, 1 * 4.222222 + 16.88888, 97, 1 * 4.222222 + 16.88888, 2},
    {0, 2 * 4.222222 + 16.88888, 97, 2 * 4.222222 + 16.88888, 2},
    {0, 3 * 4.222222 + 16.88888, 97, 3 * 4.222222 + 16.88888, 2},
    {0, 4 * 4.222222 + 16.88888, 97, 4 * 4.222222 + 16.88888, 2},
    {97, 50.5, 185, 50.5, 2},
    {172.5, 8.4444444, 185, 8.44444, 2},
    {8, 0, 8, 38, 2},
    {33, 0, 33, 38, 2},
    {46, 0, 46, 38, 2},
    {79, 16.888888888, 79, 57, 2},
    {64, 21.11111, 64, 38, 2},
    {172.5, 4.222222, 172.5, 16.8888, 2},
    {149.5, 50.5, 149.5, 57, 2},
    {142, 0, 142, 4.2222222, 2},
};

// A grid caption: a string resource id and its position in block millimetres.
struct Caption {
    int id;
    double x, y;
};

constexpr Caption kDinCaptions[] = {
    {19430, 0.8, 1},    {19431, 14, 1},      {19432, 35, 1},     {19433, 46.5, 1},
    {19434, 67, 34.7},  {19435, 84.5, 34.7}, {19436, 55, 22},    {19437, 55, 26.22},
    {19438, 55, 30.66}, {19439, 99, 52.5},   {19440, 173.5, 14}, {19441, 179, 5.5},
};

// The y positions of the eight rows of the four left field columns, about 4.2222 mm apart.
constexpr double kFieldRows[8] = {4.22222, 8.44444, 12.6667, 16.8889,
                                  21.1111, 25.3333, 29.5555, 33.7778};

struct Pens {
    int thick, medium, thin;
};

// A setting of 0 means unset and falls back to pen 3 (thick), 1 (medium) or 2 (thin).
Pens title_pens(const SheetTemplate& s) {
    return {s.schriftfeldstift_dick != 0 ? s.schriftfeldstift_dick : 3,
            s.schriftfeldstift_mittel != 0 ? s.schriftfeldstift_mittel : 1,
            s.schriftfeldstift_duenn != 0 ? s.schriftfeldstift_duenn : 2};
}

}  // namespace

void plot_title_block_defaults(Document* doc, TitleBlockField fields[kTitleBlockFields]) {
    if (!fields) return;
    Pens pens{};
    {
        SheetSettings settings(doc);
        pens = title_pens(*settings);
    }
    // Fields 0..5 have their own positions, fields 6..37 form four columns of eight rows, and
    // fields 38..54 come from `rest`, which gives 55 in all.
    double pos[kTitleBlockFields][2] = {{0, 38},     {54, 38},      {79, 38},
                                        {114, 52.5}, {149.5, 52.5}, {97, 38}};
    // For example, r = 0 places fields 6, 14, 22 and 30 at x 0, 8, 33 and 46, all at y 4.22222.
    for (int r = 0; r < 8; ++r) {
        pos[6 + r][0] = 0;
        pos[14 + r][0] = 8;
        pos[22 + r][0] = 33;
        pos[30 + r][0] = 46;
        pos[6 + r][1] = pos[14 + r][1] = pos[22 + r][1] = pos[30 + r][1] = kFieldRows[r];
    }
    const double rest[][2] = {{54, 0},         {54, 4.222222}, {54, 4.222222}, {79, 16.88888},
                              {64, 21.1111},   {64, 25.3333},  {64, 29.5555},  {79, 21.1111},
                              {79, 25.3333},   {79, 29.5555},  {0, 0},         {97, 16.888888},
                              {97, 4.22222},   {97, 0},        {142, 0},       {172.5, 8.44444},
                              {172.5, 4.22222}};
    for (int i = 0; i < 17; ++i) {
        pos[38 + i][0] = rest[i][0];
        pos[38 + i][1] = rest[i][1];
    }
    // Each field sits 0.5 mm inside its cell corner and starts 2 mm high, with ratio 0.6 and the
    // thin pen; field 0 at (0, 38) becomes (0.5, 38.5).
    for (int k = 0; k < kTitleBlockFields; ++k)
        fields[k] = {pos[k][0] + 0.5, pos[k][1] + 0.5, 2.0, 0.6, 0.0, pens.thin};
    // Seven fields get larger text: fields 0 and 49 are 6 mm high with ratio 0.7 and the thick
    // pen, the others 5 mm high with the medium pen.
    const struct {
        int entry;
        double height, ratio;
        int pen;
    } changed[] = {{0, 6, 0.7, pens.thick},  {1, 5, 0.6, pens.medium},  {2, 5, 0.5, pens.medium},
                   {5, 5, 0.6, pens.medium}, {39, 5, 0.6, pens.medium}, {49, 6, 0.7, pens.thick},
                   {50, 5, 0.6, pens.medium}};
    for (const auto& c : changed) {
        fields[c.entry].height = c.height;
        fields[c.entry].width_ratio = c.ratio;
        fields[c.entry].pen = c.pen;
    }
}

void plot_default_din_title_block(Document* doc) {
    if (!doc) return;
    const int row = plot_sheet_of_active_view(doc);
    if (!row_ok(doc, row)) return;
    SheetSettings settings(doc);
    const Pens pens = title_pens(*settings);
    // The block becomes a new viewport column; a negative column means none could be added.
    const int col = plot_append_viewport(doc, row);
    if (col < 0) return;
    plot_sheet_set_frame_mode(doc, row, 1);
    PlotViewport* vp = plot_viewport_ptr(doc, row, col);
    vp->kind = kPlotKindTitleBlock;
    vp->fixed_window = 0;
    vp->scale = 1.0;
    Drawing2D& c = vp->content;
    // Whatever content the new viewport has is freed before the block's content is built.
    plot_content_free(&c);
    c.kind = 2;
    c.key = 0;
    hatch_pattern_alloc(1, 1, 0, 1, &c);
    const int pen_of[3] = {pens.thick, pens.medium, pens.thin};
    for (const TitleLine& l : kDinLines)
        plot_content_add_line(&c, l.x0, l.y0, l.x1, l.y1, pen_of[l.pen]);
    const char* font = title_block_font(*doc);
    for (const Caption& cap : kDinCaptions) {
        // Each caption is measured at 2 mm height and ratio 0 so that its item carries its width.
        const char* text = string_load_resource(cap.id, nullptr, 0);
        const double width = text2d_measure_string(text, font, 2.0, 0.0, 0, 0);
        hatch_pattern_add_item(&c, pens.thin, cap.x, cap.y, text, 12, width, 2.0, 0.0, 0.0, font, 0,
                               0);
    }
    TitleBlockField fields[kTitleBlockFields];
    plot_title_block_defaults(doc, fields);
    // Every field gets a "?" placeholder, the mark plot_title_header_field replaces. It is set in
    // by 0.3 of the field's height, so field 0 (6 mm high) lands at (2.3, 40.3).
    for (const TitleBlockField& f : fields) {
        const double width = text2d_measure_string("?", font, f.height, f.width_ratio, 0, 0);
        hatch_pattern_add_item(&c, f.pen, f.x + 0.3 * f.height, f.y + 0.3 * f.height, "?", 12,
                               width, f.height, f.width_ratio, 0.0, font, 0, 0);
    }
    double x0, x1, y0, y1;
    plot_sheet_frame_rect(*doc, row, &x0, &x1, &y0, &y1);
    // 7400 is 40 times the block's 185 mm width, the same rule the file title block uses with 40 *
    // xmax. With a frame right edge of 400, the origin is at -7000.
    plot_viewport_set_origin_x(doc, row, col, x1 - 7400.0);
    plot_viewport_set_origin_y(doc, row, col, y0);
    // The viewport window is the block's own 185 x 57 mm extent.
    plot_viewport_set_window(doc, row, col, 0.0, 0.0, 185.0, 57.0);
    projfile_modified_flag(1);
    view_redraw_all(doc);
}

void plot_title_block_from_file(Document* doc, int type, const char* path) {
    if (!doc) return;
    const int row = plot_sheet_of_active_view(doc);
    if (!row_ok(doc, row)) return;
    const int col = plot_append_viewport(doc, row);
    if (col < 0) return;
    PlotViewport* vp = plot_viewport_ptr(doc, row, col);
    // Type 2 gives a title-block viewport; every other type gets kind -6.
    vp->kind = type == 2 ? kPlotKindTitleBlock : -6;
    vp->fixed_window = 0;
    vp->scale = 1.0;
    // The drawing is read into a local record, so a failed read never touches the viewport's
    // content before the viewport is deleted.
    Drawing2D content{};
    hatch_pattern_init(&content);
    if (plot_import_view(doc, &content, vp->kind, path, vp->axo_alpha, vp->axo_beta) != 0) {
        hatch_pattern_free(&content);
        plot_delete_viewport(doc, row, col);
        return;
    }
    // Items are numbered from 1; each text goes through date and header filling.
    if (type == 2)
        for (int i = 1; i <= content.itemCount; ++i)
            plot_title_field_text(doc, &content.items[i].text);
    vp = plot_viewport_ptr(doc, row, col);
    plot_content_free(&vp->content);
    // The local record's arrays now belong to the viewport, so `content` must not be freed
    // afterwards.
    vp->content = content;
    vp->content.kind = 2;
    vp->content.key = 0;
    double xmin, xmax, ymin, ymax;
    plot_content_extents(&vp->content, &xmin, &xmax, &ymin, &ymax);
    // Empty content reports xmin = DBL_MAX and xmax = -DBL_MAX; the window then collapses to the
    // origin.
    if (xmin > xmax) xmin = xmax = ymin = ymax = 0.0;  // an empty drawing
    plot_viewport_set_window(doc, row, col, xmin, ymin, xmax, ymax);
    if (type == 2) {
        double x0, x1, y0, y1;
        plot_sheet_frame_rect(*doc, row, &x0, &x1, &y0, &y1);
        // A title block is placed at the frame's right edge minus 40 times its width, and at the
        // frame's bottom.
        plot_viewport_set_origin_x(doc, row, col, x1 - 40.0 * xmax);
        plot_viewport_set_origin_y(doc, row, col, y0);
    } else {
        plot_viewport_centre_in_frame(doc, row, col);
        plot_viewport_centre_on_sheet(doc, row, col);
    }
    view_redraw_all(doc);
}

void plot_build_title_block(Document* doc) {
    if (!doc) return;
    int automatic = 0, type = 0;
    std::string path;
    {
        // The settings are copied out and released before the builders run;
        // plot_default_din_title_block opens its own SheetSettings.
        SheetSettings settings(doc);
        automatic = settings->schriftfeld_automatisch;
        type = settings->automatik_sfeldtyp;
        path = settings->schriftfeld_pfad;
    }
    if (!automatic) return;
    // Type 1 builds the DIN block and type 2 reads one from the settings' file; any other type
    // builds nothing.
    if (type == 1)
        plot_default_din_title_block(doc);
    else if (type == 2)
        plot_title_block_from_file(doc, 2, path.c_str());
}

void plot_title_field_text(Document* doc, char** text) {
    if (!text || !*text) return;
    // The upper-cased copy serves only the search, so "$date" or "$Date" anywhere in the text
    // matches. The whole text is then replaced by the date.
    std::string upper = *text;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (upper.find("$DATE") != std::string::npos) {
        char date[128] = {};
        format_date_short(date, sizeof date);
        replace_text(text, date);
        return;
    }
    plot_title_header_field(doc, text);
}

void plot_title_header_field(Document* doc, char** text) {
    if (!doc || !text || !*text) return;
    const std::string s = *text;
    // The label and text are fixed arrays that may fill their size without a NUL, hence strnlen.
    // The name match is case-sensitive.
    for (const ProjectHeaderLine& line : doc->project_header.lines) {
        if (line.flags[2] == 0) continue;
        const std::string name(line.label, strnlen(line.label, sizeof line.label));
        // A line without a field name names nothing.
        if (name.empty() || s.find(name) == std::string::npos) continue;
        const std::string value(line.text, strnlen(line.text, sizeof line.text));
        // "Drawing no. ?" with value A-12 becomes "Drawing no. A-12"; "Drawing no." without a "?"
        // becomes "Drawing no.A-12". Only the first matching line is applied.
        const std::size_t mark = s.find('?');
        replace_text(text, mark == std::string::npos
                               ? s + value
                               : s.substr(0, mark) + value + s.substr(mark + 1));
        return;
    }
}

// =============================================================================
// Content operations
// =============================================================================

void plot_content_add_line(Drawing2D* c, double x0, double y0, double x1, double y1, int pen) {
    if (!c) return;
    const int p = c->pointCount;
    // Points and segments are numbered from 1 with slot 0 unused, so p + 4 entries cover slots
    // 0..p+2 with room to spare.
    auto* points = static_cast<double(*)[2]>(
        std::realloc(c->points, (static_cast<std::size_t>(p) + 4) * sizeof *c->points));
    if (!points) return;
    c->points = points;
    points[p + 1][0] = x0;
    points[p + 1][1] = y0;
    points[p + 2][0] = x1;
    points[p + 2][1] = y1;
    c->pointCount = p + 2;
    const int s = c->segmentCount;
    // s + 2 entries per array cover slots 0..s+1.
    const std::size_t bytes = (static_cast<std::size_t>(s) + 2) * sizeof(std::int32_t);
    std::int32_t** arrays[4] = {&c->segmentStart, &c->segmentEnd, &c->segmentLineType,
                                &c->segmentPen};
    for (std::int32_t** a : arrays) {
        auto* grown = static_cast<std::int32_t*>(std::realloc(*a, bytes));
        if (!grown) return;  // the segment is not added; the arrays stay valid
        *a = grown;
    }
    // The new segment joins the two points just stored, numbers p + 1 and p + 2.
    c->segmentStart[s + 1] = p + 1;
    c->segmentEnd[s + 1] = p + 2;
    c->segmentLineType[s + 1] = 1;
    c->segmentPen[s + 1] = pen;
    c->segmentCount = s + 1;
}

int plot_content_text_box(const Drawing2D* c, int index, double corners[4][2]) {
    // The corners are zeroed first, so a missing text yields zeros as well as -1.
    std::memset(corners, 0, sizeof(double[4][2]));
    if (!c || !c->items || index < 1 || index > c->itemCount) return -1;
    const Drawing2DItem& t = c->items[index];
    // A null text is measured as an empty string, at scale 1.0 and at its stored position.
    text2d_text_box(corners, t.angle, t.code, t.width, t.text ? t.text : "", t.font, t.height,
                    t.widthRatio, t.bold, t.italic, 1.0, t.x, t.y);
    return 0;
}

void plot_content_extents(const Drawing2D* c, double* xmin, double* xmax, double* ymin,
                          double* ymax) {
    *xmin = *ymin = DBL_MAX;
    *xmax = *ymax = -DBL_MAX;
    if (!c) return;
    // Each point or corner widens the running box; with nothing taken, the inverted DBL_MAX box
    // stays, which callers detect by xmin > xmax.
    auto take = [&](double x, double y) {
        *xmin = std::min(*xmin, x);
        *xmax = std::max(*xmax, x);
        *ymin = std::min(*ymin, y);
        *ymax = std::max(*ymax, y);
    };
    for (int i = 1; i <= c->pointCount && c->points; ++i) take(c->points[i][0], c->points[i][1]);
    for (int i = 1; i <= c->itemCount && c->items; ++i) {
        // Texts no higher than geom_tolerance are left out of the extents.
        if (c->items[i].height <= geom_tolerance) continue;
        double corners[4][2];
        if (plot_content_text_box(c, i, corners) != 0) continue;
        for (const auto& p : corners) take(p[0], p[1]);
    }
}
