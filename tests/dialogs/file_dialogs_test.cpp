// The file and folder dialogs through their scripted answers: the titles
// and filters each file type shows, the remembered folders, the queue of a
// multiple selection and the folder picker.
#include "dialogs/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/script_program.h"
#include "platform/file_dialog.h"
#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Filters = std::vector<std::pair<std::string, std::string>>;

// Turns the filters the last scripted dialog showed into text and pattern pairs, so that a case
// can compare the whole list, in order, with one EXPECT_EQ.
Filters shown_filters() {
    Filters out;
    for (const PlatformFileFilter& f : platform_file_dialog_last().filters)
        out.emplace_back(f.text, f.patterns);
    return out;
}

// Writes one byte so that the file exists when the code under test checks a chosen path. The path
// is returned even if fopen fails, and a later existence check then finds no file.
std::string touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fputs("x", f);
        std::fclose(f);
    }
    return path;
}

// The buffer starts zeroed, so a slot for which nothing is written reads back as an empty string.
std::string remembered(int slot) {
    char folder[260] = {};
    ui2_remembered_directory(folder, 0, slot);
    return folder;
}

// Each test runs with the dialog scripted: nothing is shown, and each dialog takes the next queued
// answer. The destructor calls the queue with mode -1 and a null path before it switches scripting
// off.
class FileDialogs : public ::testing::Test {
protected:
    FileDialogs() { platform_file_dialog_set_scripted(true); }
    ~FileDialogs() override {
        dlg_file_open_queue(0, 0, 0, nullptr, -1);
        platform_file_dialog_set_scripted(false);
    }
    // A fresh folder per test, so files touched in one test never show up in another.
    std::string dir_ = kv_test_fresh_dir("file_dialogs");
};

// The catch-all entry that most open dialogs list last.
const std::pair<std::string, std::string> kAll{"All files (*.*)", "*.*"};

// No answer is queued, so every dialog counts as cancelled: it returns 0 and empties the path.
// Only the title, the save flag and the filter list differ per case. For example, type 28 with
// combined 1 puts one entry joining all four image patterns ahead of them, while combined 0 leaves
// it out.
TEST_F(FileDialogs, EachTypeShowsItsTitleAndFilters) {
    struct Case {
        const char* what;
        int type;
        bool open;
        int combined;
        const char* title;
        Filters filters;
    };
    const std::pair<std::string, std::string> jpg{"Jpeg file (*.jpg)", "*.jpg"},
        tif{"Tiff file (*.tif)", "*.tif"}, png{"png file (*.png)", "*.png"},
        bmp{"Bitmap file (*.bmp)", "*.bmp"};
    const Case cases[] = {
        {"project, open", 1, true, 0, "Select Project", {{"Project (*.kvo)", "*.kvo"}, kAll}},
        {"project, save", 1, false, 0, "Save Project", {{"Project (*.kvo)", "*.kvo"}}},
        {"images with the combined entry",
         28,
         true,
         1,
         "Select Image Files",
         {{"Image Files (*.jpg; *.tif; *.png; *.bmp)", "*.jpg;*.tif;*.png;*.bmp"},
          jpg,
          tif,
          png,
          bmp,
          kAll}},
        {"images without it", 28, true, 0, "Select Image Files", {jpg, tif, png, bmp, kAll}},
        {"jpeg only, open", 29, true, 0, "Select Image Files", {jpg, kAll}},
        {"jpeg only, save", 29, false, 0, "Save Image Files", {jpg}},
        {"no extension", 2, true, 0, "Select", {kAll}},
        {"any file, even saving", 27, false, 0, "Save", {kAll}},
        {"a number without a row", 34, true, 0, "Select", {kAll}},
        {"a negative number", -3, false, 0, "Save", {}},
        {"our own name for another vendor's format",
         15,
         true,
         0,
         "Select DGN files",
         {{"DGN files (*.dgn)", "*.dgn"}, kAll}},
        {"drawings, combined",
         16,
         true,
         1,
         "Select DWG- or DXF-file",
         {{"DWG- or DXF-file (*.dwg; *.dxf)", "*.dwg;*.dxf"},
          {"DWG drawings (*.dwg)", "*.dwg"},
          {"DXF file (*.dxf)", "*.dxf"},
          kAll}},
        {"saving never offers the combined entry",
         16,
         false,
         0,
         "Save DWG- or DXF-file",
         {{"DWG drawings (*.dwg)", "*.dwg"}, {"DXF file (*.dxf)", "*.dxf"}}},
    };
    // SCOPED_TRACE names the row, so a failed check says which case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as "stale", so the empty string checked below proves that the call cleared the
        // buffer.
        char path[kDlgPathBytes] = "stale";
        // Slot 3 is used for every case, and saving proposes an empty name.
        const int n = c.open ? dlg_file_open(3, c.type, c.combined, path, nullptr)
                             : dlg_file_save(3, "", c.type, path, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_STREQ(path, "");
        EXPECT_EQ(platform_file_dialog_last().title, c.title);
        EXPECT_EQ(platform_file_dialog_last().save, !c.open);
        EXPECT_EQ(shown_filters(), c.filters);
    }
}

