// The texts of a dimension: the main text (text before, value, text
// after), the raised digits of the architectural notation, the tolerances
// and the text below the line, composed from the formatted value and laid
// out as the six text items of the display cache with the box around them.
// Prefix dim_.
#pragma once

#include "model/dimension_key.h"
#include "model/document.h"

// Sizes of the working texts of dim_value_text.
inline constexpr int kDimToleranceTextSize = 64;
inline constexpr int kDimMainTextSize = 512;

// Tolerance modes.
inline constexpr int kDimNoTolerance = 0;
inline constexpr int kDimPlusMinus = 1;
inline constexpr int kDimUpperLower = 2;

// Composes the texts of dimension `index` from the formatted value and the
// raised digits (may be null): *mode, the upper and lower tolerance texts
// (kDimToleranceTextSize bytes each), the main text with room left for the
// raised digits and the tolerances, and the main text before that room
// (kDimMainTextSize bytes each).
void dim_value_text(Document* doc, int index, const char* value, int* mode, char* upper,
                    char* lower, char* main, char* unpadded, const char* raised, int sheet);

// Composes the texts, measures them with the dimension's font and places
// them in the display cache of the key around `anchor` (u, 0, v): the
// items, text_width, text_height and text_box. angle: the base-line angle;
// turn: a second rotation of the box; code: the alignment code of the
// main text's first measurement; direction_sign and side_sign: +1 or -1
// (see the display builders); mirror: 1 mirrors the box in u and v. 0, or
// -1 when the key names no cache.
int dim_text_layout(Document* doc, const DimensionKey& key, const double anchor[3],
                    const char* value, const char* raised, double angle, double turn, int code,
                    int direction_sign, int side_sign, int mirror);
