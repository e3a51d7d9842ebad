// A journal of calls into stand-ins of modules that are not built yet: each
// notes its name (and an argument), so tests can check which calls a
// caller made and in which order. Prefix call_journal_.
#pragma once

#include <string>
#include <vector>

void call_journal_note(const char* name, int value = 0);
// The entries noted so far as "name value", oldest first; clears the journal.
std::vector<std::string> call_journal_take();
