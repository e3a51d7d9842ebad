// Layout and camera commands of the 3D view window. Until the view lays out
// its panes these only record the call (the last one is kept for the shell's
// tests) and answer -1. Qt-free. Prefix view_set_.
#pragma once

#include "platform/window_message.h"

struct Document;

int view_set_view_type(Document* doc, WindowHandle view, int type, int flag);
int view_set_four_pane_layout(Document* doc, WindowHandle view, int side_type, int fourth_type);
int view_set_four_pane_window(WindowHandle view, int pane, const double window[4]);
int view_set_single_pane_window(WindowHandle view, int pane, const double window[4]);

// The last recorded call: which operation (1 view type, 2 four-pane layout,
// 3 four-pane window, 4 single-pane window), its view and its two integers
// (type and flag, side and fourth type, or pane and 0), and how many calls
// were recorded. view_commands_reset_record forgets them.
struct ViewCommandCall {
    int op = 0;
    WindowHandle view = nullptr;
    int a = 0;
    int b = 0;
    double window[4] = {0, 0, 0, 0};
    int count = 0;
};
const ViewCommandCall& view_commands_last_call();
void view_commands_reset_record();
