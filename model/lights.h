// Lights of the Document. Prefix doc_light_.
#pragma once

#include "model/document.h"

// Frees the light table; count 0.
void doc_lights_free(Document* doc);
// Appends the default light of a new document.
void doc_light_add_default(Document* doc);
