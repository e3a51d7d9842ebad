// Accelerator names for menu texts, tooltips and status texts (see
// command_images.h). The viewer installs no accelerators, so its list is
// empty and every text keeps its own.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"
#include "foundation/ui_texts.h"

namespace {

// Sorted by command once ui2_set_accelerator_list has run; the binary search in
// ui2_find_accelerator depends on that order.
std::vector<InputAccelerator> g_accelerators;

// Function keys F2..F23 as virtual keys.
bool is_function_key(const InputAccelerator& a) {
    return (a.flags & kAccelVirtKey) && a.key > 112 && a.key < 135;
}

// An entry with Control or Alt, or a function key, is named ahead of a command's other entries.
bool preferred(const InputAccelerator& a) {
    return (a.flags & (kAccelControl | kAccelAlt)) || is_function_key(a);
}

// The Qt key of an entry's key; 0 when none is known.
int qt_key(const InputAccelerator& a) {
    const int k = a.key;
    // A non-virtual key is a character code: any code from 1 to 0x10FFFF is upper-cased, so 'a' is
    // named as 'A'. Virtual digits and capitals pass unchanged, 0x70..0x87 map to consecutive Qt
    // function keys from F1 (0x71 gives F2), and the keys listed below map one by one.
    if (!(a.flags & kAccelVirtKey))
        return k > 0 && k < 0x110000 ? QChar::toUpper(static_cast<char32_t>(k)) : 0;
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) return k;
    if (k >= 0x70 && k <= 0x87) return Qt::Key_F1 + (k - 0x70);
    switch (k) {
        case 0x08:
            return Qt::Key_Backspace;
        case 0x09:
            return Qt::Key_Tab;
        case 0x0D:
            return Qt::Key_Return;
        case 0x1B:
            return Qt::Key_Escape;
        case 0x20:
            return Qt::Key_Space;
        case 0x21:
            return Qt::Key_PageUp;
        case 0x22:
            return Qt::Key_PageDown;
        case 0x23:
            return Qt::Key_End;
        case 0x24:
            return Qt::Key_Home;
        case 0x25:
            return Qt::Key_Left;
        case 0x26:
            return Qt::Key_Up;
        case 0x27:
            return Qt::Key_Right;
        case 0x28:
            return Qt::Key_Down;
        case 0x2D:
            return Qt::Key_Insert;
        case 0x2E:
            return Qt::Key_Delete;
        default:
            return 0;
    }
}

// Appends part to the NUL-terminated text held in a buffer of size bytes, cutting part short
// rather than writing past the end; nothing is written when size is zero or negative or the buffer
// is already full.
void append(char* text, int size, const std::string& part) {
    const size_t used = std::strlen(text);
    if (size <= 0 || used + 1 >= static_cast<size_t>(size)) return;
    const size_t room = static_cast<size_t>(size) - used - 1;
    size_t n = std::min(room, part.size());
    while (n > 0 && n < part.size() && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80) --n;
    std::memcpy(text + used, part.data(), n);
    text[used + n] = '\0';
}

// Rewrites every action text in the menu and its submenus as "text\tkey name"; an existing tab
// suffix is cut first, so repeated calls do not stack names, and an action without a nameable
// accelerator loses any old suffix.
void add_names(QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            add_names(a->menu());
            continue;
        }
        QString text = a->text();
        const qsizetype tab = text.indexOf('\t');
        if (tab >= 0) text.truncate(tab);
        if (const InputAccelerator* acc = ui2_find_accelerator(ui2_action_command(a))) {
            char name[256] = "";
            if (ui2_accelerator_key_name(acc, sizeof name, name) == 0)
                text += '\t' + QString::fromUtf8(name);
        }
        // The finished text is capped at 256 characters.
        a->setText(text.left(256));
    }
}

}  // namespace

void ui2_set_accelerator_list(const std::vector<InputAccelerator>& list) {
    g_accelerators = list;
    // stable_sort keeps entries of one command in list order, so among several preferred entries
    // the first one listed wins.
    std::stable_sort(
        g_accelerators.begin(), g_accelerators.end(),
        [](const InputAccelerator& a, const InputAccelerator& b) { return a.command < b.command; });
}

// Binary search for the first entry of the command, then a scan through its run for a preferred
// entry, falling back to the run's first entry; null when the command has no entry, which is every
// command while the list is empty.
const InputAccelerator* ui2_find_accelerator(int command) {
    const auto first =
        std::lower_bound(g_accelerators.begin(), g_accelerators.end(), command,
                         [](const InputAccelerator& a, int c) { return a.command < c; });
    if (first == g_accelerators.end() || first->command != command) return nullptr;
    for (auto it = first; it != g_accelerators.end() && it->command == command; ++it)
        if (preferred(*it)) return &*it;
    return &*first;
}

// Writes the modifiers, then the key name, onto text, which must already be NUL-terminated.
// Returns 0 on success, -2 for a null entry or buffer or an entry with no flags, and -3 for a key
// without a Qt name.
int ui2_accelerator_key_name(const InputAccelerator* entry, int size, char* text) {
    if (!entry || !text || entry->flags == 0) return -2;
    const int key = qt_key(*entry);
    if (key == 0) return -3;
    if (entry->flags & kAccelControl) append(text, size, "Ctrl+");
    if (entry->flags & kAccelAlt) append(text, size, "Alt+");
    if (entry->flags & kAccelShift) append(text, size, "Shift+");
    // NativeText gives the platform's own spelling of the key.
    const QString name = QKeySequence(key).toString(QKeySequence::NativeText);
    if (name.isEmpty()) return -3;
    append(text, size, name.toStdString());
    return 0;
}

void ui2_add_accelerator_names_to_menu(QMenu* menu) {
    add_names(menu);
}

void ui2_add_accelerator_names_to_menu_bar(QMenuBar* bar) {
    // Only top-level actions that open menus are visited; plain actions placed directly on the bar
    // keep their texts.
    if (!bar) return;
    for (QAction* a : bar->actions())
        if (a->menu()) add_names(a->menu());
}

namespace {

// " (" the key name ")" of a command's accelerator; empty without one.
QString accelerator_suffix(int command) {
    const InputAccelerator* acc = ui2_find_accelerator(command);
    char name[256] = "";
    if (!acc || ui2_accelerator_key_name(acc, sizeof name, name) != 0) return {};
    return " (" + QString::fromUtf8(name) + ")";
}

// The part of a command's prompt text: 0 the status text (before the '\n'),
// 1 the tooltip (after it; the whole text when it has none).
QString prompt_part(int text_id, int part) {
    const QString text = QString::fromUtf8(string_load_resource(text_id, nullptr, 0));
    const qsizetype cut = text.indexOf('\n');
    // Without a '\n', both parts are the whole text.
    if (cut < 0) return text;
    return part == 0 ? text.left(cut) : text.mid(cut + 1);
}

}  // namespace

QString ui2_tooltip_with_accelerator(int command, const QString& text) {
    // A tooltip holds at most 79 characters.
    return (text + accelerator_suffix(command)).left(79);
}

int ui2_command_prompt_id(int command) {
    // The About command's own text id is its menu text.
    return command == kCmdAbout ? 41777 : command;
}

QString ui2_command_tooltip(int command) {
    // The tooltip gets no accelerator suffix here; ui2_tooltip_with_accelerator adds one.
    return prompt_part(ui2_command_prompt_id(command), 1);
}

QString ui2_command_message_string(int command) {
    const QString text = prompt_part(ui2_command_prompt_id(command), 0);
    // An empty status text stays empty, so a suffix never stands alone.
    return text.isEmpty() ? text : text + accelerator_suffix(command);
}
