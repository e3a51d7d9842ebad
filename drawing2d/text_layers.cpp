// Layers of 2D texts. The text records are not held yet: no text lies on a
// layer until the text module keeps them.
#include "model/services_used.h"

int text2d_layer(Document* /*doc*/, int layer, int /*index*/) { return layer == -1 ? 0 : layer; }
