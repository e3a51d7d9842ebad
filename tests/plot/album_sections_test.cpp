// Plot sheets in the project file: albums written by the project writer and
// read back by the project reader with every stored field, the byte layout
// of the album sections, files of other writers and damaged files, a save
// that fails among the sheet dimensions, and the object views of deleted
// parts.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "container_builder.h"
#include "drawing2d/hatch_tables.h"
#include "model/attribute_columns.h"
#include "model/services_used.h"
#include "plot/album_sections.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "section_probe.h"
#include "test_env.h"
#include "tests/plot/plot_fixture.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Tags of every album section, the named ones and 363 to 369. A project without sheets must write
// none of them.
const int kAlbumTags[] = {kTagAlbumTchar,
                          kTagAlbumInt,
                          kTagAlbumDouble,
                          kTagAlbumVersion,
                          kTagAlbumDevmode,
                          kTagAlbumInt1,
                          kTagPlotmassInt,
                          kTagPlotMassDouble,
                          kTagPlotMassChar,
                          kTagQrcodeChar,
                          kTagQrcodeInt,
                          363,
                          364,
                          365,
                          366,
                          367,
                          368,
                          369};

// ---- filling every stored field ---------------------------------------------------------

void fill_sheet(Document* d, int row, int seed) {
    // Fills every sheet field with values derived from seed so that the fields of different sheets
    // differ; for example, seed 2 gives id 42, width 16802 and height 11878. The name ends in two
    // non-ASCII bytes to carry a text beyond ASCII through the file.
    PlotSheet& s = d->plot_sheets[row];
    const double x = seed;
    s.id = 40 + seed;
    std::snprintf(s.name, sizeof s.name, "Blatt %d \xC3\x9C", seed);
    std::snprintf(s.date_text, sizeof s.date_text, "13.12.2026");
    std::snprintf(s.printer_name, sizeof s.printer_name, "Drucker %d", seed);
    std::snprintf(s.paper_name, sizeof s.paper_name, "A3");
    std::snprintf(s.text_line_font, sizeof s.text_line_font, "Arial");
    std::snprintf(s.text_line_text, sizeof s.text_line_text, "Zeile %d", seed);
    s.width = 16800 + x;
    s.height = 11880 - x;
    s.offset_left = 200 + x;
    s.offset_bottom = 201;
    s.offset_right = 202;
    s.offset_top = 203;
    s.frame_left = 400 + x;
    s.frame_bottom = 401;
    s.frame_right = 402;
    s.frame_top = 403;
    // Pens are indexed from 1 to the pen_count the sheet already has. Only colours and widths are
    // written here; the count is not changed.
    for (int p = 1; p <= s.pen_count; ++p) {
        s.pen_colours[p][0] = 0.01 * p;
        s.pen_colours[p][1] = 0.5 + 0.01 * x;
        s.pen_colours[p][2] = 1.0 - 0.02 * p;
        s.pen_widths[p] = 0.1 * p + x;
    }
    s.frame_mode = 1;
    s.show_file_path = 1;
    s.show_date = 2;
    s.fold_ticks = 1;
    s.viewports_as_bitmap = 1;
    s.file_path_pen = 3;
    s.inner_frame_pen = 4;
    s.outer_frame_pen = 5 + seed;
    s.text_line_pen = 6;
    s.text_line_width_ratio = 0.8;
    s.text_line_height = 3.5 + x;
    s.frame_selection = 1;  // not stored
}

// Sets every common field from seed, which the Album helper passes as the viewport's column, so
// viewports on one sheet differ. The fields after the inline comment get nonzero values only so
// the reader can be shown to leave them at 0.
void fill_viewport(PlotViewport& v, int seed) {
    const double x = seed;
    v.aux_id = 70 + seed;
    v.reserved_int = 3 + seed;
    v.reserved_a = 1.25 + x;
    v.reserved_c = 2.5;
    v.flags = kPlotFlagEdges | kPlotFlagHatching;
    v.axo_alpha = 30 + x;
    v.axo_beta = -45;
    for (int c = 0; c < 3; ++c) {
        v.eye[c] = 1000.0 * (c + 1) + x;
        v.target[c] = -10.0 * c;
    }
    v.perspective_param = 0.75;
    v.scale = 20 + x;
    v.scale_y = 1.0;
    v.origin_x = 4000 + x;
    v.origin_y = 3000;
    v.fixed_window = 1;
    v.window[0] = -100;
    v.window[1] = -50;
    v.window[2] = 2500 + x;
    v.window[3] = 1800;
    v.size = 1200;
    v.aspect = 1.5;
    std::snprintf(v.text, sizeof v.text, "Schnitt %d", seed);
    v.text_align = 7;
    v.reserved_d = 4.5;
    v.reserved_e = -4.5;
    v.text_layout_width = 55.5;
    v.text_angle = 90;
    v.text_pen = 8;
    v.text_bold = 1;
    v.text_italic = 1;
    v.text_height = 5;
    v.text_width_ratio = 0.9;
    std::snprintf(v.text_font, sizeof v.text_font, "Courier New");
    v.stored_a = 11;
    v.stored_b = 12.5;
    v.stored_c = 13.5;
    v.stored_d = 14.5;
    v.stored_e = 15;
    v.stored_f = 16.5;
    v.stored_g = 17;
    v.stored_h = 18;
    // Layers are compared from index 1 over kPlotLayerCount characters. Setting entries 3 and 256
    // puts a change near the start and one deep in the array.
    v.layers[3] = '0';
    v.layers[256] = '0';
    // Not stored: they come back 0.
    v.reserved_b = 9.5;
    v.selection = 1;
    v.candidate = 2;
    v.label_row = 3;
    v.label_column = 4;
    v.object = 5;
    v.object_mode = 2;
    v.outline_valid = 1;
    v.outline[2][1] = 7.5;
}

// Gives every stored field a distinct value, several of them negative, so that sign and field
// order are both checked. The seed shifts type, name and section_owner_key; for example, seed 2
// gives type 3, name "B2" and key 8. text_position is left at 0 for callers to set.
Dimension full_dimension(int seed) {
    Dimension d{};
    d.type = 1 + seed;
    d.plane = -2;
    d.decimals = 2;
    d.text_pen = 3;
    d.line_pen = 4;
    d.extension_pen = 5;
    d.terminator_pen = 6;
    d.terminator_kind = 7;
    d.extension_linetype = 8;
    d.layer = 9;
    d.architectural = 1;
    d.in_object_units = 1;
    d.extension_length_kind = 3;
    d.diameter_prefix = 1;
    d.text_height = 2.5;
    d.text_width_ratio = 0.8;
    d.text_offset = 1.5;
    d.terminator_size = 3.25;
    std::snprintf(d.font_name, sizeof d.font_name, "Arial \xC3\x9C");
    d.tolerance_plus = 0.1;
    d.tolerance_minus = 0.2;
    std::snprintf(d.text_before, sizeof d.text_before, "ca. ");
    std::snprintf(d.text_after, sizeof d.text_after, " mm");
    std::snprintf(d.text_below, sizeof d.text_below, "unten");
    std::snprintf(d.name, sizeof d.name, "B%d", seed);
    d.text_ratio = 0.5;
    d.ref1 = DimensionRef{1, 11, 12, 13, 14};
    d.ref2 = DimensionRef{2, 21, 22, 23, 24};
    d.ref3 = DimensionRef{3, 31, 32, 33, 34};
    d.ref4 = DimensionRef{1, 41, 42, 43, 44};
    d.direction_points[0] = -17;
    d.direction_points[1] = 18;
    d.line_distance = -12.5;
    d.extension_length1 = 4;
    d.extension_length2 = 6;
    d.arc_radius = 7.5;
    d.angle_edges[0] = -70;
    d.angle_edges[1] = 80;
    d.angle_variant = 2;
    d.arc_end_mode = 3;
    d.arc_factor = -1.5;
    d.arc_variant = 1;
    d.arc_points[0] = -90;
    d.arc_points[1] = 91;
    d.arc_points[2] = -92;
    d.leader_angle = 33;
    d.referenced = 1;
    d.section_owner_key = 6 + seed;
    return d;
}

