// Hatching of faces in GL, as far as the frame and the render passes call
// it. The hatch patterns are not drawn yet: both steps do nothing.
// Prefix ogl2_.
#pragma once

#include "ogl2/camera_setup.h"
#include "ogl2/render_pass_args.h"

struct Document;

// Builds the block buffers of the hatch patterns that are not valid.
void ogl2_hatch_patterns_update(Document* doc);
// The hatching pass over the visible parts' faces.
void ogl2_hatching_pass(Document* doc, const RenderPassArgs* args, const ViewCamera* camera,
                        ViewTransform* view, int viewport_row, int viewport_col);
