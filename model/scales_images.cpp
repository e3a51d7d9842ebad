// Scales, images, variables and part pairs.
#include "model/scales_images.h"

#include <cstdlib>
#include <cstring>

#include "foundation/degree_math.h"

double doc_drawing_scale(const Document& doc) { return doc.drawing_scale; }

int doc_set_drawing_scale(Document* doc, double scale, int also_copy) {
    if (!doc || !(scale >= geom_tolerance)) return -1;
    doc->drawing_scale = scale;
    if (also_copy) doc->drawing_scale_stored = scale;
    return 0;
}

void doc_images_free(Document* doc) {
    std::free(doc->images.images);
    doc->images = ImageTable{};
    doc->images.current = -1;
    doc->images.scale = 1.0;
}

void doc_variables_free(int /*show_message*/) {}

int doc_part_pair_count(Document* doc, int n) {
    if (n >= 0) {
        doc->part_pair_counter = n;
        if (n == 0) {
            std::free(doc->part_pair_links);
            doc->part_pair_links = nullptr;
        }
    }
    return doc->part_pair_counter;
}

int doc_part_pair_release(Document* doc, int part) {
    if (part < 1) return -1;
    if (doc->part_pair_counter < 1) return 0;
    return 0;
}

void doc_images_append_from(Document* doc, const Document& source) {
    const ImageTable& from = source.images;
    if (from.count < 1 || !from.images || doc == &source) return;
    ImageTable& to = doc->images;
    const int before = to.images ? to.count : 0;
    void* p = std::realloc(static_cast<void*>(to.images),
                           static_cast<size_t>(before + from.count) * sizeof(ImageRecord));
    if (!p) return;
    to.images = static_cast<ImageRecord*>(p);
    std::memcpy(to.images + before, from.images, static_cast<size_t>(from.count) * sizeof(ImageRecord));
    if (before == 0) {
        to.current = from.current;
        to.value_a = from.value_a;
        to.value_b = from.value_b;
        to.scale = from.scale;
        to.shown = from.shown;
    }
    to.count = before + from.count;
}

int doc_background_image_shown(Document* doc, int value) {
    if (value >= 0) doc->images.shown = value;
    return doc->images.shown;
}
