// Four services of the shell that reach outside the program: the remembered
// folders (pre-filled from the folder file at start), the help files, the
// PDF manuals and the companion script program. Help files and manuals open
// in the desktop's own viewer: the desktop opener gets the file as its one
// argument, never a command line built from a text. Prefix ui2_, proc_.
#pragma once

#include <functional>
#include <string>
#include <vector>

// ---- remembered folders --------------------------------------------------------------
// Mode 1: stores the folder part of a non-empty `text` (with its trailing
// separator) in `slot` (0..52); other modes copy the slot into `text` (260
// bytes). Answers 0, or -1 for a slot out of range.
int ui2_remembered_directory(char* text, int mode, int slot);
// Puts back into `slot` a folder as it was read from it, an empty one
// included (a slot that was empty becomes empty again). 0, or -1 for a slot
// out of range or a folder that does not fit.
int ui2_restore_remembered_directory(const char* folder, int slot);
// Reads the folder file "kavro_paths_new.txt" of the local data folder (copied
// there when missing): "Version 1", the count n (1..53), then n lines whose
// folder parts fill slots 0..n-1 (a blank line leaves its slot empty). The
// slots are emptied once the header matched. 0 when the header matched (also
// for a count out of range); -1 for a missing or unreadable file or another
// header.
int ui2_read_remembered_directories();
// The same from a given file (tests).
int ui2_read_remembered_directories_from(const char* path);

// ---- help and manuals ------------------------------------------------------------------
// Opens the help file of the UI language, "kv_help_<code>.chm" of the shared
// program-data folder, else "kv_help_eng.chm". `id` 0 asks for the start
// page, any other id for its page; with `direct` 0 a non-zero id is first
// taken as an item number of the current menu and becomes that item's
// command (0 there: nothing is opened). An outside viewer cannot be given a
// page, so the file opens at its start. 1 when a viewer was started, else 0.
int ui2_show_help(int id, int direct);
// Opens the manual of a command (47282 the viewer's, 40049 the modeller's):
// the UI language's file first, then the other language's, then the path
// the machine's "DOVUD_PDF_Hilfedateipfad" value holds; tells the user when
// none exists or no viewer can be started. 1 when a viewer was started.
int ui2_open_manual(int command);
// Starts the desktop's opener with `path` as its one argument: 0 started; -1
// the file fails the access check (`access_mode` 4: readable); -2 no opener,
// or it cannot be started.
int ui2_open_pdf(const char* path, int access_mode);
// The German and English manual files of a command for a primary UI
// language (7 German, 25 Russian, ...), in the order they are tried; empty
// for a command without manuals.
std::vector<std::string> ui2_manual_files(int command, int primary_language);

// How a program is started: the program and its arguments; answers 1 when it
// started, -1 when not. Tests record the start instead of running anything;
// an empty function restores the real start.
using Ui2ProgramRunner =
    std::function<int(const std::string& program, const std::vector<std::string>& args)>;
void ui2_set_program_runner(Ui2ProgramRunner runner);

// ---- the script program -------------------------------------------------------------
// Flag 1 starts the script program "KAVRO-Script" from the program's folder
// under the roaming data, documents and program-data folders (the first one
// found); any other flag ends it. Answers whether the start or end succeeded.
bool proc_script_helper(int flag);
// The same start, searching the given folders (each with a trailing '/').
bool proc_script_helper_start_in(const std::vector<std::string>& folders);
// Whether `path` may be started: a regular executable file owned by the
// user or by root and writable by nobody else.
bool proc_script_helper_trusted(const std::string& path);
// Forgets the started program's handle at exit; the program runs on.
void proc_script_helper_release();
