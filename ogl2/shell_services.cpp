// Renderer services of the shell (see shell_services.h). Nothing is cached on
// the GPU yet, so there is nothing to make, free or reload.
#include "ogl2/shell_services.h"

void ogl2_create_hard_coded_textures() {}
void ogl2_delete_hard_coded_textures() {}
void ogl2_init_normal_schraffur() {}
void ogl2_free_shared_buffer() {}
void ogl2_refresh_default_materials(Document*) {}
void ogl2_material_library_changed(Document*, const char*) {}
void ogl2_texture_cache_reload(const char*) {}
int ogl2_background_image_load(const char*, void*) { return -1; }
void ogl2_init_default_materials(Document* doc) { ogl2_refresh_default_materials(doc); }
