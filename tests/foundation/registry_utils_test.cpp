// Registry helpers over the typed store: numbers kept as short texts, the
// product value under the newest version key only, subkeys without regard to
// case, key trees, and the desktop opener standing in for file types.
#include "foundation/registry_utils.h"
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace KV_FILE_ID {
using namespace kvtest;

const char* kKey = "SOFTWARE\\Velmora";

class RegistryUtilsTest : public ::testing::Test {
protected:
    // Each test points both hives at files in a new directory, so it starts with empty stores.
    // TearDown points them back at the sandbox files, so later tests do not write into this test's
    // directory.
    void SetUp() override {
        dir_ = kv_test_fresh_dir("registry_utils_test");
        platform_reg_set_file(RegHive::CurrentUser, dir_ + "/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, dir_ + "/machine.reg");
    }
    void TearDown() override {
        platform_reg_set_file(RegHive::CurrentUser, kv_test_sandbox() + "/registry/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, kv_test_sandbox() + "/registry/machine.reg");
    }
    std::string dir_;
};

// reg_read_int reads only string values whose text has at most nine characters. Every other case
// gives -1, except a text without digits, which gives 0.
TEST_F(RegistryUtilsTest, ReadIntTakesOnlyShortStrings) {
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "S7", "7"));
    ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, kKey, "D7", 7));
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "Nine", "123456789"));
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "Ten", "1234567890"));
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "Minus", "-1"));
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kKey, "Word", "abc"));
    struct Case {
        const char* key;
        const char* name;
        int expected;
    } cases[] = {
        {kKey, "S7", 7},       {kKey, "s7", 7},  // value names ignore case
        {kKey, "D7", -1},      {kKey, "Nine", 123456789},
        {kKey, "Ten", -1},     {kKey, "Minus", -1},  // cannot be told from a missing value
        {kKey, "Word", 0},                           // atoi of a text without digits
        {kKey, "Missing", -1}, {"SOFTWARE\\Nobody", "S7", -1},
    };
    // SCOPED_TRACE tags each failure with the value name, so a failing row of the table can be
    // found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reg_read_int(RegHive::CurrentUser, c.key, c.name), c.expected);
    }
    // The value exists only in CurrentUser, so asking LocalMachine with the same key and name
    // finds nothing.
    EXPECT_EQ(reg_read_int(RegHive::LocalMachine, kKey, "S7"), -1);
}

// reg_product_value reads LocalMachine only. It returns a C string, or null when the newest
// existing version key has no usable value.
TEST_F(RegistryUtilsTest, ProductValueAsksOnlyTheNewestKeyThatExists) {
    const std::string k22 = reg_product_key("22.0");
    const std::string k21 = reg_product_key("21.0");
    EXPECT_EQ(k22, "SOFTWARE\\Velmora\\KAVRO22.0");
    // Neither version key exists yet, so the result is null.
    EXPECT_EQ(reg_product_value("DOVUD_PDF_Hilfedateipfad"), nullptr);

    // Only the older key: it is read.
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, k21, "DOVUD_PDF_Hilfedateipfad",
                                          "/opt/old/manuals"));
    // The pointer is checked first, so a missing value fails here and not in the text comparison.
    ASSERT_NE(reg_product_value("DOVUD_PDF_Hilfedateipfad"), nullptr);
    EXPECT_STREQ(reg_product_value("DOVUD_PDF_Hilfedateipfad"), "/opt/old/manuals");

    // Both keys: the newest wins, even when it lacks the value.
    ASSERT_TRUE(platform_reg_create_key(RegHive::LocalMachine, k22));
    EXPECT_EQ(reg_product_value("DOVUD_PDF_Hilfedateipfad"), nullptr);
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, k22, "DOVUD_PDF_Hilfedateipfad",
                                          "/opt/new/manuals"));
    EXPECT_STREQ(reg_product_value("DOVUD_PDF_Hilfedateipfad"), "/opt/new/manuals");

    // A text that does not fit the buffer is not cut into a wrong path.
    ASSERT_TRUE(
        platform_reg_write_string(RegHive::LocalMachine, k22, "Long", std::string(300, 'x')));
    // A 300-character text gives null, not a truncated string.
    EXPECT_EQ(reg_product_value("Long"), nullptr);
    ASSERT_TRUE(platform_reg_write_dword(RegHive::LocalMachine, k22, "Number", 42));
    // A DWORD comes back as its decimal text, unlike reg_read_int, which gives -1 for "D7".
    EXPECT_STREQ(reg_product_value("Number"), "42");
}

