// The renderer's GLSL programs (GLSL 1.20 through the ARB shader-object
// entry points): background gradient, material shading, wide pen lines
// (needs a geometry shader: GL_EXT_geometry_shader4, else GL 3.2's in a
// compatibility context, its one body built as GLSL 1.50), the grid /
// checkerboard raster, and the plain pen lines of one-pixel pens (the
// pen-line bodies without the geometry stage, made where the pen-line
// program is). Each is
// created on first use in the shared context and kept in one static record;
// callers get a copy and take their fixed-function path when a getter
// answers -1. Sources: ogl2/shaders/*.glsl. Prefix ogl2_.
#pragma once

#include <cstdint>

struct Document;

// The locations of one program; a program fills only its own slots, the
// others stay 0. A name the linker dropped reads -1.
struct GlslProgram {
    std::int32_t handle;  // program object, 0 = none

    // attributes
    std::int32_t vertex;
    std::int32_t normal;
    std::int32_t texcoord;
    std::int32_t colour;  // no program fills it

    // material program (all vec3 unless said)
    std::int32_t uni_ortho_flag;        // float: 1 orthographic, 0 perspective
    std::int32_t uni_mat_texture_flag;  // int
    std::int32_t uni_ambient_color;
    std::int32_t uni_zenith_eye;
    std::int32_t uni_sky_dome_color;
    std::int32_t uni_sun_pos_eye;
    std::int32_t uni_sun_color;
    std::int32_t uni_mat_color;        // vec4
    std::int32_t uni_mat_texture;      // sampler2D
    std::int32_t uni_mat_gloss_param;  // vec2: strength, exponent

    // background program (vec3 colours)
    std::int32_t uni_color_bl;
    std::int32_t uni_color_br;
    std::int32_t uni_color_tl;
    std::int32_t uni_color_tr;

    // pen-line program: attributes, then uniforms
    std::int32_t StiftIndizes;          // ivec4 pen, line type, width pen, extra width
    std::int32_t FaceNormal;            // vec3
    std::int32_t PatternU;              // float, model units along the line
    std::int32_t StiftColor;            // sampler1D
    std::int32_t StiftWidthPx;          // sampler1D
    std::int32_t ViewportSizePx;        // vec2
    std::int32_t LinetypeArray;         // sampler1DArray
    std::int32_t LinetypeFactorMm2Tex;  // sampler1D
    std::int32_t FactorOu2Mm;           // float
    std::int32_t TransformedEye;        // vec4
    std::int32_t AlphaOffset;           // float

    // raster program
    std::int32_t FieldColors;    // vec4[2]
    std::int32_t LineColor;      // vec4
    std::int32_t RasterSizeInv;  // vec2
    std::int32_t LineWidth;      // float
};
static_assert(sizeof(GlslProgram) == 34 * sizeof(std::int32_t), "34 int32 slots");

// Values of the Document's line drawing path (settings.line_program).
inline constexpr int kLinePathUndecided = 0;
inline constexpr int kLinePathFixed = 1;    // fixed-function edges
inline constexpr int kLinePathProgram = 2;  // the pen-line program

// Compiles a shader (GL_VERTEX_SHADER_ARB, GL_GEOMETRY_SHADER_EXT (the same
// value as GL 3.2's GL_GEOMETRY_SHADER) or
// GL_FRAGMENT_SHADER_ARB) from the null-terminated list of sources; the
// shader object, or 0 with the reason in the renderer's log.
unsigned ogl2_create_shaders(unsigned type, const char* const* sources);
// Compiles and links a program; geometry may be null, so may the callback
// run before linking (a negative answer fails). The program object, or 0
// with every object made on the way deleted again.
unsigned ogl2_create_program(const char* const* vertex, const char* const* geometry,
                             const char* const* fragment, int (*link_callback)(unsigned program));

// The null-terminated source list of one stage of the pen-line program (a
// stage type as above) in one GLSL generation: glsl150 0 for GLSL 1.20 with
// GL_EXT_gpu_shader4 (and the geometry and texture-array extensions), 1 for
// GLSL 1.50 in a compatibility context. The generation's preamble, then the
// stage's one body. 0, or -1 (all null) for an unknown stage or source.
int ogl2_pen_line_sources(unsigned stage, int glsl150, const char* out[5]);

// Uses the record's program when it has one, or when another record is
// given whose program differs (switching from that one to none).
void ogl2_program_begin(const GlslProgram* record, const GlslProgram* other);
// Stops using programs when the record has one.
void ogl2_program_end(const GlslProgram* record);

// Create the program on first use (again after a failure), copy its record
// to `out`: 0 when the program exists, -1 when it does not.
int ogl2_background_program(GlslProgram* out);
int ogl2_material_program(GlslProgram* out);
int ogl2_line_program(GlslProgram* out);
int ogl2_raster_program(GlslProgram* out);
// The pen lines one pixel wide as GL lines, without the geometry stage (the
// pen-line program's record and locations; no TransformedEye nor
// ViewportSizePx): the same fragments as the quads of the pen-line program
// where a line is one pixel wide. Made only where the pen-line program's
// GLSL generation exists.
int ogl2_plain_line_program(GlslProgram* out);

// Deletes all the programs in the shared context (material, pen line,
// background, raster, plain pen line) and zeroes their records; they are made again on next
// use. Every GL window calls it when it is destroyed.
void ogl2_delete_programs();
// Decides the Document's line drawing path once: 2 when the pen-line
// program exists, else 1. Left alone when already decided.
void ogl2_select_line_path(Document* doc);
// Writes a shader's or program's info log into the renderer's error log.
void ogl2_log_info_log(unsigned object);
