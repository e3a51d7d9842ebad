// The renderer's GLSL programs (see glsl_programs.h).
#include "platform/gl_headers.h"

#include "ogl2/glsl_programs.h"

#include <string>
#include <vector>

#include "foundation/program_log.h"
#include "model/document.h"
#include "ogl2/gl_features.h"
#include "ogl2/shader_sources.h"
#include "ogl2/shared_context.h"

namespace {

// One record per program, all zero until get_program builds it. A zero handle means "not built"
// and makes the next getter call try again.
GlslProgram g_material{};
GlslProgram g_line{};
GlslProgram g_plain_line{};
GlslProgram g_background{};
GlslProgram g_raster{};

// Only used to label compile errors in the log; any type other than the first two is reported as a
// fragment shader.
const char* shader_type_name(unsigned type) {
    switch (type) {
        case GL_VERTEX_SHADER_ARB:
            return "OGL2_VERTEX_SHADER";
        case GL_GEOMETRY_SHADER_EXT:
            return "OGL2_GEOMETRY_SHADER";
        default:
            return "OGL2_FRAGMENT_SHADER";
    }
}

// Starts from 0, so a query that writes nothing reads as failure for the compile and link status
// checks.
GLint object_parameter(GLhandleARB object, GLenum name) {
    GLint value = 0;
    glGetObjectParameterivARB(object, name, &value);
    return value;
}

// Deletes the objects made so far by a failed creation.
void delete_objects(std::initializer_list<GLhandleARB> objects) {
    for (GLhandleARB object : objects)
        if (object != 0) glDeleteObjectARB(object);
}

// Runs before linking, because the extension reads these program parameters at link time. Each
// input line becomes a strip of 4 vertices, i.e. two triangles forming a quad. It never refuses.
int line_link_callback(unsigned program) {
    glProgramParameteriEXT(program, GL_GEOMETRY_INPUT_TYPE_EXT, GL_LINES);
    glProgramParameteriEXT(program, GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_TRIANGLE_STRIP);
    glProgramParameteriEXT(program, GL_GEOMETRY_VERTICES_OUT_EXT, 4);
    return 0;
}

GLint attribute(GLhandleARB program, const char* name) {
    return glGetAttribLocationARB(program, name);
}

GLint uniform(GLhandleARB program, const char* name) {
    return glGetUniformLocationARB(program, name);
}

// Builds a program from its embedded sources.
unsigned build(const char* vertex_file, const char* geometry_file, const char* fragment_file,
               int (*callback)(unsigned)) {
    // Each stage is a one-element, null-terminated list. A missing vertex or fragment source, or a
    // named but missing geometry source, makes build answer 0 without touching GL.
    const char* vertex[] = {ogl2_shader_source(vertex_file), nullptr};
    const char* geometry[] = {geometry_file ? ogl2_shader_source(geometry_file) : nullptr, nullptr};
    const char* fragment[] = {ogl2_shader_source(fragment_file), nullptr};
    if (vertex[0] == nullptr || fragment[0] == nullptr) return 0;
    if (geometry_file != nullptr && geometry[0] == nullptr) return 0;
    return ogl2_create_program(vertex, geometry_file ? geometry : nullptr, fragment, callback);
}

// The preambles of the pen-line stages: the version and extensions of a
// GLSL generation, and the names its one body (ogl2/shaders/pen_line.*)
// uses where the generations differ.
constexpr const char* kPenLine120 =
    "#version 120\n"
    "#extension GL_EXT_gpu_shader4 : require\n";
// The same macro names resolve to the 1.20 keywords (attribute/varying) and the gpu_shader4
// functions; the 1.50 set below maps them to in/out and the core functions.
constexpr const char* kPenLine120Names =
    "#define VERTEX_IN attribute\n"
    "#define VERTEX_OUT varying\n"
    "#define GEOMETRY_IN varying in\n"
    "#define GEOMETRY_OUT varying out\n"
    "#define FRAGMENT_IN varying\n"
    "#define TEXEL_FETCH_1D texelFetch1D\n"
    "#define TEXTURE_1D_ARRAY texture1DArray\n"
    "#define POSITION_IN(i) gl_PositionIn[i]\n";
constexpr const char* kPenLine150 = "#version 150 compatibility\n";
constexpr const char* kPenLine150Names =
    "#define VERTEX_IN in\n"
    "#define VERTEX_OUT out\n"
    "#define GEOMETRY_IN in\n"
    "#define GEOMETRY_OUT out\n"
    "#define FRAGMENT_IN in\n"
    "#define TEXEL_FETCH_1D texelFetch\n"
    "#define TEXTURE_1D_ARRAY texture\n"
    "#define POSITION_IN(i) gl_in[i].gl_Position\n";

// Builds the pen-line program of one GLSL generation.
unsigned build_pen_line(int glsl150) {
    // Four slots plus the null terminator that ogl2_pen_line_sources leaves in out[4].
    const char* vertex[5];
    const char* geometry[5];
    const char* fragment[5];
    // If any stage's sources are missing, no GL object is made and 0 is answered.
    if (ogl2_pen_line_sources(GL_VERTEX_SHADER_ARB, glsl150, vertex) != 0 ||
        ogl2_pen_line_sources(GL_GEOMETRY_SHADER_EXT, glsl150, geometry) != 0 ||
        ogl2_pen_line_sources(GL_FRAGMENT_SHADER_ARB, glsl150, fragment) != 0)
        return 0;
    // The extension takes the primitives as program parameters; GLSL 1.50
    // declares them in the geometry stage.
    return ogl2_create_program(vertex, geometry, fragment, glsl150 ? nullptr : line_link_callback);
}

// Builds the program of plain pen lines of one GLSL generation: the
// pen-line vertex and fragment bodies with PEN_LINE_PLAIN defined.
unsigned build_plain_line(int glsl150) {
    const char* vertex[5];
    const char* fragment[5];
    if (ogl2_pen_line_sources(GL_VERTEX_SHADER_ARB, glsl150, vertex) != 0 ||
        ogl2_pen_line_sources(GL_FRAGMENT_SHADER_ARB, glsl150, fragment) != 0)
        return 0;
    // The define goes after the preamble, in front of the body.
    const char* plain_vertex[] = {vertex[0], vertex[1], vertex[2], "#define PEN_LINE_PLAIN\n",
                                  vertex[3], nullptr};
    const char* plain_fragment[] = {
        fragment[0], fragment[1], fragment[2], "#define PEN_LINE_PLAIN\n", fragment[3], nullptr};
    // No geometry stage and no callback, so the primitives stay GL lines.
    return ogl2_create_program(plain_vertex, nullptr, plain_fragment, nullptr);
}

// The locations of the pen-line program's attributes and uniforms.
void line_locations(GLhandleARB p, GlslProgram* r) {
    // The raw program object is stored as the signed handle; only the pen-line names are looked
    // up, so the other slots stay 0 from the reset in get_program.
    r->handle = static_cast<std::int32_t>(p);
    r->StiftIndizes = attribute(p, "StiftIndizes");
    r->FaceNormal = attribute(p, "FaceNormal");
    r->PatternU = attribute(p, "PatternU");
    r->StiftColor = uniform(p, "StiftColor");
    r->StiftWidthPx = uniform(p, "StiftWidthPx");
    r->ViewportSizePx = uniform(p, "ViewportSizePx");
    r->LinetypeArray = uniform(p, "LinetypeArray");
    r->LinetypeFactorMm2Tex = uniform(p, "LinetypeFactorMm2Tex");
    r->FactorOu2Mm = uniform(p, "FactorOu2Mm");
    r->TransformedEye = uniform(p, "TransformedEye");
    r->AlphaOffset = uniform(p, "AlphaOffset");
}

void make_background(GlslProgram* r) {
    const GLhandleARB p = build("background.vert.glsl", nullptr, "background.frag.glsl", nullptr);
    // On failure the record keeps its zero handle, which get_program turns into -1.
    if (p == 0) return;
    r->handle = static_cast<std::int32_t>(p);
    r->vertex = attribute(p, "vertex");
    r->texcoord = attribute(p, "texcoord");
    r->uni_color_bl = uniform(p, "uni_color_bl");
    r->uni_color_br = uniform(p, "uni_color_br");
    r->uni_color_tl = uniform(p, "uni_color_tl");
    r->uni_color_tr = uniform(p, "uni_color_tr");
}

void make_material(GlslProgram* r) {
    const GLhandleARB p = build("material.vert.glsl", nullptr, "material.frag.glsl", nullptr);
    if (p == 0) return;
    r->handle = static_cast<std::int32_t>(p);
    r->vertex = attribute(p, "vertex");
    r->normal = attribute(p, "normal");
    r->texcoord = attribute(p, "texcoord");
    r->uni_ortho_flag = uniform(p, "uni_ortho_flag");
    r->uni_mat_texture_flag = uniform(p, "uni_mat_texture_flag");
    r->uni_ambient_color = uniform(p, "uni_ambient_color");
    r->uni_zenith_eye = uniform(p, "uni_zenith_eye");
    r->uni_sky_dome_color = uniform(p, "uni_sky_dome_color");
    r->uni_sun_pos_eye = uniform(p, "uni_sun_pos_eye");
    r->uni_sun_color = uniform(p, "uni_sun_color");
    r->uni_mat_color = uniform(p, "uni_mat_color");
    r->uni_mat_texture = uniform(p, "uni_mat_texture");
    r->uni_mat_gloss_param = uniform(p, "uni_mat_gloss_param");
}

// The extension's stages where the driver has them, else the same stages in
// GLSL 1.50, whose geometry shader declares its primitives. The plain line
// program is made of the generation the pen-line program has.
void make_line_with(GlslProgram* r, unsigned (*build_line)(int glsl150)) {
    // Tries the extension generation first and falls back to GLSL 1.50 when the extension is
    // absent or its build fails. Example: a driver with only GL 3.2 geometry shaders skips
    // build_line(0) and gets build_line(1).
    const GlFeatures f = ogl2_gl_features();
    GLhandleARB p = 0;
    if (f.geometry_shader4) p = build_line(0);
    if (p == 0 && f.geometry_shader_150) p = build_line(1);
    // Locations are fetched only for a linked program; otherwise the record stays zeroed.
    if (p != 0) line_locations(p, r);
}

void make_line(GlslProgram* r) {
    make_line_with(r, build_pen_line);
}

void make_plain_line(GlslProgram* r) {
    make_line_with(r, build_plain_line);
}

void make_raster(GlslProgram* r) {
    const GLhandleARB p = build("raster.vert.glsl", nullptr, "raster.frag.glsl", nullptr);
    if (p == 0) return;
    r->handle = static_cast<std::int32_t>(p);
    r->texcoord = attribute(p, "texcoord");
    r->FieldColors = uniform(p, "FieldColors");
    r->LineColor = uniform(p, "LineColor");
    r->RasterSizeInv = uniform(p, "RasterSizeInv");
    r->LineWidth = uniform(p, "LineWidth");
}

// The record is reset before building, so no stale locations survive a retry. While the handle is
// 0, every call tries to build again. out receives a copy even on failure: then a zeroed record,
// with -1 returned.
int get_program(GlslProgram* record, void (*make)(GlslProgram*), GlslProgram* out) {
    if (record->handle == 0) {
        *record = GlslProgram{};
        make(record);
    }
    if (out != nullptr) *out = *record;
    return record->handle != 0 ? 0 : -1;
}

void delete_program(GlslProgram* record) {
    // Deletes the GL object only when there is one; the record is zeroed either way, so the next
    // getter rebuilds.
    if (record->handle != 0) glDeleteObjectARB(static_cast<GLhandleARB>(record->handle));
    *record = GlslProgram{};
}

}  // namespace

