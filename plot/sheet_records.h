// Sheet records filled and copied: a freshly grown sheet slot initialised
// from the sheet settings (named, dated, with the Document's print pens),
// a sheet of another Document copied into a slot, and the viewport ids of
// copied sheets settled. Sheet creation and the sheet import both build on
// these. Prefix plot_.
#pragma once

struct Document;
struct PlotSheet;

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
