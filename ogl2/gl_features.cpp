// GL features as GLEW reports them, or as a test set them (see gl_features.h).
#include "platform/gl_headers.h"

#include "ogl2/gl_features.h"

namespace {

bool g_overridden = false;
GlFeatures g_override{};

}  // namespace

GlFeatures ogl2_gl_features() {
    if (g_overridden) return g_override;
    GlFeatures f{};
    f.gl_2_0 = GLEW_VERSION_2_0 ? 1 : 0;
    f.multitexture = GLEW_ARB_multitexture ? 1 : 0;
    f.texture_env_combine = GLEW_ARB_texture_env_combine ? 1 : 0;
    f.texture_array = GLEW_EXT_texture_array ? 1 : 0;
    f.texture_float = GLEW_ARB_texture_float ? 1 : 0;
    return f;
}

void ogl2_gl_features_override(const GlFeatures* features) {
    g_overridden = features != nullptr;
    if (features != nullptr) g_override = *features;
}
