// The texture cache: image files (material textures, hatch pictures, images
// of the line batch and the plot device) loaded into GL textures once per
// file and kept, keyed by the file name lower-cased with backslashes, until
// the file changes on disk or the program ends. Each cached file is watched
// under the path it was read from; the main frame's texture notice reloads
// it. UI thread; a GL context current for loading (all contexts share
// their textures). Prefix ogl2_.
#pragma once

#include <cstdint>
#include <string>

// One cached file, owned by the cache's table.
struct TextureCacheEntry {
    std::string file_name;  // the key: the name as asked for, lower case, '/' as '\'
    std::uint32_t texture;  // GL name
    double aspect;          // image width / height
    std::string stored;     // the name as asked for, read again on a reload
    std::string watched;    // the file read, under which it is watched
};

// The GL texture of a cached file and (when aspect is given) its width /
// height; 0 when the file is not cached.
unsigned ogl2_texture_cache_get(const char* file_name, double* aspect);
// Reads the file (looked for in the texture folders when missing), uploads
// it (limit 1024, `flag` as ogl2_texture_upload takes it), caches and
// watches it. 0; -1 when no entry could be made (no GL context, no memory);
// the image reader's negative result when the file cannot be read. Callers
// ask ogl2_texture_cache_get first: a second load makes a second entry.
int ogl2_texture_cache_load(const char* file_name, int flag);
// The texture notice of the main frame: every entry read from `path` (the
// watched file) is released and the file loaded again; the display
// materials holding the old texture take the new one.
void ogl2_texture_cache_reload(const char* path);
// At exit: every texture deleted, every watch released, the table freed.
void ogl2_texture_cache_free();

// ---- for tests ----------------------------------------------------------------------

// Live entries of the cache.
int ogl2_texture_cache_count();
