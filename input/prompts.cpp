// Prompt texts, the menu title and selection prompt, and the command-input
// edit (see prompts.h). The chosen prompt text goes to the main frame's
// prompt line; the frame has no command-input edit, so its texts are kept
// here and reading it back gives "".
#include "input/prompts.h"

#include <array>
#include <cstring>
#include <deque>
#include <string>

#include "app/services_used.h"
#include "input/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/window_text.h"
#include "projectfile/services_used.h"

namespace {

// A UTF-8 character takes at most four bytes.
constexpr int kBytesPerCharacter = 4;

// A text buffer of `chars` characters, the terminator among them.
template <int chars>
struct TextBuffer {
    std::array<char, (chars - 1) * kBytesPerCharacter + 1> bytes{};
    char* data() { return bytes.data(); }
    const char* c_str() const { return bytes.data(); }
    void clear() { bytes[0] = '\0'; }
};

int character_count(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// The whole text when it fits, else empty: a prompt is never shown cut.
template <int chars>
void copy_whole_or_empty(TextBuffer<chars>* buffer, const char* text) {
    buffer->clear();
    if (!text || character_count(text) >= chars) return;
    std::memcpy(buffer->data(), text, std::strlen(text) + 1);
}

// The first chars - 1 characters of the text.
template <int chars>
void copy_cut(TextBuffer<chars>* buffer, const char* text) {
    buffer->clear();
    if (!text) return;
    const char* p = text;
    for (int n = 0; *p; ++p) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && ++n == chars) break;
    }
    const auto bytes = static_cast<size_t>(p - text);
    std::memcpy(buffer->data(), text, bytes);
    buffer->data()[bytes] = '\0';
}

TextBuffer<256> g_prompts[4];
TextBuffer<80> g_edit_default;
TextBuffer<80> g_selection_prompt;
TextBuffer<128> g_read_back;
std::string g_edit_text;  // what the edit was given last
bool g_edit_selected = false;

// The texts shown, oldest first; the oldest drop out beyond this many.
constexpr size_t kShownLogLength = 1000;
std::deque<std::string> g_shown[2];

void log_shown(int which, const char* text) {
    auto& log = g_shown[which];
    if (log.size() == kShownLogLength) log.pop_front();
    log.emplace_back(text);
}

// The first non-empty prompt text of 1, 2, 3, 4 (else "") into the frame's
// prompt line.
void show() {
    const char* chosen = "";
    for (const auto& p : g_prompts) {
        if (p.c_str()[0] != '\0') {
            chosen = p.c_str();
            break;
        }
    }
    log_shown(0, chosen);
    if (WindowHandle line = ui2_prompt_window()) platform_window_set_text(line, chosen);
}

void set_prompt(int index, const char* text) {
    copy_whole_or_empty(&g_prompts[index], text);
    show();
}

void set_edit(const char* text, bool selected) {
    g_edit_text = text;
    g_edit_selected = selected;
    log_shown(1, text);
    if (WindowHandle edit = ui2_prompt_edit_window()) {
        platform_window_set_text(edit, text);
        if (selected) platform_window_select_all(edit);
    }
}

}  // namespace

// ---- prompt texts ----------------------------------------------------------------------------

void input_prompt1_set(const char* text) {
    set_prompt(0, text);
}
void input_prompt1_set_id(int id) {
    set_prompt(0, string_load_resource(id, nullptr, 0));
}
void input_prompt1_clear() {
    set_prompt(0, "");
}
void input_prompt2_set(const char* text) {
    set_prompt(1, text);
}
void input_prompt2_clear() {
    set_prompt(1, "");
}
void input_prompt3_set(const char* text) {
    set_prompt(2, text);
}
void input_prompt3_clear() {
    set_prompt(2, "");
}
const char* input_prompt3_text() {
    return g_prompts[2].c_str();
}
void input_prompt4_set(const char* text) {
    set_prompt(3, text);
}

const char* input_prompt_text(int which) {
    if (which == 4) return g_prompts[3].c_str();
    return which == 2 ? g_prompts[1].c_str() : g_prompts[0].c_str();
}

// ---- menu title and selection prompt ---------------------------------------------------------

void input_set_edit_default(const char* text) {
    copy_cut(&g_edit_default, text ? text : "");
}
const char* input_set_edit_default_id(int id) {
    input_set_edit_default(string_load_resource(id, nullptr, 0));
    return g_edit_default.c_str();
}
const char* input_edit_default() {
    return g_edit_default.c_str();
}
void input_set_selection_prompt(const char* text) {
    copy_cut(&g_selection_prompt, text ? text : "");
}
void input_set_selection_prompt_id(int id) {
    input_set_selection_prompt(string_load_resource(id, nullptr, 0));
}
const char* input_selection_prompt() {
    return g_selection_prompt.c_str();
}

// ---- the command-input edit ------------------------------------------------------------------

void input_set_edit_text(const char* text) {
    if (text) set_edit(text, false);
}
void input_set_edit_text_id(int id) {
    input_set_edit_text(string_load_resource(id, nullptr, 0));
}
void input_set_edit_text_selected(const char* text) {
    if (text) set_edit(text, true);
}
void input_clear_edit_text() {
    g_edit_text.clear();
    g_edit_selected = false;
    if (WindowHandle edit = ui2_prompt_edit_window()) platform_window_set_text(edit, "");
}
void input_clear_edit_text_selected() {
    input_clear_edit_text();
    g_edit_selected = true;
    if (WindowHandle edit = ui2_prompt_edit_window()) platform_window_select_all(edit);
}

const char* input_read_edit_text() {
    g_read_back.clear();
    if (WindowHandle edit = ui2_prompt_edit_window()) {
        std::string text(g_read_back.bytes.size(), '\0');
        if (platform_window_get_text(edit, text.data(), static_cast<int>(text.size())) > 0)
            copy_cut(&g_read_back, text.c_str());
    }
    return g_read_back.c_str();
}

const char* input_edit_text() {
    return g_edit_text.c_str();
}
int input_edit_text_selected() {
    return g_edit_selected ? 1 : 0;
}

// ---- the prompts of a command run over a waiting one ----------------------------------------

InputPromptTexts input_prompts_set_aside() {
    InputPromptTexts texts;
    for (int i = 0; i < 3; ++i) texts.prompts[i] = g_prompts[i].c_str();
    texts.edit = g_edit_text;
    texts.edit_selected = g_edit_selected;
    for (int i = 0; i < 3; ++i) g_prompts[i].clear();
    show();
    input_clear_edit_text();
    return texts;
}

void input_prompts_put_back(const InputPromptTexts& texts) {
    for (int i = 0; i < 3; ++i) copy_whole_or_empty(&g_prompts[i], texts.prompts[i].c_str());
    show();
    if (texts.edit.empty() && !texts.edit_selected)
        input_clear_edit_text();
    else
        set_edit(texts.edit.c_str(), texts.edit_selected);
}

// ---- the shown-text log ----------------------------------------------------------------------

int input_shown_text_count(int which) {
    return static_cast<int>(g_shown[which == 2 ? 1 : 0].size());
}

const char* input_shown_text(int which, int i) {
    const auto& log = g_shown[which == 2 ? 1 : 0];
    if (i < 1 || i > static_cast<int>(log.size())) return "";
    return log[static_cast<size_t>(i - 1)].c_str();
}

void input_shown_texts_reset() {
    for (auto& log : g_shown) {
        log.clear();
        log.shrink_to_fit();
    }
}
