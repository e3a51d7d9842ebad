// The value-entry dialogs that ask for one number or one text with a
// prompt and a default (dlg_enter_number, dlg_enter_text; declared where
// their callers look for them, input/services_used.h). In the message
// boxes' scripted mode nothing is shown: each dialog takes the next queued
// answer (1 OK, 2 cancel; OK when none is queued) and, on OK, the next value
// or text queued here (the default when none is). Prefix dlg_value_entry_.
#pragma once

#include <string>
#include <vector>

int dlg_enter_number(const char* prompt, double* value);
int dlg_enter_text(const char* prompt, char* text, int size);

// ---- test support -------------------------------------------------------
void dlg_value_entry_queue_number(double value);
void dlg_value_entry_queue_text(const std::string& text);
// The prompts the dialogs were asked with, oldest first; cleared with the queues.
const std::vector<std::string>& dlg_value_entry_prompts();
void dlg_value_entry_clear();
