// Test environment shared by every test program: each program runs in a
// sandbox folder of its own, with the XDG folders, HOME22-free environment,
// and both registry hives pointed inside it, and message boxes scripted.
#pragma once

#include <string>

namespace kvtest {

// The sandbox folder of this test program (created at start, removed at exit).
const std::string& kv_test_sandbox();

// A fresh empty folder inside the sandbox, named after `name`; any earlier
// folder of that name is removed first. Returns its absolute path.
std::string kv_test_fresh_dir(const std::string& name);

// Makes `folder` the current folder for the rest of the scope, then goes
// back to the folder that was current before.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder);
    ~CurrentFolderScope();
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    std::string previous_;
};

// Set up the sandbox; called by the test mains before anything else. It
// also has GoogleTest start every test suite with message boxes scripted,
// no answer queued and none recorded, whatever the suite before it left,
// since a program runs many suites one after the other.
void kv_test_env_init();
// Remove the sandbox; called by the test mains at exit.
void kv_test_env_cleanup();

}  // namespace kvtest
