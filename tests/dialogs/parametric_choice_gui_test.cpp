// The choice dialogs of parametric objects as the user picks: the offered
// value matching the current one, a typed value, and the placeholder
// choice's "Select file" and "<no element>" entries.
#include "dialogs/parametric_choice_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>
#include <string>
#include <vector>

#include "model/drawing_units.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/dummy_parts.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A table of 25-byte cells from texts (a text of 25 bytes fills its cell
// without a NUL).
std::vector<char> cells(const std::vector<std::string>& texts, int width = 25) {
    // The table starts zero-filled, so a shorter text is followed by NULs up to its cell's end; a
    // longer one is cut to `width` bytes. For example, "16" fills bytes 0–1 of its cell and leaves
    // 23 zero bytes, while a 25-byte text fills all 25 with no terminator.
    std::vector<char> table(texts.size() * static_cast<size_t>(width), '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(&table[i * static_cast<size_t>(width)], texts[i].data(),
                    std::min(texts[i].size(), static_cast<size_t>(width)));
    return table;
}

class ParametricChoice : public ::testing::Test {
protected:
    // The dialog under test is really shown (message boxes not scripted), while any file dialog
    // answers from a queue. The destructor sets both switches the other way round, so later tests
    // find message boxes scripted and file dialogs not.
    ParametricChoice() {
        platform_message_box_set_scripted(false);
        platform_file_dialog_set_scripted(true);
        unit_set_drawing_unit(doc.d, "mm", 0);
    }
    ~ParametricChoice() override {
        platform_file_dialog_set_scripted(false);
        platform_message_box_set_scripted(true);
    }
    StartedDocument doc;
};

TEST_F(ParametricChoice, TheCurrentValueIsPreselectedOrOfferedFirst) {
    // The first cell is the label; the count passed to set_values counts only the value cells
    // after it. The three cases show how the current value is matched: 18 matches "18" (index 1),
    // 18.0004 is still taken as "18", and 18.5 matches nothing, so it is put in front and
    // preselected (index 0).
    const std::vector<char> table = cells({"Height", "16", "18", "19"});
    struct Case {
        double current;
        std::vector<std::string> entries;
        int preselected;
    };
    const Case cases[] = {
        {18, {"16", "18", "19"}, 1},
        {18.0004, {"16", "18", "19"}, 1},
        {18.5, {"18.5", "16", "18", "19"}, 0},
    };
    for (const Case& c : cases) {
        CParObjekt dialog(doc.d, nullptr);
        dialog.set_values(3, table.data(), c.current);
        EXPECT_EQ(dialog.entries(), c.entries) << c.current;
        EXPECT_EQ(dialog.preselected(), c.preselected) << c.current;
        std::string shown, label;
        // DoModal blocks until the "ok" press, so the combo's text and the label can only be read
        // inside the callback, while the window is up.
        when_open<CParObjekt>(
            [&](CParObjekt* d) {
                shown = d->combo()->currentText().toStdString();
                label = d->findChild<QLabel*>()->text().toStdString();
            },
            "ok");
        EXPECT_EQ(dialog.DoModal(), 1);
        // Preset to "x" so the check below proves value_text overwrote it. For 18.0004 the value
        // comes back as the offered "18", not as the raw number.
        char value[64] = "x";
        dialog.value_text(value);
        EXPECT_EQ(shown, c.entries[static_cast<size_t>(c.preselected)]);
        EXPECT_EQ(value, shown);
        EXPECT_EQ(label, "Height");
    }
}

TEST_F(ParametricChoice, ATypedValueComesBackAndAFullCellNeedsNoNul) {
    const std::string full(25, '7');
    // A label plus two value cells, the last one a full 25-byte text with no NUL; entries() must
    // still return all 25 bytes of it.
    const std::vector<char> table = cells({"Width", "600", full});
    CParObjekt dialog(doc.d, nullptr);
    dialog.set_values(2, table.data(), 600);
    EXPECT_EQ(dialog.entries().back(), full);
    when_open<CParObjekt>([](CParObjekt* d) { retype(d->combo()->lineEdit(), "612.5"); }, "ok");
    EXPECT_EQ(dialog.DoModal(), 1);
    // Zeroed here and reused below, so the empty result after the second dialog also shows that
    // value_text overwrote "612.5".
    char value[64] = {};
    dialog.value_text(value);
    EXPECT_STREQ(value, "612.5");

    // Emptied: the caller asks again.
    CParObjekt again(doc.d, nullptr);
    again.set_values(2, table.data(), 600);
    when_open<CParObjekt>([](CParObjekt* d) { retype(d->combo()->lineEdit(), ""); }, "ok");
    // An emptied field still ends with OK (1) and an empty text; an empty value is handed back and
    // not refused by the dialog.
    EXPECT_EQ(again.DoModal(), 1);
    again.value_text(value);
    EXPECT_STREQ(value, "");
}

TEST_F(ParametricChoice, PlaceholderChoiceOfFileOrNoElement) {
    // Cells of the width the placeholder code reads. Index 2 is the "Select file" entry and index
    // 3 is "<no element>".
    const std::vector<char> table =
        cells({"Board A", "Board B", "Select file", "<no element>"}, kDummyEntryBytes);
    struct Case {
        int pick;
        int answer;
        std::string path;
    };
    const std::string file = "/tmp/other.kvo";
    // In each case the answer is the picked index, and only the pick of "Select file" writes the
    // queued file's path.
    const Case cases[] = {{1, 1, "unchanged"}, {2, 2, file}, {3, 3, "unchanged"}};
    for (const Case& c : cases) {
        // Queued in every round so that a pick of "Select file" finds an answer. In rounds that
        // never open the file dialog, the answer stays unused and is dropped at the end of the
        // round.
        platform_file_dialog_queue_answer(file);
        int dialogs_at_pick = -1;
        std::string title;
        when_open<CDummyObjektDialog>(
            [&](CDummyObjektDialog* d) {
                title = d->windowTitle().toStdString();
                // The count is taken just before and just after the pick, so dialogs_at_pick holds
                // only the file dialogs that the index change itself opened.
                const int before = platform_file_dialog_shown_count();
                d->combo()->setCurrentIndex(c.pick);
                dialogs_at_pick = platform_file_dialog_shown_count() - before;
            },
            "ok");
        // Preset so the test can see whether the path was written at all.
        char path[kDummyPathBytes] = "unchanged";
        EXPECT_EQ(projfile_choose_dummy_replacement(path, 4, table.data(), "Fronts", "DOOR"),
                  c.answer);
        EXPECT_EQ(path, c.path) << c.pick;
        EXPECT_EQ(title, "Fronts");
        // "Select file" opens the project file dialog at once.
        EXPECT_EQ(dialogs_at_pick, c.pick == 2 ? 1 : 0);
        platform_file_dialog_set_scripted(true);  // drops an unused answer
    }

    // Cancel yields -1.
    when_open<CDummyObjektDialog>([](CDummyObjektDialog*) {}, "cancel");
    char path[kDummyPathBytes] = "unchanged";
    EXPECT_EQ(projfile_choose_dummy_replacement(path, 4, table.data(), "Fronts", "DOOR"), -1);
}

}  // namespace KV_FILE_ID
