// The key by which geometry and drawing find a dimension: a dimension of the
// model's table (sheet 0) or the one a plot viewport owns, and the sheet and
// viewport through which it is being shown. A key with every field 0 but
// `index` names a model dimension as seen in the 3D view. Kept with the
// model's dimension records: the dimensions build it, and the drawing units
// read it to find the viewport's scale.
#pragma once

struct DimensionKey {
    int sheet;          // 0: the model's table; else the sheet whose viewport owns it
    int view_sheet;     // sheet it is shown on (0: the 3D view); wins when not 0
    int index;          // dimension number, or the viewport number on `sheet`
    int view_viewport;  // viewport of `view_sheet` it is shown through
};
