// Opening a project: the open commands, the open procedure with its
// unsaved-changes question, the project lock and the read-only question.
// Prefix projfile_.
#pragma once

#include <string>

struct Document;
class ProjfileReadAhead;

// Command 57601: the file-open dialog, then the open procedure. Command
// 57616 + n: recent-file entry n. Command 43595: a given path. Each answers 1
// when the opened project holds only plot sheets (command 40415 was
// executed to show them), else 0.
int projfile_open_dialog_command(Document* doc);
int projfile_open_recent_command(Document* doc, int n);
int projfile_open_given_command(Document* doc, const char* path);

// The open procedure: protects unsaved changes (a cancelled question changes
// nothing) and opens the project, which replaces the open one only when it
// was read whole. 0 when the project was opened, else -1.
int projfile_open_project_command(Document* doc, const char* path, int keep_view);

// Locks and loads `path` into `doc` and brings file name, title, recent
// files and the modified flag up to date. -1 when the open was refused
// (read-only question answered No) or failed: a message box then says which
// file and why, and the open project stays as it was, with its name, path,
// lock and view (only when memory ran out while the project moved in is the
// Document a new empty project under the default name, without path, marked
// modified). Else the load's result, 0. What `ahead` read of `path` takes
// the place of the load's own read.
int projfile_open_project(Document* doc, const char* path, int keep_view,
                          ProjfileReadAhead* ahead = nullptr);

// The message of the last failed load or readability check of `path`: which
// file could not be opened and why, in the UI language. Empty when nothing
// failed.
std::string projfile_load_failure_text(const char* path);

// Locks (flag 1) or releases (flag 0) the open project file when locking is
// switched on (setting KVO_sperren). A lock request first releases a held
// lock. 0 on success or when there was nothing to do; -1 when the file
// cannot be opened for reading and writing, another viewer holds its lock,
// or its size cannot be queried. Linux locks are advisory: other programs
// are not kept from writing the file.
int Sperre_KVO(int flag, const char* path);
// Whether a project file is locked now (tests).
int projfile_lock_held();

// Adds a path to the recent-file list of the application object.
void projfile_add_recent_file(const char* path);

// 0 (nothing to ask, or No), 1 (Yes and the project was saved) or 2 (Cancel,
// the save dialog was cancelled, or the save failed).
int projfile_ask_save_changes(Document* doc);
// 1 (go on without saving), 2 (cancel) or 3 (saved).
int projfile_ask_save_changes_three_way(Document* doc);
