// The driver check as a function of the GL strings and features: which
// warning boxes appear with which key and icon, their texts, the run-long
// "do not show again" choice, the point-sprite origin and the log lines of
// the GL strings. No GL context needed.
#include "ogl2/shared_context.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/program_log.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

namespace fs = std::filesystem;

// Checks the start-up driver check as a pure function of a GlDriverInfo, with scripted message
// boxes in place of real dialogs. Each case builds driver info from full_driver, queues the
// answers the boxes should get, runs the check and then compares the recorded boxes' text prefix,
// icon and title. Ticking "do not show again" is state that lasts for the run and is only reset by
// ogl2_gpu_warnings_cleanup, so every case and each fixture's SetUp and TearDown call it first.
// Further tests cover the box text layout, the cut of long renderer strings, the point-sprite
// origin by vendor and the lines that ogl2_log_gl_strings writes.
GlDriverInfo full_driver(const char* vendor, const char* version = "2.1") {
    GlDriverInfo info;
    info.vendor = vendor;
    info.renderer = "Some renderer";
    info.version = version;
    info.gl_1_5 = true;
    info.framebuffer_object = info.multisample = info.multitexture = info.stencil_two_side =
        info.point_sprite = true;
    return info;
}

class DriverCheck : public ::testing::Test {
protected:
    // Boxes must be scripted before any check runs, and the suppression left by an earlier test is
    // cleared so each test starts with every box able to appear.
    void SetUp() override {
        platform_message_box_set_scripted(true);
        ogl2_gpu_warnings_cleanup();
    }
    void TearDown() override { ogl2_gpu_warnings_cleanup(); }
};

TEST_F(DriverCheck, BoxesByDriver) {
    const std::string chip = string_load_resource(24976, nullptr, 0);
    const std::string weak = string_load_resource(24975, nullptr, 0);
    ASSERT_FALSE(chip.empty());
    ASSERT_FALSE(weak.empty());
    struct Box {
        const std::string* text;
        unsigned icon;
        const char* key;
    };
    struct Case {
        const char* id;
        GlDriverInfo info;
        std::vector<Box> boxes;
    };
    // Switching off GL 1.5 and every extension yields the version warning, while no_two_side lacks
    // only two-sided stencil and yields the features warning instead.
    GlDriverInfo gl14 = full_driver("ATI Technologies");
    gl14.gl_1_5 = gl14.framebuffer_object = gl14.multisample = gl14.multitexture =
        gl14.stencil_two_side = gl14.point_sprite = false;
    GlDriverInfo no_two_side = full_driver("Mesa");
    no_two_side.stencil_two_side = false;
    GlDriverInfo intel_gl14 = gl14;
    intel_gl14.vendor = "Intel Open Source Technology Center";
    // The Intel cases show that the vendor match ignores case and must sit at the start: "Mesa on
    // Intel" gets no chip box.
    const Case cases[] = {
        {"Mesa with everything", full_driver("Mesa"), {}},
        {"NVIDIA with everything", full_driver("NVIDIA Corporation", "4.5.0 NVIDIA 353.30"), {}},
        {"Intel, upper case",
         full_driver("INTEL"),
         {{&chip, MB_ICONINFORMATION, kGpuWarningKeyChip}}},
        {"intel, lower case",
         full_driver("intel inc."),
         {{&chip, MB_ICONINFORMATION, kGpuWarningKeyChip}}},
        {"not Intel at the start", full_driver("Mesa on Intel"), {}},
        {"GL 1.4 without extensions", gl14, {{&weak, MB_ICONWARNING, kGpuWarningKeyVersion}}},
        {"GL 1.5 without two-sided stencil",
         no_two_side,
         {{&weak, MB_ICONWARNING, kGpuWarningKeyFeatures}}},
        {"Intel with GL 1.4: chip first",
         intel_gl14,
         {{&chip, MB_ICONINFORMATION, kGpuWarningKeyChip},
          {&weak, MB_ICONWARNING, kGpuWarningKeyVersion}}},
    };
    const char* all_keys[] = {kGpuWarningKeyChip, kGpuWarningKeyVersion, kGpuWarningKeyFeatures};
    for (const Case& c : cases) {
        // Reset per case, so one case's ticks cannot hide the next case's boxes.
        platform_message_box_set_scripted(true);
        ogl2_gpu_warnings_cleanup();
        // Each box is answered with "do not show again" ticked.
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            platform_message_box_queue_answer(IDOK, true);
        EXPECT_EQ(ogl2_gpu_driver_check_info(c.info), 0) << c.id;
        const auto& shown = platform_message_box_shown();
        ASSERT_EQ(shown.size(), c.boxes.size()) << c.id;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // rfind with position 0 is true only for a prefix, so each box has to begin with its
            // resource text and a blank line, followed by the driver details.
            EXPECT_EQ(shown[i].text.rfind(*c.boxes[i].text + "\n\n", 0), 0u) << c.id;
            EXPECT_EQ(shown[i].flags, c.boxes[i].icon) << c.id;
            EXPECT_EQ(shown[i].title, "KAVRO") << c.id;
        }
        // The ticked keys are exactly the expected ones: those boxes stay
        // away for the rest of the run, the others still appear.
        for (const char* key : all_keys) {
            bool expected_suppressed = false;
            for (const Box& b : c.boxes) expected_suppressed |= std::string(b.key) == key;
            platform_message_box_clear_shown();
            // A box is asked for directly under each key. A suppressed key records no box, but the
            // call is still expected to return IDOK.
            EXPECT_EQ(ogl2_gpu_warning_box_info(c.info, 24975, key, MB_ICONWARNING), IDOK);
            EXPECT_EQ(platform_message_box_shown().empty(), expected_suppressed) << c.id << key;
        }
    }
}