// ---- comparing -------------------------------------------------------------------------

std::string text_of(const char* t) {
    // Maps a null text to an empty string, so that null and empty compare as equal.
    return t ? t : "";
}

void expect_same_content(const Drawing2D& a, const Drawing2D& b) {
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.key, a.key);
    EXPECT_EQ(b.value, a.value);
    // The counts are asserted before the 1-based loops below index both sides by a's counts; a
    // shorter b would otherwise be read past its arrays.
    ASSERT_EQ(b.pointCount, a.pointCount);
    ASSERT_EQ(b.segmentCount, a.segmentCount);
    ASSERT_EQ(b.fileCount, a.fileCount);
    ASSERT_EQ(b.itemCount, a.itemCount);
    for (int j = 1; j <= a.pointCount; ++j) {
        EXPECT_EQ(b.points[j][0], a.points[j][0]);
        EXPECT_EQ(b.points[j][1], a.points[j][1]);
    }
    for (int j = 1; j <= a.segmentCount; ++j) {
        EXPECT_EQ(b.segmentStart[j], a.segmentStart[j]);
        EXPECT_EQ(b.segmentEnd[j], a.segmentEnd[j]);
        EXPECT_EQ(b.segmentLineType[j], a.segmentLineType[j]);
        EXPECT_EQ(b.segmentPen[j], a.segmentPen[j]);
    }
    for (int j = 1; j <= a.fileCount; ++j) {
        EXPECT_STREQ(b.fileNames[j], a.fileNames[j]);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(b.fileBoxes[j][c], a.fileBoxes[j][c]);
    }
    for (int j = 1; j <= a.itemCount; ++j) {
        const Drawing2DItem &s = a.items[j], &t = b.items[j];
        EXPECT_EQ(text_of(t.text), text_of(s.text));
        EXPECT_EQ(t.code, s.code);
        EXPECT_EQ(t.x, s.x);
        EXPECT_EQ(t.y, s.y);
        EXPECT_EQ(t.width, s.width);
        EXPECT_EQ(t.angle, s.angle);
        EXPECT_EQ(t.pen, s.pen);
        EXPECT_EQ(t.bold, s.bold);
        EXPECT_EQ(t.italic, s.italic);
        EXPECT_EQ(t.height, s.height);
        EXPECT_EQ(t.widthRatio, s.widthRatio);
        EXPECT_STREQ(t.font, s.font);
    }
}

// Builds want as a zeroed record with only the stored fields copied from a, then compares it with
// b in one memcmp. Any unstored field the reader leaves nonzero therefore fails. The single checks
// after the memcmp name some fields so that a failure shows which one differs.
void expect_same_dimension(const Dimension& a, const Dimension& b) {
    // The stored fields, one by one; the rest is 0 on reading.
    Dimension want{};
    want.type = a.type;
    want.plane = a.plane;
    want.decimals = a.decimals;
    want.text_pen = a.text_pen;
    want.line_pen = a.line_pen;
    want.extension_pen = a.extension_pen;
    want.terminator_pen = a.terminator_pen;
    want.terminator_kind = a.terminator_kind;
    want.extension_linetype = a.extension_linetype;
    want.layer = a.layer;
    want.architectural = a.architectural;
    want.in_object_units = a.in_object_units;
    want.extension_length_kind = a.extension_length_kind;
    want.diameter_prefix = a.diameter_prefix;
    want.text_position = a.text_position;
    want.text_height = a.text_height;
    want.text_width_ratio = a.text_width_ratio;
    want.text_offset = a.text_offset;
    want.terminator_size = a.terminator_size;
    std::memcpy(want.font_name, a.font_name, sizeof want.font_name);
    want.tolerance_plus = a.tolerance_plus;
    want.tolerance_minus = a.tolerance_minus;
    std::memcpy(want.text_before, a.text_before, sizeof want.text_before);
    std::memcpy(want.text_after, a.text_after, sizeof want.text_after);
    std::memcpy(want.text_below, a.text_below, sizeof want.text_below);
    std::memcpy(want.name, a.name, sizeof want.name);
    want.text_ratio = a.text_ratio;
    want.ref1 = a.ref1;
    want.ref2 = a.ref2;
    want.ref3 = a.ref3;
    want.ref4 = a.ref4;
    std::memcpy(want.direction_points, a.direction_points, sizeof want.direction_points);
    want.line_distance = a.line_distance;
    want.extension_length1 = a.extension_length1;
    want.extension_length2 = a.extension_length2;
    want.arc_radius = a.arc_radius;
    std::memcpy(want.angle_edges, a.angle_edges, sizeof want.angle_edges);
    want.angle_variant = a.angle_variant;
    want.arc_end_mode = a.arc_end_mode;
    want.arc_factor = a.arc_factor;
    want.arc_variant = a.arc_variant;
    std::memcpy(want.arc_points, a.arc_points, sizeof want.arc_points);
    want.leader_angle = a.leader_angle;
    want.referenced = a.referenced;
    want.section_owner_key = a.section_owner_key;
    EXPECT_EQ(std::memcmp(&want, &b, sizeof want), 0) << "dimension " << a.name;
    EXPECT_EQ(b.text_position, a.text_position);
    EXPECT_EQ(b.section_owner_key, a.section_owner_key);
    EXPECT_EQ(b.direction_points[0], a.direction_points[0]);
    EXPECT_EQ(b.ref4.dimension, a.ref4.dimension);
}

