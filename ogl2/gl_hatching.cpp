// GL hatching (see gl_hatching.h): nothing is drawn yet.
#include "ogl2/gl_hatching.h"

void ogl2_hatch_patterns_update(Document*) {}

void ogl2_hatching_pass(Document*, const RenderPassArgs*, const ViewCamera*, ViewTransform*, int,
                        int) {}
