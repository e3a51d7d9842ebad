// The prompt line and typed values: the texts commands talk to the user
// with, and the reading of what the user types. Four prompt texts with a
// fixed priority (the first non-empty one of 1, 2, 3, 4 shows in the main
// frame's prompt line), the menu title text and the selection prompt, the
// command-input edit, one typed line read in an input context, the parser
// that turns it into lengths, and the loops that ask until the values are
// valid. Plain functions on process-wide buffers; texts are UTF-8 and their
// limits count characters. Prefix input_. UI thread only.
#pragma once

#include <string>

struct Document;

// ---- prompt texts (each setter or clearer shows the chosen text) ---------------------------
// A text of 256 characters or more, or a null text, empties that prompt.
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
// The current prompt text 1, 2 or 4 ("" when clear).
const char* input_prompt_text(int which);

// ---- menu title and selection prompt (80 characters each, never shown) -----------------
// Longer texts are cut at a whole character. The _id forms take the text
// of a string-table id; input_set_edit_default_id answers the stored text.
void input_set_edit_default(const char* text);
const char* input_set_edit_default_id(int id);
const char* input_edit_default();
void input_set_selection_prompt(const char* text);
void input_set_selection_prompt_id(int id);
const char* input_selection_prompt();

// ---- the command-input edit -----------------------------------------------------------------
// The viewer's frame has no command-input edit: the texts are only kept
// (input_edit_text), and reading the edit back gives "". A null text does
// nothing; the _selected forms also select the whole text.
void input_set_edit_text(const char* text);
void input_set_edit_text_id(int id);
void input_set_edit_text_selected(const char* text);
void input_clear_edit_text();
void input_clear_edit_text_selected();
// Reads at most 128 characters of the edit's text into a buffer of this
// module and answers it.
const char* input_read_edit_text();
// The text last given to the edit, and whether it was selected.
const char* input_edit_text();
int input_edit_text_selected();

// ---- the prompts of a command run over a waiting one ------------------------------------------
// Prompt texts 1 to 3 and the command-input edit's text with its selection.
struct InputPromptTexts {
    std::string prompts[3];
    std::string edit;
    bool edit_selected = false;
};
// Sets the shown prompt texts 1 to 3 and the edit's text aside and empties
// them, so that a command starting over a waiting one shows only its own.
InputPromptTexts input_prompts_set_aside();
// Shows texts set aside again, once the command run over them has ended.
void input_prompts_put_back(const InputPromptTexts& texts);

// ---- typed values ---------------------------------------------------------------------------
// Reads one typed line in an input context of its own (kind 2): 1 with the
// line in out (size bytes with the terminator; a line that does not fit
// gives ""), committed to the input history; 0 when cancelled (the abort
// flag is then 1). An accept without text keeps waiting.
int input_read_line(const char* prompt, const char* preset, char* out, int size);
// Parses up to n comma-separated lengths (units, feet and inches,
// arithmetic) of the text into out[0..n-1]. An empty field is 0 with
// empty_is_zero 1, else it repeats the value before (0 for the first); the
// values after the last field are filled the same way. A non-zero commit
// puts the whole text into the input history. 0 on success; 1 for an empty
// line, more than n fields or a field that is no length, with out untouched.
int input_parse_values(Document* doc, const char* text, double* out, int n, int empty_is_zero,
                       int commit);
// The number of fields the last parse handled.
int input_parsed_value_count();
// Asks (prompt and preset each time) until n values parse or the user
// cancels: 0, or -1 when cancelled. keep_repeats 1 repeats the value
// before into empty and missing fields, 0 makes them 0.
int input_ask_values(Document* doc, double* out, const char* prompt, const char* preset,
                     int keep_repeats, int n);
// One double, one int, three ints (cut toward zero); empty and missing
// fields are 0. -1 when the user cancelled (nothing stored), else 0.
int input_ask_double(Document* doc, double* out, const char* prompt, const char* preset);
int input_ask_int(Document* doc, int* out, const char* prompt, const char* preset);
int input_ask_three_ints(Document* doc, int* out1, int* out2, int* out3, const char* prompt,
                         const char* preset);

// ---- the shown-text log (tests) -----------------------------------------------------------
// Every text shown (which 1: the prompt line, 2: the edit), oldest first,
// numbered from 1; "" out of range. Reset empties both logs.
int input_shown_text_count(int which);
const char* input_shown_text(int which, int i);
void input_shown_texts_reset();
