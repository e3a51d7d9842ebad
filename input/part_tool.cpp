// Part-tool front end (see part_tool.h).
#include "input/part_tool.h"

#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "app/message_boxes.h"
#include "foundation/ui_texts.h"
#include "input/part_selection.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/services_used.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/services_used.h"

namespace {

// Commands whose title is string n and selection prompt n + 1.
struct TitledCommand {
    // Inclusive range of command ids; a command matches when first <= command <= last. Most rows
    // cover one id, but 40745–40746, 40771–40775 and 41005–41006 each cover several.
    int first, last;  // a range of command ids
    // String id of the option-bar title; pick_part_tool_command takes title + 1 as the selection
    // prompt, so for 40772 the texts are 18574 and 18575.
    int title;
};
// Searched in order, and only when neither kOwnTexts nor kAttributes matched; the first range that
// holds the command wins. Several commands share one title, such as 2 and 48000, or 40400, 40814
// and 40816.
constexpr TitledCommand kTitled[] = {
    {2, 2, 16739},         {48000, 48000, 16739}, {3, 3, 19024},         {4, 4, 18553},
    {5, 5, 18555},         {7, 7, 18564},         {8, 8, 18578},         {9, 9, 18580},
    {10, 10, 18582},       {11, 11, 18592},       {12, 12, 18594},       {25, 25, 16807},
    {40017, 40017, 16734}, {40027, 40027, 16620}, {40028, 40028, 16622}, {40029, 40029, 18294},
    {40031, 40031, 16626}, {40032, 40032, 16628}, {40035, 40035, 16654}, {40036, 40036, 16656},
    {40037, 40037, 16632}, {43918, 43918, 16632}, {40038, 40038, 16630}, {40039, 40039, 18353},
    {40041, 40041, 16634}, {40042, 40042, 16636}, {40043, 40043, 16638}, {40044, 40044, 16640},
    {40062, 40062, 18559}, {40063, 40063, 16698}, {40065, 40065, 16690}, {40066, 40066, 16700},
    {40069, 40069, 16662}, {40073, 40073, 16642}, {40074, 40074, 16644}, {40075, 40075, 16648},
    {40076, 40076, 16702}, {40078, 40078, 16672}, {40079, 40079, 16670}, {40080, 40080, 16716},
    {40081, 40081, 16688}, {40083, 40083, 16768}, {40085, 40085, 16809}, {40294, 40294, 16660},
    {40299, 40299, 16660}, {40298, 40298, 10650}, {40300, 40300, 18539}, {43093, 43093, 18539},
    {40303, 40303, 16766}, {40306, 40306, 25070}, {40307, 40307, 25072}, {40350, 40350, 18551},
    {40376, 40376, 16706}, {40386, 40386, 26104}, {40388, 40388, 25082}, {40389, 40389, 25080},
    {40390, 40390, 25078}, {40393, 40393, 18404}, {43092, 43092, 18404}, {43095, 43095, 18404},
    {40400, 40400, 10568}, {40814, 40814, 10568}, {40816, 40816, 10568}, {40454, 40454, 16686},
    {40473, 40473, 16720}, {40523, 40523, 16811}, {40524, 40524, 16718}, {40526, 40526, 16718},
    {40532, 40532, 16718}, {40536, 40536, 10652}, {40547, 40547, 16813}, {40548, 40548, 24845},
    {40576, 40576, 18536}, {40577, 40577, 10802}, {40744, 40744, 16646}, {40745, 40746, 16652},
    {40747, 40747, 16650}, {40748, 40748, 16666}, {40749, 40749, 16668}, {40771, 40775, 18574},
    {40786, 40786, 16674}, {40804, 40804, 16710}, {40940, 40940, 10820}, {40960, 40960, 24850},
    {41001, 41001, 18576}, {41005, 41006, 18576}, {41058, 41058, 18586}, {41063, 41063, 18588},
    {41083, 41083, 23761}, {41095, 41095, 18590}, {41523, 41523, 23733}, {41524, 41524, 23735},
    {41539, 41539, 23746}, {41793, 41793, 24036}, {41797, 41797, 18615}, {42546, 42546, 24676},
    {42974, 42974, 25247}, {43425, 43425, 24983}, {43426, 43426, 24987}, {43625, 43625, 25275},
    {43647, 43647, 25503}, {43910, 43910, 25700}, {43911, 43911, 25697}, {43914, 43914, 25680},
    {45069, 45069, 25714}, {47020, 47020, 25736},
};

// Commands whose title and prompt do not follow the n, n + 1 rule.
struct OwnTexts {
    // Command id with explicit title and prompt string ids, used as they stand with no + 1 rule.
    int command, title, prompt;
};
// Checked first by pick_part_tool_command, so these texts take precedence over any kTitled range
// that might also hold the command.
constexpr OwnTexts kOwnTexts[] = {
    {40355, 10804, 18337}, {40387, 26103, 26102}, {40401, 26148, 26147}, {40574, 12810, 18358},
    {40578, 10813, 10812}, {40787, 16674, 16684}, {40788, 16674, 16685}, {41503, 11522, 11496},
    {43646, 25294, 25292}, {40356, 16694, 16695}, {40357, 16696, 16697}, {40067, 24847, 24848},
};

// The attribute commands: title and prompt are the data code's caption.
struct AttributeCommand {
    // Command id of a tool that sets or shows a parts-list attribute.
    int command;
    // Data code whose caption from pl_data_code_caption_text becomes both title and prompt in
    // pick_part_tool_dispatch.
    const char* code;
};
// The twelve attribute commands; asks_question treats every one of them except 40391 as asking the
// "?" question.
constexpr AttributeCommand kAttributes[] = {
    {40290, "SL011"}, {40291, "SL002"}, {40292, "SL004"}, {40293, "SL005"},
    {40295, "SL013"}, {40301, "SL009"}, {40391, "SL035"}, {40760, "SL025"},
    {40761, "SL026"}, {40762, "SL027"}, {40763, "SL028"}, {40764, "SL029"},
};

// Attribute commands ask unless they are 40391, so 40290 answers true and 40391 false.
// Non-attribute commands ask only for 40294, 40299, 40306, 40307 and 40386..40390.
bool asks_question(int command) {
    for (const AttributeCommand& a : kAttributes)
        if (a.command == command) return command != 40391;
    return command == 40294 || command == 40299 || command == 40306 || command == 40307 ||
           (command >= 40386 && command <= 40390);
}

// The commands that get an undo checkpoint before their selection. 40301 is the only attribute
// command among them.
bool takes_undo_checkpoint(int command) {
    return command == 40301 || command == 40294 || command == 40299 || command == 40306 ||
           command == 40307 || (command >= 40386 && command <= 40390);
}

// Text commands are 40027, 40028, 40029 and 40031. Together with existing 2D texts they may run on
// a model without parts (see texts_allowed).
bool is_text_command(int command) {
    return (command >= 40027 && command <= 40029) || command == 40031;
}

// Resource lookup that yields an empty string instead of null, so building a std::string never
// sees a null pointer.
std::string text_of(int id) {
    const char* t = string_load_resource(id, nullptr, 0);
    return t ? t : "";
}

// Clamps a negative group count to 0, so the callers' "== 0" checks treat a failed or negative
// answer as "no groups".
int group_count(Document* doc) {
    const int n = doc_group_count(doc, -1);
    return n > 0 ? n : 0;
}

// The tool's action: the part visibility commands change what is shown;
// any other command only refreshes the views.
void run_action(Document* doc, IntList* parts, int command) {
    ui2_part_visibility_command(doc, parts, 0, 0, command);
}

}  // namespace

