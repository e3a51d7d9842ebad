// Scales, images, variables and part pairs.
#include "model/scales_images.h"

#include <cstdlib>

void doc_images_free(Document* doc) {
    std::free(doc->images.images);
    doc->images = ImageTable{};
    doc->images.current = -1;
    doc->images.scale = 1.0;
}

void doc_variables_free(int /*show_message*/) {}
