// Snap and confirmation services of the point input. Prefix snap_, input_.
#pragma once

#include "model/services_used.h"

// Object snap for the picked point of the pick record: fills the result and
// moves the record's snapped fields; and its feedback text.
void snap_find(Document* doc, PickContext* pick, SnapResult* result, PointInputSettings* settings,
               PickState* state);
void snap_show_feedback(Document* doc, PickContext* pick, SnapResult* result,
                        PointInputSettings* settings, int flags);
// The working depth of point-input settings; 0 for null.
double snap_depth(const PointInputSettings* settings);
// How the last input was confirmed: 0 not since the last wait began, 1
// plainly, 2 the alternative way (Enter, a right click, Alt with a left
// click). -1 only reads; any other value is stored. Answers the kind.
int input_confirm_kind(int kind);
