// A parts list drawn as a ruled table on a plot sheet (viewport kind -25):
// from top to bottom the head text, a rule, the first titles (one per span
// of joined columns), a rule, the second titles, a rule, the item rows that
// fit the viewport's maximum height (with a rule between rows, the totals
// row's in its own pen), a bottom rule, the vertical rules and the foot
// text. The same steps run without a device to measure the table, which is
// how the viewport learns its outline. Positions are plot units (40 a
// millimetre), text heights millimetres. Prefix pl_.
#pragma once

struct Document;
struct PlotDevice;
struct PLItemNode;

// The working record of one table, zeroed when made.
struct PlTableLayout {
    double left;          // left edge x
    double text_height;   // mm
    double total_height;  // of the parts counted so far
    int column_count;     // at least 1
    double* widths;       // 1-based, column_count + 1 entries: width x 40
    double total_width;
    double top;           // below the head text: the top rule
    double bottom;        // the bottom rule
    double title_bottom;  // below the first titles
    double y;             // where the next part begins; falls as parts are added
    double remaining;     // height still free
};

// Slot 10 of the plot devices: the table of viewport col of sheet row. The
// list lookup's value (0 or below) when the list does not exist, the
// evaluation's negative code when it fails, -2 for a list without columns,
// else 0.
int pl_plot_list_table(PlotDevice* dev, int row, int col);

// Fills a fresh layout for list n: columns, widths, text height, and the
// viewport's maximum height as the remaining height. 0; -2 without columns
// (nothing else filled), -1 when the width table cannot be made.
int pl_table_layout(Document* doc, PlTableLayout* layout, int row, int col, int n);
// Runs every part of the table without a device from row `start_row`: the
// start row's item, the first item row that did not fit (null when all
// did). The foot text's result: 0 counted, 1 did not fit.
int pl_measure_table(Document* doc, PlTableLayout* layout, PLItemNode** start, PLItemNode** end,
                     int row, int col, int n, int start_row);
void pl_free_table_layout(PlTableLayout* layout);

// The parts, each drawn through dev when given; 0 when counted, 1 when it
// did not fit into the remaining height (nothing happens then).
int pl_table_head_text(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col);
int pl_table_title_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col);
int pl_table_subtitle_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                          int col);
int pl_table_item_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                      int col, PLItemNode* node);
int pl_table_foot_text(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col);
// A rule across the table at the current y; nothing for pen 0 or no device.
void pl_table_rule(PlotDevice* dev, int pen, const PlTableLayout* layout);
// The column rules (grid pen) and the left and right edges (frame pen).
void pl_table_vertical_rules(PlotDevice* dev, Document* doc, int n, const PlTableLayout* layout);
