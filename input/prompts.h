// The four prompt texts shown in the main frame's prompt pane (the first
// non-empty one, prompt text 1 first). Prefix input_prompt.
#pragma once

void input_prompt1_set(const char* text);
void input_prompt1_clear();
void input_prompt2_set(const char* text);
void input_prompt2_clear();
// The current prompt text 1 or 2 ("" when clear).
const char* input_prompt_text(int which);
