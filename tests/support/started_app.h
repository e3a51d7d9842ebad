// A test whose program has started: the application object with its main
// frame, English texts, message boxes scripted, and the command line the
// test gives. Ends the program after the test.
#pragma once

#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "views/proj_display.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace kvtest {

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
        // A set-up that stopped before the program started leaves no app.
        if (app_) app_->ExitInstance();
        app_.reset();
    }

    std::unique_ptr<CDovudApp> app_;
    Ui2MainFrame* frame_ = nullptr;
};

// A started program whose test looks at the 3D view.
class StartedAppInView : public StartedApp {
protected:
    // Resizes the main frame when a size is given and waits until its 3D view
    // is on the screen; false when there is no view or it never showed.
    bool show_view(int width = 0, int height = 0) {
        if (frame_ == nullptr) return false;
        if (width > 0 && height > 0) frame_->resize(width, height);
        view_ = frame_->proj_display();
        return view_ != nullptr && QTest::qWaitForWindowExposed(view_, 60000);
    }
    // What a frame must add to a height for its status bar, so that the view
    // gets the height asked for.
    int status_bar_height() const { return frame_->statusBar()->sizeHint().height(); }

    Ogl2ProjDisplay* view_ = nullptr;
};

// A started program on the project its test fixture wrote once for all its
// tests (a Fixture with `project`, the file's path, and `written`).
template <class Fixture>
class StartedAppOnFixture : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override { return {fixture().project}; }
    static const Fixture& fixture() {
        static Fixture f;
        return f;
    }
    void SetUp() override {
        ASSERT_TRUE(fixture().written) << "the fixture project was not written";
        StartedAppInView::SetUp();
    }
};

}  // namespace kvtest
