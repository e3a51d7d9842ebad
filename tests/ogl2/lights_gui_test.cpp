// Lights of shaded faces: the fixed-function set-up (local viewer, ambient,
// the light pair read back, faces turned up and down rendered), switching
// off, and the material program's uniforms.
#include "platform/gl_headers.h"

#include "ogl2/lights.h"
#include "ogl2/offscreen.h"
#include "ogl2/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gl_test_window.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A 32 by 32 window supplies the GL context. The modelview is reset so that light positions set
// under it are stored untransformed and read back as passed.
class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(32, 32);
        ASSERT_TRUE(window_->ok());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The lights and programs are released while the window's context still exists, before the
    // window and dummy context go.
    void TearDown() override {
        ogl2_lights_off(nullptr);
        ogl2_delete_programs();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    std::unique_ptr<GlTestWindow> window_;
};

ViewTransform view_of_kind(int kind) {
    ViewTransform vt = ogl2_view_transform_default();
    vt.kind = kind;
    return vt;
}

// Reads back four floats of a light parameter and checks each one exactly.
void expect_rgba(GLenum light, GLenum what, float r, float g, float b, float a) {
    float v[4] = {};
    glGetLightfv(light, what, v);
    EXPECT_FLOAT_EQ(v[0], r);
    EXPECT_FLOAT_EQ(v[1], g);
    EXPECT_FLOAT_EQ(v[2], b);
    EXPECT_FLOAT_EQ(v[3], a);
}

// An orthographic view leaves the local viewer off and a perspective view turns it on. LIGHT1 has
// LIGHT0's diffuse negated and shines along (0, 0, -1), and LIGHT2 is the sun, with a specular
// colour.
TEST_F(Lights, FixedPathSetsTheHemispherePairAndTheSun) {
    ViewTransform ortho = view_of_kind(kViewOrthographic);
    ogl2_lights_setup(&ortho, nullptr);
    GLint local = -1;
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    EXPECT_EQ(local, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    float ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.3f);
    EXPECT_FLOAT_EQ(ambient[1], 0.3f);
    EXPECT_FLOAT_EQ(ambient[2], 0.4f);
    EXPECT_FLOAT_EQ(ambient[3], 1.0f);
    expect_rgba(GL_LIGHT0, GL_DIFFUSE, 0.2f, 0.2f, 0.3f, 1.0f);
    expect_rgba(GL_LIGHT1, GL_DIFFUSE, -0.2f, -0.2f, -0.3f, 1.0f);
    expect_rgba(GL_LIGHT0, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 1.0f);
    expect_rgba(GL_LIGHT2, GL_SPECULAR, 0.5f, 0.5f, 0.3f, 1.0f);
    expect_rgba(GL_LIGHT1, GL_POSITION, 0.0f, 0.0f, -1.0f, 0.0f);
    const float s = static_cast<float>(std::sqrt(14.0));
    // The sun's direction is (-2, -1, 3) scaled to unit length, since its length is the square
    // root of 4 + 1 + 9 = 14.
    expect_rgba(GL_LIGHT2, GL_POSITION, -2.0f / s, -1.0f / s, 3.0f / s, 0.0f);
    for (GLenum l : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) EXPECT_TRUE(glIsEnabled(l));

    ViewTransform persp = view_of_kind(kViewPerspective);
    ogl2_lights_setup(&persp, nullptr);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    EXPECT_EQ(local, 1);

    // With no program, switching off disables lighting and all three lights.
    ogl2_lights_off(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    for (GLenum l : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) EXPECT_FALSE(glIsEnabled(l));
}

// Without the sun a face turned up shows ambient plus the sky light, a face
// turned down ambient minus it: (0.5, 0.5, 0.7) and (0.1, 0.1, 0.1).
TEST_F(Lights, FacesUpAndDownWithoutTheSun) {
    // The test is skipped where no framebuffer object can be made.
    OffscreenBuffers b{};
    ogl2_offscreen_create(&b);
    if ((b.flags & kOffscreenSingle) == 0) GTEST_SKIP() << "no framebuffer objects";
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, b.framebuffer);
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ViewTransform ortho = view_of_kind(kViewOrthographic);
    ogl2_lights_setup(&ortho, nullptr);
    // With the sun off, only the ambient light and the pair remain. The face turned up gets 0.3 +
    // 0.2 and 0.4 + 0.3. The face turned down gets LIGHT1's negative diffuse along its normal: 0.3
    // − 0.2 and 0.4 − 0.3.
    glDisable(GL_LIGHT2);
    const float white[4] = {1, 1, 1, 1};
    // A white material makes each pixel equal the sum of the lights.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);

    struct Case {
        float nz;
        float r, g, b;
    } cases[] = {{1.0f, 0.5f, 0.5f, 0.7f}, {-1.0f, 0.1f, 0.1f, 0.1f}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3f(0, 0, c.nz);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        unsigned char px[4] = {};
        // Reads the centre of the 16 by 16 viewport; a tolerance of 2 allows for 8-bit rounding.
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_NEAR(px[0], c.r * 255, 2) << c.nz;
        EXPECT_NEAR(px[1], c.g * 255, 2) << c.nz;
        EXPECT_NEAR(px[2], c.b * 255, 2) << c.nz;
    }
    ogl2_lights_off(nullptr);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ogl2_offscreen_free(&b);
}

