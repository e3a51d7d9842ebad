// INI files: names found without regard to case, trimmed values, integers as
// the desktop systems read them, where new keys and sections go, line ends
// read and written, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

IniFile parse(const std::string& text) {
    const std::string path = kv_test_fresh_dir("ini_parse") + "/f.ini";
    std::ofstream(path, std::ios::binary) << text;
    IniFile ini;
    EXPECT_TRUE(platform_ini_load(&ini, path));
    return ini;
}

TEST(IniFile, ValuesAreFoundWithoutRegardToCaseAndTrimmed) {
    const IniFile ini = parse(
        "; comment = not a key\r\n"
        "[ Main ]\r\n"
        "  Name =  two words \t\r\n"
        "name=second\n"
        "Count=42 apples\n"
        "Minus=-7\n"
        "Empty=\n"
        "Text=abc\n"
        "Big=99999999999\n"
        "[main]\n"
        "Other=1\n"
        "[Next\n"
        "Key=v\n");
    struct Case {
        const char *section, *key, *value;
    } cases[] = {
        {"MAIN", "NAME", "two words"},  // the first of two equal names wins
        {"main", "Count", "42 apples"},
        {"main", "Other", "fallback"},  // a later section of the same name is not read
        {"Main", "comment", "fallback"},
        {"Next", "key", "v"},  // a header without its bracket
        {"Missing", "Name", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform_ini_get_string(ini, c.section, c.key, "fallback"), c.value)
            << c.section << "/" << c.key;
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Count", -1), 42);
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Minus", -1), -7);
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Empty", -1), -1);
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Text", -1), 0);
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Big", -1), 2147483647);
    EXPECT_EQ(platform_ini_get_int(ini, "main", "Nothing", 5), 5);
    EXPECT_EQ(platform_ini_section_count(ini), 2);
}

TEST(IniFile, NewKeysFollowTheirSectionAndNewSectionsGoAtTheEnd) {
    IniFile ini = parse("; head\n[A]\nx=1\n\n\n[B]\ny=2\n");
    platform_ini_set_string(&ini, "a", "Z", "3");  // after x, before the empty lines
    platform_ini_set_string(&ini, "A", "X", "9");  // in place, with the new key's spelling
    platform_ini_set_string(&ini, "C", "w", "4");  // a new section at the end
    platform_ini_set_string(&ini, "b", "v", "5");  // B moved down by one line
    platform_ini_append_line(&ini, "");
    const std::string path = kv_test_fresh_dir("ini_write") + "/out.ini";
    ASSERT_TRUE(platform_ini_save(ini, path));
    EXPECT_EQ(slurp(path),
              "; head\r\n[A]\r\nX=9\r\nZ=3\r\n\r\n\r\n[B]\r\ny=2\r\nv=5\r\n[C]\r\nw=4\r\n\r\n");
    IniFile back;
    ASSERT_TRUE(platform_ini_load(&back, path));
    EXPECT_EQ(platform_ini_get_string(back, "c", "W", ""), "4");
    EXPECT_EQ(back.lines.size(), ini.lines.size());
}

TEST(IniFile, MissingFilesReadEmptyAndFailedSavesKeepTheOldFile) {
    const std::string dir = kv_test_fresh_dir("ini_fail");
    IniFile ini;
    ini.lines = {"stale"};
    EXPECT_FALSE(platform_ini_load(&ini, dir + "/missing.ini"));
    EXPECT_TRUE(ini.lines.empty());
    EXPECT_EQ(platform_ini_get_int(ini, "A", "b", 3), 3);

    const std::string path = dir + "/kept.ini";
    std::ofstream(path, std::ios::binary) << "[Old]\r\n";
    platform_ini_set_string(&ini, "New", "k", "v");
    EXPECT_FALSE(platform_ini_save(ini, path + "/below.ini"));
    EXPECT_EQ(slurp(path), "[Old]\r\n");
    ASSERT_TRUE(platform_ini_save(ini, path));
    EXPECT_EQ(slurp(path), "[New]\r\nk=v\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

}  // namespace KV_FILE_ID