// stage_lines starts empty, so a stage with nothing extra (the vertex stage, or the fragment stage
// in 1.50) still has a valid list entry.
int ogl2_pen_line_sources(unsigned stage, int glsl150, const char* out[5]) {
    const char* body = nullptr;
    const char* stage_lines = "";
    switch (stage) {
        case GL_VERTEX_SHADER_ARB:
            body = ogl2_shader_source("pen_line.vert.glsl");
            break;
        case GL_GEOMETRY_SHADER_EXT:
            body = ogl2_shader_source("pen_line.geom.glsl");
            stage_lines = glsl150 ? "layout(lines) in;\n"
                                    "layout(triangle_strip, max_vertices = 4) out;\n"
                                  : "#extension GL_EXT_geometry_shader4 : require\n";
            break;
        case GL_FRAGMENT_SHADER_ARB:
            body = ogl2_shader_source("pen_line.frag.glsl");
            if (!glsl150) stage_lines = "#extension GL_EXT_texture_array : require\n";
            break;
        default:
            break;
    }
    // out is cleared before the check, so an unknown stage or missing body leaves all five entries
    // null.
    for (int i = 0; i < 5; ++i) out[i] = nullptr;
    if (body == nullptr) return -1;
    // The version line first, the extensions before anything else, the
    // primitive layout of 1.50 before the body's input arrays.
    out[0] = glsl150 ? kPenLine150 : kPenLine120;
    out[1] = glsl150 ? kPenLine150Names : stage_lines;
    out[2] = glsl150 ? stage_lines : kPenLine120Names;
    out[3] = body;
    return 0;
}

