// The common file dialogs: one function for opening and saving, one that
// chooses a folder, and a scripted mode for tests in which each dialog takes
// the next queued answer (a path, or empty for Cancel) and an empty queue
// cancels. Without a GUI application every dialog is cancelled. Prefixes
// platform_file_dialog, platform_folder_dialog.
#pragma once

#include <string>
#include <string_view>

// Shows a file dialog (save: a save dialog, else an open dialog for an
// existing file) starting in `folder`, with a filter such as
// "Projects (*.kvo)". True and the chosen path in *path, or false.
bool platform_file_dialog(bool save, std::string_view title, std::string_view folder,
                          std::string_view filter, std::string* path);

// Shows a dialog that chooses an existing folder, starting in `folder`.
// True and the chosen folder in *path, or false. Scripted like the file
// dialogs (from the same queue).
bool platform_folder_dialog(std::string_view title, std::string_view folder, std::string* path);

// ---- test support -------------------------------------------------------
// Scripted mode on or off; switching clears the queue.
void platform_file_dialog_set_scripted(bool on);
// Queues the answer of the next dialog: a path, or "" for Cancel.
void platform_file_dialog_queue_answer(std::string path);
// The number of dialogs shown in scripted mode since it was switched on.
int platform_file_dialog_shown_count();
