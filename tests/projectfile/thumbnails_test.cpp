// The project preview images without a 3D view: both sections are always
// written, only filled slots go in, the view type follows the model's flat
// axis, and without a view every slot stays empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/thumbnails.h"
#include "section_probe.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Section tags that count() looks up in the header's slot table. kRef holds four int32 values for
// each filled thumbnail slot, and kData holds the slots' PNG bytes run together, as
// OnlyFilledSlotsAreWrittenInSlotOrder shows.
constexpr int kRef = 199;
constexpr int kData = 200;

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override {
        // The document gets one board so that the written body has a part; add_board must return a
        // positive value.
        ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 600, 19, 720, 1), 0);
        path_ = kv_test_fresh_dir("thumbnails") + "/t.kvo";
    }
    // Gives the slot a malloc'd copy of the bytes, without a terminator. png_bytes is set to their
    // length, and width and height are both set to size; projfile_free_thumbnails releases the
    // memory.
    void fill(int slot, const std::string& bytes, int size) {
        ProjectThumbnail& t = doc->thumbnails[slot];
        t.png = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(t.png, bytes.data(), bytes.size());
        t.png_bytes = static_cast<int32_t>(bytes.size());
        t.width = t.height = size;
    }
    // Writes the body to path_ and returns the file's bytes. A failed write is only reported
    // through EXPECT, so the bytes are still read.
    Bytes written() {
        EXPECT_EQ(projfile_write_project_body(doc.d, path_.c_str()), 0);
        return file_bytes(path_);
    }
    // Parses the header from the bytes and requires the tag's section to be present (offset above
    // 0), so even an empty section must be written. Returns the section's element count.
    static int64_t count(const Bytes& b, int tag) {
        ProbeReader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        EXPECT_GT(r->slots[tag].offset, 0) << "tag " << tag << " is written";
        return r->slots[tag].count;
    }

    StartedDocument doc;
    std::string path_;
};

TEST_F(Thumbnails, WithoutPreviewsBothSectionsAreEmpty) {
    const Bytes b = written();
    EXPECT_EQ(count(b, kRef), 0);
    EXPECT_EQ(count(b, kData), 0);
}

TEST_F(Thumbnails, OnlyFilledSlotsAreWrittenInSlotOrder) {
    // Filled out of order: slot 3 before slot 1, yet the output follows slot order.
    fill(3, "fourth-slot", 512);  // slot 4
    fill(1, "second", 128);       // slot 2
    const Bytes b = written();
    ASSERT_EQ(count(b, kRef), 8);
    // Four values per filled slot, in slot order: the byte length, the size, then two zeros.
    // "second" is 6 bytes at 128 and "fourth-slot" is 11 bytes at 512.
    EXPECT_EQ(section_run<int32_t>(b, kRef, PROJFILE_INT32, 8),
              (std::vector<int32_t>{6, 128, 0, 0, 11, 512, 0, 0}));
    // 6 + 11 bytes, with slot 1's bytes first.
    ASSERT_EQ(count(b, kData), 17);
    const std::vector<char> data = section_run<char>(b, kData, PROJFILE_BYTE, 17);
    EXPECT_EQ(std::string(data.begin(), data.end()), "secondfourth-slot");
    // Freeing clears every slot, leaving png null and png_bytes 0.
    projfile_free_thumbnails(doc.d);
    for (const ProjectThumbnail& t : doc->thumbnails) {
        EXPECT_EQ(t.png, nullptr);
        EXPECT_EQ(t.png_bytes, 0);
    }
}

TEST_F(Thumbnails, ViewTypeFollowsTheFlatAxis) {
    const struct {
        const char* what;
        std::vector<Point3> points;
        int type;
    } cases[] = {
        {"all at one z: the top view", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}, 1},
        {"all at one y: the front view", {{0, 5, 0}, {10, 5, 0}, {0, 5, 10}}, 2},
        {"all at one x: the side view", {{5, 0, 0}, {5, 10, 0}, {5, 0, 10}}, 3},
        {"flat in x and z: x comes first", {{1, 0, 1}, {1, 10, 1}}, 3},
        {"a box: axonometric", {{0, 0, 0}, {10, 20, 30}}, 5},
    };
    // Each case uses a fresh TestDocument that holds only its points. When both x and z are flat,
    // the x result (3) wins over z's (1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDocument d;
        for (const Point3& p : c.points) doc_add_point_xyz(d.d, 0, p.x, p.y, p.z);
        EXPECT_EQ(projfile_thumbnail_view_type(*d), c.type);
    }
}

TEST_F(Thumbnails, WithoutA3DViewEverySlotStaysEmpty) {
    // With no 3D view nothing is rendered, yet each of the first five slots still gets its size,
    // square: 96, 128, 256, 512 and 1024 pixels.
    projfile_render_thumbnails(doc.d);
    const int sizes[5] = {96, 128, 256, 512, 1024};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(doc->thumbnails[s].png, nullptr) << s;
        EXPECT_EQ(doc->thumbnails[s].width, sizes[s]);
        EXPECT_EQ(doc->thumbnails[s].height, sizes[s]);
    }
}

}  // namespace KV_FILE_ID