TEST_F(FileDialogs, TheLongestFilterListIsBuiltWhole) {
    const char* extension = nullptr;
    int text_id = 0;
    std::string list;
    // The list comes back in a std::string, so its length is not limited to a fixed buffer.
    dlg_file_type_info(22, 1, &extension, &text_id, &list, 1);
    EXPECT_STREQ(extension, ".emf");
    EXPECT_EQ(text_id, 4166);
    // Longer than a 260-byte buffer would hold, and double-zero terminated.
    EXPECT_GT(list.size(), 260u);
    // Guards the substr below, which would be out of range on a list shorter than two bytes.
    ASSERT_GE(list.size(), 2u);
    // The list ends in two zero bytes: the terminator of its last pattern and the end marker of a
    // zero-separated list.
    EXPECT_EQ(list.substr(list.size() - 2), std::string(2, '\0'));
    char path[kDlgPathBytes];
    dlg_file_open(3, 22, 1, path, nullptr);
    const Filters f = shown_filters();
    // Eight entries: the combined one, one for each of the six formats, and all files.
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[0].first, "Image Files (*.emf; *.plt; *.jpg; *.tif; *.png; *.bmp)");
    EXPECT_EQ(f[0].second, "*.emf;*.plt;*.jpg;*.tif;*.png;*.bmp");
    EXPECT_EQ(f[1].first, "Enhanced Metafile vector graphics (*.emf)");
    EXPECT_EQ(f[6].first, "Bitmap file (*.bmp)");
    EXPECT_EQ(f[7], kAll);
    // A later, shorter list starts afresh.
    dlg_file_type_info(13, 0, &extension, &text_id, &list, 0);
    // The explicit length 25 keeps the embedded zeros: 17 bytes of text, a zero, 5 bytes of
    // pattern, a zero, and the closing zero. A shorter list has to replace the whole earlier emf
    // string, or its tail would remain.
    EXPECT_EQ(list, std::string("Text-File (*.txt)\0*.txt\0\0", 25));
}