// Tables are consulted in a fixed order: kOwnTexts, then kAttributes, then kTitled only if nothing
// matched yet. The question and undo flags are filled only for a found command; otherwise the row
// stays all zero. A null row only tests membership.
bool pick_part_tool_command(int command, PartToolCommand* row) {
    PartToolCommand r{};
    bool found = false;
    for (const OwnTexts& o : kOwnTexts) {
        if (o.command == command) {
            r.title = o.title, r.prompt = o.prompt;
            found = true;
        }
    }
    for (const AttributeCommand& a : kAttributes) {
        if (a.command == command) {
            r.code = a.code;
            found = true;
        }
    }
    for (const TitledCommand& t : kTitled) {
        // The !found guard keeps texts already set by kOwnTexts or a data code from kAttributes;
        // only the first matching kTitled range is used.
        if (!found && command >= t.first && command <= t.last) {
            r.title = t.title, r.prompt = t.title + 1;
            found = true;
        }
    }
    if (found) {
        r.question = asks_question(command) ? 1 : 0;
        r.undo = takes_undo_checkpoint(command) ? 1 : 0;
    }
    // The row is written even when nothing matched, which resets a caller's row to the empty
    // defaults.
    if (row) *row = r;
    return found;
}

// The text and text-point lists are local to this call and freed after the tool ends; parts stays
// owned by the caller.
void pick_run_part_tool(Document* doc, int command, IntList* parts, int single) {
    IntList texts{}, text_points{};
    pick_part_tool_dispatch(doc, command, parts, &texts, &text_points, single);
    array_free(&texts);
    array_free(&text_points);
}