TEST_F(RegistryUtilsTest, FindSubkeyIgnoresCase) {
    ASSERT_TRUE(platform_reg_create_key(RegHive::CurrentUser, "SOFTWARE\\Velmora\\Shell\\Open"));
    std::optional<RegKey> shell = reg_find_subkey(RegKey{RegHive::CurrentUser, kKey}, "shell");
    ASSERT_TRUE(shell.has_value());
    // The returned path keeps the stored spelling "Shell", not the "shell" that was asked for.
    EXPECT_EQ(shell->path, "SOFTWARE\\Velmora\\Shell");
    std::optional<RegKey> open = reg_find_subkey(*shell, "OPEN");
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(platform_reg_key_exists(open->hive, open->path));
    EXPECT_FALSE(reg_find_subkey(*shell, "print").has_value());
    // "ope" is a prefix of "Open", yet it does not match: whole names are compared.
    EXPECT_FALSE(reg_find_subkey(*shell, "ope").has_value());
}

TEST_F(RegistryUtilsTest, DeleteKeyTreeRemovesNestedKeys) {
    const std::string dialogs = reg_product_key("22.0") + "\\Dialog_11";
    // Writing a value under A\B creates the intermediate keys, which gives a tree three levels
    // deep.
    ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, dialogs + "\\A\\B", "x", "1"));
    ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, dialogs, "y", 2));
    ASSERT_TRUE(
        platform_reg_write_string(RegHive::CurrentUser, reg_product_key("22.0"), "keep", "1"));
    EXPECT_TRUE(reg_delete_key_tree(RegHive::CurrentUser, dialogs));
    EXPECT_FALSE(platform_reg_key_exists(RegHive::CurrentUser, dialogs));
    EXPECT_FALSE(platform_reg_key_exists(RegHive::CurrentUser, dialogs + "\\A\\B"));
    // The parent key and its "keep" value survive; only the named key and everything below it are
    // removed.
    EXPECT_TRUE(platform_reg_key_exists(RegHive::CurrentUser, reg_product_key("22.0")));
    EXPECT_EQ(reg_read_int(RegHive::CurrentUser, reg_product_key("22.0"), "keep"), 1);
    // Deleting a key that does not exist still reports success.
    EXPECT_TRUE(reg_delete_key_tree(RegHive::CurrentUser, "SOFTWARE\\Velmora\\NotThere"));
}

// The file-type lookups answer the desktop opener found on PATH, or nothing.
TEST_F(RegistryUtilsTest, OpenCommandIsTheDesktopOpener) {
    // A stub opener script in its own directory lets PATH be set to that directory alone.
    const std::string bin = kv_test_fresh_dir("registry_utils_bin");
    const std::string opener = bin + "/xdg-open";
    {
        std::ofstream f(opener);
        f << "#!/bin/sh\nexit 0\n";
    }
    ::chmod(opener.c_str(), 0755);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";

    setenv("PATH", bin.c_str(), 1);
    std::string out;
    // All three lookups ignore the file type and give the opener's full path, returning 0.
    EXPECT_EQ(reg_find_open_command(".pdf", &out), 0);
    EXPECT_EQ(out, opener);
    out.clear();
    EXPECT_EQ(reg_shell_open_command(".pdf", &out), 0);
    EXPECT_EQ(out, opener);
    out.clear();
    EXPECT_EQ(reg_open_with_command(".pdf", &out, "Read"), 0);
    EXPECT_EQ(out, opener);

    const std::string empty = kv_test_fresh_dir("registry_utils_empty");
    // A relative entry and an empty directory hold no opener, so the lookup returns -1 and leaves
    // out untouched.
    setenv("PATH", ("relative:" + empty).c_str(), 1);
    out = "unchanged";
    EXPECT_EQ(reg_find_open_command(".pdf", &out), -1);
    EXPECT_EQ(out, "unchanged");

    // The EXPECTs above do not end the test, so this restore always runs.
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace KV_FILE_ID