// Compares a, as written, with b, as read, field by field. The final block requires every field no
// section holds to come back 0, whatever fill_viewport put there.
void expect_same_viewport(const PlotViewport& a, const PlotViewport& b) {
    SCOPED_TRACE("viewport " + std::to_string(a.id));
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.aux_id, a.aux_id);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.reserved_int, a.reserved_int);
    EXPECT_EQ(b.reserved_a, a.reserved_a);
    // The reader must allocate the layer array; the string compared starts at index 1.
    ASSERT_TRUE(b.layers);
    EXPECT_EQ(std::string(b.layers + 1, kPlotLayerCount),
              std::string(a.layers + 1, kPlotLayerCount));
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.reserved_c, a.reserved_c);
    EXPECT_EQ(b.axo_alpha, a.axo_alpha);
    EXPECT_EQ(b.axo_beta, a.axo_beta);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(b.eye[c], a.eye[c]);
        EXPECT_EQ(b.target[c], a.target[c]);
    }
    EXPECT_EQ(b.perspective_param, a.perspective_param);
    EXPECT_EQ(b.scale, a.scale);
    EXPECT_EQ(b.scale_y, a.scale_y);
    EXPECT_EQ(b.origin_x, a.origin_x);
    EXPECT_EQ(b.origin_y, a.origin_y);
    EXPECT_EQ(b.fixed_window, a.fixed_window);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(b.window[c], a.window[c]);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.aspect, a.aspect);
    EXPECT_STREQ(b.text, a.text);
    EXPECT_EQ(text_of(b.content_text), text_of(a.content_text));
    EXPECT_EQ(b.text_align, a.text_align);
    EXPECT_EQ(b.reserved_d, a.reserved_d);
    EXPECT_EQ(b.reserved_e, a.reserved_e);
    EXPECT_EQ(b.text_layout_width, a.text_layout_width);
    EXPECT_EQ(b.text_angle, a.text_angle);
    EXPECT_EQ(b.text_pen, a.text_pen);
    EXPECT_EQ(b.text_bold, a.text_bold);
    EXPECT_EQ(b.text_italic, a.text_italic);
    EXPECT_EQ(b.text_height, a.text_height);
    EXPECT_EQ(b.text_width_ratio, a.text_width_ratio);
    EXPECT_STREQ(b.text_font, a.text_font);
    expect_same_content(a.content, b.content);
    EXPECT_EQ(b.stored_a, a.stored_a);
    EXPECT_EQ(b.stored_b, a.stored_b);
    EXPECT_EQ(b.stored_c, a.stored_c);
    EXPECT_EQ(b.stored_d, a.stored_d);
    EXPECT_EQ(b.stored_e, a.stored_e);
    EXPECT_EQ(b.stored_f, a.stored_f);
    EXPECT_EQ(b.stored_g, a.stored_g);
    EXPECT_EQ(b.stored_h, a.stored_h);
    // Only sheet-dimension viewports carry a record. The reader must allocate it together with its
    // cache, and every other kind must come back without one.
    if (a.kind == kPlotKindSheetDimension) {
        EXPECT_EQ(b.dim_ref_a, a.dim_ref_a);
        EXPECT_EQ(b.dim_ref_b, a.dim_ref_b);
        ASSERT_TRUE(b.dimension);
        EXPECT_TRUE(b.dimension_cache);
        // A sheet dimension written without a record is stored as zeros, so it is compared with an
        // empty Dimension.
        expect_same_dimension(a.dimension ? *a.dimension : Dimension{}, *b.dimension);
    } else {
        EXPECT_FALSE(b.dimension);
    }
    if (a.kind == kPlotKindPartsList) {
        EXPECT_EQ(b.asl_list_id, a.asl_list_id);
        EXPECT_EQ(b.asl_max_height, a.asl_max_height);
        EXPECT_EQ(b.asl_align, a.asl_align);
        EXPECT_EQ(b.asl_text_pen, a.asl_text_pen);
        EXPECT_EQ(b.asl_font_height, a.asl_font_height);
        EXPECT_STREQ(b.asl_font_family, a.asl_font_family);
    }
    EXPECT_EQ(text_of(b.code_text), text_of(a.code_text));
    // Fields no section holds.
    EXPECT_EQ(b.reserved_b, 0.0);
    EXPECT_EQ(b.selection, 0);
    EXPECT_EQ(b.candidate, 0);
    EXPECT_EQ(b.label_row, 0);
    EXPECT_EQ(b.label_column, 0);
    EXPECT_EQ(b.object, 0);
    EXPECT_EQ(b.object_mode, 0);
    EXPECT_EQ(b.object_list.count, 0);
    EXPECT_EQ(b.outline_valid, 0);
    EXPECT_EQ(b.outline[2][1], 0.0);
}

// Sheets and viewports are indexed from 1. The sheet count and each sheet's viewport count are
// asserted before their loops, so a mismatch stops the comparison instead of reading past b's
// arrays.
void expect_same_album(const Document& a, const Document& b) {
    ASSERT_EQ(b.plot_sheet_count, a.plot_sheet_count);
    for (int i = 1; i <= a.plot_sheet_count; ++i) {
        SCOPED_TRACE("sheet " + std::to_string(i));
        const PlotSheet &s = a.plot_sheets[i], &t = b.plot_sheets[i];
        EXPECT_EQ(t.id, s.id);
        EXPECT_STREQ(t.name, s.name);
        EXPECT_STREQ(t.date_text, s.date_text);
        EXPECT_EQ(t.width, s.width);
        EXPECT_EQ(t.height, s.height);
        EXPECT_EQ(t.offset_left, s.offset_left);
        EXPECT_EQ(t.offset_bottom, s.offset_bottom);
        EXPECT_EQ(t.offset_right, s.offset_right);
        EXPECT_EQ(t.offset_top, s.offset_top);
        EXPECT_EQ(t.frame_left, s.frame_left);
        EXPECT_EQ(t.frame_bottom, s.frame_bottom);
        EXPECT_EQ(t.frame_right, s.frame_right);
        EXPECT_EQ(t.frame_top, s.frame_top);
        EXPECT_STREQ(t.printer_name, s.printer_name);
        EXPECT_STREQ(t.paper_name, s.paper_name);
        // Printer blocks are compared by the size plot_sheet_devmode_size answers for each side,
        // and byte for byte only when that size is above 0.
        const int bytes = plot_sheet_devmode_size(a, i);
        ASSERT_EQ(plot_sheet_devmode_size(b, i), bytes);
        if (bytes > 0) {
            EXPECT_EQ(std::memcmp(t.devmode, s.devmode, bytes), 0);
        }
        ASSERT_EQ(t.pen_count, s.pen_count);
        for (int p = 1; p <= s.pen_count; ++p) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(t.pen_colours[p][c], s.pen_colours[p][c]);
            EXPECT_EQ(t.pen_widths[p], s.pen_widths[p]);
        }
        EXPECT_EQ(t.frame_mode, s.frame_mode);
        EXPECT_EQ(t.show_file_path, s.show_file_path);
        EXPECT_EQ(t.show_date, s.show_date);
        EXPECT_EQ(t.fold_ticks, s.fold_ticks);
        EXPECT_EQ(t.viewports_as_bitmap, s.viewports_as_bitmap);
        EXPECT_EQ(t.file_path_pen, s.file_path_pen);
        EXPECT_EQ(t.inner_frame_pen, s.inner_frame_pen);
        EXPECT_EQ(t.outer_frame_pen, s.outer_frame_pen);
        EXPECT_STREQ(t.text_line_font, s.text_line_font);
        EXPECT_STREQ(t.text_line_text, s.text_line_text);
        EXPECT_EQ(t.text_line_pen, s.text_line_pen);
        EXPECT_EQ(t.text_line_width_ratio, s.text_line_width_ratio);
        EXPECT_EQ(t.text_line_height, s.text_line_height);
        // frame_selection is not stored, so it must come back 0 even though fill_sheet set it to
        // 1.
        EXPECT_EQ(t.frame_selection, 0);
        ASSERT_EQ(t.viewport_count, s.viewport_count);
        for (int k = 1; k <= s.viewport_count; ++k)
            expect_same_viewport(s.viewports[k], t.viewports[k]);
    }
}

// ---- the albums --------------------------------------------------------------------------

struct Album : PlotFixture {
    // Each sheet is filled with its own row number as seed.
    explicit Album(int sheets = 1) : PlotFixture(sheets) {
        for (int i = 1; i <= sheets; ++i) fill_sheet(d, i, i);
    }
    // A viewport of the kind with every common field set.
    PlotViewport& put(int kind, int row = 1) {
        const int col = add(kind, row);
        fill_viewport(vp(row, col), col);
        return vp(row, col);
    }
};

