// A test whose program has started: the application object with its main
// frame, English texts, message boxes scripted, and the command line the
// test gives. Ends the program after the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "platform/message_box.h"
#include "platform/registry.h"

class StartedApp : public testing::Test {
protected:
    // The command line after the program's name (a project to open).
    virtual std::vector<std::string> command_line() const { return {}; }
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        app_ = std::make_unique<CDovudApp>(command_line());
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->main_window();
    }
    void TearDown() override {
        app_->ExitInstance();
        app_.reset();
    }

    std::unique_ptr<CDovudApp> app_;
    Ui2MainFrame* frame_ = nullptr;
};
