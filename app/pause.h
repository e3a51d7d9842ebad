// A pause the user can cut short: the measuring commands show a result for
// a moment, the placeholder replacement lets each replaced part be seen.
// Prefix time_.
#pragma once

// Wait 0.4 x `seconds`, or until the user accepts or cancels, whichever comes
// first, inside an input context of its own. With 0 seconds the wait lasts
// until the next input event. When `cancelled` is given it receives 1 when
// the event was a plain cancel (kind cancel with code 0), else 0.
void time_pause_or_cancel(double seconds, int* cancelled);
