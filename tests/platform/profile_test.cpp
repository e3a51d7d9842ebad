// The application profile answers every read with the caller's default and
// drops every write.
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

TEST(ProfileTest, ReadsAnswerTheDefaultAndWritesAreDropped) {
    // The two getters answer the names that were given to the binding.
    platform_profile_bind("Velmora", "KAVRO22.0");
    EXPECT_EQ(platform_profile_company(), "Velmora");
    EXPECT_EQ(platform_profile_name(), "KAVRO22.0");

    struct Case {
        const char* section;
        const char* key;
        int value;
    } cases[] = {
        {"DovudFrame", "AxoAlpha", 23},
        {"DovudApp", "imperial_style", 1},
        {"Dimension_data", "", -5},
    };
    // Each write answers true, yet a read of the same section and key right after it still answers
    // the caller's default. This holds for int, string and double alike, and the empty key of the
    // last case behaves the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(platform_profile_write_int(c.section, c.key, c.value + 100));
        EXPECT_TRUE(platform_profile_write_string(c.section, c.key, "written"));
        EXPECT_EQ(platform_profile_get_int(c.section, c.key, c.value), c.value);
        EXPECT_EQ(platform_profile_get_string(c.section, c.key, "dflt"), "dflt");
        EXPECT_DOUBLE_EQ(platform_profile_get_double(c.section, c.key, 0.5), 0.5);
    }
    // Binary values differ only in the read: it answers false and leaves the output string as it
    // was.
    const char blob[] = {1, 2, 3};
    EXPECT_TRUE(platform_profile_write_binary("LayFlat", "blob", blob, sizeof blob));
    std::string out = "untouched";
    EXPECT_FALSE(platform_profile_get_binary("LayFlat", "blob", &out));
    EXPECT_EQ(out, "untouched");
}

}  // namespace KV_FILE_ID
