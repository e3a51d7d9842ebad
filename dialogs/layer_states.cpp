// The layer states of the layer attributes dialog: the state combo with its
// new entry, switching, renaming, protection, deleting, the state files,
// the default layer file and the two Document switches edited in place.
// Everything works on the dialog's working copy; OK hands it to the
// Document, Cancel drops it (layer_attribute_dialog.cpp).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/message_boxes.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/layer_attribute_dialog.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "model/services_used.h"

namespace {

// Both the save dialog and the open dialog get these same two values, so state files are written
// and searched for alike.
constexpr int kFolderSlot = 26;
constexpr int kTextFiles = 13;

// At most 63 bytes, cut at a whole UTF-8 character.
std::string cut_name(const char* text) {
    char buffer[kLayerNameLength] = {};
    string_copy_bounded(buffer, text ? text : "", sizeof buffer);
    return buffer;
}

}  // namespace

// The text is cut to the name limit and checked only against the names of states 1..count; the
// combo's new entry is not a state.
std::string CLayerAttributeDlg::unique_state_name(const char* text) const {
    const auto taken = [this](const std::string& name) {
        for (int k = 1; k <= states_.count; ++k)
            if (name == states_.sets[k].name) return true;
        return false;
    };
    std::string name = cut_name(text);
    if (taken(name)) {
        // Suffixes ;1, ;2 ... are tried in turn and the first free one is taken: with "Plan" and
        // "Plan;1" taken, the result is "Plan;2".
        for (int n = 1;; ++n) {
            // The number stays whole: the text gives way when the name is long.
            // Appended, not ";" + ...: GCC 12 at -O3 warns falsely
            // (-Wrestrict) on a literal added to a temporary string.
            const std::string suffix = std::string(";").append(std::to_string(n));
            std::string base = name;
            // The base shrinks until base and suffix fit in kLayerNameLength - 1 bytes; each pass
            // drops a byte, then any trailing UTF-8 continuation bytes and the lead byte before
            // them, so no partial character is left.
            while (base.size() + suffix.size() > kLayerNameLength - 1) {
                base.pop_back();
                while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
                    base.pop_back();
                if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0)
                    base.pop_back();
            }
            if (!taken(base + suffix)) {
                name = base + suffix;
                break;
            }
        }
    }
    return string_trim_static(name.c_str());
}

void CLayerAttributeDlg::fill_state_combo() {
    // Holding busy while the combo is cleared and refilled makes the handlers that test busy()
    // ignore the changes this causes; the earlier value is restored afterwards.
    const int was_busy = busy();
    set_busy(1);
    state_combo_->clear();
    for (int k = 1; k <= states_.count; ++k)
        state_combo_->addItem(QString::fromUtf8(states_.sets[k].name));
    // The last entry is the new entry: choosing it gives switch_to_state an index past count,
    // which creates a new state.
    state_combo_->addItem(
        QString::fromUtf8(unique_state_name(string_load_resource(23699, nullptr, 0)).c_str()));
    set_busy(was_busy);
}

void CLayerAttributeDlg::show_state() {
    const int was_busy = busy();
    set_busy(1);
    if (state_ >= 1 && state_ <= states_.count) {
        // States count from 1 and combo entries from 0; status 1 marks a protected state.
        state_combo_->setCurrentIndex(state_ - 1);
        state_combo_->setEditText(QString::fromUtf8(states_.sets[state_].name));
        protected_box_->setChecked(states_.sets[state_].status == 1);
    }
    set_busy(was_busy);
}

void CLayerAttributeDlg::rows_from_state() {
    if (state_ < 1 || state_ > states_.count) return;
    const LayerFlags& f = states_.sets[state_].flags;
    for (int layer = 1; layer <= kLayerCount; ++layer) {
        LayerRow& r = rows_[layer];
        // A missing flag string leaves the switch off; otherwise the character '1' at the layer's
        // index turns it on.
        r.visible = f.visible && f.visible[layer] == '1';
        r.selectable = f.selectable && f.selectable[layer] == '1';
        r.changeable = f.changeable && f.changeable[layer] == '1';
    }
    LayerRow& work = rows_[work_layer_];
    // The work layer is always shown visible, selectable and changeable, whatever the state holds.
    work.visible = work.selectable = work.changeable = 1;
    sort_rows();
    refresh_list();
    protected_box_->setChecked(states_.sets[state_].status == 1);
}

