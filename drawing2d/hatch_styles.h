// Hatch style keys and the covering texts of faces, as far as the 2D
// drawing keeps them so far. Prefix hatch_.
#pragma once

// A new hatch style key (counting up from 1 for the run).
int hatch_next_style_key();
// Forgets every covering text (exit).
void hatch_covering_texts_free();