// Reserves room for 3 points, 2 segments and 2 files, then sets the counts by hand and fills each
// array with index-dependent values. It adds two items: one whose text has non-ASCII bytes, and
// one with an empty text and a different font, so both text paths of the writer are crossed.
void content_with_everything(PlotViewport& v) {
    Drawing2D& c = v.content;
    // ASSERT in this void helper returns only from the helper; the failure is still recorded
    // against the running test.
    ASSERT_EQ(hatch_pattern_alloc(3, 2, 2, 0, &c), 0);
    c.kind = 2;
    c.key = 9;
    c.value = 0.125;
    c.pointCount = 3;
    c.segmentCount = 2;
    c.fileCount = 2;
    for (int j = 1; j <= 3; ++j) {
        c.points[j][0] = 10.0 * j;
        c.points[j][1] = -5.0 * j;
    }
    for (int j = 1; j <= 2; ++j) {
        c.segmentStart[j] = j;
        c.segmentEnd[j] = -(j + 1);
        c.segmentLineType[j] = 2 + j;
        c.segmentPen[j] = 4 + j;
        std::snprintf(c.fileNames[j], sizeof c.fileNames[j],
                      "C:\\Logos\\m\xC3\xB6"
                      "bel%d.bmp",
                      j);
        for (int q = 0; q < 4; ++q) c.fileBoxes[j][q] = 100.0 * j + q;
    }
    hatch_pattern_add_item(&c, 3, 12.5, 7.5, "Zeichnung \xC3\x84nderung", 12, 40.0, 3.5, 0.8, 90.0,
                           "Arial", 1, 0);
    hatch_pattern_add_item(&c, 4, 1, 2, "", 5, 6, 7, 8, 9, "Times New Roman", 0, 1);
}

// Fills dm_size + extra bytes with a pattern, then stores dm_size and extra as little-endian
// 16-bit values at bytes 36 to 39. The header sizes then add up to the whole block, for example
// 220 + 80 = 300. The buffer must hold at least that many bytes, and at least 40.
void devmode_block(unsigned char* b, int dm_size, int extra) {
    for (int k = 0; k < dm_size + extra; ++k) b[k] = static_cast<unsigned char>(k * 7 + 1);
    b[36] = static_cast<unsigned char>(dm_size & 0xFF);
    b[37] = static_cast<unsigned char>(dm_size >> 8);
    b[38] = static_cast<unsigned char>(extra & 0xFF);
    b[39] = static_cast<unsigned char>(extra >> 8);
}

// A named album case: how many sheets to fill, and a builder run on the Album after the sheets are
// filled.
struct AlbumCase {
    const char* name;
    int sheets;
    std::function<void(Album&)> build;
};

// Each case covers one group of viewport kinds. EveryStoredFieldComesBack writes each case and
// reads it back.
const AlbumCase kAlbums[] = {
    {"sheets without viewports", 2, [](Album&) {}},
    {"axonometric and perspective views", 1,
     [](Album& a) {
         a.put(kPlotKindAxonometric);
         PlotViewport& p = a.put(kPlotKindPerspective);
         p.eye[0] = -3500;
         p.target[2] = 720;
     }},
    {"picture", 1,
     [](Album& a) {
         PlotViewport& v = a.put(kPlotKindPicture);
         std::snprintf(v.text, sizeof v.text,
                       "C:\\Bilder\\K\xC3\xBC"
                       "che.png");
     }},
    {"2D content with points, segments, files and texts", 1,
     [](Album& a) {
         // An empty -12 content sits between two full ones, so the data of one viewport's content
         // must not spill into the next.
         content_with_everything(a.put(kPlotKindTitleBlock));
         a.put(-12);  // empty content
         content_with_everything(a.put(-12));
     }},
    {"sheet text", 1,
     [](Album& a) {
         a.put(kPlotKindSheetText);
         // The placeholders must come back as written; expect_same_viewport compares content_text
         // as plain text.
         a.set_content_text(1, 1, "$NAME $DATE");
     }},
    {"sheet dimensions", 1,
     [](Album& a) {
         a.put(kPlotKindAxonometric);
         PlotViewport& one = a.put(kPlotKindSheetDimension);
         // The record must be allocated before it is assigned. The two records differ in seed,
         // text_position and references, so values cannot be swapped unnoticed between viewports.
         ASSERT_EQ(plot_viewport_alloc_dimension(&one), 0);
         *one.dimension = full_dimension(1);
         one.dimension->text_position = 1;
         one.dim_ref_a = 501;
         one.dim_ref_b = 502;
         a.put(kPlotKindSheetDimension);  // no record: written as zeros
         PlotViewport& two = a.put(kPlotKindSheetDimension);
         ASSERT_EQ(plot_viewport_alloc_dimension(&two), 0);
         *two.dimension = full_dimension(2);
         two.dimension->text_position = -2;
         two.dim_ref_a = 503;
     }},
    {"object view", 1,
     [](Album& a) {
         // An object view names its part by the text of its single content item, here "17".
         hatch_pattern_add_item(&a.put(kPlotKindObjectView).content, 1, 0, 0, "17", 0, 0, 0, 0, 0,
                                "", 0, 0);
     }},
    {"parts-list tables", 1,
     [](Album& a) {
         PlotViewport& t = a.put(kPlotKindPartsList);
         t.asl_list_id = 3;
         t.asl_max_height = 250.5;
         t.asl_align = 9;
         t.asl_text_pen = 4;
         t.asl_font_height = 2.5;
         std::snprintf(t.asl_font_family, sizeof t.asl_font_family, "Liberation Sans \xC3\x9C");
         a.put(kPlotKindAxonometric);
         PlotViewport& u = a.put(kPlotKindPartsList);
         u.asl_list_id = 1;
         u.asl_align = 1;
     }},
    {"code label", 1,
     [](Album& a) {
         PlotViewport& q = a.put(kPlotKindCodeLast);
         // The code text is on the heap through strdup, and it holds non-ASCII bytes.
         q.code_text = strdup(
             "K\xC3\xBC"
             "che 1");
     }},
    {"printer blocks", 2,
     [](Album& a) {
         unsigned char block[300];
         devmode_block(block, 220, 80);
         // Only sheet 1 gets a printer block, 300 bytes whose header sizes add to 300. Sheet 2
         // gets just a viewport.
         ASSERT_EQ(plot_sheet_set_printer(a.d, 1, "Plotter", block, sizeof block), 0);
         a.put(kPlotKindTop, 2);
     }},
};

// write saves a document into the fresh directory and answers the file's bytes. read parses them
// as a whole project, while read_album reads only the header and the album. This lets the album
// reader's result be seen apart from the project reader's.
class AlbumSections : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kv_test_fresh_dir("album_sections"); }

    Bytes write(Document* doc, const char* name = "album.kvo") {
        const std::string p = dir_ + "/" + name;
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return file_bytes(p);
    }
    // The file is closed whatever the reader answers, and that answer is passed through.
    static int read(const Bytes& b, Document* into, ProbeReader& r) {
        FILE* f = fixture_open(b);
        const int rc = projfile_read_object_file(f, into, 0, nullptr, r.get());
        std::fclose(f);
        return rc;
    }
    // plot_read_album alone, on a scratch Document.
    static int read_album(const Bytes& b, Document* into, ProbeReader& r) {
        // The header is read first because it fills r with the section directory, which
        // plot_read_album then uses through r.
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        const int rc = plot_read_album(f, into, r.get());
        std::fclose(f);
        return rc;
    }
    std::string dir_;
};

