// The application object and the main frame, in process: start-up with
// command-line arguments, the three main-window modes, the frame's details;
// and the viewer program itself started with -quit.
// The container header first: Qt defines "slots" as a keyword.
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/dialog_bars.h"
#include "shell/dovud_app.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "shell/toolbars.h"
#include "app/message_boxes.h"
#include "app/script_program.h"
#include "app/input_context.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "partslist/attribute_registry.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window_message.h"
#include "views/proj_display.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// An empty project as the writer writes it.
std::string make_project(const std::string& name) {
    // The project goes into a directory named after it, and the returned path is that directory
    // plus the name; FirstPlainArgumentOpensTheProject relies on this when it rebuilds the path
    // from folder 0 and the bare name.
    const std::string path = kv_test_fresh_dir("projects_" + name) + "/" + name;
    auto doc = std::make_unique<Document>();
    // A nonzero result from the writer fails the calling test through EXPECT, but the path is
    // still returned and the caller goes on with it.
    EXPECT_EQ(projfile_write_project_body(doc.get(), path.c_str()), 0);
    // The document is cleared before the unique_ptr destroys it on return.
    doc_clear(doc.get());
    return path;
}

// The zeroed 260-byte buffer gives an empty string if nothing is written into it; the second
// argument is 0 here, as opposed to the 1 that Startup::SetUp uses to set the folder.
std::string folder_zero() {
    char folder[260] = {};
    ui2_remembered_directory(folder, 0, 0);
    return folder;
}

// Each test builds its own CDovudApp through start and ends it through stop; TearDown calls stop,
// so an app left running by an early ASSERT return is still exited.
class Startup : public testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        // English user interface.
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        // Folder 0 is put back to "/" before every test, so one test can see it unchanged after a
        // failed open and another can see it move to the project's directory.
        char empty[260] = "/";
        ui2_remembered_directory(empty, 1, 0);  // folder 0 starts as "/"
    }
    void TearDown() override { stop(); }

    // A previous app is replaced without ExitInstance, so loops must call stop between starts; a
    // failing InitInstance is reported, but its main window pointer is still returned.
    Ui2MainFrame* start(std::vector<std::string> args) {
        app_ = std::make_unique<CDovudApp>(std::move(args));
        EXPECT_TRUE(app_->InitInstance());
        return app_->main_window();
    }
    // This does nothing when no app exists, so the explicit stop calls inside loops and the one in
    // TearDown do not clash; ExitInstance always runs before the object is destroyed.
    void stop() {
        if (!app_) return;
        app_->ExitInstance();
        app_.reset();
    }
    static std::string title(Ui2MainFrame* f) { return f->windowTitle().toStdString(); }

    // Null between stop and the next start.
    std::unique_ptr<CDovudApp> app_;
};

TEST_F(Startup, NoArgumentShowsTheUntitledProjectIn3DView) {
    Ui2MainFrame* f = start({});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ui2_main_frame(), f);
    EXPECT_EQ(title(f), "NEW.kvo - KAVRO Viewer");
    EXPECT_EQ(f->objectName(), "KAVRO_Ui2MainFrame");
    // Mode 1 is the 3D layout: proj view and its header bar visible, plot view, parts list and
    // plot header hidden.
    EXPECT_EQ(f->mode(), 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->proj_view()->isVisible());
    EXPECT_TRUE(f->header_bar()->isVisible());
    EXPECT_FALSE(f->plot_view()->isVisible());
    EXPECT_FALSE(f->parts_list()->isVisible());
    EXPECT_FALSE(f->header_bar_plot()->isVisible());
    EXPECT_EQ(f->pane()->objectName(), "KAVRO_Ui2PaneFirst");
    EXPECT_EQ(f->pane()->parentWidget(), f->centralWidget());
    EXPECT_EQ(f->proj_view()->parentWidget(), f->pane());
    // The 3D view fills the pane exactly.
    EXPECT_EQ(f->proj_view()->size(), f->pane()->size());
    // The 3D header bar stands over the pane.
    EXPECT_EQ(f->header_bar()->parentWidget(), f->centralWidget());
    // geometry().bottom() is the last row inside the bar, so bottom()+1 is the first row below it;
    // for a bar at y 0 with height 30, bottom is 29 and the pane must start at 30, with no gap and
    // no overlap.
    EXPECT_EQ(f->header_bar()->geometry().bottom() + 1, f->pane()->y());
    EXPECT_TRUE(app_->recent_files().empty());

    // An empty file name leaves the product name alone.
    doc_set_file_name(&theDocument, "", "");
    // The title is recomputed explicitly after the name change.
    ui2_update_main_title(&theDocument);
    EXPECT_EQ(title(f), "KAVRO Viewer");
}

