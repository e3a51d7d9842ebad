// The display data of one dimension (DimensionDisplay): what is drawn of it,
// computed on demand. The model keeps one per model dimension; a plot
// viewport owns one for its own sheet dimension. Only the valid flag is
// kept so far. Prefix dim_display_.
#pragma once

#include <cstdint>

struct DimensionDisplay {
    std::int32_t valid;  // 1 when the data are current
};

// A zeroed record; null when out of memory.
DimensionDisplay* dim_display_alloc();
// Frees a record made by dim_display_alloc (null allowed).
void dim_display_free(DimensionDisplay* display);
