// The key by which the dimension accessors find a dimension: the model's
// table (sheet 0) or the own dimension of a plot viewport. Owned by the
// dimensions; the drawing units read it to find the viewport's scale.
#pragma once

struct DimensionKey {
    int sheet;         // 0: the model's dimensions
    int second_sheet;  // wins over `sheet` when not 0
    int viewport;      // the viewport on that sheet
};
