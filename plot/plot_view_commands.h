// The plot view's commands that the central dispatcher runs after the
// command gate: sheets (40025), zoom rectangle (40718), fit the viewports
// (40720), refresh the shown sheet (40724) or the current one (40725), and
// the notice that no further sheet exists (40734). Prefix plot_.
#pragma once

struct Document;

void plot_command_sheets(Document* doc);
void plot_zoom_rectangle_command(Document* doc);
void plot_fit_viewports_command(Document* doc);
void plot_refresh_active_sheet(Document* doc);
void plot_refresh_current_sheet(Document* doc);
void plot_no_more_sheets_message();
