/*
 * Gives each test program a sandbox folder made with mkdtemp in the system temp folder, then
 * points HOME, the XDG folders and both registry hive files inside it, so that the tests read and
 * write settings only there. kv_test_env_init must run before any test: it sets g_sandbox, which
 * kv_test_sandbox and kv_test_fresh_dir build on. It also appends a GoogleTest listener that
 * scripts message boxes again at every suite start. kv_test_env_cleanup removes the whole sandbox
 * at exit.
 */
#include "test_env.h"

#include "platform/message_box.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kvtest {

namespace {
// Set once by kv_test_env_init; every path this file hands out lies under it.
std::string g_sandbox;

class FreshMessageBoxes : public testing::EmptyTestEventListener {
    // Runs before each suite of the program, so a suite that changed the message-box mode does not
    // pass it on to the next one.
    void OnTestSuiteStart(const testing::TestSuite&) override {
        platform_message_box_set_scripted(true);
    }
};
}  // namespace

const std::string& kv_test_sandbox() {
    return g_sandbox;
}

std::string kv_test_fresh_dir(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(g_sandbox) / name;
    // Removing first gives an empty folder even when an earlier test left files under the same
    // name.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

CurrentFolderScope::CurrentFolderScope(const std::string& folder)
    : previous_(std::filesystem::current_path().string()) {
    // previous_ is taken in the initializer, before this change, so the destructor can go back to
    // it.
    std::filesystem::current_path(folder);
}

CurrentFolderScope::~CurrentFolderScope() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the previous folder no
    // longer exists.
    std::filesystem::current_path(previous_, ec);
}

void kv_test_env_init() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it gets the string's own writable buffer
    // and tmpl then holds the created folder's path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create the test sandbox");
    g_sandbox = tmpl;
    const std::string home = g_sandbox + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_DIRS", (g_sandbox + "/share").c_str(), 1);
    unsetenv("HOME22");
    platform_reg_set_file(RegHive::CurrentUser, g_sandbox + "/registry/user.reg");
    platform_reg_set_file(RegHive::LocalMachine, g_sandbox + "/registry/machine.reg");
    platform_message_box_set_scripted(true);
    // GoogleTest takes ownership of an appended listener and deletes it, so no delete is needed
    // here.
    testing::UnitTest::GetInstance()->listeners().Append(new FreshMessageBoxes);
}

void kv_test_env_cleanup() {
    // Nothing is removed when init never set the sandbox.
    if (!g_sandbox.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_sandbox, ec);
    }
}

}  // namespace kvtest
