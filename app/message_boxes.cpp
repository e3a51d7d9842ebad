// Message boxes, questions, the do-not-show-again store and the clipboard
// (see message_boxes.h).
#include "app/message_boxes.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/services_used.h"
#include "foundation/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"

namespace {

// Title of every box in this file that is not given one, including the questions and the recorded
// do-not-show box.
constexpr std::string_view kTitle = "KAVRO";

// One message id's entry: suppressed is 1 when the message is not to be shown again, 0 when it is
// stored as shown.
struct DontShowEntry {
    int id;
    unsigned char suppressed;
};
// Searched front to back by id, so each id is kept at most once as long as entries come through
// ui2_set_dont_show; a read replaces the whole store.
std::vector<DontShowEntry> g_store;

// The first `max` bytes of `text`, never ending inside a UTF-8 sequence.
std::string cut(std::string_view text, size_t max) {
    // A text that fits is returned whole; only longer texts are cut.
    if (text.size() <= max) return std::string(text);
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

// The shell's own dialogs are shown outside scripted mode when there is a
// window system; otherwise the platform's recorded boxes stand for them.
bool shows_dialogs() {
    // A QCoreApplication that is not a QApplication has no widgets, so the recorded platform box
    // is used there as well.
    return !platform_message_box_scripted() &&
           qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string with_question_sign(std::string_view text) {
    // Cut to 509 bytes first, so the two bytes of " ?" bring the text to at most 511.
    std::string t = cut(text, 509);
    if (t.find('?') == std::string::npos) t += " ?";
    return t;
}

}  // namespace

void ui2_message_box_titled(std::string_view text, std::string_view title) {
    platform_message_box(text, title, MB_OK);
}

void ui2_message_box(std::string_view text) {
    ui2_message_box_titled(text, kTitle);
}

void ui2_message_box_id(int id) {
    ui2_message_box(string_load_resource(id, nullptr, 0));
}

int ui2_question_box(std::string_view text, int kind) {
    // MB_ICONQUESTION is added to either button set.
    const unsigned buttons = kind == 2 ? MB_YESNOCANCEL : MB_YESNO;
    switch (platform_message_box(text, kTitle, buttons | MB_ICONQUESTION)) {
        case IDYES:
            return 1;
        case IDNO:
            return 0;
        // Cancel, a closed box and any other answer all give 2.
        default:
            return 2;
    }
}

int ui2_question_box_with_mark(std::string_view text) {
    // An all-blank or empty text leaves t empty, and the question then reads just "?".
    const size_t first = text.find_first_not_of(" \t");
    std::string t;
    if (first != std::string_view::npos) {
        const size_t last = text.find_last_not_of(" \t");
        // Cut to 126 bytes, so the appended '?' keeps the text at 127 at most.
        t = cut(text.substr(first, last - first + 1), 126);
    }
    if (t.empty() || t.back() != '?') t += '?';
    return ui2_question_box(t, 2);
}

int ui2_yes_no_question(std::string_view text) {
    // Cleared before asking, so no earlier cancel is left standing whatever the answer.
    ui2_abort_flag(0);
    return platform_message_box(with_question_sign(text), kTitle, MB_YESNO) == IDYES ? 1 : 0;
}

int ui2_yes_no_all_question(std::string_view text) {
    ui2_abort_flag(0);
    // The dialog gives its own answer codes; the switch below maps the recorded box onto the same
    // codes.
    if (shows_dialogs()) return dlg_yes_no_all_question(with_question_sign(text).c_str());
    // Scripted: the box is recorded and answers as the dialog does; "Yes,
    // all" comes as answer 42.
    switch (
        platform_message_box(with_question_sign(text), kTitle, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            return 1;
        case IDNO:
            // No answers 7 here, unlike the 0 of ui2_question_box.
            return 7;
        case 42:
            return 42;
        default:
            return 2;
    }
}

// ---- do-not-show-again store ------------------------------------------------------

int ui2_dont_show_state(int id) {
    for (const DontShowEntry& e : g_store)
        if (e.id == id) return e.suppressed ? 1 : 0;
    return -1;
}

int ui2_dont_show_count() {
    return static_cast<int>(g_store.size());
}

// An existing id is updated to either flag, so a stored id can be switched back to shown.
void ui2_set_dont_show(int id, int flag) {
    for (DontShowEntry& e : g_store) {
        if (e.id == id) {
            e.suppressed = flag ? 1 : 0;
            return;
        }
    }
    // Flag 0 for an unknown id adds nothing and leaves the count unchanged.
    if (flag == 1) g_store.push_back({id, 1});
}

void ui2_clear_dont_show_store() {
    g_store.clear();
    // Also gives back the vector's memory, not just its entries.
    g_store.shrink_to_fit();
}

int ui2_read_dont_show_store(void* app, const char* section) {
    Ui2Profile* p = app ? static_cast<Ui2Profile*>(app) : ui2_current_profile();
    char name[260];
    // With section "S" the profile section is "S\dont_show_message"; a null section gives
    // "\dont_show_message".
    std::snprintf(name, sizeof name, "%s\\dont_show_message", section ? section : "");
    // A missing count reads as 0, which still clears the store below.
    const int count = p->get_int(name, "Anzahl", 0);
    g_store.clear();
    char key[32];
    for (int i = 0; i < count; ++i) {
        // Entry i is stored as the pair of keys "i.Id" and "i.Wert", counted from 0.
        std::snprintf(key, sizeof key, "%d.Id", i);
        const int id = p->get_int(name, key, 0);
        std::snprintf(key, sizeof key, "%d.Wert", i);
        const int value = p->get_int(name, key, 0);
        // Any nonzero stored value counts as suppressed.
        g_store.push_back({id, static_cast<unsigned char>(value != 0)});
    }
    return count;
}

void ui2_message_with_dont_show_again(int id) {
    // Stored as shown (0) or absent (-1) both show the message.
    if (ui2_dont_show_state(id) == 1) return;
    if (shows_dialogs()) {
        // The tick counts however the message was left.
        int dont_show = 0;
        dlg_message_dont_show_again(id, &dont_show);
        ui2_set_dont_show(id, dont_show);
        return;
    }
    // The check box label comes from the string table like the message; the box's answer is
    // ignored and only the tick is recorded.
    bool checked = false;
    platform_message_box_with_check(string_load_resource(id, nullptr, 0), kTitle, MB_OK,
                                    string_load_resource(24840, nullptr, 0), &checked);
    ui2_set_dont_show(id, checked ? 1 : 0);
}

// ---- clipboard ------------------------------------------------------------------------

int ui2_copy_text_to_clipboard(const char* text) {
    // The window is checked before the text, so a null text with no main window gives -2, not -4.
    if (ui2_main_window() == nullptr) return -2;
    if (text == nullptr || *text == '\0') return -4;
    const int rc = platform_clipboard_set_text(text);
    // Every platform result other than the two named ones becomes -3.
    if (rc == kClipboardOk) return 0;
    if (rc == kClipboardNoApplication) return -2;
    return -3;
}

// ---- prompt-line texts --------------------------------------------------------------------

// The two texts live with the prompt texts of the input module: one buffer
// each.
const char* ui2_menu_title_text() {
    // Returns the input module's buffer itself, not a copy; it changes when that module sets a new
    // default.
    return input_edit_default();
}
const char* ui2_command_caption_text() {
    return input_selection_prompt();
}
void ui2_clear_menu_title_text() {
    // Empties the shared edit default that ui2_menu_title_text returns.
    input_set_edit_default("");
}
