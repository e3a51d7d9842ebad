// The perspective side file: its fixed part byte by byte, the light lists
// with their factors, and a camera that still follows the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "model/lights.h"
#include "projectfile/perspective_file.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Little-endian values of the file, whatever the host's order.
uint64_t le(const Bytes& b, size_t at, int n) {
    // Builds the value from the highest byte down: bytes {0x4C, 0x00} at `at` give 0, then (0 <<
    // 8) | 0x4C = 76; b.at throws if the field runs past the end of the file.
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<size_t>(k));
    return v;
}
int u16(const Bytes& b, size_t at) {
    return static_cast<int>(le(b, at, 2));
}
int32_t i32(const Bytes& b, size_t at) {
    return static_cast<int32_t>(le(b, at, 4));
}
double f64(const Bytes& b, size_t at) {
    // Copies the assembled 64 bits into the double instead of casting a pointer, so the file's
    // order decides the value and the host's does not.
    const uint64_t u = le(b, at, 8);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

class PerspectiveFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = kv_test_fresh_dir("perspective_file") + "/p.per";
        // The light lists start empty, so the five list counts N1 to N5 in the fixed-part test
        // read 0.
        doc_lights_free(doc.d);
        ViewParams& b = doc->camera;
        const double eye[3] = {1, 2, 3}, target[3] = {4, 5, 6};
        std::memcpy(b.eye, eye, sizeof eye);
        std::memcpy(b.target, target, sizeof target);
        b.aperture = 60;
        b.distance = 10;
        b.b_zu_h = 2;
        b.typ_von_abstand = 7;
        // Flag 0: the camera is written as it is set here; the last test switches it on to have it
        // fitted first.
        view_camera_block_flag(&b, 0);
    }
    Bytes write() {
        FILE* f = std::fopen(path_.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(projfile_write_perspective_file(doc.d, f), 0);
        return file_bytes(path_);
    }
    int add_light(int type, double r, double g, double b, double intensity) {
        const int i = doc_light_add(doc.d, type);
        // Positions grow with the table index, so light 2 sits at (20, 40, 60), the values the
        // light test reads back.
        doc_light_set_position(doc.d, i, 10.0 * i, 20.0 * i, 30.0 * i);
        doc_light_set_colour(doc.d, i, r, g, b);
        doc_light_set_intensity(doc.d, i, intensity);
        return i;
    }
    void expect_separator(const Bytes& b, size_t at) {
        // A separator is the five 16-bit words 1, 2, 3, 4, 5, taking 10 bytes.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(u16(b, at + 2 * k), k + 1) << "separator at " << at;
    }

    StartedDocument doc;
    std::string path_;
};

TEST_F(PerspectiveFile, FixedPartWithoutLights) {
    const Bytes b = write();
    // Without lights the file is exactly the fixed part; the light test's 1024 bytes add 192 to
    // it: 64 for the sun, 96 for two type-3 lights and 32 for their intensities and factors.
    ASSERT_EQ(b.size(), 832u);
    EXPECT_EQ(std::memcmp(b.data(), "KAVRO_PERSP", 12), 0);
    EXPECT_EQ(u16(b, 12), 76);
    EXPECT_EQ(f64(b, 14), 10.0);
    for (size_t k = 22; k < 670; ++k) ASSERT_EQ(b[k], 0) << "reserved byte " << k;
    EXPECT_EQ(u16(b, 670), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f64(b, 672 + 8 * k), 1.0 + k) << "eye";
        EXPECT_EQ(f64(b, 760 + 8 * k), 4.0 + k) << "target";
    }
    // The view frame of eye - target = (-3, -3, -3): right and up are unit
    // vectors, square to each other and to the view direction.
    double right[3], up[3];
    for (int k = 0; k < 3; ++k) {
        right[k] = f64(b, 696 + 8 * k);
        up[k] = f64(b, 720 + 8 * k);
    }
    EXPECT_NEAR(right[0] * right[0] + right[1] * right[1] + right[2] * right[2], 1.0, 1e-12);
    EXPECT_NEAR(up[0] * up[0] + up[1] * up[1] + up[2] * up[2], 1.0, 1e-12);
    EXPECT_NEAR(right[0] * up[0] + right[1] * up[1] + right[2] * up[2], 0.0, 1e-12);
    // Right is square to the view direction (-3, -3, -3), so its components sum to zero.
    EXPECT_NEAR(right[0] + right[1] + right[2], 0.0, 1e-12);
    // Aperture 60 gives a half angle of 30 degrees: width = 2 x tan(30°) x distance 10 ≈ 11.547,
    // and the height is that over b_zu_h 2.
    const double width = 2 * std::tan(M_PI / 6) * 10;
    EXPECT_NEAR(f64(b, 744), width, 1e-12);
    EXPECT_NEAR(f64(b, 752), width / 2, 1e-12);
    EXPECT_EQ(u16(b, 784), 0) << "N1";
    expect_separator(b, 786);
    EXPECT_EQ(u16(b, 796), 0) << "N2";
    expect_separator(b, 798);
    EXPECT_EQ(u16(b, 808), 0) << "N3";
    expect_separator(b, 810);
    EXPECT_EQ(u16(b, 820), 0) << "N4";
    EXPECT_EQ(u16(b, 822), 0) << "N5";
    EXPECT_EQ(i32(b, 824), 0);
    EXPECT_EQ(i32(b, 828), 7) << "the camera block's focus mode";
}

