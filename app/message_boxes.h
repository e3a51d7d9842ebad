// Message boxes, questions, the do-not-show-again store, the clipboard and
// the prompt-line texts of the application shell. Every box goes through
// the platform's one message-box function, titled "KAVRO" unless a title is
// given; tests script the answers there. Prefix ui2_.
#pragma once

#include <string_view>

// An OK box without icon.
void ui2_message_box_titled(std::string_view text, std::string_view title);
void ui2_message_box(std::string_view text);
// The text of string-table id `id` in the current UI language.
void ui2_message_box_id(int id);
// Kind 2: Yes/No/Cancel, else Yes/No; 1 Yes, 0 No, 2 anything else.
int ui2_question_box(std::string_view text, int kind);
// Yes/No/Cancel of the text trimmed of blanks, with "?" appended unless it
// already ends in one; answers as ui2_question_box.
int ui2_question_box_with_mark(std::string_view text);
// Yes/No of the text, " ?" appended when it holds no '?'; 1 Yes, else 0.
int ui2_yes_no_question(std::string_view text);
// Yes/No/All/Cancel: 1 Yes, 7 No, 42 Yes to all, 2 Cancel.
int ui2_yes_no_all_question(std::string_view text);

// ---- messages the user may suppress (for this run) ----------------------------------
// Shows text `id` with a "don't show again" box unless the id is suppressed;
// records the box's state for the id.
void ui2_message_with_dont_show_again(int id);
// Reads the store of section `section` through the profile (app null: the
// current profile); answers the count read.
int ui2_read_dont_show_store(void* app, const char* section);
void ui2_clear_dont_show_store();
// An existing entry takes the flag; a new id is added only with flag 1.
void ui2_set_dont_show(int id, int flag);
// 1 when the id is stored as suppressed, 0 when stored as shown, -1 when absent.
int ui2_dont_show_state(int id);
int ui2_dont_show_count();

// ---- clipboard -----------------------------------------------------------------------
// 0 done; -2 no application or main window; -3 the clipboard cannot be
// reached; -4 a null or empty text.
int ui2_copy_text_to_clipboard(const char* text);

// ---- prompt-line texts (80 characters each) ------------------------------------------
// The menu title text (put into the command input after a menu switch) and
// the selection prompt of the next part-tool command.
const char* ui2_menu_title_text();
const char* ui2_command_caption_text();
void ui2_clear_menu_title_text();
