// The four prompt texts shown in the main frame's prompt pane (the first
// non-empty one, prompt text 1 first). Prefix input_prompt.
#pragma once

void input_prompt1_set(const char* text);
void input_prompt1_clear();
void input_prompt2_set(const char* text);
void input_prompt2_clear();
// The current prompt text 1 or 2 ("" when clear).
const char* input_prompt_text(int which);
// The prompt line's edit window: shows a text / empties it / its text.
void input_set_edit_text(const char* text);
void input_clear_edit_text();
const char* input_edit_text();
// The texts shown so far (which 1: prompt text 1, 2: the edit window),
// oldest first, numbered from 1; "" out of range. Reset empties both logs.
int input_shown_text_count(int which);
const char* input_shown_text(int which, int i);
void input_shown_texts_reset();
