// The colour arithmetic of the owner-drawn combo boxes (their classes stand
// in plot/services_used.h, where the plot dialogs reach them). Prefix dlg_.
#pragma once

#include <cstdint>

// The Windows colour value 0x00BBGGRR of red, green and blue in 0..1, each
// times 255, rounded (values outside 0..1 are clamped).
uint32_t dlg_colorref_from_rgb(double red, double green, double blue);