void pick_part_tool_dispatch(Document* doc, int command, IntList* parts, IntList* texts,
                             IntList* text_points, int single) {
    if (!doc || !parts) return;
    input_prompt1_clear();
    const int part_count = doc->parts.count;
    // Texts count as a target for the text commands when the model has 2D texts, and always for
    // 41058, so those tools may run with zero parts.
    const bool texts_allowed =
        (is_text_command(command) && text2d_count(doc, -1) > 0) || command == 41058;
    // No parts and no usable texts: message 24839, which offers "don't show again", and nothing
    // runs.
    if (!texts_allowed && part_count == 0) {
        ui2_message_with_dont_show_again(24839);
        return;
    }
    // Per-command model checks. 40036, 40078, 41095, 43625, 40356 and 40357 return silently.
    // 43646/43647 and 40067 explain with a message. Zero parts was already handled above unless
    // texts are allowed.
    switch (command) {
        case 40036:
            if (part_count == 1) return;
            break;
        case 40078:
            if (part_count < 2) return;
            break;
        case 41095:
        case 43625:
            if (group_count(doc) == 0) return;
            break;
        case 40356:
        case 40357:
            if (doc->faces.count == 0) return;
            break;
        case 43646:
        case 43647:
            if (part_count < 2) {
                ui2_message_with_dont_show_again(25293);
                return;
            }
            break;
        case 40067:
            if (doc->cabinet_config_count <= 0) {
                ui2_message_with_dont_show_again(24795);
                return;
            }
            if (group_count(doc) == 0) {
                ui2_message_with_dont_show_again(10555);
                return;
            }
            break;
        default:
            break;
    }
    // For a command not in the tables, the row stays empty: no title, no prompt, no checkpoint,
    // question 0. The selection loop still runs.
    PartToolCommand row{};
    std::string title;
    if (pick_part_tool_command(command, &row)) {
        std::string prompt;
        if (row.code) {
            // Attribute commands show the data code's caption both as the option-bar title and as
            // the selection prompt.
            title = prompt = pl_data_code_caption_text(row.code);
        } else {
            title = text_of(row.title);
            prompt = text_of(row.prompt);
        }
        // Item 0 of the option bar (menu 4) carries the tool's title.
        ui2_set_menu_item_text(kMenuPartOptions, 0, title.c_str());
        input_set_selection_prompt(prompt.c_str());
        // The checkpoint is taken once, before the repeat loop starts, not once per pass.
        if (row.undo) projfile_undo_checkpoint(doc);
    }
    // all_parts_mode is passed as 0. texts_allowed is reduced to 0/1 for the loop's checks.
    pick_part_tool_selection(doc, single, parts, texts, text_points, command, 0, row.question,
                             texts_allowed ? 1 : 0);
}

