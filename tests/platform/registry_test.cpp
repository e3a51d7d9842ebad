// The typed registry store: strings and DWORDs read apart, keys matched
// without regard to case, trees deleted, values kept across a reload.
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace KV_FILE_ID {
using namespace kvtest;

// The key path uses backslash separators. Later tests also address it, and keys under it, in other
// letter case.
const char* kKey = "SOFTWARE\\Velmora";

class RegistryTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory and points both hives at files inside it, so values written
    // by one test are not seen by the next.
    void SetUp() override {
        dir_ = kv_test_fresh_dir("registry_test");
        platform_reg_set_file(RegHive::CurrentUser, dir_ + "/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, dir_ + "/machine.reg");
    }
    // Points both hives back at the shared sandbox files, so tests that run later do not go on
    // using this test's directory.
    void TearDown() override {
        platform_reg_set_file(RegHive::CurrentUser, kv_test_sandbox() + "/registry/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, kv_test_sandbox() + "/registry/machine.reg");
    }
    std::string dir_;
};

TEST_F(RegistryTest, StringAndDwordReadApart) {
    struct Case {
        const char* id;
        bool as_string;
        bool string_found;
        bool dword_found;
    } cases[] = {
        {"string 7", true, true, false},
        {"dword 7", false, false, true},
    };
    // The key tree is deleted first so that the second case does not see the value the first case
    // wrote. A value written as a string is not answered as a DWORD, nor the reverse, even after
    // the file is read back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        platform_reg_delete_key_tree(RegHive::CurrentUser, kKey);
        if (c.as_string)
            ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "LangID", "7"));
        else
            ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, kKey, "LangID", 7));
        platform_reg_reload();  // read back from the file, not from memory
        auto s = platform_reg_read_string(RegHive::CurrentUser, kKey, "LangID");
        auto d = platform_reg_read_dword(RegHive::CurrentUser, kKey, "LangID");
        EXPECT_EQ(s.has_value(), c.string_found);
        EXPECT_EQ(d.has_value(), c.dword_found);
        if (s) {
            EXPECT_EQ(*s, "7");
        }
        if (d) {
            EXPECT_EQ(*d, 7u);
        }
        // The stored type follows the writer that was used, not the text of the value.
        EXPECT_EQ(platform_reg_value_type(RegHive::CurrentUser, kKey, "LangID"),
                  c.as_string ? RegType::String : RegType::Dword);
    }
}

// A value written under LocalMachine is absent from CurrentUser. Reading it with the key path and
// the value name both in lower case still finds it.
TEST_F(RegistryTest, HivesAreSeparate) {
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO22.0",
                                          "LangID", "9"));
    EXPECT_FALSE(
        platform_reg_read_string(RegHive::CurrentUser, "SOFTWARE\\Velmora\\KAVRO22.0", "LangID"));
    EXPECT_EQ(
        platform_reg_read_string(RegHive::LocalMachine, "software\\velmora\\kavro22.0", "langid"),
        "9");
}

// The text holds backslashes, double quotes and two non-ASCII bytes. Each must be escaped or kept
// in the file so that the reload gives back the same bytes.
TEST_F(RegistryTest, TextsWithQuotesBackslashesAndUtf8SurviveTheFile) {
    const std::string text = "C:\\Program Files\\\"KAVRO\"\\Größe";
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "Log_Pfad", text));
    platform_reg_reload();
    EXPECT_EQ(platform_reg_read_string(RegHive::CurrentUser, kKey, "Log_Pfad"), text);
}

// Writing a value under A\B creates both A and B, while create_key adds C with no values.
TEST_F(RegistryTest, KeysAndSubkeys) {
    ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, "SOFTWARE\\Velmora\\A\\B", "x", 1));
    ASSERT_TRUE(platform_reg_create_key(RegHive::CurrentUser, "SOFTWARE\\Velmora\\C"));
    // Parents exist once a child does.
    EXPECT_TRUE(platform_reg_key_exists(RegHive::CurrentUser, "software\\VELMORA\\a"));
    // Only the direct children A and C are answered, in that order; B is a grandchild and is not
    // listed.
    auto subs = platform_reg_subkeys(RegHive::CurrentUser, kKey);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0], "A");
    EXPECT_EQ(subs[1], "C");

    // Deleting A takes its child B with it and leaves its sibling C.
    EXPECT_TRUE(platform_reg_delete_key_tree(RegHive::CurrentUser, "SOFTWARE\\Velmora\\A"));
    EXPECT_FALSE(platform_reg_key_exists(RegHive::CurrentUser, "SOFTWARE\\Velmora\\A\\B"));
    EXPECT_TRUE(platform_reg_key_exists(RegHive::CurrentUser, "SOFTWARE\\Velmora\\C"));
    // A key that does not exist is gone already.
    EXPECT_TRUE(platform_reg_delete_key_tree(RegHive::CurrentUser, "SOFTWARE\\Nobody"));
}

// The hive file is written by hand in the .reg text format with CRLF line ends, then parsed by the
// reload.
TEST_F(RegistryTest, DamagedLinesAreSkipped) {
    std::ofstream(dir_ + "/user.reg") << "Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\SOFTWARE\\Velmora]\r\n"
                                         "\"Good\"=\"yes\"\r\n"
                                         "\"Unterminated=\"x\r\n"
                                         "\"BadHex\"=dword:zz\r\n"
                                         "\"TooLong\"=dword:123456789\r\n"
                                         "\"Binary\"=hex:01,02\r\n"
                                         "\"Num\"=dword:0000002a\r\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
                                         "\"Foreign\"=\"no\"\r\n";
    platform_reg_reload();
    EXPECT_EQ(platform_reg_read_string(RegHive::CurrentUser, kKey, "Good"), "yes");
    EXPECT_EQ(platform_reg_read_dword(RegHive::CurrentUser, kKey, "Num"), 42u);
    // Each of these lines is dropped: a name without its closing quote, a dword with non-hex
    // digits, a dword with nine digits and a hex value. The good lines around them still load,
    // with dword:0000002a read as 42.
    for (const char* name : {"Unterminated", "BadHex", "TooLong", "Binary"})
        EXPECT_EQ(platform_reg_value_type(RegHive::CurrentUser, kKey, name), RegType::None) << name;
    // A key filed under HKEY_LOCAL_MACHINE inside the user's file is not taken into the
    // CurrentUser hive.
    EXPECT_FALSE(platform_reg_key_exists(RegHive::CurrentUser, "SOFTWARE\\Other"));
}

// No directory can be created under /proc, so the write fails. The following read shows that the
// failed write left no value behind in memory either.
TEST_F(RegistryTest, UnwritableHiveRefusesAndKeepsNothing) {
    platform_reg_set_file(RegHive::LocalMachine, "/proc/kv-no-such-dir/machine.reg");
    EXPECT_FALSE(platform_reg_write_string(RegHive::LocalMachine, kKey, "x", "1"));
    EXPECT_FALSE(platform_reg_read_string(RegHive::LocalMachine, kKey, "x"));
}

}  // namespace KV_FILE_ID
