// Renderer services of the shell (see shell_services.h) that have no GPU
// data yet, so there is nothing to make, free or reload.
#include "ogl2/shell_services.h"

void ogl2_init_normal_schraffur() {}
void ogl2_free_shared_buffer() {}
void ogl2_material_library_changed(Document*, const char*) {}
void ogl2_texture_cache_reload(const char*) {}