// The 3D view's picture is read through the window system: a view whose
// context does not fit its native window draws where nothing is shown, and
// the screen stays black.
TEST_F(Startup, The3DViewsBackgroundReachesTheScreen) {
    Ui2MainFrame* f = start({});
    ASSERT_NE(f, nullptr);
    Ogl2ProjDisplay* view = f->proj_display();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    // The wait ends only after at least one paint with a pending mask of zero, so the grab below
    // does not catch the view before it has drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->paint_count() > 0 && view->pending_mask() == 0; }, 60000));

    // The background's corners: 0 bottom left, 1 bottom right, 2 top right,
    // 3 top left.
    const double* bg = theDocument.settings.background;
    // Corner i's three doubles in 0..1 become 8-bit channels by rounding, so 0.5 gives
    // lround(127.5) = 128.
    const auto corner = [&](int i) {
        return qRgb(int(std::lround(bg[3 * i] * 255)), int(std::lround(bg[3 * i + 1] * 255)),
                    int(std::lround(bg[3 * i + 2] * 255)));
    };
    // qRgb sets the alpha byte, so it is masked off and only the colour is checked against black.
    ASSERT_NE(corner(3) & 0xffffff, 0u) << "the test needs a background that is not black";
    // Each channel may differ by up to 8 between the stored colour and the grabbed pixel.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    QRgb top_left = 0, bottom_right = 0;
    // The grab reads the native window from the screen, not the view's own buffer. The pixel 3 in
    // from the top left and the one 4 in from the bottom right (the last index is width-1) are
    // compared with corners 3 and 1, and a shot under 10 pixels counts as not shown yet.
    const auto shown = [&] {
        const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
        if (shot.width() < 10 || shot.height() < 10) return false;
        top_left = shot.pixel(3, 3);
        bottom_right = shot.pixel(shot.width() - 4, shot.height() - 4);
        return near(top_left, corner(3)) && near(bottom_right, corner(1));
    };
    // The check is retried until it matches or 60 seconds pass; on failure the last sampled pixels
    // are printed in hex beside the expected corners.
    EXPECT_TRUE(QTest::qWaitFor(shown, 60000))
        << std::hex << "top left " << top_left << " (background " << corner(3) << "), bottom right "
        << bottom_right << " (background " << corner(1) << ")";
}

TEST_F(Startup, FirstPlainArgumentOpensTheProject) {
    const std::string path = make_project("sample.kvo");
    Ui2MainFrame* f = start({path});
    EXPECT_EQ(title(f), "sample.kvo - KAVRO Viewer");
    // Folder 0 must come back with a trailing separator, since joining it with the bare file name
    // has to give the full path again.
    EXPECT_EQ(folder_zero() + "sample.kvo", path);
}

// What the screen shows while a project named on the command line is read:
// the frame is on the screen with its 3D view drawn, and the title says which
// file is being opened.
struct SeenDuringRead {
    // Each call overwrites the other fields, so after start they hold what the last call saw.
    int calls = 0;
    std::string title;
    bool frame_exposed = false;
    int view_paints = 0;
};

