// The plot sheet of the sample kitchen, built through the album's own
// operations: an A3 sheet "p_1" with an axonometric view of the kitchen, a
// sheet text, a QR-code label and the kitchen's parts list as a table.
// Shared by the sample maker and the fuzz seeds.
#pragma once

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "model/document.h"
#include "model/drawing_units.h"
#include "partslist/list_defs.h"
#include "partslist/list_sections.h"
#include "plot/drawing_extents.h"
#include "plot/plot_sheets.h"

namespace kitchen {

// Scales the sample view may take, smallest first.
inline constexpr double kSheetScales[] = {5, 10, 20, 25, 50, 100};

// Appends the sheet; false when the album could not grow.
inline bool add_sample_sheet(Document* doc) {
    if (plot_create_sheet(doc, "p_1", 1) != 1) return false;
    const int row = plot_sheet_count(doc, -1);
    const double width = 16800, height = 11880, margin = 200;
    plot_sheet_set_size(doc, row, width, height);
    plot_sheet_set_offsets(doc, row, margin, margin, margin, margin);
    plot_sheet_set_frame_margins(doc, row, margin, margin, margin, margin);
    plot_sheet_set_frame_mode(doc, row, 1);
    plot_sheet_set_fold_ticks(doc, row, 1);

    // The kitchen seen from the front left, at the largest scale at which
    // it fills no more than three quarters of the drawing area.
    const int view = plot_append_viewport(doc, row);
    if (view < 1) return false;
    plot_viewport_set_kind(doc, row, view, kPlotKindAxonometric);
    double alpha = 0, beta = 0;
    doc_axo_angles(*doc, &alpha, &beta);
    // A Document made outside the program has read no settings: it takes
    // the angles a started program's 3D view opens with, or the view would
    // look straight at the fronts.
    if (alpha == 0 && beta == 0) {
        alpha = 23;
        beta = 50;
    }
    plot_viewport_set_angles(doc, row, view, alpha, beta);
    // Solid, shaded and with its edges, as a viewport taken from the 3D
    // view's default display: without these bits the renderer draws no part
    // in it, and without solid the edges show through the faces.
    plot_viewport_set_flags(
        doc, row, view, kPlotFlagFrom3dView | kPlotFlagEdges | kPlotFlagSolid | kPlotFlagShaded);
    double ext[4] = {};
    plot_drawing_extents_2d(doc, alpha, beta, ext, 0, nullptr);
    const double per_unit = 40000.0 * unit_metres_per_unit(*doc);
    const double room_x = 0.75 * (width - 4 * margin), room_y = 0.75 * (height - 4 * margin);
    double scale = kSheetScales[std::size(kSheetScales) - 1];
    for (double s : kSheetScales)
        if ((ext[1] - ext[0]) * per_unit / s <= room_x &&
            (ext[3] - ext[2]) * per_unit / s <= room_y) {
            scale = s;
            break;
        }
    plot_viewport_set_scale(doc, row, view, scale);
    plot_viewport_set_window(doc, row, view, ext[0], ext[2], ext[1], ext[3]);
    const double factor = per_unit / scale;
    plot_viewport_set_origin_x(doc, row, view, width / 2 - factor * (ext[0] + ext[1]) / 2);
    plot_viewport_set_origin_y(doc, row, view, height / 2 - factor * (ext[2] + ext[3]) / 2);

    // What the sheet shows, in the lower left corner.
    const int text = plot_append_viewport(doc, row);
    if (text < 1) return false;
    plot_viewport_set_kind(doc, row, text, kPlotKindSheetText);
    plot_viewport_set_origin_x(doc, row, text, 3 * margin);
    plot_viewport_set_origin_y(doc, row, text, 3 * margin);
    PlotViewport* t = plot_viewport_ptr(doc, row, text);
    // The style a started program gives new sheet texts.
    std::strcpy(t->text_font, "Arial");
    t->text_height = 3.0;
    t->text_pen = 3;
    t->content_text = strdup("Kitchen, three base cabinets and two wall cabinets");
    if (!t->content_text) return false;

    // A QR code in the lower right corner.
    const int code = plot_append_viewport(doc, row);
    if (code < 1) return false;
    plot_viewport_set_kind(doc, row, code, kPlotKindCodeLast);
    PlotViewport* q = plot_viewport_ptr(doc, row, code);
    q->size = 1200;
    plot_viewport_set_origin_x(doc, row, code, width - 3 * margin - q->size);
    plot_viewport_set_origin_y(doc, row, code, 3 * margin);
    q->code_text = strdup("KAVRO sample");
    if (!q->code_text) return false;

    // The default parts list, hanging from the upper left corner of the
    // drawing area (anchor code 3: the origin is the table's upper left),
    // at most a quarter of the inner frame high, clear of the sheet's middle.
    const int list = pl_create_default_list(doc);
    if (list < 1) return false;
    const int table = plot_append_viewport(doc, row);
    if (table < 1) return false;
    plot_viewport_set_kind(doc, row, table, kPlotKindPartsList);
    plot_viewport_set_partslist_id(doc, row, table, pl_list_id(*doc, list));
    plot_viewport_set_partslist_align(doc, row, table, 3);
    plot_viewport_set_partslist_max_height(doc, row, table, (height - 4 * margin) / 4);
    plot_viewport_set_origin_x(doc, row, table, 3 * margin);
    plot_viewport_set_origin_y(doc, row, table, height - 3 * margin);
    return true;
}

}  // namespace kitchen
