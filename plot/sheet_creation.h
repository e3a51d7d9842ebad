// New plot sheets and their title blocks: a sheet slot initialised from the
// sheet settings (named, dated, with the Document's print pens), copies of
// sheets of another Document, the built-in DIN title block (a 185 x 57 mm
// grid of lines with captions and 55 fill-in fields) or a title block or
// template drawn from another project file, the date and project-header
// fields of title-block texts, and the small operations on 2D content
// records that the title blocks use. plot_create_sheet and
// plot_append_sheets are declared in plot_sheets.h. Prefix plot_.
#pragma once

#include "drawing2d/hatch_tables.h"
#include "model/hatch_records.h"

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

// Fills a freshly grown sheet slot: the sheet settings (its name left
// alone), the next sheet id, the name plot_new_sheet_name gives for
// `number`, today's date, the Document's 20 print pens and frame margins of
// 5 mm (a quarter inch in inch mode).
void plot_init_sheet(Document* doc, int row, int number);
// "%s%d" of the sheet name prefix and the number into buffer (256 bytes);
// number 0 means the highest sheet id + 1.
void plot_new_sheet_name(Document* doc, int number, char* buffer);
// Copies sheet `source` of another Document into sheet row: today's date,
// size, offsets, frame margins, pens, switches, text line and viewports
// (each appended and copied); with `with_printer` 1 also printer name,
// paper name and printer block. The target keeps its id and name; copied
// viewports keep their source ids (plot_renumber_copied_viewports settles
// clashes).
void plot_copy_sheet(Document* doc, int row, const PlotSheet& source, int with_printer);
// After sheets first..last were copied in: every viewport whose id is not
// above `highest` (the album's highest viewport id before the copy) gets a
// new id, and the sheet dimensions of its sheet that named the old id name
// the new one. The highest ids are recounted.
void plot_renumber_copied_viewports(Document* doc, int first, int last, int highest);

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
