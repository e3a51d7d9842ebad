// The common file and folder dialogs' platform side: a scripted mode for
// tests, in which a dialog takes the next queued answer instead of being
// shown (and what it would have shown is recorded), and the translation of
// the viewer's filter entries into Qt's name filters. The dialogs
// themselves are QFileDialogs built by their callers. Prefix
// platform_file_dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One filter entry: its display text, "Project (*.kvo)", and its patterns,
// "*.kvo" (several separated by ';').
struct PlatformFileFilter {
    std::string text;
    std::string patterns;
};

// What a file or folder dialog shows.
struct PlatformFileDialogSpec {
    bool save = false;
    bool multiple = false;  // open several existing files
    bool folder = false;    // choose an existing folder
    std::string title;
    std::string start_folder;
    std::string initial_name;
    std::vector<PlatformFileFilter> filters;
};

// The name filter Qt is handed for an entry: the text up to its pattern
// list, then every pattern in lower and in upper case ("*" for "*.*"), so
// that files named on other systems and files without an extension show.
std::string platform_qt_name_filter(const PlatformFileFilter& filter);

// In scripted mode: records `spec`, takes the next queued answer into
// *paths and returns 1 when it names at least one path, 0 for a cancelled
// dialog (an empty answer or an empty queue). -1 when not scripted: the
// caller shows its dialog.
int platform_file_dialog_scripted_take(const PlatformFileDialogSpec& spec,
                                       std::vector<std::string>* paths);
// Whether a dialog can be shown at all (a widget application runs).
bool platform_file_dialog_can_show();

// ---- test support -------------------------------------------------------
// Scripted mode on or off; switching clears the queue and the record.
void platform_file_dialog_set_scripted(bool on);
// Queues the answer of the next dialog: a path, or "" for Cancel.
void platform_file_dialog_queue_answer(std::string path);
// Queues an answer of several paths (a multiple selection); empty: Cancel.
void platform_file_dialog_queue_answers(std::vector<std::string> paths);
// The number of dialogs shown in scripted mode since it was switched on.
int platform_file_dialog_shown_count();
// What the last scripted dialog would have shown.
const PlatformFileDialogSpec& platform_file_dialog_last();