void look_at_the_frame(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       void* user) {
    // The last announcement of the start comes from the read.
    auto* seen = static_cast<SeenDuringRead*>(user);
    ++seen->calls;
    Ui2MainFrame* f = ui2_main_frame();
    // A call made before a main frame exists is counted but records nothing.
    if (!f) return;
    seen->title = f->windowTitle().toStdString();
    // Exposure needs a native window handle; a frame without one counts as not exposed.
    seen->frame_exposed = f->windowHandle() && f->windowHandle()->isExposed();
    seen->view_paints = f->proj_display() ? f->proj_display()->paint_count() : 0;
}

TEST_F(Startup, TheFrameIsDrawnAndTitledBeforeTheProjectIsRead) {
    const std::string path = make_project("large.kvo");
    SeenDuringRead seen;
    // The observer is added before start so that it sees the kDocNewContents notices sent while
    // the argument is read; a negative result means it was not added.
    ASSERT_GE(doc_observer_add(0, 0, 0, kDocNewContents, 0, look_at_the_frame, &seen), 0);
    Ui2MainFrame* f = start({path});
    // It is removed right after start because seen lives on this stack, and later notices, such as
    // those while the fixture stops the app, must not reach it.
    doc_observer_remove(0, 0, 0, kDocNewContents, 0, look_at_the_frame, &seen);
    ASSERT_GT(seen.calls, 0);
    // The last call saw the temporary "Opening" title, while the title once start returns names
    // the file alone.
    EXPECT_EQ(seen.title, "Opening large.kvo... - KAVRO Viewer");
    EXPECT_TRUE(seen.frame_exposed);
    EXPECT_GT(seen.view_paints, 0);
    EXPECT_EQ(title(f), "large.kvo - KAVRO Viewer");
}

TEST_F(Startup, OnlyTheFirstArgumentCanNameTheProject) {
    const std::string path = make_project("kitchen.kvo");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool opened;
    };
    // A -p before the path keeps the path from being the first argument, so nothing opens; options
    // after the path leave it first. A missing file in first place also keeps the real path in
    // second place from opening.
    const Case cases[] = {
        {"-p first", {"-p", path}, false},
        {"-p after", {path, "-p"}, true},
        {"-PT after", {path, "-PT"}, true},
        {"absolute path", {path}, true},
        {"second plain argument", {"/no/such/a.kvo", path}, false},
    };
    for (const Case& c : cases) {
        Ui2MainFrame* f = start(c.args);
        // Comparing the title with the opened one gives a bool per case, which must equal opened;
        // the title is printed on mismatch.
        EXPECT_EQ(title(f) == "kitchen.kvo - KAVRO Viewer", c.opened) << c.what << ": " << title(f);
        // Each case has its own app, stopped before the next start.
        stop();
    }
}

TEST_F(Startup, MissingFileOpensNothingAndKeepsFolderZero) {
    Ui2MainFrame* f = start({kv_test_sandbox() + "/missing/none.kvo"});
    EXPECT_EQ(title(f), "NEW.kvo - KAVRO Viewer");
    // The failed open leaves folder 0 at the "/" that SetUp wrote.
    EXPECT_EQ(folder_zero(), "/");
}

TEST_F(Startup, QuitOptionEndsTheMainLoopWithZero) {
    // The option is accepted in all three spellings listed: with a dash or a slash and in
    // different letter cases.
    for (const char* quit : {"-quit", "/QUIT", "-Quit"}) {
        start({quit});
        // For each of them Run returns 0 and ends the main loop without waiting for the user.
        EXPECT_EQ(app_->Run(), 0) << quit;
        stop();
    }
}

TEST_F(Startup, ClosingTheFrameEndsTheMainLoop) {
    Ui2MainFrame* f = start({});
    f->OnCommand(57665);  // exit
    EXPECT_EQ(app_->Run(), 0);
    // By the time Run returns the frame is hidden; f is still read here before TearDown stops the
    // app.
    EXPECT_FALSE(f->isVisible());
}