void CLayerAttributeDlg::state_chosen(int entry) {
    // Ignored while the combo is being filled or before the rows exist.
    if (busy() || !have_rows_) return;
    // The combo picks the entry whose text equals a typed name when the edit
    // loses the focus: that is a rename, not a choice.
    if (rename_pending_ && state_combo_->itemText(entry) == typed_name_) {
        commit_rename();
        return;
    }
    // The state being left is the source, and a pending rename is committed to it before the
    // switch, so typed text never lands on the newly chosen state.
    const int source = state_;
    commit_rename();
    switch_to_state(entry + 1, source);
}

void CLayerAttributeDlg::switch_to_state(int k, int source) {
    if (k > states_.count) {
        // The new entry: a copy of the source state.
        const int n = states_.count + 1;
        const std::string name = unique_state_name(string_load_resource(23773, nullptr, 0));
        // When growing fails, the list is shrunk back if it already grew, and the combo and
        // current state are shown unchanged.
        if (doc_layer_sets_resize(&states_, n) != 0) {
            // No room for another state: stay on the current one.
            if (states_.count >= n) doc_layer_sets_resize(&states_, n - 1);
            fill_state_combo();
            show_state();
            return;
        }
        // The source is copied only when it is an existing state; the new state is then named and
        // left unprotected.
        if (source >= 1 && source < n) doc_layer_set_copy(&states_.sets[n], &states_.sets[source]);
        std::snprintf(states_.sets[n].name, sizeof states_.sets[n].name, "%s", name.c_str());
        states_.sets[n].status = 0;
        k = n;
        state_ = k;
        fill_state_combo();
    }
    if (k < 1) k = 1;
    state_ = k;
    states_.current = k;
    show_state();
    rows_from_state();
    // Every switch marks the layer list changed and reaches the Document at once.
    doc_layer_list_dirty(1);
    apply_to_document();
}

void CLayerAttributeDlg::commit_rename() {
    if (busy() || !rename_pending_) return;
    rename_pending_ = false;
    if (state_ < 1 || state_ > states_.count) return;
    LayerSet& s = states_.sets[state_];
    // A protected state keeps its name: the typed text is dropped and the stored name shown again.
    if (s.status == 1) {
        show_state();
        return;
    }
    const std::string text = cut_name(typed_name_.toUtf8().constData());
    // Text that cuts to empty or to the current name changes nothing; other text is made unique
    // before it is stored.
    if (text == s.name || text.empty()) {
        show_state();
        return;
    }
    const std::string unique = unique_state_name(text.c_str());
    std::snprintf(s.name, sizeof s.name, "%s", unique.c_str());
    doc_layer_list_dirty(1);
    fill_state_combo();
    show_state();
}

void CLayerAttributeDlg::state_text_edited(const QString& text) {
    // resetting_name_ keeps this function's own setEditText from being handled as typing.
    if (busy() || resetting_name_) return;
    if (is_protected()) {
        // A protected state keeps its name.
        resetting_name_ = true;
        state_combo_->setEditText(QString::fromUtf8(states_.sets[state_].name));
        resetting_name_ = false;
        return;
    }
    // Only the text is kept here; it becomes the name later in commit_rename.
    rename_pending_ = true;
    typed_name_ = text;
}

void CLayerAttributeDlg::protected_clicked() {
    if (busy() || state_ < 1 || state_ > states_.count) return;
    LayerSet& s = states_.sets[state_];
    // Status 1 becomes 0, any other value becomes 1, and the box shows the result.
    s.status = s.status == 1 ? 0 : 1;
    protected_box_->setChecked(s.status == 1);
    model_->refresh();
}

void CLayerAttributeDlg::delete_state() {
    // Needs at least two states, an unprotected current state and a yes (answer 1).
    if (busy() || states_.count <= 1 || is_protected()) return;
    if (ui2_yes_no_question(string_load_resource(24011, nullptr, 0)) != 1) return;
    // Later states move down one slot; deleting state 2 of 4 copies 3 to 2 and 4 to 3, leaving 3
    // states with state 1 shown.
    for (int k = state_; k < states_.count; ++k)
        doc_layer_set_copy(&states_.sets[k], &states_.sets[k + 1]);
    doc_layer_sets_resize(&states_, states_.count - 1);
    if (state_ > 1) --state_;
    if (state_ > states_.count) state_ = states_.count;
    fill_state_combo();
    switch_to_state(state_, state_);
}

void CLayerAttributeDlg::save_states() {
    if (busy()) return;
    char path[kDlgPathBytes] = {};
    char title[kDlgTitleBytes] = {};
    if (dlg_file_save(kFolderSlot, doc_file_title(*doc_), kTextFiles, path, title) < 1) return;
    // The old file stays until the new one is complete: only ask here.
    if (file_exists(path) && file_confirm_overwrite(false, path, 0) < 0) return;
    // A failed write is reported; on success the file's title is shown through format text 4153.
    if (doc_layer_states_write(&states_, path) != 0) {
        dlg_file_choice_failed();
        char message[kDlgPathBytes + 64];
        std::snprintf(message, sizeof message, "The layer states could not be saved to %s.", path);
        ui2_message_box(message);
        return;
    }
    char prompt[kDlgPathBytes + 64];
    std::snprintf(prompt, sizeof prompt, string_load_resource(4153, nullptr, 0), title);
    input_prompt2_set(prompt);
}

