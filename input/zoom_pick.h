// The first corner of a zoom rectangle: a loop of its own input context
// (kind 4, marker 5) that waits for a click in a pane of the 3D view.
// Prefix input_pick_.
#pragma once

struct Document;
struct PickContext;

// Waits for a left press or a left or right release in a 3D pane (view kind
// 1; the plot view's half comes with the plot view) and fills the context
// from it, with the pane through *pane. Plain moves fill the context too.
// 0; -1 when cancelled, when an option command was chosen (stored in the
// context) or for another view kind.
int input_pick_zoom_rectangle(Document* doc, PickContext* pick, int view_kind, int* pane);
