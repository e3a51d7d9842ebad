// The names dialog as the user edits the list: adding, deleting and
// choosing, what the caller takes back, and when the names file is written.
#include "dialogs/names_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

using Names = std::vector<std::string>;

// Each test gets a fresh folder, and HOME22 points there. paths_cleanup() runs after setting
// HOME22 and again after unsetting it, so the next path lookup reads the variable anew. The list
// starts with "Door" twice, at rows 0 and 2.
class NamesDialog : public ::testing::Test {
protected:
    NamesDialog() {
        platform_message_box_set_scripted(false);
        dir_ = kv_test_fresh_dir("names_dialog");
        setenv("HOME22", dir_.c_str(), 1);
        paths_cleanup();
        list_.names = {"Door", "Shelf", "Door", "Side", "Top"};
    }
    ~NamesDialog() override {
        unsetenv("HOME22");
        paths_cleanup();
        platform_message_box_set_scripted(true);
    }
    // The names file's text; "" when there is none.
    std::string names_file() const {
        // This returns the first folder entry whose name starts with "kavro_names_" (rfind at
        // position 0 is a starts-with test). It is read in binary so the CRLF line ends stay
        // visible.
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename().string().rfind("kavro_names_", 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        }
        return "";
    }
    // Runs the model's handle with the action on the open dialog.
    int run(std::function<void(CNamenDialog*)> act, const char* button, int preselected = 1) {
        when_open<CNamenDialog>(act, button);
        CNamen_dialog_4 dialog(nullptr, list_, preselected, 23705);
        const int code = dialog.DoModal();
        if (code == 1) dialog.get_names(&index_, &list_);
        return code;
    }
    static void add(CNamenDialog* d, const char* name) {
        // retype fills the new-name field, which is what enables Add. At the start, with the field
        // empty, Add is disabled.
        retype(d->new_name(), name);
        d->add_button()->click();
    }

    std::string dir_;
    NamesList list_;
    int index_ = -99;
};

TEST_F(NamesDialog, AddingSelectsAnExistingNameOrAppendsANewOne) {
    std::string title;
    bool add_enabled_at_start = true;
    EXPECT_EQ(run(
                  [&](CNamenDialog* d) {
                      title = d->windowTitle().toStdString();
                      add_enabled_at_start = d->add_button()->isEnabled();
                      EXPECT_EQ(d->list()->currentRow(), 1);
                      add(d, "Door");
                      // The name is not added a second time. Instead the selection moves to its
                      // last occurrence, row 2, and the new-name field is cleared.
                      EXPECT_EQ(d->list()->currentRow(), 2);  // its last occurrence
                      EXPECT_EQ(d->list()->count(), 5);
                      EXPECT_TRUE(d->new_name()->text().isEmpty());
                      add(d, "Back");
                      EXPECT_EQ(d->list()->currentRow(), 5);
                  },
                  "ok"),
              1);
    EXPECT_EQ(title, "Name list");
    EXPECT_FALSE(add_enabled_at_start);
    EXPECT_EQ(list_.names, (Names{"Door", "Shelf", "Door", "Side", "Top", "Back"}));
    EXPECT_EQ(index_, 5);
    // Closing with OK writes every name, each ending in CRLF. It also clears the list's changed
    // flag, because the write succeeded.
    EXPECT_EQ(names_file(), "Door\r\nShelf\r\nDoor\r\nSide\r\nTop\r\nBack\r\n");
    EXPECT_EQ(list_.changed, 0);
}

TEST_F(NamesDialog, DeletingMovesTheSelectionOnlyFromTheThirdNameOn) {
    struct Case {
        int selected;  // -1: none
        int after;     // the selection after Delete
        Names names;
    };
    // Each row reads as selected row, selection after Delete, and the remaining names. Rows 0 and
    // 1 keep their number. Rows from 2 on move up by one, so 3 becomes 2 and 4 becomes 3. With no
    // selection, nothing is deleted.
    const Case cases[] = {
        {-1, -1, {"Door", "Shelf", "Door", "Side", "Top"}},
        {0, 0, {"Shelf", "Door", "Side", "Top"}},
        {1, 1, {"Door", "Door", "Side", "Top"}},
        {3, 2, {"Door", "Shelf", "Door", "Top"}},
        {4, 3, {"Door", "Shelf", "Door", "Side"}},
    };
    for (const Case& c : cases) {
        list_.names = {"Door", "Shelf", "Door", "Side", "Top"};
        int after = -5;
        run(
            [&](CNamenDialog* d) {
                if (c.selected < 0)
                    d->list()->clearSelection();
                else
                    d->list()->setCurrentRow(c.selected);
                d->delete_button()->click();
                // Only a current item that is also selected counts. Anything else, including a
                // current row with the selection cleared, is recorded as −1.
                after = d->list()->currentItem() && d->list()->currentItem()->isSelected()
                            ? d->list()->currentRow()
                            : -1;
            },
            "ok");
        EXPECT_EQ(after, c.after) << c.selected;
        EXPECT_EQ(list_.names, c.names) << c.selected;
        EXPECT_EQ(index_, c.after);
        // Only a real deletion writes the file.
        EXPECT_EQ(names_file().empty(), c.selected < 0) << c.selected;
    }
}

TEST_F(NamesDialog, DoubleClickChoosesAndCancelTakesNothingBack) {
    EXPECT_EQ(run(
                  [](CNamenDialog* d) {
                      QListWidgetItem* item = d->list()->item(3);
                      d->list()->setCurrentItem(item);
                      // A double-click closes the dialog with code 1 by itself, so no closing
                      // button is passed.
                      Q_EMIT d->list()->itemDoubleClicked(item);
                  },
                  nullptr),
              1);
    EXPECT_EQ(index_, 3);

    index_ = -99;
    // Cancel returns 2 and the "Back" that was added never reaches the caller's list or the names
    // file.
    EXPECT_EQ(run([](CNamenDialog* d) { add(d, "Back"); }, "cancel"), 2);
    EXPECT_EQ(list_.names, (Names{"Door", "Shelf", "Door", "Side", "Top"}));
    EXPECT_EQ(names_file(), "");
}

TEST_F(NamesDialog, AFileThatCannotBeWrittenKeepsTheChangedFlag) {
    // The user folder is a plain file: nothing can be written under it.
    const std::string blocker = dir_ + "/blocker";
    // A plain file now stands where HOME22 points, so creating the names file under it fails.
    std::ofstream(blocker) << "x";
    setenv("HOME22", blocker.c_str(), 1);
    paths_cleanup();
    // The dialog still closes with 1 and hands back the edited list. The changed flag stays 1
    // because the write failed.
    EXPECT_EQ(run([](CNamenDialog* d) { add(d, "Back"); }, "ok"), 1);
    EXPECT_EQ(list_.names.back(), "Back");
    EXPECT_EQ(list_.changed, 1);
}

}  // namespace KV_FILE_ID
