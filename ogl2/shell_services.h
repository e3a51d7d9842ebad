// What the application shell asks of the renderer at start, at exit and on
// file-watch notices: built-in textures, the shared hatch buffer, display
// materials, the texture cache and the background image. The material and
// texture operations are declared with their modules (materials.h:
// ogl2_material_library_changed, ogl2_materials_unwatch; texture_cache.h:
// ogl2_texture_cache_reload, ogl2_texture_cache_free). Prefix ogl2_.
#pragma once

#include "foundation/renderer_records.h"  // BackgroundImageSize
#include "ogl2/materials.h"
#include "ogl2/texture_cache.h"

struct Document;

// The built-in textures (ogl2/builtin_textures.h); create answers 0.
int ogl2_create_hard_coded_textures();
void ogl2_delete_hard_coded_textures();
// The shared buffer of unit lines of the line hatches (gl_hatching.h):
// 0, or -1 without memory; freed while the shared context still exists.
int ogl2_init_normal_schraffur();
void ogl2_free_shared_buffer();
void ogl2_refresh_default_materials(Document* doc);
// The default display materials from the pens (the same as the refresh).
void ogl2_init_default_materials(Document* doc);
// Load the background image; 0, or a negative code when it cannot be read.
// `size` (a BackgroundImageSize, may be null) receives its size.
int ogl2_background_image_load(const char* path, void* size);
