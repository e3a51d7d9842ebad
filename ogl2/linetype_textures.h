// Line types as textures: the dash pattern of every line type rasterised into
// 16 one-dimensional textures, one per line width of 1..16 pixels (the
// rasteriser widens short dashes and dots to the line width, so each width
// needs its own pattern), addressed by the running length along a line
// times the line type's scale (1.0 = one period). Where the driver has array
// textures, all patterns also live in one 1D array texture with a float
// texture of the line types' scales beside it, for the pen-line program.
// The fixed-function path dashes on texture unit 1 while unit 0 carries the
// pen colour (pen_textures.h). UI thread; deleting operations make the
// shared context current first. Prefix ogl2_.
#pragma once

#include "model/line_types.h"

// Start of every frame and of every line batch: room for all line types in
// the array texture, then the textures of every line type not yet built.
// The context current before the call is current after it.
void ogl2_linetype_textures_update();
// The 16 textures of line type n (and its layers of the array texture). 0.
int ogl2_linetype_textures_build(int n);
// Nothing without array textures or while the capacity exceeds count;
// otherwise both array textures are made again with a capacity of 8 doubled
// until it exceeds count, and every line type's textures are freed so that
// the next update builds them into the new array.
void ogl2_linetype_array_textures_ensure(int count);
// Layers (line types) the array texture has room for; 0 without it.
int ogl2_linetype_array_capacity();
// GL names of the array texture and of the scale texture; 0 without them.
unsigned ogl2_linetype_array_texture();
unsigned ogl2_linetype_scale_texture();
// The free of every line type.
void ogl2_linetype_textures_free_all();
// Program exit (and tests): frees every line type's textures and the array
// textures; the next update starts again with nothing.
void ogl2_linetype_textures_cleanup();
// (ogl2_linetype_textures_free and _reset: model/services_used.h.)

// The texture of a line width: width + 0.5 truncated, 1 below 2, 16 above 16.
int ogl2_linetype_width_index(float width);

// ---- fixed-function line drawing ---------------------------------------------------
// Unit 0 carries the pen colour, unit 1 the dash pattern; the steps on unit
// 1 do nothing without multitexturing (lines are then coloured, not dashed).

// Unit 1: 1D texturing on and its texture matrix pushed. With multisampling
// on, alpha-to-coverage; otherwise fragments whose dash coverage is below
// one half fail the alpha test.
void ogl2_linetype_texture_begin();
// The active unit's texture alpha cuts fragments away (dashes, round point
// sprites): with multisampling on, alpha-to-coverage (answer 1); otherwise
// the colour comes from the previous unit and only fragments whose texture
// alpha is at least one half pass the alpha test (answer 2).
int ogl2_texture_alpha_cut_begin();
// Unit 1: the texture of a dashed line type for the width, texture matrix
// scaled by the line type's scale times `scale`; line type 1 (or one not
// built) switches dashing off. Back to unit 0.
void ogl2_linetype_texture_select(int linetype, double scale, float width);
// The line type whose texture ogl2_linetype_texture_select would use: the
// line type itself when it is dashed and built, else 1 (no dashing). Two
// line types with one answer draw alike.
int ogl2_linetype_texture_drawn(int linetype);
// Undoes ogl2_linetype_texture_begin; back to unit 0 and GL_MODELVIEW.
void ogl2_linetype_texture_end();
// Unbinds and disables 1D texturing on the current unit and pops its
// texture matrix (undoes ogl2_pen_texture_on).
void ogl2_linetype_texture_off();
// Unbinds the 1D textures of units 1 and 0.
void ogl2_linetype_units_unbind();