TEST_F(PerspectiveFile, LightListsAndTheirFactors) {
    add_light(3, 0, 0, 0, 5);           // colour sum 0: k = 1
    add_light(1, 0.5, 0.25, 0.125, 9);  // a sun
    add_light(3, 1, 1, 1, 2);           // k = 3 x 2² / 3 = 4
    const Bytes b = write();
    ASSERT_EQ(b.size(), 1024u);
    // Type 1: light 2 at (20, 40, 60), 1.0; its colour; then 0.0.
    EXPECT_EQ(u16(b, 784), 1);
    EXPECT_EQ(f64(b, 786), 20.0);
    EXPECT_EQ(f64(b, 802), 60.0);
    EXPECT_EQ(f64(b, 810), 1.0);
    EXPECT_EQ(f64(b, 818), 0.5);
    EXPECT_EQ(f64(b, 834), 0.125);
    EXPECT_EQ(f64(b, 842), 0.0);
    expect_separator(b, 850);
    EXPECT_EQ(u16(b, 860), 0) << "N2";
    expect_separator(b, 862);
    // Type 3 in table order: light 1, then light 3.
    EXPECT_EQ(u16(b, 872), 2);
    EXPECT_EQ(f64(b, 874), 10.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f64(b, 898 + 8 * k), 0.0) << "k x colour of light 1";
    EXPECT_EQ(f64(b, 922), 30.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f64(b, 946 + 8 * k), 4.0) << "k x colour of light 3";
    expect_separator(b, 970);
    EXPECT_EQ(u16(b, 980), 0) << "N4";
    // Intensities and factors follow only for the two type-3 lights; the sun has neither.
    EXPECT_EQ(f64(b, 982), 5.0) << "intensities";
    EXPECT_EQ(f64(b, 990), 2.0);
    EXPECT_EQ(f64(b, 998), 1.0) << "factors";
    EXPECT_EQ(f64(b, 1006), 4.0);
    EXPECT_EQ(u16(b, 1014), 0) << "N5";
    EXPECT_EQ(i32(b, 1016), 0);
    EXPECT_EQ(i32(b, 1020), 7);
}

TEST_F(PerspectiveFile, CameraThatFollowsTheModelIsFittedFirst) {
    // The board spans 600 in x from 1000, 19 in y and 720 in z, so its middle is (1300, 9.5, 360).
    ASSERT_GT(kitchen::add_board(doc.d, 1000, 0, 0, 600, 19, 720, 1), 0);
    view_camera_block_flag(&doc->camera, 1);
    const Bytes b = write();
    // Argument -1 reads the switch without changing it.
    EXPECT_EQ(view_camera_block_flag(&doc->camera, -1), 1) << "the switch stays on";
    // The target is the middle of the board.
    EXPECT_NEAR(f64(b, 760), 1300.0, 1e-9);
    EXPECT_NEAR(f64(b, 768), 9.5, 1e-9);
    EXPECT_NEAR(f64(b, 776), 360.0, 1e-9);
    // The written eye equals the Document's camera after the write, so the fitting changed the
    // Document's camera before the bytes were written.
    EXPECT_EQ(f64(b, 672), doc->camera.eye[0]);
}

}  // namespace KV_FILE_ID
