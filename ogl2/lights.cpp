// Lights of shaded faces (see lights.h).
#include "platform/gl_headers.h"

#include "ogl2/lights.h"

#include <cmath>

namespace {

// A program counts only when it is present and has a nonzero handle; otherwise setup falls back to
// fixed-function lighting.
bool has_program(const GlslProgram* program) {
    return program != nullptr && program->handle != 0;
}

// The first three components of M x (v, 0), computed in double.
void rotate(const Matrix4& m, const double v[3], float out[3]) {
    // Column-major indexing that uses only the upper 3x3, so the translation is dropped, as a
    // direction with w = 0 needs.
    for (int r = 0; r < 3; ++r)
        out[r] = static_cast<float>(m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2]);
}

}  // namespace

void ogl2_light_direction_default(double out[4]) {
    // This is the length of kSunDirection (-2, -1, 3): 4 + 1 + 9 = 14, giving about (-0.53, -0.27,
    // 0.80).
    const double length = std::sqrt(14.0);
    for (int i = 0; i < 3; ++i) out[i] = kSunDirection[i] / length;
    out[3] = 0.0;
}

void ogl2_lights_setup(const ViewTransform* view, const GlslProgram* program) {
    const bool ortho = view->kind == kViewOrthographic;
    double sun[4];
    ogl2_light_direction_default(sun);

    if (has_program(program)) {
        const double zenith[3] = {0.0, 0.0, 1.0};
        float dir[3];
        // A location of -1 means the program has no such active uniform, so it is skipped.
        if (program->uni_ortho_flag >= 0)
            glUniform1fARB(program->uni_ortho_flag, ortho ? 1.0f : 0.0f);
        if (program->uni_ambient_color >= 0)
            glUniform3fvARB(program->uni_ambient_color, 1, kLightGround);
        if (program->uni_zenith_eye >= 0) {
            rotate(view->model_view, zenith, dir);
            glUniform3fvARB(program->uni_zenith_eye, 1, dir);
        }
        if (program->uni_sky_dome_color >= 0)
            glUniform3fvARB(program->uni_sky_dome_color, 1, kLightSky);
        if (program->uni_sun_pos_eye >= 0) {
            rotate(view->model_view, sun, dir);
            glUniform3fvARB(program->uni_sun_pos_eye, 1, dir);
        }
        if (program->uni_sun_color >= 0) glUniform3fvARB(program->uni_sun_color, 1, kLightSun);
        // With a program, the fixed-function lights are left as they were.
        return;
    }

    // The hemisphere light as a pair: the sky from above, and a negative
    // light from below so that faces turned down end near the ground colour.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, ortho ? 0 : 1);
    glEnable(GL_LIGHTING);
    float ambient[4], half_sky[4], minus_half_sky[4];
    for (int i = 0; i < 3; ++i) {
        // Horizontal faces get ground + sky/2 (0.3, 0.3, 0.4); up-facing faces add light0's half
        // sky to reach ground + sky; down-facing faces add light1's minus half sky to end at
        // ground (0.1, 0.1, 0.1).
        ambient[i] = kLightGround[i] + kLightSky[i] / 2;
        half_sky[i] = kLightSky[i] / 2;
        minus_half_sky[i] = -kLightSky[i] / 2;
    }
    ambient[3] = half_sky[3] = minus_half_sky[3] = 1.0f;
    const float no_specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float up[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float down[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    const float towards_sun[4] = {static_cast<float>(sun[0]), static_cast<float>(sun[1]),
                                  static_cast<float>(sun[2]), 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    // GL transforms the position by the model-view current now; w = 0 makes it a directional
    // light.
    glLightfv(GL_LIGHT0, GL_POSITION, up);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, half_sky);
    // Only the sun gives highlights; the hemisphere pair stays diffuse.
    glLightfv(GL_LIGHT0, GL_SPECULAR, no_specular);
    glEnable(GL_LIGHT0);

    glLightfv(GL_LIGHT1, GL_POSITION, down);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, minus_half_sky);
    glLightfv(GL_LIGHT1, GL_SPECULAR, no_specular);
    glEnable(GL_LIGHT1);

    glLightfv(GL_LIGHT2, GL_POSITION, towards_sun);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, kLightSun);
    glLightfv(GL_LIGHT2, GL_SPECULAR, kLightSun);
    glEnable(GL_LIGHT2);
}

void ogl2_lights_off(const GlslProgram* program) {
    if (has_program(program)) return;
    glDisable(GL_LIGHTING);
    // GL provides at least eight lights, so this covers every light the setup enabled.
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
}
