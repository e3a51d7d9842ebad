// Text conversion: UTF-8 <-> UTF-16 into the shared buffers, and the
// Windows code pages of fixed-length file fields.
#include "foundation/text_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace KV_FILE_ID {

std::u16string wide(const char16_t* w) {
    return w ? std::u16string(w) : std::u16string();
}

class TextCodecTest : public ::testing::Test {
protected:
    void TearDown() override { string_free_conversion_buffers(); }
};

TEST_F(TextCodecTest, WideBuffersStaticUpTo255AndHeapBeyond) {
    const std::string t255(255, 'a'), t256(256, 'b');
    const char16_t* s1 = string_to_wide_acp(t255.c_str(), -1);
    const char16_t* s2 = string_utf8_to_wide("x");
    EXPECT_EQ(s1, s2);  // both in the one static buffer
    const char16_t* h = string_to_wide_acp(t256.c_str(), -1);
    EXPECT_NE(h, s1);
    EXPECT_EQ(wide(h), std::u16string(256, u'b'));
    // The next call frees the heap buffer (ASan reports a leak otherwise,
    // and a use of it after this call).
    const char16_t* s3 = string_to_wide_acp(t255.c_str(), 255);
    EXPECT_EQ(s3, s1);
    EXPECT_EQ(wide(s3), std::u16string(255, u'a'));
    // Several heap results in a row free each other.
    for (int i = 0; i < 3; ++i) string_to_wide_acp(t256.c_str(), 300);
}

