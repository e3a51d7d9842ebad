// Placeholder parts replaced from their ".dma" files with a scripted folder
// and choice, the messages of missing and damaged files, the copy step of
// "&" parts, and the "?" dimensions that ask for values.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "model/attribute_columns.h"
#include "foundation/grow_array.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/dummy_parts.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "typed_answers.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The fixture writes one replacement board project into a fresh folder and scripts every dialog
// and box.
class DummyParts : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        // The pause between steps is shortened to 0.01 seconds so the tests run fast; TearDown
        // puts it back to 3 seconds.
        projfile_dummy_pause_seconds(0.01);
        // Highlights are cleared both before and after each test because a replacement highlights
        // the new parts and tests read that list.
        pick_clear_highlights();
        dir_ = kv_test_fresh_dir("dummy_parts");
        // The replacement: one board 100 long with two reference points.
        StartedDocument board;
        ASSERT_GT(kitchen::add_board(board.d, 0, 0, 0, 100, 20, 30, 1, 2), 0);
        board_ = dir_ + "/Board.kvo";
        ASSERT_EQ(projfile_write_project_body(board.d, board_.c_str()), 0);
    }
    void TearDown() override {
        platform_message_box_set_scripted(false);
        platform_file_dialog_set_scripted(false);
        projfile_dummy_pause_seconds(3.0);
        pick_clear_highlights();
    }

    // The file is written in binary mode so line endings reach the file exactly as given, "\r\n"
    // included.
    void write_dma(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // A board named `name` at x with two reference points; its number.
    static int add_named(Document* d, const char* name, double x) {
        // Every part is placed at y = 500 with two reference points, which the replacement needs
        // in order to be positioned.
        const int part = kitchen::add_board(d, x, 500, 0, 10, 10, 10, 1, 2);
        EXPECT_GT(part, 0);
        doc_part_set_name(d, part, name);
        return part;
    }
    // Returns the texts of the message boxes the scripted platform recorded, in the order they
    // were shown.
    static std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (const ShownMessageBox& b : platform_message_box_shown()) texts.push_back(b.text);
        return texts;
    }
    // Part numbers run from 1 to count.
    static std::vector<std::string> names(const Document& d) {
        std::vector<std::string> out;
        for (int p = 1; p <= d.parts.count; ++p) out.emplace_back(doc_part_name(d, p));
        return out;
    }

    std::string dir_, board_;
};

using Names = std::vector<std::string>;

TEST_F(DummyParts, PlaceholderIsReplacedByTheChosenProject) {
    // The leading spaces and the empty line in this .dma file must be tolerated by the reader.
    write_dma("Cabinet.dma", "  Cabinets\r\n1\r\n\r\n" + board_ + "\r\n");
    StartedDocument doc;
    add_named(doc.d, "Cab$inet", 1000);
    add_named(doc.d, "plain", 0);
    double px, py, pz;
    // The placeholder is part 1; its reference point 1 is where the replacement must land.
    ASSERT_EQ(doc_part_ref_point(*doc.d, 1, 1, &px, &py, &pz), 0);

    platform_file_dialog_queue_answer(dir_);  // the folder of the ".dma" files
    platform_message_box_queue_answer(0);     // the first candidate
    EXPECT_EQ(projfile_resolve_dummy_parts(doc.d, 1, 1.0, 0, 0), 1);
    EXPECT_TRUE(shown().empty()) << shown().front();
    // The placeholder is removed, "plain" moves down to number 1, and the replacement is appended
    // as part 2 with an empty name.
    EXPECT_EQ(names(*doc.d), (Names{"plain", ""}));
    double x, y, z;
    ASSERT_EQ(doc_part_ref_point(*doc.d, 2, 1, &x, &y, &z), 0);
    EXPECT_NEAR(x, px, 1e-9);
    EXPECT_NEAR(y, py, 1e-9);
    EXPECT_NEAR(z, pz, 1e-9);
    IntList highlighted{};
    pick_get_highlight_list(&highlighted);  // the new parts
    ASSERT_EQ(highlighted.count, 1);
    // The list's items start at index 1, so items[1] is its only entry.
    EXPECT_EQ(highlighted.items[1], 2);
    array_free(&highlighted);
}

TEST_F(DummyParts, NoElementDeletesAndTheNextPartTakesItsNumber) {
    write_dma("Xa.dma", "Caption\n0\n" + board_ + "\n");
    StartedDocument doc;
    add_named(doc.d, "X$a", 0);
    add_named(doc.d, "X$a", 100);
    add_named(doc.d, "keep", 200);
    // One folder answer covers both placeholders, but each "X$a" part asks its own choice, so two
    // answers are queued.
    platform_file_dialog_queue_answer(dir_);
    // Entries: the candidate, "Select file", "<no element>" (2).
    platform_message_box_queue_answer(2);
    platform_message_box_queue_answer(2);
    // The two placeholders are deleted, and "keep" moves down to part 1.
    EXPECT_EQ(projfile_replace_dummy_parts(doc.d, 1), 0);
    EXPECT_EQ(names(*doc.d), (Names{"keep"}));
}

