// What the views call in the layers above and beside them: the shell's view
// switches and commands, the view commands of the 3D view, and the section
// regeneration. They resolve at the final link.
#pragma once

#include <cstdint>

#include "platform/window_message.h"

struct Document;

// ---- application shell -------------------------------------------------------------------
// The main frame's 3D view window, or null.
WindowHandle ui2_active_view_window();
// The flag word of the main frame's 3D view, or null.
uint32_t* ui2_view_display_flags();
// The points display bit of the 3D view: -1 reads, another value sets it.
int ui2_view_points(int value, int redraw);
// The view commands of the 3D view: one pane of a view type, four panes.
int ui2_set_view_type(Document* doc, int type, int flag);
int ui2_view_four_pane_layout(Document* doc);
void input_refresh_command_ui();

// ---- 3D view commands -----------------------------------------------------------------------
int view_set_view_type(Document* doc, WindowHandle view, int type, int flag);
int view_set_four_pane_type(Document* doc, WindowHandle view, int pane, int type);

// ---- plot layout ---------------------------------------------------------------------------
// The drawing's extents as a view sees them: min x, max x, min y, max y,
// min z, max z for a view type; x0, x1, y0, y1 in the axonometry of the
// angles a and b. camera_box may be null.
int plot_drawing_extents_3d(Document* doc, int view_type, double out[6], int mode,
                            const double* camera_box);
int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* camera_box);

// ---- 2D drawing ------------------------------------------------------------------------------
// Regenerates the associative sections after a model change when that is on.
int section_regenerate_if_enabled(Document* doc, int flag);
// Number of symbol objects (-1 only reads).
int annot_symbol_count(Document* doc, int n);
