// Prompt texts: kept here until the main frame's prompt pane shows them.
#include "input/prompts.h"

#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

char g_prompt[2][257];
char g_prompt3[257];
char g_prompt4[257];
char g_edit_default[81];
char g_selection_prompt[81];
char g_edit_text[257];
// Every text shown in prompt text 1 and in the edit window, oldest first,
// until the shown-text log is reset.
std::vector<std::string> g_shown[2];

void set(int which, const char* text) {
    string_copy_bounded(g_prompt[which], text ? text : "", 257);
    if (which == 0) g_shown[0].emplace_back(g_prompt[0]);
}

}  // namespace

void input_prompt1_set(const char* text) {
    set(0, text);
}
void input_prompt1_set_id(int id) {
    set(0, string_load_resource(id, nullptr, 0));
}
void input_prompt1_clear() {
    g_prompt[0][0] = '\0';
}
void input_prompt2_set(const char* text) {
    set(1, text);
}
void input_prompt2_clear() {
    g_prompt[1][0] = '\0';
}

void input_prompt3_set(const char* text) {
    string_copy_bounded(g_prompt3, text ? text : "", 257);
}
void input_prompt3_clear() {
    g_prompt3[0] = '\0';
}
const char* input_prompt3_text() {
    return g_prompt3;
}
void input_prompt4_set(const char* text) {
    string_copy_bounded(g_prompt4, text ? text : "", 257);
}

void input_set_edit_default(const char* text) {
    string_copy_bounded(g_edit_default, text ? text : "", 81);
}
const char* input_edit_default() {
    return g_edit_default;
}
void input_set_selection_prompt(const char* text) {
    string_copy_bounded(g_selection_prompt, text ? text : "", 81);
}
const char* input_selection_prompt() {
    return g_selection_prompt;
}

const char* input_prompt_text(int which) {
    return which == 2 ? g_prompt[1] : g_prompt[0];
}

void input_set_edit_text(const char* text) {
    string_copy_bounded(g_edit_text, text ? text : "", 257);
    g_shown[1].emplace_back(g_edit_text);
}

void input_clear_edit_text() {
    g_edit_text[0] = '\0';
}

const char* input_edit_text() {
    return g_edit_text;
}

int input_shown_text_count(int which) {
    return static_cast<int>(g_shown[which == 2 ? 1 : 0].size());
}

const char* input_shown_text(int which, int i) {
    const auto& log = g_shown[which == 2 ? 1 : 0];
    if (i < 1 || i > static_cast<int>(log.size())) return "";
    return log[static_cast<std::size_t>(i - 1)].c_str();
}

void input_shown_texts_reset() {
    for (auto& log : g_shown) {
        log.clear();
        log.shrink_to_fit();
    }
}
