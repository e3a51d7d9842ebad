// UI texts by string id with the English, then German fallback, the ring of
// ten texts, bounded copies that never split a character, the generated
// tables, and the language chosen from the registry store or the system.
#include "foundation/program_log.h"
#include "foundation/registry_utils.h"
#include "foundation/ui_texts.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace KV_FILE_ID {
using namespace kvtest;

// Each entry holds an id, the text's length in bytes and the text, in ascending id order. Ids 400
// to 600 exist only for the bounded-copy test, where the stored length counts UTF-8 bytes, not
// characters.
const UiTextEntry kEnglish[] = {
    {100, 12, "only english"},
    {200, 7, "both en"},
    {300, 5, "hello"},
    {400, 8, "abcdefgh"},
    {500, 6, "abc\xC3\xA4x"},  // "abcäx": the two bytes of ä at 3 and 4
    {600, 6,
     "ab\xE2\x82\xAC"
     "x"},  // "ab€x": € at 2..4
};
// Id 150 exists only here, so it can only be found through the German fallback. Ids 200 and 300
// differ from the English texts, which shows which table answered.
const UiTextEntry kGerman[] = {{150, 11, "nur Deutsch"}, {200, 8, "beide de"}, {300, 5, "hallo"}};
// Id 200 is an empty text of length 0, and the lookup passes over it to English. Id 300 is a
// 12-byte UTF-8 text that has no counterpart in the other tables.
const UiTextEntry kRussian[] = {{200, 0, ""},
                                {300, 12, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}};
// The count 4 passed in SetUp must match this array. Id 1053 is registered with no entries, so it
// behaves like an id with no table at all (3082).
const UiTextTable kTables[] = {
    {1031, kGerman, 3},
    {1033, kEnglish, 6},
    {1049, kRussian, 2},
    {1053, nullptr, 0},
};

// Installs the four test tables before each test. TearDown removes them, sets the English language
// id and calls ui_texts_cleanup, so the next test does not inherit any state.
class UiTextsTest : public ::testing::Test {
protected:
    void SetUp() override { ui_texts_set_tables(kTables, 4); }
    void TearDown() override {
        ui_texts_set_tables(nullptr, 0);
        // With a real id, lang_current_id sets the current language. With -1, as in
        // ChosenFromRegistryThenSystem, it only reports it.
        lang_current_id(kLangEnglish);
        ui_texts_cleanup();
    }
};

