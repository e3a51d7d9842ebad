// Lights.
#include "model/lights.h"

#include <cstdlib>

void doc_lights_free(Document* doc) {
    std::free(doc->lights.lights);
    doc->lights = LightTable{};
}

void doc_light_add_default(Document* /*doc*/) {}