TEST_F(DriverCheck, SuppressedOnlyWhenTicked) {
    const GlDriverInfo intel = full_driver("Intel");
    // Unticked answer. The second call is shown again, so the count is 2. The ticked answer then
    // gives 3, and the two calls after it stay hidden.
    platform_message_box_queue_answer(IDOK, false);
    ogl2_gpu_driver_check_info(intel);
    ogl2_gpu_driver_check_info(intel);  // not ticked: shown again
    EXPECT_EQ(platform_message_box_shown().size(), 2u);
    platform_message_box_queue_answer(IDOK, true);
    ogl2_gpu_driver_check_info(intel);
    ogl2_gpu_driver_check_info(intel);
    ogl2_gpu_driver_check_info(intel);
    EXPECT_EQ(platform_message_box_shown().size(), 3u);
    // Cleanup stands for a new run: the suppression is gone and the box counts up to 4.
    ogl2_gpu_warnings_cleanup();  // a new run
    ogl2_gpu_driver_check_info(intel);
    EXPECT_EQ(platform_message_box_shown().size(), 4u);
}

TEST_F(DriverCheck, BoxTexts) {
    GlDriverInfo nvidia = full_driver("NVIDIA Corporation", "4.5.0 NVIDIA 353.30");
    nvidia.renderer = "GeForce GTX 970/PCIe/SSE2";
    // The version string is split at its first space. "4.5.0" becomes the OpenGL version and
    // "NVIDIA 353.30" the driver version.
    EXPECT_EQ(ogl2_gpu_warning_text(nvidia, 24975),
              string_load_resource(24975, nullptr, 0) +
                  std::string("\n\nVideo-driver vendor: NVIDIA Corporation\n"
                              "Video-driver: GeForce GTX 970/PCIe/SSE2\n"
                              "Driver-Version: NVIDIA 353.30\n"
                              "OpenGL-Version: 4.5.0\n"));
    const GlDriverInfo plain = full_driver("Mesa", "2.1");
    const std::string text = ogl2_gpu_warning_text(plain, 24976);
    EXPECT_NE(text.find("\nOpenGL-Version: 2.1\n"), std::string::npos);
    // "2.1" has no space, so there is no driver-version part and its line is left out.
    EXPECT_EQ(text.find("Driver-Version"), std::string::npos);
    // GL strings are UTF-8 already and stay as they are.
    GlDriverInfo umlaut = plain;
    umlaut.renderer = "Grafik \xC3\xBC";
    EXPECT_NE(ogl2_gpu_warning_text(umlaut, 24975).find("Video-driver: Grafik \xC3\xBC\n"),
              std::string::npos);

    // A huge renderer string is cut at 1023 bytes, never inside a character.
    for (std::size_t pad = 0; pad < 3; ++pad) {
        GlDriverInfo huge = plain;
        // A pad of 0, 1 or 2 bytes moves where the 1023-byte limit falls inside the 3-byte euro
        // signs, so every offset of a partial character is tried.
        huge.renderer = std::string(pad, 'x');
        for (int i = 0; i < 600; ++i) huge.renderer += "\xE2\x82\xAC";  // euro signs
        const std::string cut = ogl2_gpu_warning_text(huge, 24975);
        EXPECT_LE(cut.size(), 1023u) << pad;
        // Dropping a partial character removes at most two bytes, so the result lies between 1021
        // and 1023.
        EXPECT_GE(cut.size(), 1021u) << pad;
        // Every euro sign that begins in the text is whole.
        for (std::size_t i = 0; i < cut.size(); ++i) {
            // 0xE2 only appears as the lead byte of a euro sign here, so finding it marks the
            // start of a character.
            if (static_cast<unsigned char>(cut[i]) != 0xE2) continue;
            ASSERT_LT(i + 2, cut.size()) << pad;
            EXPECT_EQ(cut.substr(i, 3), "\xE2\x82\xAC") << pad;
        }
    }
}

