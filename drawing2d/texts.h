// 2D texts and text reference points, as far as the model asks of them:
// the owner of each text (a persistent part id, 0 for a free text) and the
// owner a text reference point names. Both tables are 1-based malloc blocks
// of the Document. Prefix text2d_.
#pragma once

#include "model/document.h"

struct Text2D {
    int owner_key;  // persistent part id of the owner, 0 = free text
};

struct TextPoint {
    int text;       // persistent part id of what the point belongs to
};

// Appends a text with that owner key / a text point with that value; its
// number, or -1 when the table cannot grow.
int text2d_add(Document* doc, int owner_key);
int text2d_point_add(Document* doc, int value);
