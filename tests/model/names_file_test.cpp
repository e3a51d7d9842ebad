// The names file: its name per UI language, its lines in the code page (or
// UTF-16LE for the wide form), an empty list, names holding line breaks, and
// failed writes that keep both the old file and the changed flag.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "foundation/paths.h"
#include "foundation/ui_texts.h"
#include "model/names_file.h"
#include "platform/registry.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// Reads the file as raw bytes, so CR LF pairs and code-page bytes are compared exactly.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The UI language: the registry value that names the files and the current
// language that picks the code page.
void set_language(const char* primary, int id) {
    // A fatal assertion inside this void helper returns only from the helper, not from the test
    // that calls it.
    ASSERT_TRUE(
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", primary));
    lang_current_id(id);
}

class NamesFile : public ::testing::Test {
protected:
    // HOME22 points the per-user folder at a fresh directory, and paths_cleanup follows each
    // change of it. Registry value 9 with language 1033 selects the English file.
    void SetUp() override {
        dir_ = kv_test_fresh_dir("names_file");
        setenv("HOME22", dir_.c_str(), 1);
        paths_cleanup();
        set_language("9", 1033);
    }
    void TearDown() override {
        platform_reg_delete_value(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID");
        lang_current_id(1033);
        unsetenv("HOME22");
        paths_cleanup();
    }
    std::string english() const { return dir_ + "/kavro_names_eng.txt"; }
    // Counts the entries in the folder, so tests can check that a save leaves nothing but the
    // names file.
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
        return n;
    }
    std::string dir_;
};

TEST_F(NamesFile, TheFileIsNamedAfterTheUiLanguage) {
    char path[512];
    // Answer 2 reports that the file does not exist yet, but the path is still filled in.
    EXPECT_EQ(names_file_path(path, sizeof path), 2);  // missing
    EXPECT_EQ(std::string(path), english());
    set_language("7", 1031);
    EXPECT_EQ(names_file_path(path, sizeof path), 2);
    EXPECT_EQ(std::string(path), dir_ + "/kavro_names_deu.txt");
    char small[10];
    // Ten bytes cannot hold the full path, so the call answers -1.
    EXPECT_EQ(names_file_path(small, sizeof small), -1);
}

TEST_F(NamesFile, NamesAreLinesInTheCodePage) {
    // UTF-8 input is written in the code page of language 1033, so ü (C3 BC) becomes the single
    // byte FC. Each name ends with CR LF, and an LF or CR inside a name is written as it stands.
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::string bytes;
    } cases[] = {
        {"three names", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        {"a name in the code page", {"T\xC3\xBCr"}, "T\xFCr\r\n"},
        {"no names", {}, ""},
        {"line breaks stay", {"one\ntwo", "x\ry"}, "one\ntwo\r\nx\ry\r\n"},
        {"empty names stay", {"", "z"}, "\r\nz\r\n"},
    };
    // Every case overwrites the same English file. A successful save answers 1 and clears the
    // changed flag.
    for (const Case& c : cases) {
        NamesList list;
        list.names = c.names;
        list.changed = 1;
        EXPECT_EQ(names_list_save(&list), 1) << c.name;
        EXPECT_EQ(list.changed, 0) << c.name;
        EXPECT_EQ(slurp(english()), c.bytes) << c.name;
    }
    // After all the saves the folder still holds that one file.
    EXPECT_EQ(entries(), 1);
}

TEST_F(NamesFile, ClearedListsHoldNothing) {
    NamesList list;
    list.names = {"a"};
    list.changed = 1;
    names_list_clear(&list);
    EXPECT_TRUE(list.names.empty());
    EXPECT_EQ(list.changed, 0);
}

// A stream that takes `room` bytes and then fails.
struct Limited {
    std::string taken;
    std::size_t room;
};

// fopencookie builds a FILE whose writes go to the lambda, which refuses any write that would pass
// room. Unbuffered mode sends each write to the lambda at once, so the failure shows on the call
// that caused it.
FILE* limited_stream(Limited* sink) {
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        auto* s = static_cast<Limited*>(cookie);
        if (s->taken.size() + size > s->room) return -1;
        s->taken.append(data, size);
        return static_cast<ssize_t>(size);
    };
    FILE* f = fopencookie(sink, "w", io);
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

TEST_F(NamesFile, LinesAndTheirWideForm) {
    Limited sink{{}, 100};
    FILE* f = limited_stream(&sink);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(names_file_write_line(f, "a\xC3\xBC", 0), 1);
    // The wide form writes UTF-16LE: a as 61 00, ü as FC 00, € as AC 20, then CR LF as 0D 00 0A
    // 00. Those 10 bytes follow the 4 of the narrow line, 14 in all.
    EXPECT_EQ(names_file_write_line(f, "a\xC3\xBC\xE2\x82\xAC", 1), 1);  // "aü€"
    EXPECT_FALSE(std::ferror(f));
    std::fclose(f);
    EXPECT_EQ(sink.taken, std::string("a\xFC\r\n"
                                      "a\0\xFC\0\xAC\x20\r\0\n\0",
                                      14));

    Limited tight{{}, 3};
    f = limited_stream(&tight);
    ASSERT_NE(f, nullptr);
    // With room for only 3 bytes the call still answers 1. The error is left on the stream for the
    // caller to check with ferror.
    EXPECT_EQ(names_file_write_line(f, "abcdef", 0), 1);
    EXPECT_TRUE(std::ferror(f)) << "the failure stays with the stream";
    std::fclose(f);
}

TEST_F(NamesFile, AFailedWriteKeepsTheOldFileAndTheChangedFlag) {
    { std::ofstream(english(), std::ios::binary) << "old\r\n"; }
    NamesList list;
    list.names.assign(200, std::string(100, 'n'));
    list.changed = 1;
    // The file system refuses every byte past the 64th, for root as well.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const int result = names_list_save(&list);
    // The limit and the handler are restored straight after the save, before any check runs.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The 20,000-byte list cannot get past the 64-byte limit. The save answers 0, keeps changed at
    // 1, and leaves the old contents untouched.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(list.changed, 1);
    EXPECT_EQ(slurp(english()), "old\r\n");
    EXPECT_EQ(entries(), 1) << "no temporary file is left behind";

    // A per-user folder through a regular file cannot be written to at all.
    setenv("HOME22", (english() + "/sub").c_str(), 1);
    // The cached folder is dropped again so the new HOME22, which runs through a regular file, is
    // used.
    paths_cleanup();
    EXPECT_EQ(names_list_save(&list), 0);
    EXPECT_EQ(list.changed, 1);
    EXPECT_EQ(slurp(english()), "old\r\n");
}

}  // namespace KV_FILE_ID
