// GL features as GLEW reports them, or as a test set them (see gl_features.h).
#include "platform/gl_headers.h"

#include "ogl2/gl_features.h"

namespace {

bool g_overridden = false;
GlFeatures g_override{};
// Read from the shared context once GLEW started (see ogl2_gl_features_read).
int g_geometry_shader4 = 0;
int g_geometry_shader_150 = 0;

}  // namespace

GlFeatures ogl2_gl_features() {
    if (g_overridden) return g_override;
    GlFeatures f{};
    f.gl_2_0 = GLEW_VERSION_2_0 ? 1 : 0;
    f.multitexture = GLEW_ARB_multitexture ? 1 : 0;
    f.texture_env_combine = GLEW_ARB_texture_env_combine ? 1 : 0;
    f.texture_array = GLEW_EXT_texture_array ? 1 : 0;
    f.texture_float = GLEW_ARB_texture_float ? 1 : 0;
    f.geometry_shader4 = g_geometry_shader4;
    f.geometry_shader_150 = g_geometry_shader_150;
    return f;
}

void ogl2_gl_features_read() {
    // GLEW's flag for the extension is set wherever its entry points
    // resolve, and Mesa resolves every name: the driver's list decides.
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    g_geometry_shader4 =
        context != nullptr && context->hasExtension("GL_EXT_geometry_shader4") ? 1 : 0;
    g_geometry_shader_150 = 0;
    if (context != nullptr && GLEW_VERSION_3_2) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        g_geometry_shader_150 = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0 ? 1 : 0;
    }
}

void ogl2_gl_features_override(const GlFeatures* features) {
    g_overridden = features != nullptr;
    if (features != nullptr) g_override = *features;
}
