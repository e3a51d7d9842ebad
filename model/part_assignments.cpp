// Assignments to lists of parts: materials, face coatings, core hatching,
// position numbers and names, and the name tests. See part_assignments.h.
#include "model/part_assignments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/drawing_units.h"
#include "model/groups.h"
#include "model/material_picker_source.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/relation_sets.h"
#include "model/services_used.h"
#include "platform/regular_file.h"

namespace {

// Room for a typed answer: whatever a line edit can hold (32767 UTF-16
// units, at most three UTF-8 bytes each) fits, so an answer over a
// routine's limit is seen as such and never arrives as the empty text.
constexpr int kAnswerRoom = 3 * 32767 + 1;
// The material column's room, terminator included.
constexpr int kMaterialPathRoom = 512;
// Bytes in one library name row. A row need not end in a terminator, so names are read with
// strnlen.
constexpr int kNameBytes = 20;

// ---- remembered values ----------------------------------------------------------

char* g_library_path = nullptr;  // kMaterialPathRoom bytes once allocated
// 1 while g_library_path names the library last read and picked from, so the next assignment skips
// the file dialog. 0 makes it ask again.
int g_library_remembered = 0;
// The first main face's covering of the last coated part, offered as the preset for the next
// part's first face.
std::string g_last_coating;
// The last extra length typed, offered when a part's stored length is about zero.
double g_last_coating_extra = 0.0;
// The last hatch dialog's values. They are taken from the Document's settings on first use and
// handed back as the next dialog's start.
HatchDialogValues g_hatch{};
bool g_hatch_taken = false;  // the Document's hatch settings were taken over

// The options that doc_part_assignments_cleanup restores.
constexpr PosnumOptions kPosnumStart{1, "", 1, 1, 1, 0, 1};
// The position-number options, handed out by doc_position_number_options and updated by the
// dialog.
PosnumOptions g_posnum = kPosnumStart;
// Names offered by the name dialog, which writes its edits back here.
NamesList g_names;

// Counts UTF-8 characters by counting every byte that is not a continuation byte (10xxxxxx); a
// two-byte character counts once.
int char_count(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A string-table text with its first "%s" or "%d" replaced by the value;
// the value is never read as a format.
std::string fill(int id, std::string_view value) {
    std::string text = string_load_resource(id, nullptr, 0);
    for (const char* mark : {"%s", "%d"}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) return text.replace(at, 2, value);
    }
    return text;
}

void announce(Document* doc, int part, uint32_t mask) {
    doc_part_update_and_notify(doc, part, mask, 0, 0, 0, 0, 0, 0);
}

void redraw(Document* doc) {
    view_redraw_all(doc);
}

bool list_empty(const IntList* parts) {
    return parts == nullptr || parts->items == nullptr || parts->count < 1;
}

// Copies entries 1..count of the 1-based list into a 0-based vector.
std::vector<int> members(const IntList* parts) {
    if (list_empty(parts)) return {};
    return std::vector<int>(parts->items + 1, parts->items + 1 + parts->count);
}

// The first `n` characters of a text.
std::string first_chars(std::string_view text, int n) {
    // Stops at the lead byte of character n + 1, so the n-th character keeps all its bytes. n = 2
    // on "abc" gives "ab", and n = 0 gives the empty text.
    std::size_t end = 0;
    int seen = 0;
    while (end < text.size()) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == n) break;
        ++end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

// =============================================================================
// Typed texts
// =============================================================================

int doc_ask_text(const char* title, const char* preset, int limit, std::string* answer) {
    // Sized to kAnswerRoom, so any line the edit can hold arrives whole.
    std::vector<char> line(kAnswerRoom, '\0');
    // A cancel or a refusal leaves *answer empty.
    if (answer) answer->clear();
    // The preset is copied: it may live in a buffer the wait reuses.
    const std::string start = preset ? preset : "";
    if (input_read_line(title, start.c_str(), line.data(), kAnswerRoom) == 0) return 0;
    // The limit counts characters, not bytes.
    if (char_count(line.data()) > limit) {
        // A text the field cannot hold is refused as a whole, like a cancel:
        // cutting it or storing nothing would both lose what was typed.
        ui2_abort_flag(1);
        return 0;
    }
    if (answer) *answer = line.data();
    return 1;
}

// =============================================================================
// Material from a library
// =============================================================================

int doc_material_library_read_names(const char* path, char (*names)[20], int capacity) {
    // A null or empty path fails before any file is opened.
    if (!path || !*path) return -1;
    FILE* file = platform_open_regular(path);
    if (!file) return -1;
    const int n = matlib_open(file);
    int result = -1;
    if (n >= 1) {
        // With no table or capacity 0, only the count is returned. A capacity below the count
        // gives -1.
        if (!names || capacity == 0) {
            result = n;
        } else if (capacity >= n) {
            // The library's names are read into entries 1..n.
            std::vector<char> table(static_cast<std::size_t>(n + 1) * kNameBytes, '\0');
            auto* rows = reinterpret_cast<char(*)[kNameBytes]>(table.data());
            if (matlib_read_names(file, n, rows) == 0) {
                // Row 0 is dropped, so the caller's table gets the names at 0..n − 1.
                std::memcpy(names, rows + 1, static_cast<std::size_t>(n) * kNameBytes);
                result = n;
            }
        }
    }
    // The file is closed on every path once it was opened.
    std::fclose(file);
    return result;
}

void doc_material_library_path_free() {
    std::free(g_library_path);
    g_library_path = nullptr;
    g_library_remembered = 0;
}

const char* doc_material_library_path() {
    return g_library_path ? g_library_path : "";
}

int doc_material_library_remembered() {
    return g_library_remembered;
}

void doc_assign_material_from_library(Document* doc, const IntList* parts) {
    if (list_empty(parts)) return;
    input_confirm_kind(1);
    // The abort flag is raised first and cleared only once materials are stored, so every early
    // return reads as a cancel.
    doc_abort_flag(doc, 1);
    // The first part's material, cut to 259 characters, is shown as the prompt.
    input_prompt1_set(first_chars(doc_part_material(*doc, parts->items[1]), 259).c_str());
    if (!g_library_path) {
        // Allocated once and kept across calls until doc_material_library_path_free.
        g_library_path = static_cast<char*>(std::calloc(kMaterialPathRoom, 1));
        if (!g_library_path) return;
    }
    for (;;) {
        if (!g_library_remembered) {
            char chosen[kMaterialPathRoom] = {0};
            // Cancelling the file dialog forgets the library, clears the prompt and leaves.
            if (dlg_file_open(10, 9, 0, chosen, nullptr) < 1) {
                g_library_remembered = 0;
                input_prompt1_clear();
                return;
            }
            string_copy_bounded(g_library_path, chosen, kMaterialPathRoom);
        }
        // Counts first, then reads exactly that many names. A count or read failure forgets the
        // library.
        const int n = doc_material_library_read_names(g_library_path, nullptr, 0);
        std::vector<char> table(static_cast<std::size_t>(n > 0 ? n : 1) * kNameBytes, '\0');
        auto* names = reinterpret_cast<char(*)[kNameBytes]>(table.data());
        if (n < 1 || doc_material_library_read_names(g_library_path, names, n) != n) {
            // A library that cannot be read is not offered again: the next
            // assignment asks for a file.
            g_library_remembered = 0;
            return;
        }
        // A negative pick forgets the library and loops back to the file dialog. An index beyond
        // the names ends without assigning.
        const int index = matlib_pick_material(g_library_path, 0);
        if (index < 0) {
            g_library_remembered = 0;
            continue;
        }
        if (index >= n) return;
        std::string name(names[index], strnlen(names[index], kNameBytes));
        const std::string path = std::string(g_library_path) + "/" + name;
        // The path plus its terminator must fit the material column's 512 bytes. A longer one
        // shows a message and forgets the library instead of being cut.
        if (path.size() >= static_cast<std::size_t>(kMaterialPathRoom)) {
            g_library_remembered = 0;
            ui2_message_box_id(10125);
        } else {
            g_library_remembered = 1;
            // Every part gets the same path, then the list is announced once with mask 128.
            for (int part : members(parts)) doc_part_set_material(doc, part, path.c_str(), 0);
            doc_parts_update_and_notify(doc, parts, 128, 0, 0, 0, 0, 0);
            doc_abort_flag(doc, 0);
        }
        // Reached from both branches, so the material view, selection and views are refreshed even
        // when the path was refused.
        ui2_view_materials(doc, 1, 0);
        pick_deselect_list(doc, parts);
        redraw(doc);
        view_update_all();
        return;
    }
}

// =============================================================================
// Face coatings
// =============================================================================

void doc_assign_face_coating(Document* doc, const IntList* parts) {
    pick_deselect_list(doc, parts);
    redraw(doc);
    const char* title = string_load_resource(24714, nullptr, 0);
    // Copied at once, like doc_ask_text's preset, so the title stays fixed while later lookups
    // run.
    const std::string title_text = title;
    for (int b : members(parts)) {
        // Parts with no faces are skipped and keep their coating.
        if (doc_part_has_no_faces(*doc, b)) continue;
        doc_part_thickness(doc, b);
        int f1 = 0, f2 = 0;
        // f1 and f2 are the part's two main faces; 0 means there is none.
        doc_part_thickness_faces(doc, b, &f1, &f2);
        std::string t1, t2;
        double extra = 0.0;
        // One main face: its covering is asked with the face highlighted.
        auto ask_face = [&](int face, const std::string& fallback, std::string* out) {
            pick_select_face(doc, face);
            redraw(doc);
            // The face's stored pattern file is the preset. When it has none, the fallback is
            // used: for f1 the last part's first covering, for f2 the text just typed for f1.
            std::string preset = hatch_face_pattern_file_by_key(*doc, face);
            if (preset.empty()) preset = fallback;
            const int read = doc_ask_text(title_text.c_str(), preset.c_str(), 259, out);
            pick_deselect_face(doc, face);
            redraw(doc);
            // False on a cancel or on a raised abort flag.
            return read != 0 && ui2_abort_flag(-1) == 0;
        };
        // A cancel ends the whole assignment. Parts already done keep their new coatings, and the
        // abort flag is left as it is.
        if (f1 > 0 && !ask_face(f1, g_last_coating, &t1)) return;
        if (f2 > 0 && !ask_face(f2, t1, &t2)) return;
        pick_select_one(doc, b);
        redraw(doc);
        bool cancelled = false;
        // The extra length is asked only when the first face got a covering.
        if (!t1.empty()) {
            double preset = doc_part_coating_extra_length(*doc, b);
            // A stored length of about zero is replaced by the last one typed.
            if (std::fabs(preset) < geom_tolerance) preset = g_last_coating_extra;
            const std::string preset_text = format_length(*doc, preset, unit_kind(*doc), 0, 0);
            const std::string prompt = string_load_resource(26101, nullptr, 0);
            cancelled = input_ask_double(doc, &extra, prompt.c_str(), preset_text.c_str()) < 0 ||
                        ui2_abort_flag(-1) != 0;
        }
        pick_deselect_one(doc, b);
        redraw(doc);
        if (cancelled) return;
        if (f1 > 0) hatch_set_face_covering_text(doc, f1, t1.c_str());
        if (f2 > 0) hatch_set_face_covering_text(doc, f2, t2.c_str());
        // Without a first covering, the extra length is stored as 0.
        if (t1.empty()) extra = 0.0;
        doc_part_set_coating_extra_length(doc, b, extra, 0);
        announce(doc, b, 1024);
        // Remembered only after the part was stored, as presets for the next part.
        g_last_coating = t1;
        g_last_coating_extra = extra;
    }
    doc_abort_flag(doc, 0);
}

// =============================================================================
// Core hatching
// =============================================================================

void doc_assign_core_hatching(Document* doc, const IntList* parts) {
    // Taken over from the Document once. The flag stays set until doc_part_assignments_cleanup, so
    // later calls keep the dialog's last values.
    if (!g_hatch_taken) {
        g_hatch.type = 1;
        g_hatch.angle = doc->settings.SchraffWink;
        g_hatch.distance = doc->settings.SchraffAbst;
        g_hatch.linetype = doc->settings.schraffur_linientyp;
        g_hatch.pen = doc->settings.Schraffur_stift;
        g_hatch_taken = true;
    }
    // The takeover happens even for an empty list.
    if (list_empty(parts)) return;
    // The start values are those remembered, overridden by the first part's hatch style when it
    // has one.
    HatchDialogValues start = g_hatch;
    const int key = doc_part_core_hatch(*doc, parts->items[1]);
    const int style = hatch_find_style(*doc, key);
    if (style >= 0) {
        start.type = hatch_style_type(*doc, style);
        start.angle = hatch_style_angle(*doc, style);
        start.distance = hatch_style_spacing(*doc, style);
        start.linetype = hatch_style_linetype(*doc, style);
        start.pen = hatch_style_pen(*doc, style);
        start.align_to_longest_edge = hatch_style_mode(*doc, style);
        start.object_units = hatch_style_flags(*doc, style);
        string_copy_bounded(start.file_name, hatch_pattern_file_by_key(*doc, key),
                            sizeof start.file_name);
    }
    CSchraffur_dialog dialog(doc, 0, 0, &start, nullptr, nullptr);
    // A result of 2 is treated as a cancel: the abort flag is raised and nothing changes.
    if (dialog.DoModal() == 2) {
        doc_abort_flag(doc, 1);
        return;
    }
    // The chosen values are remembered, and one matching style is found or made, so every part in
    // the list shares it.
    dialog.get_values(&g_hatch);
    const int chosen = hatch_style_find_or_create(doc, &g_hatch);
    for (int part : members(parts)) {
        doc_part_set_core_hatch(doc, part, chosen, 0);
        announce(doc, part, 1024);
    }
    doc_abort_flag(doc, 0);
}

// =============================================================================
// Position numbers
// =============================================================================

PosnumOptions* doc_position_number_options() {
    return &g_posnum;
}

int doc_position_numbers_dialog(Document* doc, const IntList* parts) {
    CPosnum_definieren dialog(nullptr, &g_posnum);
    // A cancel (2) returns -1 with the options unchanged.
    if (dialog.DoModal() == 2) return -1;
    dialog.get_options(&g_posnum);
    std::vector<int> list = members(parts);
    // Mode 1 numbers the parts in list order. Other modes switch the numbers' display on and offer
    // to clear them.
    if (g_posnum.mode == 1) {
        if (g_posnum.skip_nameless)
            std::erase_if(list, [&](int p) { return doc_part_name_is_empty(*doc, p) != 0; });
        // Skipped parts take no number: with start 10, increment 5 and prefix P, the numbered
        // parts get P10, P15, P20.
        int counter = g_posnum.start;
        for (int part : list) {
            if (g_posnum.only_without_number && doc_part_position_number(*doc, part)[0] != '\0')
                continue;
            if (g_posnum.skip_noflat && doc_part_is_noflat(*doc, part)) continue;
            const std::string number = std::string(g_posnum.prefix) + format_int(counter);
            doc_part_set_position_number(doc, part, number.c_str());
            announce(doc, part, 1024);
            counter += g_posnum.increment;
        }
    } else {
        doc->display.position_numbers = 1;
        redraw(doc);
        // Only a yes clears the numbers; either way the result is 0.
        if (ui2_yes_no_question(string_load_resource(25664, nullptr, 0))) {
            for (int part : list) {
                doc_part_set_position_number(doc, part, "");
                announce(doc, part, 1024);
            }
        }
    }
    return 0;
}

void doc_assign_position_number(Document* doc, const IntList* parts) {
    if (list_empty(parts)) return;
    // Works on a copy, so dropping parts leaves the caller's list as it is. The copy is freed on
    // both exits.
    IntList list{};
    array_int_copy(&list, parts);
    bool ask_one = list.count == 1;
    // With two or more parts, doc_part_list_drop_kind33_parts removes its parts and the dialog is
    // offered. Cancelling the dialog falls back to asking for one number for the first remaining
    // part.
    if (list.count >= 2) {
        doc_part_list_drop_kind33_parts(*doc, &list);
        ask_one = doc_position_numbers_dialog(doc, &list) < 0;
    }
    // After the drop the list may be empty, and then nothing is asked.
    if (ask_one && list.count >= 1) {
        const int first = list.items[1];
        std::string answer;
        const std::string title = pl_data_code_caption("SL046");
        // A cancel raises the abort flag and leaves the display unchanged.
        if (!doc_ask_text(title.c_str(), doc_part_position_number(*doc, first), 255, &answer)) {
            doc_abort_flag(doc, 1);
            array_free(&list);
            return;
        }
        doc_part_set_position_number(doc, first, answer.c_str());
        announce(doc, first, 1024);
    }
    array_free(&list);
    doc_abort_flag(doc, 0);
    doc->display.position_numbers = 1;
    redraw(doc);
}

// =============================================================================
// Names
// =============================================================================

NamesList* doc_assignment_names_list() {
    return &g_names;
}

int doc_choose_name_from_list(char* result, const char* current) {
    if (result) result[0] = '\0';
    const std::string name = current ? current : "";
    int preselected = 0;
    // The last entry equal to the current name is preselected. An empty name or no match leaves
    // entry 0.
    for (std::size_t i = 0; !name.empty() && i < g_names.names.size(); ++i)
        if (g_names.names[i] == name) preselected = static_cast<int>(i);
    CNamen_dialog_4 dialog(nullptr, g_names, preselected, 23705);
    // Any result but 1 is a cancel and gives -1 with the result empty.
    if (dialog.DoModal() != 1) {
        dialog.clear_names();
        return -1;
    }
    int index = -1;
    // The dialog writes the chosen index and its possibly edited names back into g_names.
    dialog.get_names(&index, &g_names);
    dialog.clear_names();
    // An index outside the list is refused like a cancel.
    if (index < 0 || index >= static_cast<int>(g_names.names.size())) return -1;
    if (result)
        string_copy_bounded(result, g_names.names[static_cast<std::size_t>(index)].c_str(), 64);
    return index;
}

void doc_assign_part_name(Document* doc, int from_list, const IntList* parts) {
    if (list_empty(parts)) return;
    // The title's first %s or %d mark is filled with "255".
    const std::string title = fill(19002, "255");
    // The first part's name is the preset for both the list and the typed text.
    const std::string preset = doc_part_name(*doc, parts->items[1]);
    std::string answer;
    if (from_list) {
        char chosen[64];
        if (doc_choose_name_from_list(chosen, preset.c_str()) < 0) {
            doc_abort_flag(doc, 1);
            return;
        }
        answer = chosen;
    } else {
        const int read = doc_ask_text(title.c_str(), preset.c_str(), 254, &answer);
        // The edit text is cleared whether or not the read succeeded.
        input_clear_edit_text();
        if (!read) {
            doc_abort_flag(doc, 1);
            return;
        }
    }
    // The answer is trimmed before storing, and every part gets the same name.
    answer = string_trim_static(answer.c_str());
    for (int part : members(parts)) {
        doc_part_set_name(doc, part, answer.c_str());
        announce(doc, part, 1024);
    }
    // After the per-part 1024 notices, the whole list is announced once with 512.
    doc_parts_update_and_notify(doc, parts, 512, 0, 0, 0, 0, 0);
    pick_deselect_list(doc, parts);
    doc_abort_flag(doc, 0);
}

const char* doc_part_display_name(const Document& doc, int part) {
    if (part < 1) {
        char* result = doc_display_name_buffer();
        result[0] = '\0';
        return result;
    }
    // The stored name as it stands: the display form trims it anyway, and a
    // stored name (at most 255 bytes) needs no bounded trimmed copy first.
    const char* stored =
        doc.part_attributes.name && part <= doc.parts.count ? doc.part_attributes.name[part] : "";
    return doc_display_name_of(doc, stored);
}

namespace {
std::string upper(const char* text) {
    return string_upper_static(text ? text : "");
}
}  // namespace

int doc_part_is_noflat(const Document& doc, int part) {
    // Case-insensitive substring test: "Plate noflat" matches.
    return upper(doc_part_name(doc, part)).find("NOFLAT") != std::string::npos ? 1 : 0;
}

int doc_part_is_handle_or_knob(const Document& doc, int part) {
    // A Noflat part counts as a handle or knob too.
    if (doc_part_is_noflat(doc, part)) return 1;
    const std::string name = upper(doc_part_name(doc, part));
    const std::string handle = upper(string_load_resource(23774, nullptr, 0));
    const std::string knob = upper(string_load_resource(23791, nullptr, 0));
    // The localised words from the string table and the fixed words are each searched for in the
    // upper-cased name.
    for (const std::string& word : {handle, std::string("GRIFF"), std::string("HANDLE"), knob,
                                    std::string("KNOPF"), std::string("KNOB")})
        if (!word.empty() && name.find(word) != std::string::npos) return 1;
    return 0;
}

int doc_part_name_is_empty(const Document& doc, int part) {
    return doc_part_name(doc, part)[0] == '\0' ? 1 : 0;
}

const char* doc_handle_knob_exclusion_label(int prefix) {
    // One static buffer, so each call overwrites the text the previous call returned. At most 63
    // bytes are kept.
    static char label[64];
    std::string text = std::string(string_load_resource(23774, nullptr, 0)) + ", " +
                       string_load_resource(23791, nullptr, 0) + ", Noflat";
    // A nonzero prefix puts the text with id 23776 and ": " in front.
    if (prefix) text = std::string(string_load_resource(23776, nullptr, 0)) + ": " + text;
    string_copy_bounded(label, text.c_str(), sizeof label);
    return label;
}

// =============================================================================
// Clean-up
// =============================================================================

void doc_part_assignments_cleanup() {
    // Every remembered value goes back to its start state. The next use then asks for a library,
    // takes the hatch settings from the Document again and starts position numbers from
    // kPosnumStart.
    doc_material_library_path_free();
    g_last_coating.clear();
    // shrink_to_fit also releases the string's storage.
    g_last_coating.shrink_to_fit();
    g_last_coating_extra = 0.0;
    g_hatch = HatchDialogValues{};
    g_hatch_taken = false;
    g_posnum = kPosnumStart;
    names_list_clear(&g_names);
}