TEST_F(TextCodecTest, WideConversionsTable) {
    struct Case {
        const char* id;
        const char* text;
        int length;
        std::u16string want;
    };
    const Case cases[] = {
        {"ascii", "Schrank", -1, u"Schrank"},
        {"umlauts", "Grüße", -1, u"Grüße"},
        {"beyond the BMP", "a\xF0\x9F\x98\x80", -1, u"a\U0001F600"},
        {"length too small", "abcdef", 3, u""},
        {"length larger", "abc", 10, u"abc"},
        {"null", nullptr, -1, u""},
        {"malformed byte",
         "a\xFF"
         "b",
         -1, u"a\uFFFDb"},
        {"truncated sequence", "a\xE2\x82", -1, u"a\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wide(string_to_wide_acp(c.text, c.length)), c.want) << c.id;
    EXPECT_EQ(string_wide_length("Grüße€\xF0\x9F\x98\x80"), 8);
    EXPECT_EQ(string_wide_length(nullptr), 0);
}

TEST_F(TextCodecTest, NarrowConversionsShareOneResult) {
    EXPECT_STREQ(string_from_wide_acp(u"Grüße €"), "Grüße €");
    EXPECT_STREQ(string_wide_to_utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // An unpaired surrogate: "_" from the first, U+FFFD from the second.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_STREQ(string_from_wide_acp(lone), "a_b");
    EXPECT_STREQ(string_wide_to_utf8(lone),
                 "a\xEF\xBF\xBD"
                 "b");
    // One narrow buffer: the second result overwrites the first.
    const char* first = string_from_wide_acp(u"one");
    const char* second = string_wide_to_utf8(u"two");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "two");
    const std::u16string long_w(300, u'ä');
    EXPECT_EQ(std::strlen(string_from_wide_acp(long_w.c_str())), 600u);
    EXPECT_STREQ(string_from_wide_acp(nullptr), "");
}

TEST_F(TextCodecTest, GrowingBuffers) {
    EXPECT_EQ(wide(string_to_wide_static("Grüße", -1)), u"Grüße");
    EXPECT_EQ(wide(string_to_wide_static("Grüße", 3)), u"Gr");  // never half of ü
    EXPECT_EQ(wide(string_to_wide_static("ab", 10)), u"ab");
    EXPECT_EQ(string_to_wide_static(nullptr, 0), nullptr);
    EXPECT_STREQ(string_from_wide_static(u"Grüße", -1), "Grüße");
    EXPECT_STREQ(string_from_wide_static(u"Grüße", 3), "Grü");
    EXPECT_STREQ(string_from_wide_static(u"a\U0001F600", 2), "a");  // the pair stays whole
    EXPECT_EQ(string_from_wide_static(nullptr, 0), nullptr);
}

TEST_F(TextCodecTest, CodePagesTable) {
    EXPECT_EQ(text_codepage_for_language(1031), 1252);
    EXPECT_EQ(text_codepage_for_language(2070), 1252);
    EXPECT_EQ(text_codepage_for_language(1045), 1250);
    EXPECT_EQ(text_codepage_for_language(1049), 1251);
    EXPECT_EQ(text_codepage_for_language(1032), 1253);
    EXPECT_EQ(text_codepage_for_language(1037), 1255);
    EXPECT_EQ(text_codepage_for_language(1025), 1256);

    struct Case {
        const char* id;
        const char* text;
        int codepage;
        int width;
        const char* want_bytes;  // the field up to its terminator
        const char* want_back;   // read back into UTF-8
    };
    const Case cases[] = {
        {"1252 round trip", "Grüße § 5 €", 1252, 32,
         "Gr\xFC\xDF"
         "e \xA7 5 \x80",
         "Grüße § 5 €"},
        {"1251 round trip", "Привет", 1251, 32, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"1250 round trip", "Łódź", 1250, 32, "\xA3\xF3\x64\x9F", "Łódź"},
        {"not in 1252", "中x", 1252, 32, "_x", "_x"},
        {"cut to 5 bytes in 1252", "ääää", 1252, 5, "\xE4\xE4\xE4\xE4", "ääää"},
        {"cut to 4 bytes in 1252", "ääää", 1252, 4, "\xE4\xE4\xE4", "äää"},
        {"malformed UTF-8",
         "a\xFF"
         "b",
         1252, 8, "a_b", "a_b"},
        {"unknown code page is 1252", "ü", 437, 8, "\xFC", "ü"},
    };
    for (const Case& c : cases) {
        char field[40];
        std::memset(field, 'Z', sizeof field);
        const int n = text_to_codepage_field(c.text, c.codepage, field, c.width);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.want_bytes))) << c.id;
        EXPECT_EQ(std::string(field, static_cast<std::size_t>(n)), c.want_bytes) << c.id;
        for (int i = n; i < c.width; ++i) ASSERT_EQ(field[i], '\0') << c.id << " byte " << i;
        EXPECT_EQ(field[c.width], 'Z') << c.id;  // nothing beyond the field
        EXPECT_EQ(text_from_codepage_field(field, c.width, c.codepage), c.want_back) << c.id;
    }
    // A field without a terminator is read to its width only; a byte the
    // code page does not define becomes "_".
    const char raw[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(text_from_codepage_field(raw, 3, 1252), "abc");
    const char undefined[] = "\x81x";
    EXPECT_EQ(text_from_codepage_field(undefined, 2, 1252), "_x");
}

TEST_F(TextCodecTest, Utf8CutAndUtf16Fields) {
    EXPECT_EQ(text_cut_utf8("ääää", 5), "ää");
    EXPECT_EQ(text_cut_utf8("ääää", 4), "ää");
    EXPECT_EQ(text_cut_utf8("ääää", 3), "ä");
    EXPECT_EQ(text_cut_utf8("ab", 5), "ab");
    EXPECT_EQ(text_cut_utf8("€", 2), "");

    char field[12];
    std::memset(field, 'Z', sizeof field);
    EXPECT_EQ(text_to_utf16le_field("Aä€", field, 5), 3);
    EXPECT_EQ(std::string(field, 10), std::string("A\0\xE4\0\xAC\x20\0\0\0\0", 10));
    EXPECT_EQ(field[10], 'Z');
    EXPECT_EQ(text_from_utf16le_field(field, 5), "Aä€");
    // A surrogate pair is never cut in half.
    EXPECT_EQ(text_to_utf16le_field("a\xF0\x9F\x98\x80", field, 3), 1);
    EXPECT_EQ(text_from_utf16le_field(field, 3), "a");
}

}  // namespace KV_FILE_ID