// Each pass clears the list, decides whether the user picks or all parts are taken, runs the
// action, and repeats only in perma mode. Passes end on a cancel, on an empty selection, on an
// abort, or for the one-shot commands.
void pick_part_tool_selection(Document* doc, int single, IntList* parts, IntList* texts,
                              IntList* text_points, int command, int all_parts_mode, int question,
                              int texts_allowed) {
    // texts must be non-null here; text_points may be null and is only touched at the end.
    if (!doc || !parts || !texts) return;
    const std::string saved_prompt = input_prompt3_text() ? input_prompt3_text() : "";
    PartToolCommand row{};
    pick_part_tool_command(command, &row);
    // The selection counts its parts under the command's selection prompt.
    const char* selection_prompt = input_selection_prompt();
    // Caption precedence: the selection prompt set by pick_part_tool_dispatch, else the data code
    // caption, else the title string.
    const std::string caption = selection_prompt && *selection_prompt
                                    ? std::string(selection_prompt)
                                : row.code ? pl_data_code_caption_text(row.code)
                                           : text_of(row.title);
    // Set after the first pass of 40027, so that command then always asks the user to pick, even
    // when the other conditions would take all parts.
    bool always_select = false;
    for (;;) {
        // Undo snapshots are armed again at the start of every pass.
        projfile_undo_snapshots_armed(1);
        // Each pass starts with an empty part list, except for 40960, which keeps the list it was
        // given.
        if (command != 40960) parts->count = 0;
        const bool texts_present = text2d_count(doc, -1) > 0;
        if (doc->parts.count == 0 && !texts_allowed) break;
        // When false, for example a model with one part and command 4, the user is not asked; the
        // else branch takes parts through pick_all_parts instead.
        const bool real =
            doc->parts.count > 1 || (texts_present && is_text_command(command)) ||
            command == 40079 ||
            (group_count(doc) > 0 && (command == 40031 || command == 40032 || command == 40038)) ||
            (command == 40027 && always_select);
        if (real) {
            if (doc->parts.count > 0 || (texts_allowed && texts_present)) {
                int all_taken = 0;
                // An answer of 1 is the user's cancel, which ends the tool without running the
                // action.
                if (pick_selection_for_command(doc, single, parts, texts, text_points,
                                               all_parts_mode, question, command, &all_taken,
                                               caption.c_str()) == 1)
                    break;
            }
            // Nothing picked in either list: the tool ends.
            if (parts->count == 0 && texts->count == 0) break;
            input_prompt3_set(saved_prompt.c_str());
            run_action(doc, parts, command);
            if (command == 40027) always_select = true;
            // After an abort, or when the action left no parts, the selection is undone and
            // cleared. Commands 40300 and 0 are the exception.
            if (ui2_abort_flag(-1) || doc->parts.count == 0) {
                if (command != 40300 && command != 0) {
                    pick_deselect_list(doc, parts);
                    pick_clear_selection_sets(doc);
                }
                break;
            }
            // One-shot commands: their action runs once, even in perma mode.
            if (command == 3 || command == 7 || command == 12 || command == 40960 ||
                command == 41083)
                break;
            if (command == 40356 && doc->parts.count < 2) break;
        } else {
            // An answer of 1 empties the list and ends the tool before any action.
            if (pick_all_parts(doc, parts, command, all_parts_mode) == 1) {
                parts->count = 0;
                break;
            }
            input_prompt3_set(saved_prompt.c_str());
            run_action(doc, parts, command);
            // All-parts passes end after one action when nothing was taken, on abort, when at most
            // one part is left (except for 40063 and 43914), and always for 40356.
            if (parts->count == 0 || ui2_abort_flag(-1) ||
                (doc->parts.count <= 1 && command != 40063 && command != 43914) || command == 40356)
                break;
        }
        // Lists are emptied only when another pass may follow; a break above leaves them as the
        // last pass left them.
        parts->count = 0;
        texts->count = 0;
        // Repeats only while perma mode is on (-1 reads the switch) and parts remain.
        if (!doc_perma_mode(doc, -1) || doc->parts.count == 0) break;
    }
    // text_points is emptied on every exit that reaches here; parts and texts keep what the last
    // pass left.
    if (text_points) text_points->count = 0;
}
