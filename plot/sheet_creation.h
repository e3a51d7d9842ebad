// New plot sheets and their title blocks: new sheets (a project's first
// one from the sheet template when the settings ask for it), copies of the
// sheets of another Document appended, the built-in DIN title block (a 185 x 57 mm
// grid of lines with captions and 55 fill-in fields) or a title block or
// template drawn from another project file, the date and project-header
// fields of title-block texts, and the small operations on 2D content
// records that the title blocks use. plot_create_sheet and
// plot_append_sheets are declared in plot_sheets.h. Prefix plot_.
#pragma once

#include "drawing2d/hatch_tables.h"
#include "model/hatch_records.h"
#include "plot/sheet_records.h"

struct Document;
struct PlotSheet;

// Fields of the DIN title block.
inline constexpr int kTitleBlockFields = 55;

// One fill-in field of the DIN title block (millimetres from its origin).
struct TitleBlockField {
    double x, y;
    double height;
    double width_ratio;
    double angle;
    int pen;
};

// Message "There are no further plot sheets!" (declared in
// plot_view_commands.h): plot_no_more_sheets_message.

// The title block that the sheet settings ask for, on the plot view's sheet.
void plot_build_title_block(Document* doc);
// The DIN title block as a new viewport of the plot view's sheet, in the
// lower right corner of its inner frame.
void plot_default_din_title_block(Document* doc);
// A drawing read from a project file (plot_import_view) as a new viewport
// of the plot view's sheet: type 2 a title block in the inner frame's lower
// right corner with its date and header fields filled in, type 3 a
// template centred on the sheet. A file that cannot be read leaves no
// viewport.
void plot_title_block_from_file(Document* doc, int type, const char* path);
// The 55 fill-in fields of the DIN title block.
void plot_title_block_defaults(Document* doc, TitleBlockField fields[kTitleBlockFields]);
// A title-block text: one holding "$DATE" (any case) becomes today's date;
// else plot_title_header_field. *text is a malloc'd text, replaced in place.
void plot_title_field_text(Document* doc, char** text);
// The first project header line whose title-block flag is set and whose
// field name occurs in the text puts its text in place of the text's first
// "?" (after the whole text when it has none).
void plot_title_header_field(Document* doc, char** text);

// Appends a line of pen `pen` and line type 1 from (x0, y0) to (x1, y1).
void plot_content_add_line(Drawing2D* content, double x0, double y0, double x1, double y1, int pen);
// Corners (bottom left, bottom right, top right, top left) of text `index`
// as placed. 0, or -1 for a text that does not exist (corners zeroed).
int plot_content_text_box(const Drawing2D* content, int index, double corners[4][2]);
// Extents of the points and of the boxes of texts higher than the shared
// tolerance; xmin = ymin = the largest double and xmax = ymax = its
// negative when there is nothing.
void plot_content_extents(const Drawing2D* content, double* xmin, double* xmax, double* ymin,
                          double* ymax);
// Frees all arrays and texts and clears the record: the 2D drawing's own free.
inline void plot_content_free(Drawing2D* content) {
    hatch_pattern_free(content);
}
