// Snap and confirmation services of the point input. Prefix snap_, input_, pick_.
#pragma once

#include "model/services_used.h"

// The snap settings of a point input; so far the depth of the working plane
// along its normal axis.
struct SnapState {
    double depth = 0;
};
struct PointInputSettings;

// Object snap for the picked point of the pick record, and its feedback text.
void snap_find(Document* doc, PickContext* pick, SnapState* snap, PointInputSettings* settings,
               PickState* state);
void snap_show_feedback(Document* doc, PickContext* pick, SnapState* snap,
                        PointInputSettings* settings, int flags);
// How the last point input ended, for the confirmation prompt; -1 only reads.
int input_confirm_kind(int kind);
// Frees the pick record's list of picked objects.
void pick_free_context_list(PickContext* pick);
// Reads values separated by blanks, ';' or '*' from a typed text; the
// number read (at most max).
int input_parse_values(const char* text, double* values, int max);
