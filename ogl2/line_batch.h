// The renderer's line batch, as far as the render passes need it so far:
// the pixel height of the pane being drawn, which the overlays read to turn
// pixel sizes into model units. Prefix ogl2_batch_.
#pragma once

// -1 answers the stored pane height (1 at first); any other value stores it
// and answers it.
int ogl2_batch_switch(int value);
