// Viewer options that the renderer reads. Until the main frame's 3D view
// keeps its display-flag word, each switch holds a plain value. Prefix ui2_.
#pragma once

// The selection-highlight switch of the main frame's 3D view: -1 reads,
// another value stores its truth value. Answers the switch after the call
// (on at start). redraw has no effect while no view exists.
int ui2_view_selection_highlight(int value, int redraw);
