// The application object: starts the viewer in a fixed order, runs the main
// loop (deferred commands before the next event, our own quit event), turns
// a few keys and buttons into accept and cancel events of the input
// contexts, reads the command line and ends every module in order.
// It uses the program's QApplication (one must exist). Prefix ui2_.
#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"

class Ui2MainFrame;
class ProjfileReadAhead;
struct Document;

class CDovudApp : public QObject, public Ui2Profile {
public:
    // `args` are the arguments after the program name.
    explicit CDovudApp(std::vector<std::string> args);
    ~CDovudApp() override;

    // Start-up; false ends the program (without ExitInstance).
    bool InitInstance();
    // The main loop until our quit event; answers its exit code.
    int Run();
    // Shut-down; answers the exit code.
    int ExitInstance();

    Ui2MainFrame* main_window() const { return frame_; }
    const std::vector<std::string>& recent_files() const { return recent_; }
    // Puts the project's full path (path_full) at the front of the list.
    void add_recent_file(const std::string& path);
    std::vector<std::string>& recent_files_mutable() { return recent_; }
    // "-quit" while timings are reported: the quit waits for the first picture.
    void quit_after_first_frame() { quit_after_first_frame_ = true; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reports the first picture of the 3D view after the start.
    void watch_first_frame();
    // A typed character for the command-input edit; true when it went there.
    bool type_into_command_input(QObject* watched, const QString& text);

    std::vector<std::string> args_;
    // The project of the command line, read while the windows are set up.
    std::unique_ptr<ProjfileReadAhead> read_ahead_;
    std::vector<std::string> recent_;  // at most 7 entries
    Ui2MainFrame* frame_ = nullptr;
    bool quit_ = false;
    bool quit_after_first_frame_ = false;
    int exit_code_ = 0;
};

// The one application object while it exists, else null.
CDovudApp* ui2_app();
// Posts our quit event; the main loop ends when it takes it.
void ui2_post_quit(int exit_code);
// Walks the arguments: options -p, -pt and -quit (also with '/': "/quit");
// a plain first argument is a project file to open, with what `ahead` read
// of it. The start, which calls it, has readied the heap for that project.
void ui2_parse_command_line(const std::vector<std::string>& args,
                            ProjfileReadAhead* ahead = nullptr);
// Copies recent-file entry n (0-based) into buffer (260 bytes); 0, or -1
// with "" when there is no such entry. The list stays as it is.
int ui2_recent_file_path(int n, char* buffer);
// The path, made full, moves to the front of the list; nothing without the
// application.
void ui2_add_recent_file(const char* path);
int einmalige_kavro_initialisierungen(Document* doc);
void kavro_initialisierungen_mit_window(Document* doc);
Document* ui2_reset_document_start_state(Document* doc);
void ui2_module_cleanup(Document* doc);
// The application's lock count: each live drop target holds one. The
// unlock that reaches 0 wakes the main loop.
void ui2_app_lock();
void ui2_app_unlock();
int ui2_app_lock_count();
