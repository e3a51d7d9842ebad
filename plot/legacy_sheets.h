// Plot sheets in the layout of older project files: read column by column
// into temporary records (LegacyPlotSheet with its LegacyPlotViewport
// records, title-block lines and texts, and the text lines of its text
// views), then converted into current sheets and viewports. Nothing writes
// this layout. plot_import_legacy_sheets (album_sections.h) is the entry
// the album reader calls. Prefix plot_.
//
// The stored Windows records are decoded here byte by byte, little-endian:
// a LOGFONT of 60 bytes (height @0, weight @16, italic @20, underline @21,
// strike-out @22, character set @23, face @28), an 80-byte font record (a
// LOGFONT, then the text height real @64 and the width ratio real @72), a
// 360-byte text line (kind @4, x @8, y @16, angle @24, text @40 up to 296
// bytes, pen @336) and a 360-byte old title text (font record index @0, x,
// y, angle @8, @16, @24, 16-bit pen @336).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PlotSheet;
struct PlotViewport;
struct ProjfileReader;

// The fields of a stored LOGFONT that the conversion uses.
struct LegacyFont {
    std::int32_t height = 600;
    std::int32_t weight = 400;
    std::uint8_t italic = 0, underline = 0, strike_out = 0, charset = 1;
    char face[32] = " ";
};

// One line of an old text view.
struct LegacyTextLine {
    std::int32_t kind = -10;
    double x = 0, y = 0, angle = 0;
    std::string text;
    std::int32_t pen = 0;
};

// One text of an old title block.
struct LegacyTitleText {
    std::int32_t pen = 0;
    double x = 0, y = 0, angle = 0, height = 0, width_ratio = 0, ignored = 0;
    char field_name[256] = {};
    char text[256] = {};
    char font[32] = {};
};

struct LegacyPlotViewport {
    std::uint8_t clip = 1, flag2 = 0, hatching = 0, flag4 = 0;
    std::int32_t ignored = 0;
    std::int32_t pixel_width = 0, pixel_height = 0;
    std::int32_t kind = 1;  // 1, 2, 3, 5, 6 model views, -10 a text view, -1 a picture
    double pixel_size = 0;
    double origin_x = 0, origin_y = 0;  // plot units
    double scale = 1.0;
    double ignored_reals[5] = {};
    double window[4] = {};
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
    double distance = 0;
    double camera[2] = {};
    char text[260] = {};  // the picture's file for a picture
    std::string layers;   // characters 1..256 '0' or '1'; slot 0 unused
    LegacyFont font;
    double text_height = 0, text_width_ratio = 0;
    std::int32_t line_count = 0;  // text lines held (its stored sign dropped)
    std::vector<LegacyTextLine> lines;
};

struct LegacyPlotSheet {
    char date_text[128] = {};
    char name[256] = {};
    char printer_name[256] = {};
    std::uint8_t pen_colours[21][3] = {};  // pens 1..20, 0..255
    std::int32_t viewport_count = 0;
    std::int32_t frame_switch = 0;
    std::int32_t kept_ints[4] = {};
    std::int32_t path_flag = 0;
    std::int32_t bitmap_switch = 0;
    std::int32_t file_path_switch = 0, file_path_pen = 0;
    std::int32_t text_line_pen = 0;
    std::int32_t date_switch = 0, fold_switch = 0;
    double text_line_width = 0, text_line_height = 0;
    double kept_reals[4] = {};
    double pen_widths[21] = {};
    std::int32_t frame[4] = {};  // x0, y0, x1, y1 in plot units
    std::int32_t inner_frame_pen = 0, outer_frame_pen = 0;
    std::vector<LegacyPlotViewport> viewports;  // viewport_count + 1, slot 0 unused
    char text_line_font[256] = {};
    char text_line_text[256] = {};
    std::int32_t paper_width = 0, paper_height = 0;  // millimetres
    char path[260] = {};
    // Title block.
    std::int32_t text_count = 0, font_count = 0, file_count = 0;
    std::int32_t segment_count = 0, point_count = 0;
    std::vector<std::array<double, 2>> points;  // 1-based
    std::vector<std::int32_t> segment_start, segment_end, segment_line_type, segment_pen;
    std::vector<LegacyTitleText> texts;  // 1-based
};

// The temporary table: sheets 1..N (slot 0 unused).
using LegacySheetTable = std::vector<LegacyPlotSheet>;

// Reads `sheet_count` old sheets column by column. 0, or -1 when the sheet
// texts (the first section) cannot be read. Counts the file contradicts,
// and sections that are missing or short, leave records at their defaults.
int plot_read_legacy_sheets(FILE* stream, int sheet_count, LegacySheetTable* table,
                            ProjfileReader* reader);
// Fills `sheet` (a cleared record that owns nothing) from the old record.
// The sum of the viewport conversions' results.
int plot_convert_legacy_sheet(const LegacyPlotSheet& old, PlotSheet* sheet);
// Frees the table's records.
void plot_free_legacy_sheets(LegacySheetTable* table);
// The counters of converted sheet, viewport and view ids back to 0
// (program exit; tests).
void plot_legacy_sheets_cleanup();

// The viewport conversions: a zeroed `vp` with its layer string is filled
// from the old viewport of `old` (and the sheet for the kept settings).
int plot_convert_legacy_model_view(const LegacyPlotSheet& old, const LegacyPlotViewport& v,
                                   PlotViewport* vp);
int plot_convert_legacy_text_view(const LegacyPlotViewport& v, PlotViewport* vp);
int plot_convert_legacy_picture(const LegacyPlotViewport& v, PlotViewport* vp);
int plot_convert_legacy_title_block(const LegacyPlotSheet& old, const PlotSheet& sheet,
                                    PlotViewport* vp);
