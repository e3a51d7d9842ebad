// The view commands that the central dispatcher runs after the command gate:
// camera commands of the 3D view and the plot view, and the Document's
// display switches of numbers, names and annotations. Prefix view_.
#pragma once

struct Document;

// Commands 1019 zoom rectangle, 1023 grid, 42169 rotate the axonometry
// automatically, 43117 reset the view, 40256 default camera, and 42146 fit
// the plot sheet at `percent` of its real size.
//
// The zoom rectangle: the first corner picked in a pane, a rubber band to
// the second; the pane's window then moves to the rectangle in steps that
// last lupen_einsteller_lupe_zehntel tenths of a second (one step with
// Shift held or without smooth zooms). A perspective pane, or a cancel,
// changes nothing.
// The grid: a grid that is shown is switched off; else it is switched on
// and its dialog runs. Cancel (or an x spacing of 0) restores the spacings
// and the checkerboard, switches grid snap and the grid off; OK keeps the
// spacings as their stored copies and switches grid snap on.
// Reset: the four-pane layout is completed afresh (view_reset_four_cameras);
// one pane is reset to the camera defaults, drawn, and given its former
// type again, so it is fitted anew (axonometry with AxoAlpha / AxoBeta).
void view_zoom_rectangle_command(Document* doc);
void view_grid_command(Document* doc);
void view_rotate_axonometry_auto(Document* doc);
void view_reset_axonometry(Document* doc);
void view_params_refresh(Document* doc);
void view_plot_fit_command(Document* doc, double percent);

// Commands 40370-40375, 40385, 43866 and 43916: sets the Document's switch of
// those numbers or names to 1 (never off) and redraws all views. 1, or 0 for
// another command.
int view_show_numbers(Document* doc, int command);
// The switch of such a command (null for another command).
int* view_shown_numbers_switch(Document* doc, int command);

// Commands 40842, 40851, 40462, 40466, 40468, 40537, 40538, 41567 and 41790:
// flips one Document display switch and redraws. 1, or 0 for another command.
int view_toggle_doc_switch(Document* doc, int command);
// (view_pane_menu_command, the view-menu commands of a pane: views/view_commands.h.)
