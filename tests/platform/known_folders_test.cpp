// Known folders follow the XDG variables; the temporary folder is TEMP, then
// the system's, then TMP.
#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace KV_FILE_ID {

// Saves a variable's value, or its absence, when built and puts it back when destroyed, so each
// test leaves the process environment as it found it. One guard is needed for each variable a test
// changes.
struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    explicit EnvGuard(const char* n) : name(n), old(platform_getenv(n)) {}
    ~EnvGuard() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(KnownFoldersTest, XdgFolders) {
    EnvGuard g1("XDG_DATA_HOME"), g2("XDG_STATE_HOME"), g3("XDG_DATA_DIRS");
    setenv("XDG_DATA_HOME", "/x/data/", 1);
    setenv("XDG_STATE_HOME", "/x/state", 1);
    setenv("XDG_DATA_DIRS", "/x/shared:/y", 1);
    // The trailing slash of "/x/data/" does not come back in the answer.
    EXPECT_EQ(platform_known_folder(KnownFolder::RoamingData), "/x/data");
    EXPECT_EQ(platform_known_folder(KnownFolder::LocalData), "/x/state");
    // Only the first entry of the colon-separated list is taken; "/y" is ignored.
    EXPECT_EQ(platform_known_folder(KnownFolder::ProgramData), "/x/shared");
    EXPECT_FALSE(platform_known_folder(KnownFolder::Documents).empty());
}

TEST(KnownFoldersTest, TempFolderOrder) {
    EnvGuard g1("TEMP"), g2("TMP"), g3("TMPDIR");
    setenv("TEMP", "/from/temp/", 1);
    setenv("TMP", "/from/tmp", 1);
    EXPECT_EQ(platform_temp_folder(), "/from/temp");
    unsetenv("TEMP");
    // With TEMP removed, TMPDIR is answered ahead of TMP, although TMP is still set.
    setenv("TMPDIR", "/from/system", 1);
    EXPECT_EQ(platform_temp_folder(), "/from/system");
    EXPECT_EQ(platform_getenv("TMP"), "/from/tmp");
    unsetenv("TMP");
    EXPECT_FALSE(platform_getenv("TMP").has_value());
}

}  // namespace KV_FILE_ID
