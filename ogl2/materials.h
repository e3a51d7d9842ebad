// Display materials of the shaded faces, as far as the frame and the
// render passes need them so far: every part is linked to the default
// material of its dominant pen (the pen most of its drawn edges use), whose
// colour is that pen's screen colour, so a shaded model shows its pens.
// Material libraries and textures are not read yet. The link lives in the
// part's GPU cache and is dropped with the material-link change.
// Prefix ogl2_.
#pragma once

#include "ogl2/render_pass_args.h"

struct Document;
struct GlslProgram;

// The least display material: a colour and the pen it stands for.
struct DisplayMaterial {
    float colour[4];  // red, green, blue, alpha
    int pen;          // 0: no pen (white)
};

// (ogl2_init_default_materials, ogl2_refresh_default_materials:
// shell_services.h) fill the default materials from the pen colours.

// The pen most of the part's drawn edges use (lower pen on a tie); 0 when
// none is drawn.
int ogl2_part_dominant_pen(Document* doc, int part);
// Links every part without a material to its default material. 0, or -1
// when the Document has no cache array.
int ogl2_assign_materials(Document* doc);
// Drops face buffers whose texture coordinates were built for another
// mapping kind than their material's.
void ogl2_face_buffers_check_mapping(Document* doc);
// Drops every part's material link (last part first); the next assignment
// links them again.
void ogl2_clear_element_materials(Document* doc);
// The part's material, or null.
DisplayMaterial* ogl2_element_material(Document* doc, int part);

// Drawing with the material program (program->program != 0) or the fixed path.
void ogl2_material_texture_begin(const RenderPassArgs* args, const GlslProgram* program);
void ogl2_apply_part_material(Document* doc, const RenderPassArgs* args, const GlslProgram* program,
                              int part, double alpha);
void ogl2_set_gl_material(const GlslProgram* program, const float rgba[4], float specular,
                          float shininess);
void ogl2_material_texture_end(const GlslProgram* program);
