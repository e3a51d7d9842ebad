// The project preview images: five square PNG images of the model (96 to
// 1024 pixels) in the Document's thumbnail slots, rendered through the 3D
// view just before a save-as writes the project and dropped right after;
// any announced change of the model drops them too. Written as the sections
// PROJ_THUMB_REF (tag 199: per present slot its PNG byte count, its size in
// pixels, 0, 0) and PROJ_THUMB_DATA (tag 200: the PNG bytes of the present
// slots one after another). The viewer reads them nowhere. Prefix projfile_.
#pragma once

#include <cstdio>

struct Document;

// Renders every empty slot. Without a 3D view window (or when memory or the
// rendering fails) a slot stays empty.
void projfile_render_thumbnails(Document* doc);

// The view type a preview shows the model in: seen along an axis in which
// the model is flat (x tested first: 3, then y: 2, then z: 1), else
// axonometric (5).
int projfile_thumbnail_view_type(const Document& doc);

// Writes both sections, with only the slots that hold data; the sum of the
// write results (0 on success).
int projfile_write_thumbnails(Document* doc, FILE* stream);

// (projfile_free_thumbnails, which empties all five slots, is declared in
// model/services_used.h.)
