// The four prompt texts shown in the main frame's prompt pane (the first
// non-empty one, prompt text 1 first). Prefix input_prompt.
#pragma once

void input_prompt1_set(const char* text);
// The text of string-table id `id` in the current UI language.
void input_prompt1_set_id(int id);
void input_prompt1_clear();
void input_prompt2_set(const char* text);
void input_prompt2_clear();
void input_prompt3_set(const char* text);
void input_prompt3_clear();
const char* input_prompt3_text();
// A null text empties prompt text 4; it has no other clearer.
void input_prompt4_set(const char* text);
// The current prompt text 1 or 2 ("" when clear).
const char* input_prompt_text(int which);
// The menu title text (put back into the command input after a menu
// switch) and the selection prompt of the next part-tool command, 80
// characters each; neither is shown.
void input_set_edit_default(const char* text);
const char* input_edit_default();
void input_set_selection_prompt(const char* text);
const char* input_selection_prompt();
// The prompt line's edit window: shows a text / empties it / its text.
void input_set_edit_text(const char* text);
void input_clear_edit_text();
const char* input_edit_text();
// The texts shown so far (which 1: prompt text 1, 2: the edit window),
// oldest first, numbered from 1; "" out of range. Reset empties both logs.
int input_shown_text_count(int which);
const char* input_shown_text(int which, int i);
void input_shown_texts_reset();