TEST_F(FileDialogs, TheSlotStartsTheDialogAndRemembersTheChosenFolder) {
    const std::string first = touch(dir_ + "/a.kvo");
    platform_file_dialog_queue_answer(first);
    char path[kDlgPathBytes] = {};
    ASSERT_EQ(dlg_file_open(5, 1, 0, path, nullptr), 1);
    EXPECT_EQ(std::string(path), first);
    // The slot keeps the chosen file's folder with a trailing slash, not the file.
    EXPECT_EQ(remembered(5), dir_ + "/");

    // Cancelled: nothing chosen, the path emptied, the slot as it was.
    std::strcpy(path, "old");
    platform_file_dialog_queue_answer("");
    // The queued empty answer stands for a cancelled dialog.
    EXPECT_EQ(dlg_file_open(5, 1, 0, path, nullptr), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(remembered(5), dir_ + "/");
    // The next dialog starts there.
    dlg_file_open(5, 1, 0, path, nullptr);
    EXPECT_EQ(platform_file_dialog_last().start_folder, dir_ + "/");
}

// A caller whose write of the chosen file failed hands the slot back: the
// next dialog starts in the last folder that worked, an empty slot stays
// empty, and a cancelled dialog leaves nothing to hand back.
TEST_F(FileDialogs, AFailedChoiceGivesTheSlotItsFolderBack) {
    const std::string good = touch(dir_ + "/good.svg");
    char path[kDlgPathBytes] = {};
    platform_file_dialog_queue_answer(good);
    ASSERT_EQ(dlg_file_save(11, "", 23, path, nullptr), 1);
    EXPECT_EQ(remembered(11), dir_ + "/");

    // A folder that does not exist is still accepted and remembered, which gives the failed write
    // something to hand back.
    platform_file_dialog_queue_answer("/proc/kv_none/sheet.svg");
    ASSERT_EQ(dlg_file_save(11, "", 23, path, nullptr), 1);
    EXPECT_EQ(remembered(11), "/proc/kv_none/");
    // Restores the folder the slot held before this choice, which is the one from the good save.
    dlg_file_choice_failed();
    EXPECT_EQ(remembered(11), dir_ + "/");
    dlg_file_save(11, "", 23, path, nullptr);
    EXPECT_EQ(platform_file_dialog_last().start_folder, dir_ + "/");

    // Once per choice; a cancelled dialog has nothing to give back.
    platform_file_dialog_queue_answer(good);
    ASSERT_EQ(dlg_file_save(11, "", 23, path, nullptr), 1);
    dlg_file_choice_failed();
    // A second call after the same choice has nothing left to undo, so the slot stays at the good
    // folder.
    dlg_file_choice_failed();
    EXPECT_EQ(remembered(11), dir_ + "/");
    platform_file_dialog_queue_answer("");
    EXPECT_EQ(dlg_file_save(11, "", 23, path, nullptr), 0);
    // After a cancelled dialog there is no choice to undo, so the slot is unchanged.
    dlg_file_choice_failed();
    EXPECT_EQ(remembered(11), dir_ + "/");

    // A slot that was empty is empty again.
    ASSERT_EQ(remembered(12), "");
    platform_file_dialog_queue_answer("/proc/kv_none/sheet.svg");
    ASSERT_EQ(dlg_file_save(12, "", 23, path, nullptr), 1);
    dlg_file_choice_failed();
    EXPECT_EQ(remembered(12), "");
}

TEST_F(FileDialogs, SaveGivesTheTitleAndTheTypesExtension) {
    char path[kDlgPathBytes] = {};
    char title[kDlgTitleBytes] = {};
    platform_file_dialog_queue_answer(dir_ + "/kitchen");
    // Type 1 appends .kvo to a name given without an extension, and the title buffer gets the file
    // name without its folder.
    ASSERT_EQ(dlg_file_save(6, "proposed", 1, path, title), 1);
    EXPECT_EQ(platform_file_dialog_last().initial_name, "proposed");
    EXPECT_EQ(std::string(path), dir_ + "/kitchen.kvo");
    EXPECT_STREQ(title, "kitchen.kvo");
    // A name with an extension keeps it.
    platform_file_dialog_queue_answer(dir_ + "/view.PNG");
    // An extension already typed is kept with its case, and none is appended.
    ASSERT_EQ(dlg_file_save(6, "", 28, path, title), 1);
    EXPECT_STREQ(title, "view.PNG");
}

TEST_F(FileDialogs, APathThatDoesNotFitIsRefusedNotCut) {
    // The name alone is 304 characters, more than the path buffer holds, so the save returns 0,
    // empties the path and leaves slot 7 unset rather than storing a cut path.
    const std::string long_path = dir_ + "/" + std::string(300, 'n') + ".kvo";
    platform_file_dialog_queue_answer(long_path);
    char path[kDlgPathBytes] = "x";
    EXPECT_EQ(dlg_file_save(7, "", 1, path, nullptr), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(remembered(7), "");
}

TEST_F(FileDialogs, TheQueueHandsOutTheChosenFilesLastFirst) {
    const std::string a = touch(dir_ + "/a.mat"), b = touch(dir_ + "/b.mat"),
                      c = touch(dir_ + "/c.mat");
    platform_file_dialog_queue_answers({a, b, c});
    char path[kDlgPathBytes] = {};
    // Mode 1 shows a dialog and hands out the last chosen file. Each mode 2 call then pops the
    // next file without a dialog, so a, b, c come out as c, b, a, then -1.
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), 0);
    EXPECT_EQ(std::string(path), c);
    EXPECT_TRUE(platform_file_dialog_last().multiple);
    // A multiple selection leaves the slot alone.
    EXPECT_EQ(remembered(8), "");
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), 0);
    EXPECT_EQ(std::string(path), b);
    // Mode 0 chooses one more file without touching the queue.
    const std::string d = touch(dir_ + "/d.mat");
    platform_file_dialog_queue_answer(d);
    // Mode 0 shows a single-choice dialog. That is the second one shown in this test, as the count
    // below confirms.
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 0), 0);
    EXPECT_EQ(std::string(path), d);
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), 0);
    EXPECT_EQ(std::string(path), a);
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), -1);
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), -1);
    EXPECT_EQ(platform_file_dialog_shown_count(), 2);

    // Any other mode only checks the path as passed.
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 7), 0);
    std::strcpy(path, "/no/such/file.mat");
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 7), -1);
}

