// The plot view's commands that the central dispatcher runs after the
// command gate: sheets (40025), zoom rectangle (40718), fit the viewports
// (40720), refresh the shown sheet (40724) or the current one (40725), the
// notice that no further sheet exists (40734) and the properties of the
// viewport double-clicked in the plot view (41799). Prefix plot_.
#pragma once

struct Document;

// Outside the plot view it opens on the current sheet; inside it returns
// to the 3D view.
void plot_command_sheets(Document* doc);
// A rectangle picked in the plot view becomes its window, animated unless
// Shift was held.
void plot_zoom_rectangle_command(Document* doc);
// The dispatcher's name for the fit of the paper and every viewport.
void plot_fit_viewports_command(Document* doc);
// The plot view frames the paper and every viewport's outline with a tenth
// of the paper's larger side around them.
void plot_zoom_all_viewports(Document* doc);
// plot_show_sheet_fitted on the plot view's sheet / on the current sheet.
void plot_refresh_active_sheet(Document* doc);
void plot_refresh_current_sheet(Document* doc);
// Shows sheet row in the plot view with a margin of a twenty-fifth of the
// paper's larger side around it, then rebuilds what the sheet shows.
void plot_show_sheet_fitted(Document* doc, int row);
void plot_no_more_sheets_message();
// 41799: the properties of the viewport the plot view stored as clicked.
void plot_clicked_viewport_properties(Document* doc);
