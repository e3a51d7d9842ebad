// The remembered folders and the companion script program. Prefix ui2_,
// proc_.
#pragma once

#include <string>
#include <vector>

// Mode 1: stores the folder part of a non-empty `text` (with its trailing
// separator) in `slot` (0..52); other modes copy the slot into `text` (260
// bytes). Answers 0, or -1 for a slot out of range.
int ui2_remembered_directory(char* text, int mode, int slot);
// Reads the folder file at start; -1 while no folder file is read.
int ui2_read_remembered_directories();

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