// Start-up registers the part attributes with the captions of the UI
// language; the exit frees the registry, so a second start registers anew.
TEST_F(Startup, PartAttributesLiveFromStartToExit) {
    for (int run = 0; run < 2; ++run) {
        start({});
        const PartAttributes::Attribute* weight = pl_find_attribute("SL035");
        ASSERT_NE(weight, nullptr) << run;
        // The caption is English because SetUp writes LangID 9.
        EXPECT_EQ(weight->caption(), "Weight");
        EXPECT_EQ(weight->id(), 8);
        stop();
        // After stop the lookup gives null, on both runs.
        EXPECT_EQ(pl_find_attribute("SL035"), nullptr) << run;
    }
}

TEST_F(Startup, ShowMainViewSwitchesModes) {
    Ui2MainFrame* f = start({});
    // Mode 2 shows the plot view with its own header bar and hides the 3D view, its header bar and
    // the parts list.
    f->ShowMainView(2);
    EXPECT_EQ(f->mode(), 2);
    EXPECT_TRUE(f->plot_view()->isVisible());
    EXPECT_TRUE(f->header_bar_plot()->isVisible());
    EXPECT_FALSE(f->proj_view()->isVisible());
    EXPECT_FALSE(f->header_bar()->isVisible());
    EXPECT_FALSE(f->parts_list()->isVisible());
    EXPECT_EQ(ui2_is_plot_mode(), 1);

    // Mode 3 shows the parts list alone, with neither header bar.
    f->ShowMainView(3);
    EXPECT_TRUE(f->parts_list()->isVisible());
    EXPECT_FALSE(f->plot_view()->isVisible());
    EXPECT_FALSE(f->proj_view()->isVisible());
    EXPECT_FALSE(f->header_bar()->isVisible());
    EXPECT_FALSE(f->header_bar_plot()->isVisible());
    EXPECT_EQ(ui2_is_list_mode(), 1);

    // Going back to mode 1 restores the layout seen right after start.
    f->ShowMainView(1);
    EXPECT_TRUE(f->proj_view()->isVisible());
    EXPECT_TRUE(f->header_bar()->isVisible());
    EXPECT_FALSE(f->parts_list()->isVisible());
    EXPECT_FALSE(f->plot_view()->isVisible());
    EXPECT_FALSE(f->header_bar_plot()->isVisible());
    EXPECT_EQ(ui2_main_view_mode(f), 1);
}

TEST_F(Startup, FileWatchNoticesReloadOnlyOnChange) {
    Ui2MainFrame* f = start({});
    // The count before posting is the baseline, since start-up may already hold some live texts.
    const int live = platform_message_live_texts();
    platform_post_message_text(f, kMsgWatchMaterialLibrary, 1, "/tmp/lib.kvm");
    platform_post_message_text(f, kMsgWatchTexture, 2, "/tmp/wood.jpg");
    platform_post_message_text(f, kMsgWatchBackgroundImage, 3, "");
    // Each post carries its own path text, so three posts raise the count by three until they are
    // handled.
    EXPECT_EQ(platform_message_live_texts(), live + 3);
    QCoreApplication::sendPostedEvents(f);
    // Handling the first notice of each watch reloads nothing.
    EXPECT_EQ(f->reloads(), 0);
    EXPECT_EQ(platform_message_live_texts(), live);  // every path freed
    // The texture is posted again with the same path but with 3 in place of 2, and that change
    // alone causes exactly one reload.
    platform_post_message_text(f, kMsgWatchTexture, 3, "/tmp/wood.jpg");
    QCoreApplication::sendPostedEvents(f);
    EXPECT_EQ(f->reloads(), 1);
    // The second texture message's text is freed as well.
    EXPECT_EQ(platform_message_live_texts(), live);
}

// Reads the system clipboard, which every program on the display shares:
// the suite runs alone (tests/CMakeLists.txt).
class StartupClipboard : public Startup {};