// A fresh Album and a fresh TestDocument are made for each case, so no case sees another's sheets.
TEST_F(AlbumSections, EveryStoredFieldComesBack) {
    for (const AlbumCase& c : kAlbums) {
        SCOPED_TRACE(c.name);
        Album album(c.sheets);
        c.build(album);
        TestDocument back;
        ProbeReader r;
        // A failed read stops the whole test here, not just the current case, because ASSERT
        // returns from the test body.
        ASSERT_EQ(read(write(album.d), back.d, r), 0);
        expect_same_album(*album.d, *back.d);
    }
}

// The two placements, 1 and -2, also serve as the records' seeds, so section_owner_key comes back
// as 7 and 4.
TEST_F(AlbumSections, SheetDimensionsKeepPlacementReferencesAndKey) {
    Album album;
    for (int placement : {1, -2}) {
        PlotViewport& v = album.put(kPlotKindSheetDimension);
        ASSERT_EQ(plot_viewport_alloc_dimension(&v), 0);
        *v.dimension = full_dimension(placement);
        v.dimension->text_position = placement;
    }
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read(write(album.d), back.d, r), 0);
    const int want[] = {1, -2};
    for (int k = 1; k <= 2; ++k) {
        const Dimension& d = *back->plot_sheets[1].viewports[k].dimension;
        EXPECT_EQ(d.text_position, want[k - 1]);
        EXPECT_EQ(d.direction_points[0], -17);
        EXPECT_EQ(d.arc_points[2], -92);
        EXPECT_EQ(d.angle_edges[0], -70);
        EXPECT_EQ(d.section_owner_key, 6 + want[k - 1]);
        // The references follow full_dimension's pattern 10 × (q + 1) + n; for example, ref2 reads
        // back as point 21, part 22, ref_point 23 and dimension 24.
        const DimensionRef refs[] = {d.ref1, d.ref2, d.ref3, d.ref4};
        const int kinds[] = {1, 2, 3, 1};
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(refs[q].kind, kinds[q]);
            EXPECT_EQ(refs[q].point, 10 * (q + 1) + 1);
            EXPECT_EQ(refs[q].part, 10 * (q + 1) + 2);
            EXPECT_EQ(refs[q].ref_point, 10 * (q + 1) + 3);
            EXPECT_EQ(refs[q].dimension, 10 * (q + 1) + 4);
        }
    }
}

// ---- layout ------------------------------------------------------------------------------

TEST_F(AlbumSections, VersionMarkerAndCodeTexts) {
    Album album;
    album.put(kPlotKindAxonometric);
    PlotViewport& q = album.put(kPlotKindCodeLast);
    q.code_text = strdup("0123456789");
    const Bytes b = write(album.d);
    // The version section holds the single value 1. ALBUM_INT begins with 256, the layout marker
    // that MarkersDecideWhatIsRead changes.
    EXPECT_EQ(section_run<int32_t>(b, kTagAlbumVersion, PROJFILE_INT32, 1),
              std::vector<int32_t>{1});
    EXPECT_EQ(section_run<int32_t>(b, kTagAlbumInt, PROJFILE_INT32, 1)[0], 256);
    EXPECT_EQ(section_run<int32_t>(b, kTagQrcodeInt, PROJFILE_INT32, 6),
              (std::vector<int32_t>{1, 1, 1, 2, -26, 11}));
    ProbeReader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    // The directory must list 22 char elements: the ten characters of the code text stored as
    // two-byte units, low byte first, plus a two-byte terminator.
    ASSERT_EQ(projfile_elements_in_block(r.get(), kTagQrcodeChar, PROJFILE_CHAR), 22);
    const std::vector<char> text = section_run<char>(b, kTagQrcodeChar, PROJFILE_CHAR, 22);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(text[2 * k], '0' + k);
        EXPECT_EQ(text[2 * k + 1], 0);
    }
    EXPECT_EQ(text[20], 0);
    EXPECT_EQ(text[21], 0);
}

// The counts of the sections, as the directory holds them after the save.
struct Counts {
    // Element counts of the integer, double and char album sections.
    int ints, doubles, chars;
};
// Only the header is read, so the counts are the ones the directory records, not ones found by
// reading the sections.
Counts album_counts(const Bytes& b) {
    ProbeReader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    return {projfile_section_count(kTagAlbumInt, r.get()),
            projfile_section_count(kTagAlbumDouble, r.get()),
            projfile_section_count(kTagAlbumTchar, r.get())};
}

TEST_F(AlbumSections, ColumnsTakeWhatTheirItemsHold) {
    // One sheet without viewports: the sheet columns only.
    Album bare;
    const Counts none = album_counts(write(bare.d, "bare.kvo"));
    // A sheet with no viewports takes 1 + 11 integers: the marker, then 11 per sheet. It takes 92
    // doubles and 1408 chars, the sums written out below.
    EXPECT_EQ(none.ints, 1 + 11);
    EXPECT_EQ(none.doubles, 2 + 8 + 20 * 4 + 2);
    EXPECT_EQ(none.chars, 256 + 128 + 4 * 256);

    // One viewport with empty content: its columns and a content text of
    // length 0, two zero bytes.
    Album empty;
    empty.put(-12);
    const Bytes eb = write(empty.d, "empty.kvo");
    const Counts one = album_counts(eb);
    // One viewport adds 19 integers, the same 19 per viewport that DamagedAlbumsAreRefused counts
    // on, and 35 doubles. Its chars add 551, for 1959 in all.
    EXPECT_EQ(one.ints, none.ints + 19);
    EXPECT_EQ(one.doubles, none.doubles + 35);
    EXPECT_EQ(one.chars, none.chars + 260 + 256 + 1 + 32 + 2);
    // The two zero bytes are the last of ALBUM_TCHAR, which shows that the content text is the
    // final text the writer puts out here.
    const std::vector<char> tchar = section_run<char>(eb, kTagAlbumTchar, PROJFILE_CHAR, one.chars);
    EXPECT_EQ(tchar[one.chars - 2], 0);
    EXPECT_EQ(tchar[one.chars - 1], 0);

    // 3 points and 2 segments, no texts: 6 doubles, 2 values in each of the
    // four segment blocks, nothing for texts.
    Album lines;
    Drawing2D& c = lines.put(-12).content;
    ASSERT_EQ(hatch_pattern_alloc(3, 2, 0, 0, &c), 0);
    c.pointCount = 3;
    c.segmentCount = 2;
    const Counts drawn = album_counts(write(lines.d, "lines.kvo"));
    EXPECT_EQ(drawn.ints, one.ints + 8);
    EXPECT_EQ(drawn.doubles, one.doubles + 6);
    EXPECT_EQ(drawn.chars, one.chars);
}

// section_offset answers 0 for a tag the file does not hold, so every album tag must be absent.
TEST_F(AlbumSections, ProjectWithoutSheetsWritesNoAlbum) {
    StartedDocument doc;
    const Bytes b = write(doc.d);
    // The tag is streamed after a failed check, so the message names the section that was found.
    for (int tag : kAlbumTags) EXPECT_EQ(section_offset(b, tag), 0) << "tag " << tag;
}

// ---- reading files of other writers -----------------------------------------------------

