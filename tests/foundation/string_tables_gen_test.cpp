// The build-time generator of the string tables: escapes and every byte of
// a text reach the generated source unchanged, faulty tables stop the build.
#include "test_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace KV_FILE_ID {
using namespace kvtest;

namespace fs = std::filesystem;

// The generator beside this test program's build folder.
std::string generator() {
    char self[PATH_MAX] = {};
    // readlink does not add a terminator. The path is built from n, and one byte is kept spare.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    // Two parent_path steps climb from the executable's folder to its parent. For example,
    // /b/tests/t becomes /b, and the generator is looked for at
    // /b/foundation/kv_string_tables_gen.
    const fs::path build =
        fs::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path();
    const fs::path gen = build / "foundation" / "kv_string_tables_gen";
    // An empty result makes each test skip instead of fail.
    return fs::exists(gen) ? gen.string() : std::string();
}

// Reading in binary keeps the generated bytes as they are. A missing file reads as "", which the
// fault cases rely on.
std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Run the generator on one table with the given bytes; its exit code.
int run(const std::string& gen, const std::string& dir, const std::string& table_name,
        const std::string& bytes, std::string* output) {
    const std::string table = dir + "/" + table_name;
    // Binary mode keeps a \r in the table as written.
    std::ofstream(table, std::ios::binary) << bytes;
    const std::string out = dir + "/out.cpp";
    // A leftover out.cpp from an earlier run could otherwise be read as this run's output.
    fs::remove(out);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, the generator's error messages are silenced. It is given the output path
        // first and the table second.
        std::freopen("/dev/null", "w", stderr);
        ::execl(gen.c_str(), gen.c_str(), out.c_str(), table.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) *output = read(out);
    // A run ended by a signal gives -1, which matches neither 0 nor 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StringTablesGen, EscapesAndBytesReachTheSource) {
    const std::string gen = generator();
    if (gen.empty()) GTEST_SKIP() << "generator not built beside the tests";
    const std::string dir = kv_test_fresh_dir("string_tables_gen");
    std::string out;
    // The comment and blank lines are skipped and the CRLF ending is accepted. Ids 20 and 10 are
    // given out of order.
    ASSERT_EQ(run(gen, dir, "1031.txt",
                  "# comment\n\n20\tzwei \"Zeilen\"\\nGr\xC3\xBC\xC3\x9F"
                  "e\\t\\\\\r\n10\terste\n",
                  &out),
              0);
    // The language id 1031 comes from the file name, and 2 is the count of texts.
    EXPECT_NE(out.find("{1031, kTexts1031, 2}"), std::string::npos) << out;
    // Sorted by id; the \n escape a line break, umlauts as octal bytes.
    EXPECT_LT(out.find("{10, 5, \"erste\"}"), out.find("{20, "));
    // The length 23 counts the decoded bytes: "zwei " 5, two quotes plus Zeilen 8, line break 1,
    // Gr 2, ü 2, ß 2, e 1, tab 1, backslash 1. The \r is not counted.
    EXPECT_NE(out.find("{20, 23, \"zwei \\\"Zeilen\\\"\\012Gr\\303\\274\\303\\237e\\011\\\\\"}"),
              std::string::npos)
        << out;
}

// Every faulty table must end with exit code 1 and leave no output file. "english.txt" fails only
// because its name is not a number.
TEST(StringTablesGen, FaultyTablesStopTheBuild) {
    const std::string gen = generator();
    if (gen.empty()) GTEST_SKIP() << "generator not built beside the tests";
    const std::string dir = kv_test_fresh_dir("string_tables_gen_faults");
    struct Case {
        const char* id;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"repeated id", "1033.txt", "5\tx\n5\ty\n"},
        {"no tab", "1033.txt", "5 x\n"},
        {"id not a number", "1033.txt", "5a\tx\n"},
        {"id 0", "1033.txt", "0\tx\n"},
        {"id too large", "1033.txt", "65536\tx\n"},
        {"unknown escape", "1033.txt", "5\t\\q\n"},
        {"backslash at the end", "1033.txt", "5\tx\\\n"},
        {"cut UTF-8", "1033.txt", "5\t\xC3\n"},
        {"overlong UTF-8", "1033.txt", "5\t\xC0\xAF\n"},
        {"surrogate", "1033.txt", "5\t\xED\xA0\x80\n"},
        {"file name", "english.txt", "5\tx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string out;
        EXPECT_EQ(run(gen, dir, c.file, c.bytes, &out), 1);
        EXPECT_EQ(out, "");  // nothing written
        // Removing the table keeps one case's file from lying beside the next case's.
        fs::remove(dir + "/" + c.file);
    }
}

}  // namespace KV_FILE_ID