// With a program, setup writes uniforms rather than fixed-function state. The modelview is
// column-major, so m[4..7] and m[8..11] are columns 1 and 2.
TEST_F(Lights, MaterialProgramGetsTheLightsInEyeSpace) {
    GlslProgram mat{};
    ASSERT_EQ(ogl2_material_program(&mat), 0);
    ogl2_program_begin(&mat, nullptr);
    ViewTransform vt = view_of_kind(kViewOrthographic);
    // Eye space turned a quarter about x: the zenith (0, 0, 1) becomes (0, -1, 0).
    vt.model_view = ogl2_matrix_identity();
    vt.model_view.m[5] = 0;
    vt.model_view.m[6] = 1;   // column 1 = (0, 0, 1)
    vt.model_view.m[9] = -1;  // column 2 = (0, -1, 0)
    vt.model_view.m[10] = 0;
    ogl2_lights_setup(&vt, &mat);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING) == GL_FALSE);  // the fixed path stays off

    float v[4] = {};
    glGetUniformfvARB(mat.handle, mat.uni_ortho_flag, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    glGetUniformfvARB(mat.handle, mat.uni_zenith_eye, v);
    EXPECT_NEAR(v[0], 0.0f, 1e-6);
    EXPECT_NEAR(v[1], -1.0f, 1e-6);
    EXPECT_NEAR(v[2], 0.0f, 1e-6);
    // Only single components of the ambient, sky and sun colours are checked.
    glGetUniformfvARB(mat.handle, mat.uni_ambient_color, v);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    glGetUniformfvARB(mat.handle, mat.uni_sky_dome_color, v);
    EXPECT_FLOAT_EQ(v[2], 0.6f);
    glGetUniformfvARB(mat.handle, mat.uni_sun_color, v);
    EXPECT_FLOAT_EQ(v[2], 0.3f);
    // The sun (-2, -1, 3)/√14 maps to (-2, -3, -1)/√14 in eye space: x stays, y moves to z and z
    // moves to -y.
    glGetUniformfvARB(mat.handle, mat.uni_sun_pos_eye, v);
    const double s = std::sqrt(14.0);
    EXPECT_NEAR(v[0], -2 / s, 1e-6);
    EXPECT_NEAR(v[1], -3 / s, 1e-6);  // z turned onto -y
    EXPECT_NEAR(v[2], -1 / s, 1e-6);  // y turned onto z

    ViewTransform persp = view_of_kind(kViewPerspective);
    ogl2_lights_setup(&persp, &mat);
    // The ortho flag follows the view kind: 1 for orthographic, 0 for perspective.
    glGetUniformfvARB(mat.handle, mat.uni_ortho_flag, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    ogl2_lights_off(&mat);  // nothing to switch off on the program path
    ogl2_program_end(&mat);
}

}  // namespace KV_FILE_ID