TEST(DriverStartup, NoContextWithoutAGuiApplication) {
    // This program runs a plain core application: no window system.
    EXPECT_EQ(CreateDummyContext(), -2);
    EXPECT_EQ(ogl2_shared_context(), nullptr);
    EXPECT_EQ(ogl2_make_shared_context_current(), 0);
    EXPECT_EQ(ogl2_gpu_driver_check(), 0);
}

TEST(DriverStartup, PointSpriteOriginByVendor) {
    EXPECT_EQ(ogl2_point_sprite_origin_for("NVIDIA Corporation"), GL_UPPER_LEFT);
    EXPECT_EQ(ogl2_point_sprite_origin_for("nVidia"), GL_UPPER_LEFT);
    // A truncated vendor name does not count, and a null vendor falls back to lower left, as Mesa
    // does.
    EXPECT_EQ(ogl2_point_sprite_origin_for("NVIDI"), GL_LOWER_LEFT);
    EXPECT_EQ(ogl2_point_sprite_origin_for("Mesa"), GL_LOWER_LEFT);
    EXPECT_EQ(ogl2_point_sprite_origin_for(nullptr), GL_LOWER_LEFT);
}

// The lines of the detailed log after the header, without their time stamps.
std::vector<std::string> logged_lines(const std::string& dir) {
    std::vector<std::string> lines;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name.find("_detailed.log") == std::string::npos) continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            // Stamped lines have ':' at 2 and 5 and a tab at 8. Header lines lack this and are
            // skipped, and the first 9 bytes are cut off.
            const bool stamped =
                line.size() >= 9 && line[2] == ':' && line[5] == ':' && line[8] == '\t';
            if (stamped) lines.push_back(line.substr(9));
        }
    }
    return lines;
}

TEST(DriverStartup, GlStringsInTheLog) {
    struct Case {
        std::size_t length;
        std::size_t ext_lines;
    } const cases[] = {{0, 1}, {63, 1}, {64, 2}, {128, 3}, {130, 3}};
    for (const Case& c : cases) {
        // A fresh directory per case keeps each run's detailed log apart from the ones before.
        const std::string dir = kv_test_fresh_dir("ogl2_log_" + std::to_string(c.length));
        std::string ext;
        for (std::size_t i = 0; i < c.length; ++i) ext += static_cast<char>('a' + i % 26);
        {
            CLoggen log(1, "Dovud_ogl2", dir.c_str());
            ASSERT_TRUE(log.active());
            // The inner block ends the logger's life before the directory is read back.
            ogl2_log_gl_strings(log, "2.1 Mesa 22.3.6", "Mesa", ext.c_str(), 8192);
        }
        const std::vector<std::string> lines = logged_lines(dir);
        // The lines are the version, the vendor, the extension lines and one renderbuffer-size
        // line.
        ASSERT_EQ(lines.size(), 2 + c.ext_lines + 1) << c.length;
        EXPECT_EQ(lines[0], "2.1 Mesa 22.3.6");
        EXPECT_EQ(lines[1], "Mesa");
        std::string joined;
        for (std::size_t i = 0; i < c.ext_lines; ++i) {
            EXPECT_LE(lines[2 + i].size(), 64u);
            joined += lines[2 + i];
        }
        EXPECT_EQ(joined, ext) << c.length;
        if (c.length == 128) {
            // An exact multiple of 64 still ends with an empty chunk, so 128 bytes give 64, 64 and
            // an empty line.
            EXPECT_EQ(lines[4], "");  // the last of three is empty
        }
        EXPECT_EQ(lines.back(), "Maximum Renderbuffer size: 8192");
    }
}

}  // namespace KV_FILE_ID