// A two-sheet album with a code label, a parts-list table and a board, so
// that a reader that gives up on the album still shows the other tables.
struct Rich : Album {
    // Sheet 1 holds an axonometric view and a code label as viewports 1 and 2. Sheet 2 holds two
    // parts lists and a title block as viewports 1 to 3, and the second parts list has an empty
    // font. Both sheets get the 300-byte printer block, and the board gives the project one part,
    // which whole-project reads check.
    Rich() : Album(2) {
        kitchen::add_board(d, 0, 0, 0, 19, 560, 720, 2);
        put(kPlotKindAxonometric);
        put(kPlotKindCodeLast).code_text = strdup("KAVRO");
        PlotViewport& t = put(kPlotKindPartsList, 2);
        std::snprintf(t.asl_font_family, sizeof t.asl_font_family, "Arial");
        t.asl_list_id = 2;
        PlotViewport& u = put(kPlotKindPartsList, 2);
        u.asl_list_id = 5;
        content_with_everything(put(kPlotKindTitleBlock, 2));
        unsigned char block[300];
        devmode_block(block, 220, 80);
        plot_sheet_set_printer(d, 1, "Plotter", block, sizeof block);
        plot_sheet_set_printer(d, 2, "Plotter", block, sizeof block);
    }
};

// Overwrites the k-th 16-bit element of the section with the given tag, counted from the start of
// its data after the name field. If the section is missing, the ASSERT ends the helper.
void patch_short(Bytes& b, int tag, int k, int16_t value) {
    const int64_t at = section_offset(b, tag);
    ASSERT_GT(at, 0);
    // For example, k 7 lands 14 bytes into the data.
    std::memcpy(&b[static_cast<size_t>(at + PROJFILE_NAME_FIELD + 2 * int64_t{k})], &value, 2);
}

// Each case changes a copy of the good bytes. The album reader alone and the whole project reader
// must give the same result, and the sheet count shows what the album reader kept.
TEST_F(AlbumSections, MarkersDecideWhatIsRead) {
    Rich rich;
    const Bytes good = write(rich.d);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        int result;  // of plot_read_album
        int sheets;
    };
    // Element 7 of INFO4 holds the sheet count, as the ContainerBuilder tests below set it.
    // Setting it to 0 while album sections are present is refused.
    const Case cases[] = {
        {"as written", [](Bytes&) {}, 0, 2},
        {"no sheets counted", [](Bytes& b) { patch_short(b, kTagInfo4, 7, 0); }, -1, 0},
        // The older layout has no sections of the current one's: the older
        // reader would leave them out.
        {"version 0 beside the current layout's sections",
         [](Bytes& b) { patch_section_int(b, kTagAlbumVersion, 0, 0); }, -1, 0},
        {"other layout marker", [](Bytes& b) { patch_section_int(b, kTagAlbumInt, 0, 255); }, -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.change(b);
        TestDocument album;
        ProbeReader r;
        EXPECT_EQ(read_album(b, album.d, r), c.result);
        EXPECT_EQ(album->plot_sheet_count, c.sheets);
        // The project opens with its album, or is refused as damaged.
        TestDocument project;
        ProbeReader pr;
        EXPECT_EQ(read(b, project.d, pr), c.result);
        // The part and sheet counts of the whole project are checked only for files that were
        // accepted.
        if (c.result != 0) continue;
        EXPECT_EQ(project->parts.count, 1);
        EXPECT_EQ(project->plot_sheet_count, c.sheets);
    }
    // A code section of another version holding texts: the album reader
    // keeps the rest of the album without the code texts, and the project
    // is refused, as the texts would be lost unseen.
    Bytes b = good;
    patch_section_int(b, kTagQrcodeInt, 0, 2);
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read_album(b, back.d, r), 0);
    // The code label, viewport 2 of sheet 1, loses its text, while sheet 2's first parts list
    // keeps its id and font and sheet 2 keeps its printer block of 300 bytes.
    EXPECT_EQ(back->plot_sheets[1].viewports[2].code_text, nullptr);
    EXPECT_EQ(back->plot_sheets[2].viewports[1].asl_list_id, 2);
    EXPECT_STREQ(back->plot_sheets[2].viewports[1].asl_font_family, "Arial");
    EXPECT_EQ(plot_sheet_devmode_size(*back.d, 2), 300);
    TestDocument project;
    ProbeReader pr;
    EXPECT_EQ(read(b, project.d, pr), -1);
    // The whole-project reader names the code section as the damaged one.
    EXPECT_EQ(pr->damage.tag, kTagQrcodeInt);
}

TEST_F(AlbumSections, EmptyTableFontStoresLengthZero) {
    Rich rich;
    const Bytes b = write(rich.d);
    // The font length section holds one entry per parts list: 5 for "Arial" and 0 for the empty
    // font, which reads back as "".
    EXPECT_EQ(section_run<int32_t>(b, kTagAslFontFlang, PROJFILE_INT32, 2),
              (std::vector<int32_t>{5, 0}));
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read(b, back.d, r), 0);
    EXPECT_STREQ(back->plot_sheets[2].viewports[2].asl_font_family, "");
    EXPECT_EQ(back->plot_sheets[2].viewports[2].asl_list_id, 5);
}

TEST_F(AlbumSections, MissingVersionGoesToTheOlderLayout) {
    ContainerBuilder c;
    std::vector<int16_t> info4(20, 0);
    info4[7] = 1;
    std::vector<int32_t> ints(1 + 11, 0);
    ints[0] = 256;
    // The builder writes INFO4 announcing one sheet and an ALBUM_INT that starts with the current
    // marker 256 but has no ALBUM_VERSION section beside it.
    c.standard_header().section<int16_t>("INFO4", 3, info4).section<int32_t>("ALBUM_INT", 4, ints);
    TestDocument album;
    ProbeReader r;
    // Without a version section the reader takes the older layout. Here it answers -1 and leaves
    // plot_sheets null rather than allocating an empty array.
    EXPECT_EQ(read_album(c.bytes(), album.d, r), -1);
    EXPECT_EQ(album->plot_sheet_count, 0);
    EXPECT_EQ(album->plot_sheets, nullptr);
}

// Position of the viewport count M of sheet `row` in ALBUM_INT (N sheets).
int m_word(int sheets, int row) {
    // ALBUM_INT holds the marker at index 0, then each per-sheet field for all sheets in turn; the
    // viewport counts are field 10. For example, with 2 sheets, row 2 is at 1 + 20 + 1 = 22.
    return 1 + 10 * sheets + (row - 1);
}

