// The GL version and extensions that decide between a renderer path and its
// fallback. Every such decision reads them here, so tests can pretend a
// driver lacks (or has) a feature and run the fallbacks under Mesa. Prefix
// ogl2_.
#pragma once

struct GlFeatures {
    int gl_2_0;               // OpenGL 2.0: outline-only edges
    int multitexture;         // GL_ARB_multitexture: dash patterns on unit 1
    int texture_env_combine;  // GL_ARB_texture_env_combine
    int texture_array;        // GL_EXT_texture_array: the line-type array texture
    int texture_float;        // GL_ARB_texture_float: scale and pen width textures
    // The pen-line program's geometry stage, in GLSL 1.20 with
    // GL_EXT_geometry_shader4 or else in GLSL 1.50 with GL 3.2's geometry
    // shaders in a compatibility context.
    int geometry_shader4;
    int geometry_shader_150;
};

// GLEW's flags for the current context (all 0 before GLEW started) with the
// geometry shaders ogl2_gl_features_read found, or the features set by
// ogl2_gl_features_override.
GlFeatures ogl2_gl_features();
// Reads the features GLEW's flags do not tell reliably from the current
// context; the shared context calls it once GLEW started.
void ogl2_gl_features_read();
// Tests: answer `features` from now on; null reads GLEW's flags again.
void ogl2_gl_features_override(const GlFeatures* features);
