// The first corner of a zoom rectangle: a loop of its own input context
// (kind 4, marker 5) that waits for a click in a pane of the 3D view or in
// the plot view. Prefix input_pick_.
#pragma once

struct Document;
struct PickContext;

// Waits for a left press or a left or right release in a 3D pane (view kind
// 1) or in the plot view (kind 2) and fills the context from it: in a 3D
// pane from the event, with the pane through *pane; in the plot view the
// cursor is the point in the sheet window of the main frame's plot view,
// with the event's modifier bits. Plain moves fill the context too. 0; -1
// when cancelled, when an option command was chosen (stored in the
// context), for another view kind, or when there is no plot view (at once,
// or when it is gone at an event).
int input_pick_zoom_rectangle(Document* doc, PickContext* pick, int view_kind, int* pane);