TEST_F(AlbumSections, DamagedAlbumsAreRefused) {
    Rich rich;
    const Bytes good = write(rich.d);
    const int S = 2;
    // Sheet 1: 2 viewports, sheet 2: 3 viewports; the texts of the title
    // block are the only content texts (T at column 17 of sheet 2's block).
    const int sheet2_block = 1 + 11 * S + 19 * 2;
    // Viewport words run column by column across sheet 2's three viewports, so column 17 of the
    // third viewport, index 2, is at 61 + 51 + 2 = 114.
    const int t_word = sheet2_block + 17 * 3 + 2;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool sheets_kept;
        int error_tag;  // named by plot_read_album, 0: none
    };
    // Counts that run past their sections make the album reader refuse the whole album and keep no
    // sheets. In the cases that keep the sheets, the damaged part is dropped and its tag is named
    // in error.tag, while the project reader still refuses.
    const Case cases[] = {
        {"viewport count beyond ALBUM_INT",
         [&](Bytes& b) { patch_section_int(b, kTagAlbumInt, m_word(S, 2), 0x7FFFFFF0); }, false,
         kTagAlbumInt},
        {"negative viewport count",
         [&](Bytes& b) { patch_section_int(b, kTagAlbumInt, m_word(S, 1), -3); }, false,
         kTagAlbumInt},
        {"text count beyond its sections",
         [&](Bytes& b) { patch_section_int(b, kTagAlbumInt, t_word, 100000); }, false,
         kTagAlbumInt},
        {"printer block of 2 GiB",
         [](Bytes& b) {
             const int64_t at = section_offset(b, kTagAlbumDevmode);
             const int32_t huge = 0x7FFFFFFF;
             // The first 32-bit word after the name field is the length of sheet 1's block, here
             // 0x7FFFFFFF, just under 2 GiB.
             std::memcpy(&b[static_cast<size_t>(at + PROJFILE_NAME_FIELD)], &huge, 4);
         },
         true, kTagAlbumDevmode},
        {"code record for sheet 9", [](Bytes& b) { patch_section_int(b, kTagQrcodeInt, 2, 9); },
         true, kTagQrcodeInt},
        {"pen count beyond ALBUM_DOUBLE",
         [](Bytes& b) { patch_section_int(b, kTagAlbumInt, 1 + 8 * 2, 1 << 28); }, true,
         kTagAlbumDouble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.change(b);
        TestDocument album;
        ProbeReader r;
        const int rc = read_album(b, album.d, r);
        EXPECT_EQ(rc, c.sheets_kept ? 0 : -1);
        EXPECT_EQ(album->plot_sheet_count, c.sheets_kept ? 2 : 0);
        if (c.error_tag != 0) {
            EXPECT_EQ(r->error.tag, c.error_tag);
        }
        // A part of the album it cannot take refuses the project, naming it.
        TestDocument project;
        ProbeReader pr;
        // The project is accepted only if the album reader kept the sheets and named no error.
        const bool whole = c.sheets_kept && c.error_tag == 0;
        EXPECT_EQ(read(b, project.d, pr), whole ? 0 : -1);
        if (!whole) {
            EXPECT_TRUE(projfile_failure_is_damage(pr->damage.what));
            continue;
        }
        EXPECT_EQ(project->parts.count, 1);
        EXPECT_EQ(project->plot_sheet_count, 2);
    }
    // The details of the albums their reader keeps (the project is refused).
    Bytes b = good;
    // Element 2 of the code record names its sheet, and 9 lies beyond the two sheets; the record's
    // text is dropped.
    patch_section_int(b, kTagQrcodeInt, 2, 9);
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read_album(b, back.d, r), 0);
    // The code label is still a code-label viewport; only its text is missing.
    EXPECT_EQ(back->plot_sheets[1].viewports[2].code_text, nullptr);
    EXPECT_EQ(back->plot_sheets[1].viewports[2].kind, kPlotKindCodeLast);

    b = good;
    const int64_t at = section_offset(b, kTagAlbumDevmode);
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(&b[static_cast<size_t>(at + PROJFILE_NAME_FIELD)], &huge, 4);
    TestDocument devmode;
    ProbeReader dr;
    ASSERT_EQ(read_album(b, devmode.d, dr), 0);
    // Only sheet 1's block is dropped, and sheet 2 is still read, as its name shows.
    EXPECT_EQ(plot_sheet_devmode_size(*devmode.d, 1), 0);
    EXPECT_STREQ(devmode->plot_sheets[2].name, rich->plot_sheets[2].name);

    // Too many pens for ALBUM_DOUBLE: the reals are left out whole.
    b = good;
    // Word 17 is field 8 of sheet 1 in the layout m_word describes. 1 << 28 pens, 268435456, need
    // far more doubles than ALBUM_DOUBLE holds.
    patch_section_int(b, kTagAlbumInt, 1 + 8 * 2, 1 << 28);
    TestDocument pens;
    ProbeReader pnr;
    ASSERT_EQ(read_album(b, pens.d, pnr), 0);
    // With the reals dropped, width stays 0 and no pen colour array is allocated, yet the names
    // from the char section still come back.
    EXPECT_EQ(pens->plot_sheets[1].width, 0.0);
    EXPECT_EQ(pens->plot_sheets[1].pen_colours, nullptr);
    EXPECT_STREQ(pens->plot_sheets[1].name, rich->plot_sheets[1].name);
}

// All elements of a section as our writer left it.
template <class T>
std::vector<T> whole_section(const Bytes& b, int tag, int type) {
    // The element count comes from the directory the header fills, so the answer covers the whole
    // section.
    ProbeReader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    return section_run<T>(b, tag, type, projfile_elements_in_block(r.get(), tag, type));
}

TEST_F(AlbumSections, ShortSectionIsLeftOutWhole) {
    Rich rich;
    const Bytes b = write(rich.d);
    std::vector<double> reals = whole_section<double>(b, kTagAlbumDouble, PROJFILE_DOUBLE);
    reals.pop_back();  // one text value short
    std::vector<int16_t> info4(20, 0);
    // INFO4 announces the two sheets that Rich has.
    info4[7] = 2;
    ContainerBuilder c;
    // Only INFO4, the version and the three main album sections are copied, so the short
    // ALBUM_DOUBLE is the only flaw in the rebuilt file.
    c.standard_header()
        .section<int16_t>("INFO4", 3, info4)
        .section<int32_t>("ALBUM_VERSION", 4, {1})
        .section<int32_t>("ALBUM_INT", 4, whole_section<int32_t>(b, kTagAlbumInt, PROJFILE_INT32))
        .section<double>("ALBUM_DOUBLE", 7, reals)
        .section<char>("ALBUM_TCHAR", 1, whole_section<char>(b, kTagAlbumTchar, PROJFILE_CHAR));
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read_album(c.bytes(), back.d, r), 0);
    // A short section is not refused: the answer stays 0, and error.tag names the section.
    EXPECT_EQ(r->error.tag, kTagAlbumDouble);
    ASSERT_EQ(back->plot_sheet_count, 2);
    // The reals keep their fresh values; the integers and texts are read.
    EXPECT_EQ(back->plot_sheets[1].width, 0.0);
    EXPECT_EQ(back->plot_sheets[2].viewports[3].content.points[1][0], 0.0);
    EXPECT_EQ(back->plot_sheets[2].viewports[3].content.items[1].x, 0.0);
    // The item's pen, an integer, and its text from the char section still come back; only x, a
    // real, is lost.
    EXPECT_EQ(back->plot_sheets[2].viewports[3].content.items[1].pen, 3);
    EXPECT_STREQ(back->plot_sheets[2].viewports[3].content.items[1].text,
                 "Zeichnung \xC3\x84nderung");
    EXPECT_STREQ(back->plot_sheets[1].name, rich->plot_sheets[1].name);
}