void CLayerAttributeDlg::load_states() {
    if (busy()) return;
    char path[kDlgPathBytes] = {};
    // The open dialog repeats until the name, with its extension replaced by .txt, fits the buffer
    // and exists; "/plans.v2/a" has its only dot before the last slash and becomes
    // "/plans.v2/a.txt".
    for (;;) {
        if (dlg_file_open(kFolderSlot, kTextFiles, 0, path, nullptr) < 1) return;
        // The extension becomes ".txt".
        std::string name = path;
        const size_t slash = name.find_last_of('/');
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            name.erase(dot);
        name += ".txt";
        if (name.size() >= sizeof path) continue;
        std::snprintf(path, sizeof path, "%s", name.c_str());
        if (file_exists(path)) break;
    }
    // Reading into a separate list means a failed or empty read leaves the dialog's states
    // untouched.
    LayerSetList read{};
    if (doc_layer_sets_resize(&read, states_.count) != 0) {
        doc_layer_sets_free(&read);
        return;
    }
    if (doc_layer_states_read(&read, path) != 0 || read.count < 1) {
        doc_layer_sets_free(&read);
        return;
    }
    // Names from the file keep their length limit.
    for (int k = 1; k <= read.count; ++k)
        std::snprintf(read.sets[k].name, sizeof read.sets[k].name, "%s",
                      cut_name(read.sets[k].name).c_str());
    // The old storage is freed before the read list takes its place; its first state becomes
    // current and is applied at once.
    doc_layer_sets_free(&states_);
    states_ = read;
    state_ = 1;
    states_.current = 1;
    rows_from_state();
    doc_layer_list_dirty(1);
    apply_to_document();
    fill_state_combo();
    show_state();
}

void CLayerAttributeDlg::save_as_default() {
    if (busy()) return;
    const char* folder = path_home_folder(KnownFolder::RoamingData, false);
    if (!folder || !*folder) return;
    char file[kDlgPathBytes + 32];
    std::snprintf(file, sizeof file, "%s%s.txt", folder, "kavro_layer_default");
    if (file_exists(file)) {
        const std::string question = string_load_resource(45047, nullptr, 0);
        if (ui2_yes_no_question(question) != 1) return;
    }
    LayerTable table{};
    if (doc_layer_table_alloc(&table, kLayerCount) != 0) return;
    // The table comes from the dialog's rows, so it holds the switches, names, pens and line types
    // as currently edited.
    for (int layer = 1; layer <= kLayerCount; ++layer) {
        const LayerRow& r = rows_[layer];
        table.flags.visible[layer] = format_flag_char(r.visible);
        table.flags.selectable[layer] = format_flag_char(r.selectable);
        table.flags.changeable[layer] = format_flag_char(r.changeable);
        std::memcpy(table.names[layer], r.name, sizeof r.name);
        table.pens[layer] = r.pen;
        table.linetypes[layer] = r.linetype;
    }
    table.state = 1;
    doc_layer_default_write(&table, file);
    doc_layer_table_free(&table);
}

// *import_start_ carries the start layer with its sign following the box: positive when checked,
// negative when not.
void CLayerAttributeDlg::import_text_changed() {
    if (busy() || !import_start_) return;
    char buffer[30] = {};
    string_copy_bounded(buffer, import_edit_->text().toUtf8().constData(), sizeof buffer);
    const double value = parse_decimal(buffer);
    // The value is cut toward zero and clamped to 1..kLayerCount, a non-finite value counting as
    // 1; "3.7" gives 3, "-5" gives 1.
    long n = std::isfinite(value) ? static_cast<long>(value) : 1;
    if (n < 1) n = 1;
    if (n > kLayerCount) n = kLayerCount;
    *import_start_ = import_box_->isChecked() ? static_cast<int>(n) : -static_cast<int>(n);
}

void CLayerAttributeDlg::import_box_clicked() {
    if (busy() || !import_start_) return;
    // 0 has no sign to flip, so it becomes 1 first; then the sign flips and the box follows, so 5
    // becomes -5 with the box cleared.
    if (*import_start_ == 0) *import_start_ = 1;
    *import_start_ = -*import_start_;
    import_box_->setChecked(*import_start_ > 0);
}
