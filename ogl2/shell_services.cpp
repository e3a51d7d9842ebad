// Renderer services of the shell (see shell_services.h) that have no GPU
// data yet, so there is nothing to make, free or reload.
#include "ogl2/shell_services.h"

#include <cstdint>

#include "foundation/image_file.h"

void ogl2_init_normal_schraffur() {}
void ogl2_free_shared_buffer() {}
void ogl2_refresh_default_materials(Document*) {}
void ogl2_material_library_changed(Document*, const char*) {}
void ogl2_texture_cache_reload(const char*) {}
void ogl2_init_default_materials(Document* doc) { ogl2_refresh_default_materials(doc); }

// No texture is made yet: the image is read for its size only.
int ogl2_background_image_load(const char* path, void* size) {
    ImageInfo info;
    uint8_t* pixels = nullptr;
    const int rc = img_read_file(path, false, &info, &pixels);
    if (rc != 0) return rc < 0 ? rc : -1;
    img_free_pixels(pixels);
    if (auto* out = static_cast<BackgroundImageSize*>(size)) {
        out->width = info.width;
        out->height = info.height;
        out->resolution = info.resolution;
    }
    return 0;
}