TEST_F(FileDialogs, TheQueueFailsForCancelledDeletedAndOverlongFiles) {
    char path[kDlgPathBytes] = {};
    platform_file_dialog_queue_answer("");
    // A cancelled dialog fails in both dialog modes.
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), -1);
    platform_file_dialog_queue_answer("");
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 0), -1);

    // Deleted between choosing and checking.
    const std::string gone = touch(dir_ + "/gone.mat"), kept = touch(dir_ + "/kept.mat");
    platform_file_dialog_queue_answers({kept, gone});
    std::remove(gone.c_str());
    // The last entry is handed out first, and it is the deleted file, so -1. Mode 2 then still
    // finds the other entry.
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), -1);
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), 0);
    EXPECT_EQ(std::string(path), kept);

    // An entry longer than the path buffer gives -1 and is never cut; one
    // longer than an entry refuses the selection.
    const std::string mid = dir_ + "/" + std::string(280, 'm');
    platform_file_dialog_queue_answers({kept, mid});
    // The 280-character entry does not fit the path buffer, so the path is emptied and the entry
    // skipped; the other file stays queued.
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), -1);
    EXPECT_STREQ(path, "");
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), 0);
    EXPECT_EQ(std::string(path), kept);
    platform_file_dialog_queue_answers({kept, dir_ + "/" + std::string(600, 'l')});
    // A 600-character entry makes the whole selection refused, so nothing is queued and mode 2
    // also gives -1.
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), -1);
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), -1);
}

TEST_F(FileDialogs, AMultipleSelectionIsHandedToTheCaller) {
    DlgPathEntry* chosen = nullptr;
    char path[kDlgPathBytes] = "x";
    platform_file_dialog_queue_answers({"/data/one.kvo", "/data/two.kvo"});
    // Given a pointer, open returns the count and a heap array of entries in chosen order, which
    // the caller releases with std::free. The single path is emptied.
    ASSERT_EQ(dlg_file_open(9, 1, 0, path, &chosen), 2);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen[0], "/data/one.kvo");
    EXPECT_STREQ(chosen[1], "/data/two.kvo");
    EXPECT_STREQ(path, "");
    std::free(chosen);
    platform_file_dialog_queue_answer("");
    // A cancelled dialog returns 0 and leaves the pointer null.
    EXPECT_EQ(dlg_file_open(9, 1, 0, path, &chosen), 0);
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(FileDialogs, SelectFolderEndsThePathInASlash) {
    char path[64] = "/start";
    platform_file_dialog_queue_answer("/data");
    // On success select_folder2 returns 0 and appends a slash to the chosen folder. The old path
    // is passed as the dialog's start folder.
    EXPECT_EQ(select_folder2(path, sizeof path, "Choose"), 0);
    EXPECT_STREQ(path, "/data/");
    EXPECT_TRUE(platform_file_dialog_last().folder);
    EXPECT_EQ(platform_file_dialog_last().title, "Choose");
    EXPECT_EQ(platform_file_dialog_last().start_folder, "/start");

    std::strcpy(path, "/kept");
    platform_file_dialog_queue_answer("");
    // A cancelled dialog returns -1 but still ends the kept path in a slash.
    EXPECT_EQ(select_folder2(path, sizeof path, nullptr), -1);
    EXPECT_STREQ(path, "/kept/");

    // A folder the buffer cannot hold is no choice.
    char small[8] = "/a";
    platform_file_dialog_queue_answer("/much/too/long");
    // The answer with a slash needs 16 bytes with its terminator, more than 8, so it is refused.
    // The old "/a" still gets its slash.
    EXPECT_EQ(select_folder2(small, sizeof small, nullptr), -1);
    EXPECT_STREQ(small, "/a/");
}

TEST(QtNameFilter, PatternsInBothCasesAndStarForAll) {
    struct Case {
        PlatformFileFilter in;
        const char* out;
    };
    const Case cases[] = {
        {{"Project (*.kvo)", "*.kvo"}, "Project (*.kvo *.KVO)"},
        {{"All files (*.*)", "*.*"}, "All files (*)"},
        {{"Image Files (*.jpg; *.png)", "*.jpg;*.png"}, "Image Files (*.jpg *.JPG *.png *.PNG)"},
        {{"Terrain (*.3ds)", "*.3ds"}, "Terrain (*.3ds *.3DS)"},
    };
    // Each pattern appears in lower and upper case, separated by spaces, the "; " separators are
    // dropped, and "*.*" becomes "*".
    for (const Case& c : cases) EXPECT_EQ(platform_qt_name_filter(c.in), c.out);
}

}  // namespace KV_FILE_ID