TEST_F(DummyParts, MissingAndDamagedFiles) {
    const std::string missing = dir_ + "/gone.kvo";
    const struct Case {
        const char* name;
        const char* part;
        std::string dma;           // text of Cabinet.dma; "" writes none
        std::vector<int> answers;  // choices and box answers, in order
        int result;
        Names messages;
        Names parts_after;
    } cases[] = {
        {"line 2 outside 0..5",
         "Cab$inet",
         "Cabinets\n7\n" + board_ + "\n",
         {},
         -1,
         {"Replacing-infos for Cabinet cannot be read"},
         {"Cab$inet"}},
        {"no mode at all",
         "Cab$inet",
         "Cabinets\n",
         {},
         -1,
         {"Replacing-infos for Cabinet cannot be read"},
         {"Cab$inet"}},
        {"no file",
         "Other$",
         "",
         {},
         -1,
         {"Replacing-infos for Other cannot be found"},
         {"Other$"}},
        // The missing candidate is refused and the choice offered again.
        {"missing candidate",
         "Cab$inet",
         "Cabinets\n2\n" + missing + "\n",
         {0, IDOK, 2},
         0,
         {"File " + missing + " does not exist"},
         {}},
        {"cancelled choice",
         "Cab$inet",
         "Cabinets\n2\n" + board_ + "\n",
         {-1},
         -1,
         {},
         {"Cab$inet"}},
        // A name that leaves the folder is never looked up.
        {"name with a way out",
         "..$/Cabinet",
         "Cabinets\n1\n" + board_ + "\n",
         {0},
         -1,
         {"Replacing-infos for ../Cabinet cannot be found"},
         {"..$/Cabinet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed first, so the "no file" case really finds no .dma
        // file.
        std::remove((dir_ + "/Cabinet.dma").c_str());
        if (!c.dma.empty()) write_dma("Cabinet.dma", c.dma);
        // A file the way out would reach, beside the folder.
        std::ofstream(dir_ + "/../Cabinet.dma") << "Out\n1\n" << board_ << "\n";
        // Scripting is turned on again in each case, before that case's answers are queued.
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        StartedDocument doc;
        add_named(doc.d, c.part, 0);
        platform_file_dialog_queue_answer(dir_);
        // Answers are consumed in order; for example, "missing candidate" picks candidate 0,
        // acknowledges the "does not exist" box with IDOK, then picks 2 (no element), which
        // deletes the part, so the result is 0 and no parts remain.
        for (int a : c.answers) platform_message_box_queue_answer(a);
        EXPECT_EQ(projfile_replace_dummy_parts(doc.d, 1), c.result);
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(names(*doc.d), c.parts_after);
        // The file outside the folder is removed again so it cannot reach the next case.
        std::remove((dir_ + "/../Cabinet.dma").c_str());
    }
}

// Nothing is queued for the folder dialog.
TEST_F(DummyParts, NoFolderChosenChangesNothing) {
    StartedDocument doc;
    add_named(doc.d, "Cab$inet", 0);
    EXPECT_EQ(projfile_replace_dummy_parts(doc.d, 1), 0);  // the folder dialog is cancelled
    EXPECT_EQ(names(*doc.d), (Names{"Cab$inet"}));
}

// "&y" is copied along the axes; "x&y" makes the step run but is not copied.
TEST_F(DummyParts, CopyStepCopiesOnlyPartsThatBeginWithTheMarker) {
    const struct {
        const char* name;
        std::vector<std::string> typed;  // dx, count, dy, dz
        int parts_after;
    } cases[] = {
        {"two copies along x", {"100", "2", "0", "0"}, 4},
        {"cancelled count", {"100", TypedAnswers::kCancel, "0", "0"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartedDocument doc;
        // The two boards differ only in y (0 and 50), so a copy's y shows which board it came
        // from.
        const int inner = kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1, 0);
        const int leading = kitchen::add_board(doc.d, 0, 50, 0, 10, 10, 10, 1, 0);
        doc_part_set_name(doc.d, inner, "x&y");
        doc_part_set_name(doc.d, leading, "&y");
        pick_clear_highlights();
        pick_highlight_range(doc.d, 1);
        // The typed answers are consumed in the order dx, count, dy, dz.
        TypedAnswers answers(c.typed);
        projfile_copy_along_reference_points(doc.d);
        // With count 2, two copies join the two originals, giving 4 parts; when the count is
        // cancelled, the originals stay alone at 2.
        ASSERT_EQ(doc->parts.count, c.parts_after);
        for (int p = 3; p <= doc->parts.count; ++p) {
            EXPECT_STREQ(doc_part_name(*doc.d, p), "&y");
            Point3 corner{};
            doc_point_xyz(*doc.d, 0, doc->parts.entries[p].first_point, &corner);
            // Copy p is offset by dx times its index: part 3 is at x = 100 and part 4 at x = 200.
            // The y of 50 shows that only "&y" was copied.
            EXPECT_DOUBLE_EQ(corner.x, 100.0 * (p - 2));
            EXPECT_DOUBLE_EQ(corner.y, 50.0);
        }
    }
}

TEST_F(DummyParts, QueryInTheFormulaTextOfALinearDimension) {
    StartedDocument doc;
    for (int k = 0; k < 3; ++k) ASSERT_GT(dim_add(doc.d), 0);
    // Only dimension 1 combines a '?' with type 0; dimension 2 has a '?' but is an angle, and
    // dimension 3 has no '?'.
    doc->dims.records[1].type = 0;
    dim_set_formula_text(doc.d, 1, " width? ", 0);
    doc->dims.records[2].type = 3;  // an angle
    dim_set_formula_text(doc.d, 2, "?", 0);
    doc->dims.records[3].type = 1;
    dim_set_formula_text(doc.d, 3, "depth", 0);
    const struct {
        int first, last, want;
    } cases[] = {{1, 3, 1}, {1, 1, 1}, {2, 3, 0}, {2, 2, 0}, {4, 9, 0}};
    // Ranges that include dimension 1 give 1; the range 2..3 gives 0, and so does 4..9, which lies
    // past the three dimensions.
    for (const auto& c : cases)
        EXPECT_EQ(projfile_dimension_name_has_query(doc.d, c.first, c.last), c.want)
            << c.first << ".." << c.last;
}

}  // namespace KV_FILE_ID
