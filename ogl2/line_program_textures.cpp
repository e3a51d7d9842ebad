// The pens and line types of the pen-line program: its samplers on the pen
// colour and width textures (units 0 and 1), the line-type scale texture
// (unit 2) and the line-type array texture (unit 3).
#include "platform/gl_headers.h"

#include "ogl2/glsl_programs.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"

namespace {

// Whether bind_linetypes switched alpha-to-coverage (1) or the alpha test (2) on.
int g_alpha_mode = 0;

void bind_1d(GLenum unit, GLenum target, unsigned texture) {
    glActiveTexture(unit);
    glBindTexture(target, texture);
}

}  // namespace

void ogl2_line_program_bind_pens(const GlslProgram* program) {
    if (glActiveTexture == nullptr) return;
    bind_1d(GL_TEXTURE0, GL_TEXTURE_1D, ogl2_pen_colour_texture());
    bind_1d(GL_TEXTURE1, GL_TEXTURE_1D, ogl2_pen_width_texture());
    glActiveTexture(GL_TEXTURE0);
    glUniform1iARB(program->StiftColor, 0);
    glUniform1iARB(program->StiftWidthPx, 1);
}

void ogl2_line_program_bind_linetypes(const GlslProgram* program, double scale) {
    if (glActiveTexture == nullptr) return;
    bind_1d(GL_TEXTURE3, GL_TEXTURE_1D_ARRAY_EXT, ogl2_linetype_array_texture());
    glUniform1iARB(program->LinetypeArray, 3);
    bind_1d(GL_TEXTURE2, GL_TEXTURE_1D, ogl2_linetype_scale_texture());
    glUniform1iARB(program->LinetypeFactorMm2Tex, 2);
    glActiveTexture(GL_TEXTURE0);
    glUniform1fARB(program->FactorOu2Mm, static_cast<float>(scale));
    if (glIsEnabled(GL_MULTISAMPLE)) {
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_SAMPLE_ALPHA_TO_ONE);
        glUniform1fARB(program->AlphaOffset, 0.0f);
        g_alpha_mode = 1;
    } else {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_EQUAL, 1.0f);
        glUniform1fARB(program->AlphaOffset, 0.5f);
        g_alpha_mode = 2;
    }
}

void ogl2_line_program_textures_end() {
    if (glActiveTexture == nullptr) return;
    bind_1d(GL_TEXTURE3, GL_TEXTURE_1D_ARRAY_EXT, 0);
    bind_1d(GL_TEXTURE2, GL_TEXTURE_1D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (g_alpha_mode == 1) {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    } else if (g_alpha_mode == 2) {
        glDisable(GL_ALPHA_TEST);
    }
    g_alpha_mode = 0;
}