TEST_F(StartupClipboard, TakesTextButNoEmptyText) {
    start({});
    QGuiApplication::clipboard()->setText("before");
    // An empty text and a null one both give -4 and leave the clipboard as it was.
    EXPECT_EQ(ui2_copy_text_to_clipboard(""), -4);
    EXPECT_EQ(ui2_copy_text_to_clipboard(nullptr), -4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(ui2_copy_text_to_clipboard("part 7"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "part 7");
}

// Keys and buttons become accept and cancel events of the current input
// context; without one they reach the windows as usual.
TEST_F(Startup, KeysAndButtonsBecomeInputEventsInsideAContext) {
    Ui2MainFrame* f = start({});
    QWidget* view = f->proj_view();
    // A line edit inside the view lets one case send the same right release to an edit instead of
    // to the view.
    auto* edit = new QLineEdit(view);
    // sendEvent delivers synchronously, so the context holds its pending event as soon as send
    // returns.
    const auto key = [](QWidget* w, int k, Qt::KeyboardModifiers m) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(w, &e);
    };
    const auto release = [](QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers m) {
        // The release carries no buttons still held, at 5,5 in both local and window coordinates.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), b, Qt::NoButton, m);
        QCoreApplication::sendEvent(w, &e);
    };
    struct Case {
        const char* what;
        std::function<void()> send;
        int64_t kind;  // 0: nothing posted
        int code;
        int modifiers;
    };
    // Mind the modifiers each case expects: Shift counts as 2 on Enter but is not recorded on
    // Escape, Ctrl counts as 1 on a middle release, and Ctrl+Enter posts nothing at all.
    const Case cases[] = {
        {"Enter", [&] { key(view, Qt::Key_Return, Qt::NoModifier); }, kInputEventAccept, 2, 0},
        {"Shift+Enter", [&] { key(view, Qt::Key_Enter, Qt::ShiftModifier); }, kInputEventAccept, 2,
         2},
        {"Ctrl+Enter", [&] { key(view, Qt::Key_Return, Qt::ControlModifier); }, 0, 0, 0},
        {"Esc with Shift", [&] { key(view, Qt::Key_Escape, Qt::ShiftModifier); }, kInputEventCancel,
         512, 0},
        {"middle release", [&] { release(view, Qt::MiddleButton, Qt::ControlModifier); },
         kInputEventAccept, 1, 1},
        {"right release", [&] { release(view, Qt::RightButton, Qt::NoModifier); },
         kInputEventCancel, 256, 0},
        {"right release in an edit", [&] { release(edit, Qt::RightButton, Qt::NoModifier); }, 0, 0,
         0},
        {"back button", [&] { release(view, Qt::BackButton, Qt::NoModifier); }, kInputEventCancel,
         512, 0},
        {"forward button", [&] { release(view, Qt::ForwardButton, Qt::NoModifier); },
         kInputEventAccept, 2, 0},
    };
    for (const Case& c : cases) {
        // A fresh context is pushed for each case and popped after it, so one case's event cannot
        // carry over into the next.
        InputContext ctx;
        ui2_push_input_context(1, &ctx);
        c.send();
        EXPECT_EQ(ctx.pending_event.kind, c.kind) << c.what;
        EXPECT_EQ(ctx.pending_event.code, c.code) << c.what;
        EXPECT_EQ(ctx.pending_event.modifiers, c.modifiers) << c.what;
        ui2_pop_input_context();
    }
    // Without a context nothing is posted and the frame stays.
    key(view, Qt::Key_Escape, Qt::NoModifier);
    // Every push was popped, so no context is current.
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(Startup, RecentFilesKeepSevenAndAreHandedOut) {
    start({});
    // Nine adds into a list kept at seven push out the two oldest, and the newest comes first.
    for (int i = 1; i <= 9; ++i) app_->add_recent_file("/p/" + std::to_string(i) + ".kvo");
    ASSERT_EQ(app_->recent_files().size(), 7u);
    EXPECT_EQ(app_->recent_files().front(), "/p/9.kvo");
    char path[260] = "x";
    // Index 7 is one past the last of seven entries: the call gives -1 and empties the buffer.
    EXPECT_EQ(ui2_recent_file_path(7, path), -1);
    EXPECT_STREQ(path, "");
    // Index 1 is the second newest entry, /p/8.kvo.
    EXPECT_EQ(ui2_recent_file_path(1, path), 0);
    EXPECT_STREQ(path, "/p/8.kvo");
    // Handing an entry out leaves it in place: only an open moves it.
    EXPECT_EQ(app_->recent_files().size(), 7u);
    EXPECT_EQ(app_->recent_files()[1], "/p/8.kvo");
}

TEST(MainFrame, CommandIconSizeFollowsTheResolution) {
    struct Case {
        int dpi;
        bool small;
        int size;
    };
    // Without small, the size is 32 up to 119 dpi, 48 from 120 through 144 and 64 at 192; with
    // small it is 16, 32, 36 and 48 at 96, 120, 144 and 192. 119 and 120 bracket the first step.
    const Case cases[] = {{96, false, 32},  {119, false, 32}, {120, false, 48}, {143, false, 48},
                          {144, false, 48}, {192, false, 64}, {96, true, 16},   {120, true, 32},
                          {144, true, 36},  {192, true, 48}};
    for (const Case& c : cases)
        EXPECT_EQ(Ui2MainFrame::command_icon_size_for(c.dpi, c.small), c.size) << c.dpi << c.small;
}

// ---- the program itself -------------------------------------------------------------

int run_viewer(const QStringList& args) {
    // The program is looked for one directory above the test binary's own.
    const QString program = QCoreApplication::applicationDirPath() + "/../kavro-viewer";
    QProcess p;
    // Its output goes straight into the test's own output, so its messages show in the test log.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    // A run over two minutes is killed and reported as -1000, and an abnormal exit gives -2000, so
    // neither case can pass for exit code 0.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1000;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2000;
}

// With KV_REPORT_TIMES set the program reports its first picture and the
// end of its main loop (what the start-up benchmark times); "-quit" then
// waits for that picture.
TEST(ViewerProgram, ReportsItsFirstFrameAndItsEnd) {
    const std::string path = make_project("timed.kvo");
    const QString program = QCoreApplication::applicationDirPath() + "/../kavro-viewer";
    // Unlike run_viewer, this process keeps the default separate channels, so its standard error
    // can be read back after it exits.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_REPORT_TIMES", "1");
    p.setProcessEnvironment(env);
    p.start(program, {QString::fromStdString(path), "-quit"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The lambda finds "kavro-viewer: <what> " in standard error and parses the rest of that line
    // as a number; a missing report gives -1, which fails the checks below.
    const auto reported = [&](const QString& what) {
        const QString key = "kavro-viewer: " + what + " ";
        const qsizetype at = err.indexOf(key);
        if (at < 0) return -1LL;
        return err.mid(at + key.size()).section('\n', 0, 0).toLongLong();
    };
    const long long first = reported("first-frame");
    const long long closed = reported("windows-closed");
    EXPECT_GT(first, 0) << err.toStdString();
    // The windows-closed report must come no earlier than first-frame.
    EXPECT_GE(closed, first) << err.toStdString();
}

TEST(ViewerProgram, QuitOptionExitsWithZero) {
    const std::string path = make_project("sample.kvo");
    // Without a project, with one followed by /QUIT, and with -PT before -quit, the program exits
    // with 0 each time.
    EXPECT_EQ(run_viewer({"-quit"}), 0);
    EXPECT_EQ(run_viewer({QString::fromStdString(path), "/QUIT"}), 0);
    EXPECT_EQ(run_viewer({"-PT", "-quit"}), 0);
}

}  // namespace KV_FILE_ID
