// String utilities: wildcard matching, path components, display-name
// clean-up, bounded copies by whole characters, separators, static results.
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace KV_FILE_ID {

TEST(StringUtilsTest, WildcardMatchTable) {
    struct Case {
        const char* pattern;
        const char* name;
        int want;  // 0 match, 1 no match
    };
    const Case cases[] = {
        {"A*B*C", "AxxBxxC", 0},
        {"A*B*C", "ABC", 0},
        {"A*B*C", "AxxC", 1},
        {"*", "anything", 0},
        {"*", "", 0},
        {"AB", "ab", 1},
        {"AB", "AB", 0},
        {"AB", "ABC", 1},
        {"A**C", "AxC", 0},
        {"A**C", "AC", 0},
        {"A**C", "AxB", 1},
        {"A*C", "AC", 0},
        {"*.kvo", "x.kvo", 0},
        {"*.kvo", ".kv", 1},
        {"Sch*", "Schrank", 0},
        {"*a*a", "aa", 0},
        {"*aa*aa", "aaa", 1},
        {"A*", "B", 1},
        {"ÄÖ*", "ÄÖü", 0},
        {"*ü", "ÄÖü", 0},
        {"", "", 0},
        {"", "x", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_match_wildcard(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
}

TEST(StringUtilsTest, PathLastComponentsTable) {
    struct Case {
        const char* path;
        int count;
        int want_rc;
        const char* want;
    };
    const Case cases[] = {
        {"C:\\data\\proj\\file.kvo", 1, 0, "file.kvo"},
        {"C:\\data\\proj\\file.kvo", 0, 0, "proj\\file.kvo"},
        {"/home/u/file.kvo", 1, 0, "file.kvo"},
        {"/home/u/file.kvo", 0, 0, "u/file.kvo"},
        {"file.kvo", 1, -1, ""},
        {"/file.kvo", 1, -1, ""},  // a separator in the first character is not seen
        {"a/file.kvo", 0, -1, ""},
        {"a/b\\c", 2, -1, ""},
        {"", 1, 0, ""},
        {"dir/", 1, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[64] = "junk";
        EXPECT_EQ(path_last_components(c.path, buf, c.count, sizeof buf), c.want_rc) << c.path;
        EXPECT_STREQ(buf, c.want) << c.path << " count " << c.count;
        if (c.count != 1) continue;
        // The same text inside the path, null where none is copied.
        const char* in = path_last_component_in(c.path);
        if (c.want_rc == 0 && *c.path) {
            ASSERT_NE(in, nullptr) << c.path;
            EXPECT_STREQ(in, c.want) << c.path;
            EXPECT_TRUE(in > c.path && in <= c.path + std::strlen(c.path)) << c.path;
        } else {
            EXPECT_EQ(in, nullptr) << c.path;
        }
    }
    EXPECT_EQ(path_last_component_in(nullptr), nullptr);
    // A small buffer receives whole characters only.
    char small[6];
    EXPECT_EQ(path_last_components("x/äää", small, 1, sizeof small), 0);
    EXPECT_STREQ(small, "ää");
}

TEST(StringUtilsTest, NoflatAndMarkerTable) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"Door (NOFLAT) NOFLAT", "Door  NOFLAT"},
        {"Noflat shelf", " shelf"},
        {"a (noflat) b NOFLAT", "a  b NOFLAT"},  // bracketed forms come first
        {"x noflat NOFLAT", "x noflat "},        // upper case before lower case
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        string_strip_noflat(buf);
        EXPECT_STREQ(buf, c.want) << c.in;
    }

    EXPECT_STREQ(string_remove_marker_char("$Sh$elf$"), "Shelf");
    EXPECT_STREQ(string_remove_marker_char(""), "");
    // Any length passes whole.
    std::string longname(3000, 'x');
    for (std::size_t i = 0; i < longname.size(); i += 7) longname[i] = '$';
    const std::string got = string_remove_marker_char(longname.c_str());
    EXPECT_EQ(got.find('$'), std::string::npos);
    EXPECT_EQ(got.size(), 3000u - (3000u + 6) / 7);
}

TEST(StringUtilsTest, BoundedCopiesKeepWholeCharacters) {
    const std::string ascii(40, 'a');
    char buf[64];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(string_copy_bounded(buf, ascii.c_str(), 30), 30);
    EXPECT_EQ(std::strlen(buf), 29u);
    EXPECT_EQ(buf[30], 'z');  // nothing written beyond size

    // Bytes 29 and 30 (1-based) form one character.
    const std::string split = std::string(28, 'a') + "\xC3\xA4" + std::string(10, 'b');
    EXPECT_EQ(string_copy_bounded(buf, split.c_str(), 30), 30);
    EXPECT_EQ(std::strlen(buf), 28u);
    EXPECT_EQ(buf[29], '\0');  // the last byte is always cleared

    // Three-byte characters: 20 bytes room (size 21) hold six of them.
    const std::string euro = "€€€€€€€€";
    EXPECT_EQ(string_copy_bounded(buf, euro.c_str(), 21), 21);
    EXPECT_EQ(std::strlen(buf), 18u);

    // A text of exactly size - 1 bytes fits whole, a stray lead byte at its
    // end included (it counts as one character).
    const std::string stray = std::string(28, 'a') + "\xE2";
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(string_copy_bounded(buf, stray.c_str(), 30), 30);
    EXPECT_EQ(std::string(buf), stray);
    EXPECT_EQ(buf[30], 'z');

    std::strcpy(buf, "keep");
    string_copy_bounded(buf, nullptr, 10);
    EXPECT_STREQ(buf, "keep");

    char* end = string_copy_chars(buf, "äbc€d", 4);
    EXPECT_STREQ(buf, "äbc€");
    EXPECT_EQ(end, buf + std::strlen("äbc€"));
    EXPECT_EQ(*end, '\0');
    end = string_copy_chars(buf, "ab", 9);
    EXPECT_STREQ(buf, "ab");
}

TEST(StringUtilsTest, SearchesAndSeparators) {
    EXPECT_EQ(string_find_pos("Schrank", "ran"), 4);
    EXPECT_EQ(string_find_pos("Schrank", ""), 0);
    EXPECT_EQ(string_find_pos("Schrank", "x"), 0);
    EXPECT_EQ(string_find_pos(nullptr, "x"), 0);

    // The default separator is "_§_" in UTF-8.
    EXPECT_EQ(std::strlen(kStringDefaultSeparator), 4u);
    EXPECT_EQ(string_find_separator_in("#", "Side_§_12"), 5);
    // A name holding both: the Document's separator wins.
    EXPECT_EQ(string_find_separator_in("#", "Side_§_1#12"), 10);
    EXPECT_EQ(string_find_separator_in("", "Side_§_12"), 5);
    EXPECT_EQ(string_find_separator_in(nullptr, "Side_§_12"), 5);
    EXPECT_EQ(string_find_separator_in("#", "Side 12"), 0);
    const char* p = "x";
    EXPECT_EQ(string_passthrough(p), p);
}

TEST(StringUtilsTest, StaticResults) {
    // By character: ß has no single upper-case character and stays.
    EXPECT_STREQ(string_upper_static("grüße, schrank ä€"), "GRÜßE, SCHRANK Ä€");
    EXPECT_STREQ(string_upper_static("abc äöü ñ привет"), "ABC ÄÖÜ Ñ ПРИВЕТ");
    EXPECT_STREQ(string_upper_static(""), "");
    EXPECT_STREQ(string_upper_static("\xFF"
                                     "a"),
                 "\xFF"
                 "A");  // a stray byte stays

    EXPECT_STREQ(string_trim_static(" \t x y \r\n"), "x y");
    EXPECT_STREQ(string_trim_static("   "), "");
    EXPECT_STREQ(string_trim_static(""), "");

    EXPECT_STREQ(string_font_name_or_default(""), "Arial");
    EXPECT_STREQ(string_font_name_or_default(nullptr), "Arial");
    EXPECT_STREQ(string_font_name_or_default("Courier New"), "Courier New");
    const std::string long_face = std::string(30, 'f') + "ä";
    EXPECT_EQ(std::strlen(string_font_name_or_default(long_face.c_str())), 30u);

    std::string blanks = "   \tx y";
    string_strip_leading_blanks(blanks.data());
    EXPECT_STREQ(blanks.c_str(), "\tx y");
    std::string huge = std::string(5000, ' ') + "end";
    string_strip_leading_blanks(huge.data());
    EXPECT_STREQ(huge.c_str(), "end");
}

}  // namespace KV_FILE_ID