unsigned ogl2_create_shaders(unsigned type, const char* const* sources) {
    CLoggen& log = program_log_ogl2();
    const GLhandleARB shader = glCreateShaderObjectARB(type);
    if (shader == 0) {
        log.log_message("ogl2_create_shaders: glCreateShaderObjectARB failed.");
        return 0;
    }
    GLsizei count = 0;
    while (sources != nullptr && sources[count] != nullptr) ++count;
    // The cast only adapts the list to the ARB entry point's parameter type; the sources are not
    // written.
    glShaderSourceARB(shader, count, const_cast<const GLcharARB**>(sources), nullptr);
    glCompileShaderARB(shader);
    // On a failed compile the stage name and the driver's info log go to the log, and the shader
    // object is deleted before answering 0.
    if (object_parameter(shader, GL_OBJECT_COMPILE_STATUS_ARB) == 0) {
        log.log_error("ogl2_create_shaders: Compiling the shader failed:");
        log.log_error("%s", shader_type_name(type));
        ogl2_log_info_log(shader);
        glDeleteObjectARB(shader);
        return 0;
    }
    return shader;
}

unsigned ogl2_create_program(const char* const* vertex, const char* const* geometry,
                             const char* const* fragment, int (*link_callback)(unsigned program)) {
    // Without ARB shader objects, 0 is answered at once, with nothing logged.
    if (!GLEW_ARB_shader_objects) return 0;
    CLoggen& log = program_log_ogl2();
    GLhandleARB vs = 0, gs = 0, fs = 0, program = 0;
    // Captures by reference, so it deletes whichever handles exist at the moment of failure.
    const auto fail = [&]() -> unsigned {
        delete_objects({vs, gs, fs, program});
        return 0;
    };

    vs = ogl2_create_shaders(GL_VERTEX_SHADER_ARB, vertex);
    if (vs == 0) return fail();
    if (geometry != nullptr) {
        const GlFeatures f = ogl2_gl_features();
        // A geometry stage asked for where neither geometry feature exists fails before compiling;
        // the vertex shader already made is deleted.
        if (f.geometry_shader4 == 0 && f.geometry_shader_150 == 0) return fail();
        gs = ogl2_create_shaders(GL_GEOMETRY_SHADER_EXT, geometry);
        if (gs == 0) return fail();
    }
    fs = ogl2_create_shaders(GL_FRAGMENT_SHADER_ARB, fragment);
    if (fs == 0) return fail();

    program = glCreateProgramObjectARB();
    if (program == 0) {
        log.log_error("ogl2_create_program: glCreateProgramObjectARB failed.");
        return fail();
    }
    glAttachObjectARB(program, vs);
    if (gs != 0) glAttachObjectARB(program, gs);
    glAttachObjectARB(program, fs);
    // The binding only takes effect at the link below, which pins the "vertex" attribute to
    // location 0 in every program.
    glBindAttribLocationARB(program, 0, "vertex");
    // The callback sees the program with all its shaders attached but not yet linked.
    if (link_callback != nullptr && link_callback(program) < 0) return fail();

    glLinkProgramARB(program);
    if (object_parameter(program, GL_OBJECT_LINK_STATUS_ARB) == 0) {
        log.log_error("ogl2_create_program: Linking the program failed.");
        ogl2_log_info_log(program);
        return fail();
    }
    // The shaders stay attached; deleting them now frees them with the program.
    delete_objects({vs, gs, fs});
    return program;
}

