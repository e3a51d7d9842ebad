// The started program with the sample project: the price check walks the
// boards and asks for each price, a material chosen from a library reaches a
// board and switches the materials display on, and the picker's look for Esc
// takes the keys waiting for the main frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "picker_library_fixture.h"
#include "model/attribute_checks.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/material_picker_source.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "started_app.h"
#include "test_env.h"
#include "typed_answers.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleAttributes : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedApp::SetUp();
        platform_file_dialog_set_scripted(true);
        ui2_abort_flag(0);
    }
    void TearDown() override {
        platform_file_dialog_set_scripted(false);
        doc_part_assignments_cleanup();
        StartedApp::TearDown();
        ui2_abort_flag(0);
    }
    std::vector<int> boards() const {
        std::vector<int> out;
        for (int p = 1; p <= theDocument.parts.count; ++p)
            if (doc_part_is_changeable(theDocument, p)) out.push_back(p);
        return out;
    }
};

TEST_F(SampleAttributes, PriceCheckAsksEachBoardOnceAndEndsWithOneMessage) {
    // Each question repaints the views: without the boards drawn that takes
    // no time, and the walk is what this test looks at.
    ui2_view_objects(0, 0);
    const std::vector<int> asked = boards();
    ASSERT_GE(asked.size(), 2u);
    std::vector<std::string> prices;
    for (std::size_t k = 0; k < asked.size(); ++k) prices.push_back(std::to_string(10 + k) + ".50");
    TypedAnswers answers(prices);
    platform_message_box_clear_shown();
    EXPECT_EQ(doc_check_all_parts_have(&theDocument, 40290), 0);
    EXPECT_TRUE(answers.all_used());
    EXPECT_EQ(TypedAnswers::asked().size(), asked.size());
    for (std::size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(doc_part_price_text(theDocument, asked[k]), prices[k]) << asked[k];
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "All parts have Per pc.");
}

TEST_F(SampleAttributes, MaterialFromALibraryReachesTheBoardAndShowsMaterials) {
    const std::string lib = write_picker_library(
        kv_test_fresh_dir("sample_materials") + "/woods.mat", {"Oak", "Beech", "Walnut"}, true);
    const int board = boards().at(0);
    platform_file_dialog_queue_answer(lib);
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(2);
    IntList one{};
    array_int_append(board, &one);
    doc_assign_material_from_library(&theDocument, &one);
    array_free(&one);
    EXPECT_EQ(doc_part_material(theDocument, board), lib + "/Walnut");
    EXPECT_EQ(ui2_view_materials(&theDocument, -1, 0), 1);
    EXPECT_EQ(doc_abort_flag(&theDocument, -1), 0);
}

// Counts the key events that reach the main frame.
class KeySpy : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++keys;
        return false;
    }
};

void post_key(QObject* to, int key) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

TEST_F(SampleAttributes, LookingForEscTakesAtMostFiveKeysOfTheFrame) {
    KeySpy spy;
    frame_->installEventFilter(&spy);
    CMiniImage source;

    post_key(frame_, Qt::Key_A);
    post_key(frame_, Qt::Key_Escape);
    EXPECT_EQ(source.abort_requested(), 1);
    post_key(frame_, Qt::Key_B);
    EXPECT_EQ(source.abort_requested(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.keys, 0);  // every key looked at was taken

    // An Esc behind five other keys is not reached; it goes on to the frame.
    for (int k = 0; k < 5; ++k) post_key(frame_, Qt::Key_C);
    post_key(frame_, Qt::Key_Escape);
    EXPECT_EQ(source.abort_requested(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.keys, 1);
    frame_->removeEventFilter(&spy);
}

}  // namespace KV_FILE_ID
