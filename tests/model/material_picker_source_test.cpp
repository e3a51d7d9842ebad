// The material picker's image source over library files built with the
// container builder: how many names it offers, the thumbnail blocks, and
// what an unreadable library or a cancelled picker answers. The picker
// dialog answers from the scripted queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker_library_fixture.h"
#include "model/material_picker_source.h"
#include "platform/message_box.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Scripted message boxes let the picker dialog take its answers from a queue. The picker's module
// tables are cleaned before and after each test, so names read in one test do not carry into the
// next. Each test writes its libraries into a fresh directory.
class PickerSource : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        matlib_picker_cleanup();
        dir_ = kv_test_fresh_dir("picker_source");
    }
    void TearDown() override { matlib_picker_cleanup(); }
    std::string dir_;
};

TEST_F(PickerSource, ALibraryOfMoreThanFiveHundredOffersItsFirstFiveHundred) {
    // 620 materials are written, but the source offers only 500. Names past that cap read as empty
    // strings, and the module's read count agrees with the source.
    const std::string lib = write_picker_library(dir_ + "/big.mat", numbered_materials(620), false);
    CMatInfo source(0);
    EXPECT_EQ(source.open_source(lib.c_str()), 0);
    EXPECT_EQ(source.count(), 500);
    EXPECT_STREQ(source.item_name(0), "Mat 1");
    EXPECT_STREQ(source.item_name(499), "Mat 500");
    EXPECT_STREQ(source.item_name(500), "");
    EXPECT_EQ(matlib_picker_count_read_last(), 500);
    EXPECT_EQ(source.source_name(), lib);
}

TEST_F(PickerSource, AMaterialWithoutThumbnailHasAZeroBlock) {
    const std::string lib = write_picker_library(dir_ + "/thumbs.mat", numbered_materials(3), true);
    CMatInfo source(0);
    ASSERT_EQ(source.open_source(lib.c_str()), 0);
    int w = -1, h = -1;
    source.item_size(0, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({172, 128}));
    // Material 2 gets size 0 x 0, yet its pixel block is still present and all zero, while
    // materials 1 and 3 carry filled blocks.
    source.item_size(1, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({0, 0}));
    const uint8_t* with = source.item_pixels(0);
    const uint8_t* without = source.item_pixels(1);
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(with[0], 0x40);
    EXPECT_EQ(with[kFixtureThumbBytes - 1], 0x40);
    EXPECT_EQ(std::vector<uint8_t>(without, without + kFixtureThumbBytes),
              std::vector<uint8_t>(kFixtureThumbBytes, 0));
    EXPECT_EQ(source.item_pixels(2)[100], 0x42);
    // Index 3 is past the three materials and answers null rather than a block.
    EXPECT_EQ(source.item_pixels(3), nullptr);
    EXPECT_STREQ(source.item_name(1), "Mat 2");
}

// Opening a library that cannot be read must not keep the names from the library opened before it,
// so both the source and the module tables come out empty.
TEST_F(PickerSource, AnUnreadableLibraryOffersNoNamesFromAnEarlierOne) {
    const std::string good = write_picker_library(dir_ + "/good.mat", {"Oak", "Ash"}, false);
    const std::string junk = dir_ + "/junk.mat";
    put_file(junk, {'j', 'u', 'n', 'k'});
    CMatInfo source(0);
    ASSERT_EQ(source.open_source(good.c_str()), 0);
    EXPECT_EQ(source.open_source(junk.c_str()), -1);
    EXPECT_EQ(source.count(), 0);
    EXPECT_EQ(matlib_picker_count_read_last(), 0);
    EXPECT_STREQ(matlib_picker_name(0), "");
    // A file that does not exist fails with -1, the same as junk content.
    EXPECT_EQ(source.open_source((dir_ + "/missing.mat").c_str()), -1);
    // The picker is not even shown: the queued OK stays unused.
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(0);
    EXPECT_EQ(matlib_pick_material(junk.c_str(), 0), -1);
    int left = 0;
    // The OK taken here is still at the front of the queue, which shows that no dialog ran. The
    // second take drains the queued 0 so the next test starts with an empty queue.
    EXPECT_TRUE(platform_scripted_answer_take(&left));
    EXPECT_EQ(left, IDOK);
    platform_scripted_answer_take(&left);
}

struct PickCase {
    const char* name;
    std::vector<int> answers;  // the picker's result, then the chosen index
    int result;
};

TEST_F(PickerSource, ThePickerAnswersTheChosenIndexOrMinusOne) {
    const std::string lib = write_picker_library(dir_ + "/four.mat", numbered_materials(4), true);
    // After OK the next queued value is the chosen index. Both -1 and 4 (one past the last of
    // four) answer -1, the same as cancel.
    const PickCase cases[] = {
        {"ok on the third", {IDOK, 2}, 2},   {"ok on the first", {IDOK, 0}, 0},
        {"cancel", {IDCANCEL}, -1},          {"ok without a choice", {IDOK, -1}, -1},
        {"ok past the last", {IDOK, 4}, -1},
    };
    for (const PickCase& c : cases) {
        for (int a : c.answers) platform_message_box_queue_answer(a);
        EXPECT_EQ(matlib_pick_material(lib.c_str(), 0), c.result) << c.name;
    }
}

// With 1 as the first argument, output receives the library path with the chosen name appended
// directly after it, and the name argument keeps the path it was given.
TEST_F(PickerSource, WithAnOutputThePickerGivesTheFolderAndTheName) {
    const std::string lib = write_picker_library(dir_ + "/two.mat", {"Oak", "Walnut"}, false);
    CMatInfo source(0);
    std::string name = lib;
    std::string output = "unchanged";
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(1);
    EXPECT_EQ(source.run_picker(1, &name, &output), 0);
    EXPECT_EQ(output, lib + "Walnut");
    EXPECT_EQ(name, lib);
    // The tables are released after the run.
    EXPECT_EQ(source.count(), 0);
    EXPECT_EQ(source.item_pixels(0), nullptr);
}

TEST_F(PickerSource, TheBaseSourceIsEmptyAndCancelStopsItsWork) {
    // The base source has no items and accepts any name on open. keep_going drops from 1 to 0 once
    // cancel has been called.
    CMiniImage base;
    EXPECT_EQ(base.item_count("anything"), 0);
    EXPECT_EQ(base.item_pixels(0), nullptr);
    EXPECT_EQ(base.open_source("name"), 0);
    EXPECT_EQ(base.source_name(), "name");
    EXPECT_EQ(base.keep_going(), 1);
    base.cancel();
    EXPECT_EQ(base.keep_going(), 0);
    // Without a main window there is no key to look at.
    EXPECT_EQ(base.abort_requested(), 0);
}

}  // namespace KV_FILE_ID