void ogl2_program_begin(const GlslProgram* record, const GlslProgram* other) {
    if (record == nullptr) return;
    // Example: record 0 and other 5 switch to no program (0). Record 0 with other 0 or null leaves
    // the current program alone. Any nonzero record is always used.
    if (record->handle != 0 || (other != nullptr && other->handle != record->handle))
        glUseProgramObjectARB(static_cast<GLhandleARB>(record->handle));
}

void ogl2_program_end(const GlslProgram* record) {
    // A record without a program leaves whatever program is current untouched.
    if (record != nullptr && record->handle != 0) glUseProgramObjectARB(0);
}

// Each getter pairs one static record with its builder. Callers get a copy, so later rebuilds do
// not change a record they already hold.
int ogl2_background_program(GlslProgram* out) {
    return get_program(&g_background, make_background, out);
}
int ogl2_material_program(GlslProgram* out) {
    return get_program(&g_material, make_material, out);
}
int ogl2_line_program(GlslProgram* out) {
    return get_program(&g_line, make_line, out);
}
int ogl2_plain_line_program(GlslProgram* out) {
    return get_program(&g_plain_line, make_plain_line, out);
}
int ogl2_raster_program(GlslProgram* out) {
    return get_program(&g_raster, make_raster, out);
}

void ogl2_delete_programs() {
    // Deleting needs the shared context, where the programs were made.
    ogl2_make_shared_context_current();
    // Without a current context there is no object to delete, only records.
    const bool have_gl = QOpenGLContext::currentContext() != nullptr;
    // All five records are cleared; without a context the GL objects cannot be reached, and only
    // the records are zeroed.
    for (GlslProgram* record : {&g_material, &g_line, &g_background, &g_raster, &g_plain_line}) {
        if (have_gl)
            delete_program(record);
        else
            *record = GlslProgram{};
    }
}

void ogl2_select_line_path(Document* doc) {
    // Only an undecided path is set, so once decided the choice sticks for the Document; a null
    // Document is ignored.
    if (doc == nullptr || doc->settings.line_program != kLinePathUndecided) return;
    // Asking with a null out still builds the pen-line program as a side effect.
    doc->settings.line_program =
        ogl2_line_program(nullptr) == 0 ? kLinePathProgram : kLinePathFixed;
}

void ogl2_log_info_log(unsigned object) {
    CLoggen& log = program_log_ogl2();
    const GLint length = object_parameter(object, GL_OBJECT_INFO_LOG_LENGTH_ARB);
    // A length below 2 holds at most the terminator, so there is no text to show.
    if (length < 2) {
        log.log_error("%s", "No info log available");
        return;
    }
    // One spare zero byte past the reported length keeps the text terminated whatever the driver
    // writes.
    std::vector<GLcharARB> text(static_cast<std::size_t>(length) + 1, '\0');
    GLsizei written = 0;
    glGetInfoLogARB(object, length, &written, text.data());
    log.log_error("%s", text.data());
}