// Lookup order: the current language's table, then the English one, then the German one. An id
// found in none of them yields an empty string.
TEST_F(UiTextsTest, FallsBackToEnglishThenGerman) {
    struct Case {
        int lang;
        int id;
        const char* expected;
    } cases[] = {
        {1049, 100, "only english"},
        {1049, 150, "nur Deutsch"},
        {1049, 200, "both en"},  // empty in Russian
        {1049, 300, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {1049, 999, ""},
        {1031, 200, "beide de"},
        {1031, 100, "only english"},
        {1053, 300, "hello"},  // a language whose table is empty
        {3082, 300, "hello"},  // a language without table
        {1033, 150, "nur Deutsch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.id));
        lang_current_id(c.lang);
        char buffer[32];
        // Filling with 'X' first means the equality checks below also prove that a terminator was
        // written.
        std::memset(buffer, 'X', sizeof buffer);
        // A length of -1 copies without a bound. The 32-byte buffer holds the longest expected
        // text (12 bytes plus terminator), and the returned pointer reads as the same text.
        EXPECT_STREQ(string_load_resource(c.id, buffer, -1), c.expected);
        EXPECT_STREQ(buffer, c.expected);
    }
}

// With a null buffer the text goes into one of ten internal slots, taken in turn. A returned
// pointer therefore stays valid for nine further calls and is overwritten by the tenth.
TEST_F(UiTextsTest, RingOfTenSlots) {
    const char* first = string_load_resource(300, nullptr, -1);
    // These nine calls fill slots 2 to 10, so the next call wraps back to slot 1.
    for (int i = 0; i < 9; ++i) string_load_resource(100, nullptr, -1);
    EXPECT_STREQ(first, "hello");  // still valid after nine further calls
    const char* eleventh = string_load_resource(200, nullptr, -1);
    EXPECT_EQ(eleventh, first);  // the eleventh call takes the first slot
    EXPECT_STREQ(first, "both en");
}

// The length is the whole buffer, terminator included, so at most length-1 text bytes are copied.
// A multi-byte character that would not fit is dropped whole. For example, id 500 with length 5
// has room for 4 bytes, and the 'ä' at bytes 3 and 4 would be split, so only "abc" is kept. For id
// 600 with length 5, the 4 bytes of room stop inside the '€', giving "ab".
TEST_F(UiTextsTest, BoundedCopyCutsWholeCharactersAndZeroFills) {
    struct Case {
        const char* id;
        int text_id;
        int length;
        const char* expected;
    } cases[] = {
        {"cut", 400, 5, "abcd"},
        {"fits", 300, 8, "hello"},
        {"exact", 300, 6, "hello"},
        {"one byte", 300, 1, ""},
        {"two-byte char at the cut", 500, 5, "abc"},
        {"two-byte char fits", 500, 6, "abc\xC3\xA4"},
        {"three-byte char at the cut", 600, 4, "ab"},
        {"three-byte char at the cut", 600, 5, "ab"},
        {"three-byte char fits", 600, 6, "ab\xE2\x82\xAC"},
        {"missing", 999, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        string_load_resource(c.text_id, buffer, c.length);
        EXPECT_STREQ(buffer, c.expected);
        const size_t n = std::strlen(c.expected);
        // From the end of the text up to length-1, every byte must be zero, not just the first
        // one.
        for (int i = static_cast<int>(n); i < c.length; ++i) EXPECT_EQ(buffer[i], '\0') << i;
        // Bytes at and past the given length keep their 'X', so the copy never writes beyond
        // length bytes.
        for (int i = c.length; i < 16; ++i) EXPECT_EQ(buffer[i], 'X') << i;  // nothing beyond
    }
    // Lengths that give no room copy nothing.
    char buffer[4] = {'X', 'X', 'X', 'X'};
    // Only -1 means unbounded. Zero and other negative lengths write nothing, not even a
    // terminator.
    string_load_resource(300, buffer, 0);
    string_load_resource(300, buffer, -5);
    EXPECT_EQ(buffer[0], 'X');
}

// Checks the generated tables without the fixture. Their languages must be listed in the order
// given below, with each table's ids strictly ascending and each stored length equal to strlen of
// its text.
TEST(UiTextTables, GeneratedTablesHoldTheQuotedTexts) {
    // Thirteen languages, each sorted by id with unique ids.
    ASSERT_EQ(kv_ui_text_table_count, 13);
    const int languages[] = {1025, 1031, 1032, 1033, 1034, 1036, 1037,
                             1040, 1043, 1045, 1049, 1053, 2070};
    for (int i = 0; i < 13; ++i) {
        const UiTextTable& t = kv_ui_text_tables[i];
        EXPECT_EQ(t.lang_id, languages[i]);
        // Strict less-than also rules out duplicate ids.
        for (int k = 1; k < t.count; ++k) EXPECT_LT(t.entries[k - 1].id, t.entries[k].id);
        for (int k = 0; k < t.count; ++k)
            EXPECT_EQ(static_cast<size_t>(t.entries[k].length), std::strlen(t.entries[k].text));
    }
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {24009, "Original layers"},
        {10117, "Parts into layer"},
        {24696, "Layer selection"},
        {17305, "Sphere"},
        {17372, "Nested"},
        {16957, "Part %d is invalid."},
        {16952, "In part %d is face %d invalid."},
        {25144, "Moebius band"},
        {1, ""},
    };
    lang_current_id(1049);  // no Russian texts yet: English shows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(string_load_resource(c.id, nullptr, -1), c.text);
    }
    // There is no fixture here, so the test restores the English language itself.
    lang_current_id(kLangEnglish);
}

// ---- the language choice ---------------------------------------------------------------------

class LanguageTest : public ::testing::Test {
protected:
    // Points both registry hives at files in a fresh directory, so each test starts with empty
    // stores. It fixes the system locale to en_US and installs the test tables.
    void SetUp() override {
        dir_ = kv_test_fresh_dir("ui_language_test");
        platform_reg_set_file(RegHive::CurrentUser, dir_ + "/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, dir_ + "/machine.reg");
        platform_set_system_locale_for_test("en_US");
        ui_texts_set_tables(kTables, 4);
    }
    void TearDown() override {
        // Restores the sandbox registry files and clears the locale override with an empty name.
        // It then resets the UI locale, tables and language to their defaults.
        platform_reg_set_file(RegHive::CurrentUser, kv_test_sandbox() + "/registry/user.reg");
        platform_reg_set_file(RegHive::LocalMachine, kv_test_sandbox() + "/registry/machine.reg");
        platform_set_system_locale_for_test("");
        platform_set_ui_locale(kLangEnglish);
        ui_texts_set_tables(nullptr, 0);
        lang_current_id(kLangEnglish);
        ui_texts_cleanup();
    }
    std::string dir_;
};

// In each case only one stored value exists. lang_get_id reports the configured id, and
// Setze_Sprache then applies it. The expectations: a string under the user key is taken as
// configured, a DWORD is not, and neither is "-1" (the system locale decides instead). A value
// under the machine key for 22.0 is read, while one for 21.0 is not.
TEST_F(LanguageTest, ChosenFromRegistryThenSystem) {
    enum Store { None, UserString, UserDword, Machine22, Machine21 };
    struct Case {
        const char* id;
        Store store;
        const char* value;
        const char* system;
        int configured;
        int current;
        const char* code;
        const char* date;
    } cases[] = {
        {"user string 7", UserString, "7", "en_US", 7, 1031, "deu", "%d. %m. %Y"},
        {"user dword 7", UserDword, "7", "en_US", 1033, 1033, "eng", "%m/%d/%Y"},
        {"user 22", UserString, "22", "en_US", 22, 2070, "eng", "%d. %m. %Y"},
        {"user -1", UserString, "-1", "de_DE", 1031, 1031, "deu", "%d. %m. %Y"},
        {"machine 22.0", Machine22, "9", "de_DE", 9, 1033, "eng", "%m/%d/%Y"},
        {"machine 21.0 only", Machine21, "7", "en_US", 1033, 1033, "eng", "%m/%d/%Y"},
        {"system German", None, "", "de_DE", 1031, 1031, "deu", "%d. %m. %Y"},
        {"system English", None, "", "en_US", 1033, 1033, "eng", "%m/%d/%Y"},
        {"system Portuguese", None, "", "pt_PT", 2070, 2070, "eng", "%d. %m. %Y"},
        {"system Russian", None, "", "ru_RU", 1049, 1049, "rus", "%d. %m. %Y"},
        {"Hebrew", UserString, "13", "en_US", 13, 1037, "HEB", "%d. %m. %Y"},
        {"Italian", UserString, "16", "en_US", 16, 1040, "ITA", "%d. %m. %Y"},
        {"Japanese", UserString, "17", "en_US", 17, 1041, "jp", "%m/%d/%Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Deleting both SOFTWARE trees removes the previous case's value before the next one is
        // written.
        platform_reg_delete_key_tree(RegHive::CurrentUser, "SOFTWARE");
        platform_reg_delete_key_tree(RegHive::LocalMachine, "SOFTWARE");
        switch (c.store) {
            case None:
                break;
            case UserString:
                platform_reg_write_string(RegHive::CurrentUser, kRegCompanyKey, "LangID", c.value);
                break;
            case UserDword:
                // Always writes the number 7, whatever c.value holds.
                platform_reg_write_dword(RegHive::CurrentUser, kRegCompanyKey, "LangID", 7);
                break;
            case Machine22:
                platform_reg_write_string(RegHive::LocalMachine, reg_product_key("22.0"), "LangID",
                                          c.value);
                break;
            case Machine21:
                platform_reg_write_string(RegHive::LocalMachine, reg_product_key("21.0"), "LangID",
                                          c.value);
                break;
        }
        platform_set_system_locale_for_test(c.system);
        // Resetting first keeps the previous case's current language from showing through
        // lang_get_id or Setze_Sprache.
        lang_current_id(kLangEnglish);
        EXPECT_EQ(lang_get_id(), c.configured);
        Setze_Sprache("DOVUD");
        EXPECT_EQ(lang_current_id(-1), c.current);
        EXPECT_STREQ(lang_code(), c.code);
        EXPECT_STREQ(lang_date_format(), c.date);
        // Texts follow the chosen language (German, or English for the rest).
        EXPECT_STREQ(string_load_resource(200, nullptr, -1),
                     c.current == 1031 ? "beide de" : "both en");
    }
}

// The text of the first file in `dir` whose name ends in `suffix`.
std::string read_log(const std::string& dir, const std::string& suffix) {
    // Directory order is unspecified, so "first" means first in iteration order. The name must be
    // longer than the suffix, so a file named only "_message.log" is skipped. If no file matches,
    // the result is an empty string.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::ifstream f(e.path());
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        }
    }
    return {};
}

TEST_F(LanguageTest, ChoiceIsLogged) {
    const std::string logs = kv_test_fresh_dir("ui_language_logs");
    // Logging is switched on and pointed at the fresh folder through the user hive, which SetUp
    // redirected to this test's own file.
    ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch,
                                         kLogSwitchOn));
    ASSERT_TRUE(
        platform_reg_write_string(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder, logs));
    program_log_cleanup();  // the next use builds the log as the registry now says
    Setze_Sprache("DOVUD");
    // This message is logged after Setze_Sprache returns. Finding it with a single tab shows that
    // the deeper indentation used inside the call has been undone.
    program_log().log_message("after");
    // The log is taken down before the files are read.
    program_log_cleanup();
    const std::string message = read_log(logs, "_message.log");
    EXPECT_NE(message.find("\tSetze_Sprache(DOVUD)\n"), std::string::npos) << message;
    EXPECT_NE(message.find("\t  In Windo ws_vista()\n"), std::string::npos) << message;
    EXPECT_NE(message.find("\tafter\n"), std::string::npos) << message;  // outdented again
    const std::string detailed = read_log(logs, "_detailed.log");
    EXPECT_NE(detailed.find("\t  GetVersionEx() --> osvi.dwMajorVersion= "), std::string::npos)
        << detailed;
    // Removes the logging keys written above from this test's registry file.
    platform_reg_delete_key_tree(RegHive::CurrentUser, "SOFTWARE");
}

TEST_F(LanguageTest, NumericLocaleIsC) {
    // Sets LC_NUMERIC to a name other than "C" (C.UTF-8, or POSIX if that is unavailable). The
    // check then shows that Setze_Sprache itself puts it back to "C".
    if (!std::setlocale(LC_NUMERIC, "C.UTF-8")) std::setlocale(LC_NUMERIC, "POSIX");
    Setze_Sprache("DOVUD");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_FALSE(Windows_vista());
}

}  // namespace KV_FILE_ID
