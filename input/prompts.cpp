// Prompt texts: kept here until the main frame's prompt pane shows them.
#include "input/prompts.h"

#include "foundation/string_utils.h"
#include "model/services_used.h"

#include <cstring>

namespace {

char g_prompt[2][257];

void set(int which, const char* text) {
    string_copy_bounded(g_prompt[which], text ? text : "", 257);
}

}  // namespace

void input_prompt1_set(const char* text) { set(0, text); }
void input_prompt1_clear() { g_prompt[0][0] = '\0'; }
void input_prompt2_set(const char* text) { set(1, text); }
void input_prompt2_clear() { g_prompt[1][0] = '\0'; }

const char* input_prompt_text(int which) { return which == 2 ? g_prompt[1] : g_prompt[0]; }