TEST_F(AlbumSections, LargePrinterBlockIsSkippedAndLaterSheetsRead) {
    Album album(2);
    for (int row = 1; row <= 2; ++row) {
        std::vector<unsigned char> block(300);
        devmode_block(block.data(), 220, 80);
        ASSERT_EQ(plot_sheet_set_printer(album.d, row, "P", block.data(), 300), 0);
    }
    const Bytes b = write(album.d);
    // Sheet 1 claims a block of 70000 bytes, sheet 2 a good one of 300: an
    // album made with the container builder from the integers as written.
    std::vector<unsigned char> big(70000, 0x11);
    const int32_t n = 70000;
    ContainerBuilder c;
    std::vector<int16_t> info4(20, 0);
    info4[7] = 2;
    std::vector<unsigned char> dev;
    // ALBUM_DEVMODE is a run of blocks, each a 32-bit length followed by that many bytes. Sheet
    // 1's 70000 bytes are skipped by their length, so sheet 2's block is still found after 4 +
    // 70000 + 4 bytes.
    dev.insert(dev.end(), reinterpret_cast<const unsigned char*>(&n),
               reinterpret_cast<const unsigned char*>(&n) + 4);
    dev.insert(dev.end(), big.begin(), big.end());
    const int32_t l2 = 300;
    dev.insert(dev.end(), reinterpret_cast<const unsigned char*>(&l2),
               reinterpret_cast<const unsigned char*>(&l2) + 4);
    std::vector<unsigned char> block(300);
    devmode_block(block.data(), 220, 80);
    dev.insert(dev.end(), block.begin(), block.end());
    ProbeReader pr;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, pr.get()), 0);
    std::fclose(f);
    // The written integers are copied unchanged, so only the printer blocks differ from the
    // writer's own file.
    const int ints = projfile_section_count(kTagAlbumInt, pr.get());
    c.standard_header()
        .section<int16_t>("INFO4", 3, info4)
        .section<int32_t>("ALBUM_VERSION", 4, {1})
        .section<int32_t>("ALBUM_INT", 4,
                          section_run<int32_t>(b, kTagAlbumInt, PROJFILE_INT32, ints))
        .section<unsigned char>("ALBUM_DEVMODE", 1, dev);
    TestDocument back;
    ProbeReader r;
    ASSERT_EQ(read_album(c.bytes(), back.d, r), 0);
    ASSERT_EQ(back->plot_sheet_count, 2);
    // An oversized block leaves its sheet without a printer block instead of failing the album.
    EXPECT_EQ(plot_sheet_devmode_size(*back.d, 1), 0);
    EXPECT_EQ(plot_sheet_devmode_size(*back.d, 2), 300);
    EXPECT_EQ(std::memcmp(back->plot_sheets[2].devmode, block.data(), 300), 0);
}

// ---- a save that fails among the sheet dimensions -------------------------------------

struct RangeSink {
    // The sink owns the real file, and the range is fixed when it is made.
    FILE* file;
    int64_t from, to;  // a write touching [from, to) fails
};

// range_wrap gets only the FILE, so it takes the failing range from these globals. They must be
// set before the save that uses the hook.
int64_t g_from = 0, g_to = 0;

// Fails with -1 when a write overlaps [from, to), judged by the file position before it; otherwise
// it writes through. For example, with from 100 and to 120, 10 bytes at 95 cover 95 to 104 and
// fail.
ssize_t range_write(void* cookie, const char* buf, size_t size) {
    auto* s = static_cast<RangeSink*>(cookie);
    const int64_t at = ftello(s->file);
    if (at < s->to && at + static_cast<int64_t>(size) > s->from) return -1;
    return static_cast<ssize_t>(std::fwrite(buf, 1, size, s->file));
}

// The cookie seek gets the offset by pointer and must hand the new position back in it.
int range_seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<RangeSink*>(cookie);
    if (fseeko(s->file, *offset, whence) != 0) return -1;
    *offset = ftello(s->file);
    return 0;
}

// The cookie stream owns the sink from range_wrap on, so closing it closes the real file and frees
// the sink.
int range_close(void* cookie) {
    auto* s = static_cast<RangeSink*>(cookie);
    const int rc = std::fclose(s->file);
    delete s;
    return rc;
}

// Wraps the writer's stream in a write-only cookie stream with no read function. If the cookie
// stream cannot be made, the null answer is passed on.
FILE* range_wrap(FILE* file) {
    cookie_io_functions_t io{nullptr, range_write, range_seek, range_close};
    FILE* f = fopencookie(new RangeSink{file, g_from, g_to}, "wb", io);
    // With buffering off, each fwrite reaches range_write at its own position. A buffered flush
    // could otherwise straddle the range or miss it.
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

TEST_F(AlbumSections, SaveFailingInsideSheetDimensionsKeepsTheOldFile) {
    Album album;
    for (int k = 0; k < 3; ++k) {
        PlotViewport& v = album.put(kPlotKindSheetDimension);
        ASSERT_EQ(plot_viewport_alloc_dimension(&v), 0);
        *v.dimension = full_dimension(k);
    }
    // This first, unwrapped save serves only to find where PLOTMASS_INT lies in a good file.
    const Bytes written = write(album.d, "probe.kvo");
    const int64_t at = section_offset(written, kTagPlotmassInt);
    ASSERT_GT(at, 0);
    // The range runs from 40 bytes into the section data up to 49 × 3 × 4 = 588 bytes in, so the
    // failing write lands among the three dimensions' records.
    g_from = at + PROJFILE_NAME_FIELD + 40;
    g_to = at + PROJFILE_NAME_FIELD + 49 * 3 * 4;

    const std::string target = dir_ + "/album.kvo";
    const Bytes old = {'o', 'l', 'd'};
    // The target starts out as the three bytes "old". The failed save must leave them, so the
    // writer cannot overwrite the target in place.
    put_file(target, old);
    projfile_set_write_stream_wrap(range_wrap);
    EXPECT_NE(projfile_write_project_body(album.d, target.c_str()), 0);
    // EXPECT does not return, so the hook is cleared even if the save succeeded, and later saves
    // are not wrapped.
    projfile_set_write_stream_wrap(nullptr);
    EXPECT_EQ(file_bytes(target), old);
}

// ---- object views of deleted parts -------------------------------------------------------

TEST(ObjectViews, ViewsOfDeletedPartsGoTheOthersStayInOrder) {
    PlotFixture f;
    for (int i = 0; i < 4; ++i)
        ASSERT_GT(kitchen::add_board(f.d, i * 100.0, 0, 0, 19, 300, 500, 1), 0);
    // Parts get ids 1001 to 1004. An object view names its part by that id, written as the text of
    // its content item.
    for (int part = 1; part <= 4; ++part) doc_part_set_id(f.d, part, 1000 + part);
    // Kind -24 views of parts 1..4 with a model view between them.
    std::vector<int> ids;
    for (int part = 1; part <= 4; ++part) {
        const int col = f.add(kPlotKindObjectView);
        const std::string id = std::to_string(doc_part_id(*f.d, part));
        hatch_pattern_add_item(&f.vp(1, col).content, 1, 0, 0, id.c_str(), 0, 0, 0, 0, 0, "", 0, 0);
        ids.push_back(f.vp(1, col).id);
        // ids holds the views of parts 1 and 2, then the model view, then the views of parts 3 and
        // 4.
        if (part == 2) ids.push_back(f.vp(1, f.add(kPlotKindAxonometric)).id);
    }
    // Afterwards the views of parts 2 and 3 are gone, while part 1's view, the model view and part
    // 4's view stay in their order.
    plot_remove_deleted_object_views(f.d, 2, 3);
    std::vector<int> left;
    for (int col = 1; col <= plot_viewport_count(*f.d, 1); ++col) left.push_back(f.vp(1, col).id);
    EXPECT_EQ(left, (std::vector<int>{ids[0], ids[2], ids[4]}));
}

}  // namespace KV_FILE_ID
