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

struct Document;
struct DimensionKey;
struct ViewCamera;

// The display data of dimension `index`: of the model's table for sheet 0,
// else of the own dimension of viewport `index` on that sheet. Null when
// there is none.
DimensionDisplay* dim_display_cache(Document* doc, int sheet, int index);
// Computes the display data of the dimension `key` names as the camera
// sees it, with the axonometric angles it is built for. 0 when nothing was
// built.
int dim_build_display(Document* doc, const DimensionKey& key, const ViewCamera* camera,
                      double pitch, double yaw);
