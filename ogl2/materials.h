// Display materials: the colour, shading coefficients and textures a part is
// shaded with. A part whose material path ("library file", separator,
// "material name") names a material of a "KVMAT001" library takes that
// material, loaded on first need into a table keyed by library and name and
// watched until the library changes on disk; every other part takes the
// default material of its dominant pen (the pen's paler screen colour). The
// frame links each part at the start of a shaded frame; the link lives in
// the part's GPU cache and owns nothing. The material pass applies the
// links to GL; the ray tracer reads the same records. UI thread.
// Prefix ogl2_.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ogl2/render_pass_args.h"

struct Document;
struct GlslProgram;
struct MaterialTables;

inline constexpr int kMaterialCoefficients = 21;
inline constexpr int kMaterialNameSize = 20;
inline constexpr int kMaterialPathSize = 260;
inline constexpr int kDefaultMaterialSlots = 39;  // pens 0..38; slot 0 all zero

struct DisplayMaterial {
    // The library's shading coefficients; 0..2 are the diffuse red, green
    // and blue; index 7 holds the reciprocal of the library's value.
    float coefficients[kMaterialCoefficients];
    float bump;             // strength of the second (bump) texture, when it is used
    std::uint32_t texture;  // GL name of the colour texture; 0 = none
    std::int32_t mapping;   // 1 planar, 2 spherical, 3 cylindrical; 0 without texture
    std::int32_t tint;      // non-zero: the texture is multiplied by the colour
    std::int32_t reserved;  // always 0
    double texture_width;   // model units one texture repeat covers; 0 = the part's size
    double texture_height;
    char name[kMaterialNameSize];            // lower case; empty for defaults
    char library[kMaterialPathSize];         // lower case with '\'; empty for defaults
    char colour_texture[kMaterialPathSize];  // first texture file as stored, without '*'
    char second_texture[kMaterialPathSize];  // second texture file, recorded only
    std::string watched;                     // the library file read and watched
};

// A part whose material is not loaded yet, during one assignment.
struct MaterialRequest {
    char library[kMaterialPathSize];  // the key's library path (lower case, '\')
    char name[kMaterialNameSize];     // lower case; empty when too long to match
    DisplayMaterial* found;           // null until resolved
    int part;
    std::string stored_library;  // the library path as the part stores it, opened as such
};

// (ogl2_init_default_materials, ogl2_refresh_default_materials:
// shell_services.h) fill the default materials from the pen colours.

// Links every part without a material: a loaded library material, a library
// material loaded now, or its pen's default. 0, or -1 when the Document has
// no cache array or memory runs out (those parts take their defaults).
int ogl2_assign_materials(Document* doc);
// Drops face buffers whose texture coordinates were built for another
// mapping kind than their material's.
void ogl2_face_buffers_check_mapping(Document* doc);
// Drops every part's material link (last part first); the next assignment
// links them again.
void ogl2_clear_element_materials(Document* doc);
// The part's material, or null; its mapping kind or 0; its texture size (0, 0
// without a material).
DisplayMaterial* ogl2_element_material(Document* doc, int part);
int ogl2_element_material_kind(Document* doc, int part);
void ogl2_element_material_texture_size(Document* doc, int part, double size[2]);
// The default material of a pen 0..38 (others read slot 0).
const DisplayMaterial* ogl2_default_material(int pen);

// A loaded library material by its lower-case library path and name, or null.
DisplayMaterial* ogl2_material_lookup(const char* library, const char* name);
// Loads one library for a run of requests sorted by name, all naming it:
// each found material is made, watched and put into the table. 0; -1 out of
// memory; -2 the library cannot be read. A library that cannot be opened
// answers 0 with nothing found.
int ogl2_material_library_load(std::vector<MaterialRequest>& requests, std::size_t first,
                               std::size_t last);
// Fills a material from entry i of a library's tables (name, library and
// watched path are kept).
void ogl2_material_from_library(DisplayMaterial* m, const MaterialTables& tables, int i);
// The library notice of the main frame: every link is dropped and every
// material loaded from the file `path` (as read and watched) is released, so
// that the next assignment reads the library again.
void ogl2_material_library_changed(Document* doc, const char* path);
// A texture was loaded again under a new GL name: materials holding the old
// one take the new one.
void ogl2_materials_replace_texture(unsigned old_texture, unsigned new_texture);
// At exit: every link dropped, every library watch released, every loaded
// material freed.
void ogl2_materials_unwatch(Document* doc);
// Loaded library materials, and library files opened by the loader since
// the program started (for tests).
int ogl2_loaded_material_count();
int ogl2_material_library_opens();

// ---- drawing with the material program (program->handle != 0) or the fixed path ------
void ogl2_material_texture_begin(const RenderPassArgs* args, const GlslProgram* program);
void ogl2_apply_part_material(Document* doc, const RenderPassArgs* args, const GlslProgram* program,
                              int part, double alpha);
// The material ogl2_apply_part_material would apply to the part (null: plain
// white). Parts with the same answer are drawn in the same state.
const DisplayMaterial* ogl2_part_applied_material(Document* doc, const RenderPassArgs* args,
                                                  int part);
void ogl2_apply_material(const GlslProgram* program, double alpha, const DisplayMaterial* material);
void ogl2_set_gl_material(const GlslProgram* program, const float rgba[4], float specular,
                          float shininess);
void ogl2_material_texture_end(const GlslProgram* program);
