// Picking of dimensions: the highlight that marks picked dimensions.
// Prefix dim_.
#pragma once

struct Document;

// Clears the highlight of every dimension.
void dim_clear_highlight_all(Document* doc);
