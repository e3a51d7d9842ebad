// The shared GL context under Xvfb: created once, current on demand, shared
// by view contexts, gone after destruction; the GL strings in the renderer's
// log; no driver warning on Mesa.
#include "platform/gl_headers.h"

#include "ogl2/shared_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/program_log.h"
#include "ogl2/builtin_textures.h"
#include "ogl2/gl_hatching.h"
#include "ogl2/pen_textures.h"
#include "ogl2/shell_services.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

namespace fs = std::filesystem;

void release_current() {
    if (QOpenGLContext* c = QOpenGLContext::currentContext()) c->doneCurrent();
}

TEST(SharedContext, CreatedOnceCurrentOnDemandAndDestroyed) {
    ogl2_destroy_dummy_context();
    release_current();
    // Before creation nothing happens.
    EXPECT_EQ(ogl2_shared_context(), nullptr);
    EXPECT_EQ(ogl2_make_shared_context_current(), 0);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    ASSERT_EQ(CreateDummyContext(), 0);
    Ogl2DummyContext* shared = ogl2_shared_context();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(CreateDummyContext(), 1);
    EXPECT_EQ(ogl2_shared_context(), shared);  // nothing new
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->context());
    const QSurfaceFormat fmt = shared->context()->format();
    EXPECT_GE(fmt.depthBufferSize(), 24);
    EXPECT_GE(fmt.stencilBufferSize(), 8);
    EXPECT_TRUE(GLEW_VERSION_2_0);  // GLEW was started on it

    release_current();
    EXPECT_EQ(ogl2_make_shared_context_current(), 0);
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->context());

    // A view context made with the shared one as its share context shares
    // its objects; one made alone does not.
    QOpenGLContext view;
    view.setFormat(shared->context()->format());
    view.setShareContext(shared->context());
    ASSERT_TRUE(view.create());
    EXPECT_EQ(shared->ShareLists(&view), 1);
    QOpenGLContext alone;
    alone.setFormat(shared->context()->format());
    ASSERT_TRUE(alone.create());
    EXPECT_EQ(shared->ShareLists(&alone), 0);
    EXPECT_EQ(shared->ShareLists(nullptr), 0);

    ogl2_destroy_dummy_context();
    EXPECT_EQ(ogl2_shared_context(), nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(ogl2_make_shared_context_current(), 0);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    ogl2_destroy_dummy_context();  // twice is harmless
}

// The renderer's kept GL objects live in the shared context: destroying it
// forgets their names, so a context made later builds its own instead of
// sampling names that name nothing there (edges drawn without pen colours).
TEST(SharedContext, DestructionForgetsTheObjectsKeptInIt) {
    ogl2_destroy_dummy_context();
    ASSERT_EQ(CreateDummyContext(), 0);
    ASSERT_EQ(ogl2_pen_textures_create(), 0);
    ASSERT_EQ(ogl2_create_hard_coded_textures(), 0);
    ASSERT_EQ(ogl2_init_normal_schraffur(), 0);
    EXPECT_NE(ogl2_pen_colour_texture(), 0u);
    EXPECT_NE(ogl2_point_sprite_texture(), 0u);
    EXPECT_NE(ogl2_shadow_texture(), 0u);
    EXPECT_NE(ogl2_hatch_line_buffer()->name, 0u);

    ogl2_destroy_dummy_context();
    EXPECT_EQ(ogl2_pen_colour_texture(), 0u);
    EXPECT_EQ(ogl2_pen_width_texture(), 0u);
    EXPECT_EQ(ogl2_point_sprite_texture(), 0u);
    EXPECT_EQ(ogl2_shadow_texture(), 0u);
    EXPECT_EQ(ogl2_hatch_line_buffer()->name, 0u);
    EXPECT_EQ(ogl2_hatch_line_buffer()->data, nullptr);

    // The next context makes the pen textures anew, as its own objects.
    ASSERT_EQ(CreateDummyContext(), 0);
    ASSERT_EQ(ogl2_pen_textures_create(), 0);
    EXPECT_EQ(glIsTexture(ogl2_pen_colour_texture()), GL_TRUE);
    ogl2_destroy_dummy_context();
}

TEST(SharedContext, NoWarningOnMesa) {
    ASSERT_GE(CreateDummyContext(), 0);
    platform_message_box_set_scripted(true);
    ogl2_gpu_warnings_cleanup();
    const GlDriverInfo info = ogl2_gl_driver_info();
    EXPECT_EQ(ogl2_gpu_driver_check(), 0);
    EXPECT_TRUE(platform_message_box_shown().empty())
        << info.vendor << " / " << info.renderer << " / " << info.version;
    EXPECT_EQ(ogl2_point_sprite_origin(), GL_LOWER_LEFT);
    ogl2_destroy_dummy_context();
}

TEST(SharedContext, GlStringsGoIntoTheDetailedLog) {
    const std::string dir = kv_test_fresh_dir("ogl2_context_log");
    ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch,
                                         kLogSwitchOn));
    ASSERT_TRUE(
        platform_reg_write_string(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder, dir));
    program_log_cleanup();  // the next use opens the logs as the registry now says
    ogl2_destroy_dummy_context();
    ASSERT_EQ(CreateDummyContext(), 0);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ogl2_destroy_dummy_context();
    program_log_cleanup();  // closes the files
    platform_reg_delete_value(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch);
    platform_reg_delete_value(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder);

    std::string detailed;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name.rfind("Dovud_ogl2_", 0) == 0 && name.find("_detailed.log") != std::string::npos) {
            std::ifstream in(e.path());
            std::ostringstream s;
            s << in.rdbuf();
            detailed = s.str();
        }
    }
    ASSERT_FALSE(detailed.empty());
    EXPECT_NE(detailed.find("\t" + version + "\n"), std::string::npos);
    EXPECT_NE(detailed.find("\t" + vendor + "\n"), std::string::npos);
    EXPECT_NE(detailed.find("\t" + extensions.substr(0, 64) + "\n"), std::string::npos);
    if (extensions.size() > 128) {
        EXPECT_NE(detailed.find("\t" + extensions.substr(64, 64) + "\n"), std::string::npos);
    }
    EXPECT_NE(detailed.find("\tMaximum Renderbuffer size: "), std::string::npos);
}

}  // namespace KV_FILE_ID
