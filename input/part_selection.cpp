// Part selection for commands (see part_selection.h).
#include "input/part_selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "app/command_exec.h"
#include "foundation/command_ids.h"
#include "foundation/grow_array.h"
#include "app/input_context.h"
#include "app/selection_state.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "input/newest_items.h"
#include "input/pick_loops.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/services_used.h"
#include "model/attribute_checks.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/model_queries.h"
#include "model/part_assignments.h"
#include "model/part_frame.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/services_used.h"
#include "ogl2/view_transform.h"
#include "views/view_services.h"

namespace {

// Group mode for the next pick loop. pick_group_mode reads and sets it, pick_selection_for_command
// forces it for some commands, option 12 toggles it, and it drops to 0 whenever the Document has
// no groups.
int g_group_mode = 0;
// Whether a window pick also selects texts. pick_option_menu_setup clears it when the Document has
// no texts.
int g_select_in_box = 1;
// The last thickness entered, offered as the default by the next thickness filter.
// pick_thickness_default only overwrites it with a non-negative value.
double g_thickness = 19.0;
// The last material typed, offered as the default by the next material filter. It is only replaced
// by a non-empty, trimmed entry.
std::string g_material;

constexpr int kStringQuestion = 16051;     // "?: search undefined"
constexpr int kStringSample = 17496;       // "Pick sample part"
constexpr int kStringThickness = 17497;    // "Thickness"
constexpr int kStringGroups = 17501;       // "Groups"
constexpr int kStringPartsCount = 17503;   // "%s parts: (* wildcard)"
constexpr int kStringTextOption = 17517;   // "Text option"
constexpr int kStringSelectInBox = 17518;  // "select in box"
constexpr int kStringMaterial = 12901;     // "Material"
// trimmed cuts typed text to this many characters before stripping whitespace, so very long input
// is bounded.
constexpr size_t kTypedTextLimit = 256;

// Commands that end the selection as soon as any part is listed, and keep
// their parts on a cancel.
bool ends_on_first_part(int command) {
    return command == 40816 || command == 43095 || command == 43104;
}

// A null from the resource loader becomes an empty string, so callers can always use c_str().
std::string text_of(int id) {
    const char* t = string_load_resource(id, nullptr, 0);
    return t ? t : "";
}

// Lists are 1-based, and array_int_find gives 0 for a value that is absent. A present value is
// left where it is, so the list keeps its order and has no repeats.
void append_unique(IntList* list, int value) {
    if (array_int_find(value, list) == 0) array_int_append(value, list);
}

// Removes only the first occurrence and shifts the later items down to keep their order, e.g.
// {5,7,9} without 7 becomes {5,9} with count 2. Callers use the result to toggle: false means the
// value was absent and should be added.
bool remove_value(IntList* list, int value) {
    for (int i = 1; i <= list->count; ++i) {
        if (list->items[i] != value) continue;
        for (int j = i; j < list->count; ++j) list->items[j] = list->items[j + 1];
        --list->count;
        return true;
    }
    return false;
}

// Every selection path filters parts through this check, so parts that may not be changed never
// enter a list.
bool may_change(const Document& doc, int part) {
    return doc_part_is_changeable(doc, part) != 0;
}

// Each char is cast to unsigned char before std::toupper, because a negative value is undefined
// behaviour there. Used for case-insensitive name and material matching.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A null text or one of whitespace only gives an empty string, which callers treat as nothing
// typed.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > kTypedTextLimit) s.resize(kTypedTextLimit);
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Highlights the whole list and then redraws every view, so the screen matches the list after each
// change.
void select_and_redraw(Document* doc, const IntList* parts) {
    pick_select_list(doc, parts, 0);
    view_redraw_all(doc);
}

// The group of a part and everything below it.
void group_members(Document* doc, int group, IntList* out) {
    IntList members{};
    doc_group_collect_member_parts(doc, group, &members);
    for (int i = 1; i <= members.count; ++i) {
        const int p = members.items[i];
        if (p >= 1 && p <= doc->parts.count) append_unique(out, p);
    }
    array_free(&members);
}

// Projects with the context's camera when one is set, otherwise with its view. The result is
// always true, and callers ignore it.
bool project_point(const PickContext* context, int point, const Document& doc, double* x,
                   double* y) {
    Point3 p{}, v{};
    doc_point_xyz(doc, 0, point, &p);
    ogl2_camera_project_point(context->camera ? context->camera : &context->view, &v, &p);
    *x = v.x;
    *y = v.y;
    return true;
}

// Whether all (or, crossing, any) of the part's points project into the box.
int part_in_box(Document* doc, const PickContext* context, int part, double x0, double y0,
                double x1, double y1, int crossing) {
    // Stops as soon as the answer is known. In crossing mode the first point inside returns 1; in
    // window mode the first point outside returns 0.
    const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
    if (first < 1 || last < first) return 1;  // a part without points is always taken
    bool all = true, any = false;
    for (int p = first; p <= last; ++p) {
        double x = 0, y = 0;
        project_point(context, p, *doc, &x, &y);
        const bool in = pick_point_in_box_2d(x, y, x0, y0, x1, y1) != 0;
        all = all && in;
        any = any || in;
        if (crossing && any) return 1;
        if (!crossing && !all) return 0;
    }
    // Reached only after every point was tested.
    return crossing ? (any ? 1 : 0) : (all ? 1 : 0);
}

}  // namespace

// -1 only reads the mode; any other value is stored first.
int pick_group_mode(int value) {
    if (value != -1) g_group_mode = value;
    return g_group_mode;
}

// -1 only reads the setting; any other value is stored first.
int pick_select_in_box(int value) {
    if (value != -1) g_select_in_box = value;
    return g_select_in_box;
}

// A negative value only reads; zero or more replaces the default.
double pick_thickness_default(double value) {
    if (value >= 0) g_thickness = value;
    return g_thickness;
}

// ---- small pieces ---------------------------------------------------------------------------

void pick_parts_finish(Document* doc, IntList* parts, int single) {
    // Compacts the list in place, keeping changeable parts at their first occurrence. kept never
    // passes i, so a write never overwrites an unread entry. Example: {3,5,3,8} with 8
    // unchangeable becomes {3,5}; with single it then becomes {3}.
    if (!doc || !parts) return;
    int kept = 0;
    for (int i = 1; i <= parts->count; ++i) {
        const int p = parts->items[i];
        if (!may_change(*doc, p)) continue;
        bool seen = false;
        // Repeats are found by scanning the kept prefix, which is quadratic in the list size.
        for (int j = 1; j <= kept && !seen; ++j) seen = parts->items[j] == p;
        if (!seen) parts->items[++kept] = p;
    }
    parts->count = kept;
    if (single && parts->count > 1) parts->count = 1;
}

// Appends without removing repeats; pick_parts_finish removes them afterwards. Texts are selected
// only when with_texts is set and both text lists are given.
void pick_window_parts(Document* doc, PickContext* context, IntList* parts, IntList* texts,
                       IntList* text_points, double x0, double y0, double x1, double y1,
                       int crossing, int with_texts) {
    if (!doc || !context || !parts) return;
    for (int part = 1; part <= doc->parts.count; ++part) {
        if (!may_change(*doc, part)) continue;
        if (part_in_box(doc, context, part, x0, y0, x1, y1, crossing))
            array_int_append(part, parts);
    }
    if (with_texts && texts && text_points)
        text2d_window_select(doc, context, texts, text_points, x0, y0, x1, y1, crossing ? 1 : 0);
}

// Crossing: any part touching the box pulls in its whole group. Window: only the groups that
// doc_groups_covered_by_parts reports for the parts lying fully inside are taken. In both cases
// the member parts are added without repeats, and the group list is made unique at the end.
void pick_window_groups(Document* doc, PickContext* context, IntList* parts, IntList* groups,
                        double x0, double y0, double x1, double y1, int crossing) {
    if (!doc || !context || !parts || !groups) return;
    if (crossing) {
        for (int part = 1; part <= doc->parts.count; ++part) {
            if (!may_change(*doc, part)) continue;
            if (!part_in_box(doc, context, part, x0, y0, x1, y1, 1)) continue;
            const int g = doc_part_group_index(*doc, part);
            // Ungrouped parts add nothing here; pick_window_parts has already listed them.
            if (g <= 0) continue;
            append_unique(groups, g);
            group_members(doc, g, parts);
        }
    } else {
        IntList inside{};
        for (int part = 1; part <= doc->parts.count; ++part)
            if (may_change(*doc, part) && part_in_box(doc, context, part, x0, y0, x1, y1, 0))
                array_int_append(part, &inside);
        IntList covered{};
        doc_groups_covered_by_parts(*doc, &covered, &inside);
        for (int i = 1; i <= covered.count; ++i) {
            append_unique(groups, covered.items[i]);
            group_members(doc, covered.items[i], parts);
        }
        array_free(&covered);
        array_free(&inside);
    }
    doc_list_unique(groups);
}

// Returns 0 when something was found and 1 otherwise. Text of digits, commas and semicolons is
// first parsed as part numbers, which are appended even if parsing fails. A parse result of 0 ends
// the search at once; any other result falls through to a case-insensitive wildcard match against
// the part names.
int pick_parts_by_typed_text(Document* doc, PointInputSettings* settings, const char* text,
                             IntList* parts, int part_count) {
    if (!doc || !parts) return 1;
    const std::string t = trimmed(text);
    if (t.empty()) return 1;
    if (t.find_first_not_of("0123456789,;") == std::string::npos) {
        IntList numbers{};
        const int r = pick_parse_number_list(doc, settings, t.c_str(), &numbers, part_count, 0);
        for (int i = 1; i <= numbers.count; ++i) array_int_append(numbers.items[i], parts);
        array_free(&numbers);
        if (r == 0) return 0;
    }
    const std::string pattern = upper(t);
    int matched = 0;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const std::string name = upper(doc_part_display_name(*doc, p));
        // A result of 0 from string_match_wildcard is taken as a match.
        if (string_match_wildcard(pattern.c_str(), name.c_str()) == 0) {
            array_int_append(p, parts);
            ++matched;
        }
    }
    return matched > 0 ? 0 : 1;
}

// Compares the display name exactly and with case, and collects every group of that name. Returns
// the first such group, or 0 when none has the name.
int pick_groups_by_name(Document* doc, const char* name, int with_parts, IntList* parts,
                        IntList* groups) {
    if (!doc || !name) return 0;
    int first = 0;
    const int count = doc_group_count(doc, -1);
    for (int g = 1; g <= count; ++g) {
        if (std::string(doc_group_display_name(*doc, g)) != name) continue;
        if (first == 0) first = g;
        if (groups) array_int_append(g, groups);
        if (with_parts && parts) group_members(doc, g, parts);
    }
    return first;
}

// up raises the level and down lowers it, but not below 0. The list is rebuilt from previous, the
// selection before any level step. Each level then adds the members of the current groups and
// moves on to their parents. Example: at level 2, step 0 adds the parts' own groups and step 1
// their parents' groups; at level 0 the list equals previous.
void pick_group_level(Document* doc, int accelerator, IntList* parts, int* level,
                      const IntList* previous) {
    if (!doc || !parts || !level) return;
    if (accelerator == kCmdGroupLevelUp) ++*level;
    if (accelerator == kCmdGroupLevelDown && *level > 0) --*level;
    parts->count = 0;
    for (int i = 1; previous && i <= previous->count; ++i)
        array_int_append(previous->items[i], parts);
    IntList groups{};
    for (int i = 1; i <= parts->count; ++i) {
        const int g = doc_part_group_index(*doc, parts->items[i]);
        if (g > 0) append_unique(&groups, g);
    }
    for (int step = 0; step < *level && groups.count > 0; ++step) {
        IntList parents{};
        for (int i = 1; i <= groups.count; ++i) {
            const int g = groups.items[i];
            group_members(doc, g, parts);
            const int parent = doc_group_index_by_key(*doc, doc_group_parent_key(*doc, g));
            // The parent != g check stops a group that names itself as parent from being climbed
            // again.
            if (parent > 0 && parent != g) append_unique(&parents, parent);
        }
        array_free(&groups);
        // The parents' storage now belongs to groups and is freed by the next array_free, so
        // parents is not freed separately.
        groups = parents;
    }
    array_free(&groups);
}

// Writes four entries starting at *count, so table must have room for four more. pick_parts_loop
// passes a four-entry array with count 0.
void pick_group_level_accelerators(int* count, InputAccelerator* table) {
    if (!count || !table) return;
    // Qt's key codes of the arrow keys; '+' and '-' as characters.
    constexpr int kKeyUp = 0x01000013, kKeyDown = 0x01000015;
    const InputAccelerator keys[4] = {
        {kAccelVirtKey | kAccelControl, kKeyUp, kCmdGroupLevelUp},
        {kAccelControl, '+', kCmdGroupLevelUp},
        {kAccelVirtKey | kAccelControl, kKeyDown, kCmdGroupLevelDown},
        {kAccelControl, '-', kCmdGroupLevelDown},
    };
    for (const InputAccelerator& k : keys) table[(*count)++] = k;
}

// ---- filters ----------------------------------------------------------------------------------

int pick_all_parts(Document* doc, IntList* parts, int command, int mode) {
    // Returns 1 when nothing was taken. Unlike the filters below, it replaces the list instead of
    // adding to it.
    if (!doc || !parts) return 1;
    if (doc_group_count(doc, -1) < 0) doc_group_count(doc, 0);
    // For command 1 with mode 2, or for a single-part Document with mode 4, it returns before
    // touching the list.
    if (command == 1 && (mode == 2 || (doc->parts.count == 1 && mode == 4))) return 1;
    parts->count = 0;
    for (int p = 1; p <= doc->parts.count; ++p)
        if (may_change(*doc, p)) array_int_append(p, parts);
    if (parts->count == 0) return 1;
    select_and_redraw(doc, parts);
    return 0;
}

// A dialog result of 2 leaves the list untouched and returns -1. Only the pen of each part's first
// edge is compared, and parts without edges are skipped. Matches are added to the parts already
// listed.
int pick_parts_by_pen(Document* doc, IntList* parts) {
    if (!doc || !parts) return -1;
    int pen = 0;
    if (dlg_pen_dialog_run(doc, 0, 1, &pen) == 2) return -1;
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (!may_change(*doc, p)) continue;
        const int e = doc_part_first_edge(*doc, p);
        if (e < 1) continue;
        int linetype = 0, edge_pen = 0;
        doc_edge_pen_linetype(*doc, 0, e, &linetype, &edge_pen);
        if (edge_pen == pen) append_unique(parts, p);
    }
    select_and_redraw(doc, parts);
    return 0;
}

// The entered value becomes the new default. A part is compared only when doc_part_thickness
// returns 0 and both thickness faces are known. Its cached thickness must then lie within
// geom_tolerance of the entered value.
int pick_parts_by_thickness(Document* doc, IntList* parts) {
    if (!doc || !parts) return -1;
    double value = g_thickness;
    if (dlg_enter_number(doc, &value, text_of(kStringThickness).c_str(), g_thickness,
                         unit_kind(*doc)) == 2)
        return -1;
    g_thickness = value;
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (!may_change(*doc, p)) continue;
        if (doc_part_thickness(doc, p) != 0) continue;
        int a = 0, b = 0;
        doc_part_thickness_faces(doc, p, &a, &b);
        if (a == 0 || b == 0) continue;  // no thickness known
        if (std::fabs(doc_part_thickness_cached(*doc, p) - value) < geom_tolerance)
            append_unique(parts, p);
    }
    select_and_redraw(doc, parts);
    return 0;
}

// The extents are sorted so the comparison does not depend on axis order, and the tolerance grows
// with the box diagonal. Example: extents 600, 400 and 19 give volume 4,560,000 and diagonal about
// 721.4, times geom_tolerance. The sample itself is always added.
int pick_parts_like_sample(Document* doc, IntList* parts) {
    if (!doc || !parts) return -1;
    PickContext context{};
    const int sample = pick_one_part(doc, &context, text_of(kStringSample).c_str(), 0);
    if (sample <= 0) return -1;
    double s[3] = {0, 0, 0};
    doc_part_local_box(doc, sample, s);
    std::sort(s, s + 3);
    const double volume = s[0] * s[1] * s[2];
    const double tolerance = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) * geom_tolerance;
    append_unique(parts, sample);
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (p == sample || !may_change(*doc, p)) continue;
        if (doc_parts_same_shape(doc, p, sample, s[0], s[1], s[2], volume, tolerance))
            append_unique(parts, p);
    }
    select_and_redraw(doc, parts);
    return 0;
}

// Only the file name after the last slash or backslash of a part's material is compared, without
// regard to case, so "wood/Oak.mat" matches "oak.mat". An empty entry returns -1 and keeps the old
// default. Parts without a material never match.
int pick_parts_by_material(Document* doc, IntList* parts) {
    if (!doc || !parts) return -1;
    char text[512] = {};
    if (dlg_enter_text(text, text_of(kStringMaterial).c_str(), g_material.c_str()) == 2) return -1;
    const std::string wanted = trimmed(text);
    if (wanted.empty()) return -1;
    g_material = wanted;
    const std::string key = upper(wanted);
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (!may_change(*doc, p)) continue;
        std::string path = doc_part_material(*doc, p) ? doc_part_material(*doc, p) : "";
        const size_t cut = path.find_last_of("/\\");
        if (cut != std::string::npos) path = path.substr(cut + 1);
        if (!path.empty() && upper(path) == key) append_unique(parts, p);
    }
    select_and_redraw(doc, parts);
    return 0;
}

// ---- option bar -------------------------------------------------------------------------------

void pick_option_menu_setup(Document* doc, int select_in_box, int group_mode, int command) {
    // Items up to 10 are left as they are. With groups, items 11 "*" and 12 "Groups" are set. The
    // text items follow at 13 and 14 with groups, or at 11 and 12 without. This layout is why
    // pick_selection_for_command reads option 12 and option 14 differently.
    if (!doc) return;
    const bool texts = text2d_count(doc, -1) > 0;
    const bool groups = doc_group_count(doc, -1) > 0;
    // With no texts or no groups, the stored settings are cleared too, so a stale setting does not
    // outlive them.
    if (!texts) g_select_in_box = select_in_box = 0;
    if (!groups) g_group_mode = group_mode = 0;
    int count = 11;
    if (groups) {
        ui2_set_menu_item(kMenuPartOptions, 11, 0, 0, 11);
        ui2_set_menu_item_text(kMenuPartOptions, 11, "*");
        ui2_set_menu_item(kMenuPartOptions, 12, 0, 0, 12);
        ui2_set_menu_item_text(kMenuPartOptions, 12,
                               ui2_toggle_status_text(text_of(kStringGroups).c_str(), group_mode));
        count = 13;
    }
    const bool text_commands = (command >= 40027 && command <= 40029) || command == 40031 ||
                               command == 40748 || command == 40749;
    if (text_commands && texts) {
        ui2_set_menu_item(kMenuPartOptions, count, 0, 0, count);
        ui2_set_menu_item_text(kMenuPartOptions, count, text_of(kStringTextOption).c_str());
        ui2_set_menu_item(kMenuPartOptions, count + 1, 0, 0, count + 1);
        ui2_set_menu_item_text(
            kMenuPartOptions, count + 1,
            ui2_toggle_status_text(text_of(kStringSelectInBox).c_str(), select_in_box));
        count += 2;
    }
    ui2_set_menu_item_count(kMenuPartOptions, count);
    ui2_select_menu(kMenuPartOptions, 0);
    ui2_current_menu(kMenuPartOptions);
}

// ---- the loops --------------------------------------------------------------------------------

int pick_parts_one(Document* doc, PickContext* context, SnapResult* result, PickState* state,
                   int selected, double* corner1, double* corner2, int* crossing, int accel_count,
                   const InputAccelerator* accels, int options, int keep_finish) {
    // A tree item returns the snap result at once, skipping the finish checks. An abort or a set
    // finish flag returns 0. With nothing selected yet, and unless keep_finish, a kind-2 confirm
    // clears the finish flag so an empty selection does not end.
    PointInputOptions opts{};
    pick_point_input_options(&opts, options);
    PointInputSettings settings{};
    const int r = snap_pick_point(doc, context, result, &settings, state, opts, 0, corner1, corner2,
                                  crossing, 0, accel_count, accels);
    if (context->tree_item) return r;
    if (ui2_abort_flag(-1)) return 0;
    if (selected == 0 && !keep_finish && input_confirm_kind(-1) == 2) snap_finish_flag(0);
    if (snap_finish_flag(-1)) return 0;
    // When a rectangle was started, the part under the first corner is dropped so the window pick
    // does not also toggle it.
    if (context->rectangle_requested) result->part = 0;
    return r;
}

// Returns 3 when an option bar item was chosen, and 0 otherwise. previous is the base for
// group-level steps, and level counts the steps from it. A cancel empties parts, texts, the
// selection sets and newest list 6.
int pick_parts_loop(Document* doc, PickContext* context, int group_mode, IntList* parts,
                    IntList* texts, IntList* text_points, int select_in_box, int question,
                    int single, int command, int groups_exist, const char* prompt) {
    if (!doc || !context || !parts) return 0;
    InputAccelerator accels[4];
    int accel_count = 0;
    // The level accelerators are only offered when the Document has groups.
    if (groups_exist) pick_group_level_accelerators(&accel_count, accels);
    ui2_set_selection_state(4);
    input_confirm_kind(0);
    if (question && !group_mode) input_prompt1_set_id(kStringQuestion);

    PickState state{};
    IntList previous{};
    array_int_copy(&previous, parts);
    int level = 0;
    int answer = 0;
    bool cancelled = false;
    for (;;) {
        pick_show_count_prompt(prompt, parts->count);
        input_clear_edit_text();
        pick_snap_clear(&state);
        pick_snap_points_edges_faces(&state);
        if (groups_exist) pick_snap_group_ref_points(&state);
        if (!single) pick_state_right_button(&state, 1);
        SnapResult result{};
        double c1[2] = {0, 0}, c2[2] = {0, 0};
        int crossing = 0;
        const int r = pick_parts_one(doc, context, &result, &state, parts->count, c1, c2, &crossing,
                                     accel_count, accels, 13, 0);
        // An option choice leaves the loop at once; the caller reads context->option_index.
        if (context->option_index != 0) {
            answer = 3;
            break;
        }
        if (ui2_abort_flag(-1)) {
            cancelled = true;
            break;
        }
        // A kind-2 confirm ends the loop only when at least one part is listed.
        if (snap_finish_flag(-1) || (input_confirm_kind(-1) == 2 && parts->count > 0)) break;

        bool changed = false;
        bool level_change = false;
        // Result 9 is an accelerator. The old highlights are removed before pick_group_level
        // rebuilds the list. level_change keeps previous as the base, so repeated up and down
        // presses work from the same selection.
        if (r == 9) {
            pick_deselect_list(doc, parts);
            pick_group_level(doc, context->accelerator_command, parts, &level, &previous);
            changed = level_change = true;
        } else if (context->text_typed) {
            const std::string typed = trimmed(context->typed_text.c_str());
            // "?" runs the check only when question is set and group mode is off. It then sets the
            // confirm kind and the abort flag and leaves without marking a cancel.
            // pick_selection_for_command therefore takes its abort branch: it empties the list and
            // returns 1.
            if (typed == "?" && question && !group_mode) {
                doc_check_all_parts_have(doc, command);
                input_confirm_kind(2);
                ui2_abort_flag(1);
                answer = 0;
                break;
            }
            // In group mode typed text names groups; otherwise it is read as part numbers or a
            // name pattern. Either way the result is ignored, and the list is tidied below.
            if (group_mode)
                pick_groups_by_name(doc, typed.c_str(), 1, parts, nullptr);
            else
                pick_parts_by_typed_text(doc, nullptr, typed.c_str(), parts, doc->parts.count);
            changed = true;
        } else if (context->rectangle_requested) {
            // Parts in the box are added first; in group mode their whole groups follow. The group
            // list itself is not kept.
            pick_window_parts(doc, context, parts, texts, text_points, c1[0], c1[1], c2[0], c2[1],
                              crossing, select_in_box);
            if (group_mode) {
                IntList groups{};
                pick_window_groups(doc, context, parts, &groups, c1[0], c1[1], c2[0], c2[1],
                                   crossing);
                array_free(&groups);
            }
            changed = true;
        } else if (context->tree_item) {
            for (int item : context->item_list) {
                // A tree item naming no part is left alone.
                if (item < 1 || item > doc->parts.count) continue;
                // A non-zero item_value removes the tree items from the selection; zero adds them.
                if (context->item_value != 0) {
                    if (remove_value(parts, item)) pick_deselect_one(doc, item);
                } else {
                    append_unique(parts, item);
                }
            }
            // The context's item list is freed once it has been applied.
            pick_free_context_list(context);
            changed = true;
        } else {
            int part = result.part;
            // A hit on a point selects the part that owns it. A hit on a group reference point
            // names the group directly.
            if (part == 0 && result.point > 0) part = doc_part_of_point(*doc, result.point);
            const int group_hit = (result.flags & kSnapGroupRefPoints) ? result.group : 0;
            if (group_mode && (group_hit > 0 || (part > 0 && may_change(*doc, part)))) {
                const int g = group_hit > 0 ? group_hit : doc_part_group_index(*doc, part);
                IntList members{};
                if (g > 0)
                    group_members(doc, g, &members);
                else
                    array_int_append(part, &members);
                // Toggles a whole group. If every member is already listed, all are removed;
                // otherwise the missing ones are added. Example: group {4,5,6} with {4} selected
                // adds 5 and 6, and a second click removes all three. A part outside any group
                // toggles alone.
                bool all = members.count > 0;
                for (int i = 1; i <= members.count && all; ++i)
                    all = array_int_find(members.items[i], parts) > 0;
                if (all) {
                    for (int i = 1; i <= members.count; ++i) remove_value(parts, members.items[i]);
                    pick_deselect_list(doc, &members);
                } else {
                    for (int i = 1; i <= members.count; ++i) append_unique(parts, members.items[i]);
                }
                array_free(&members);
                changed = true;
            } else if (part > 0 && may_change(*doc, part)) {
                // A listed part is removed and unhighlighted; an unlisted one is added.
                if (remove_value(parts, part)) {
                    pick_deselect_one(doc, part);
                    view_redraw_all(doc);
                } else {
                    array_int_append(part, parts);
                }
                changed = true;
            }
        }
        // After any change the list is compacted, cut to one for single, and highlighted again.
        if (changed) {
            pick_parts_finish(doc, parts, single);
            select_and_redraw(doc, parts);
        }
        if (single && parts->count >= 1) break;
        if (ends_on_first_part(command) && parts->count > 0) break;
        // An ordinary change makes the current list the new base for level steps and resets the
        // level.
        if (changed && !level_change) {
            array_int_copy(&previous, parts);
            level = 0;
            if (input_confirm_kind(-1) == 2) break;
        }
    }
    // On a cancel the parts, the texts, their highlights and newest list 6 are all cleared.
    if (cancelled) {
        pick_clear_selection_sets(doc);
        parts->count = 0;
        text2d_clear_selection(doc);
        if (texts) texts->count = 0;
        pick_newest_extra_clear();
    } else if (single && parts->count > 0) {
        parts->count = 1;
        input_confirm_kind(2);
    }
    array_free(&previous);
    pick_state_free(&state);
    return answer;
}

// A Document with one part returns 1 without asking. The edit text is saved and restored around
// the pick. Returns 0 on an abort or when nothing was picked, and the last parameter is unused.
int pick_one_part(Document* doc, PickContext* context, const char* prompt, int /*a*/) {
    if (!doc) return 0;
    if (doc->parts.count == 1) return 1;
    const std::string saved = input_edit_text() ? input_edit_text() : "";
    if (prompt && *prompt) input_set_edit_text(prompt);
    PickContext own{};
    if (!context) context = &own;
    IntList parts{};
    pick_parts_loop(doc, context, 0, &parts, nullptr, nullptr, 0, 0, 1, 0, 0, "");
    input_set_edit_text(saved.c_str());
    const int part = !ui2_abort_flag(-1) && parts.count > 0 ? parts.items[1] : 0;
    array_free(&parts);
    return part;
}

int pick_selection_for_command(Document* doc, int single, IntList* parts, IntList* texts,
                               IntList* text_points, int all_parts_mode, int question, int command,
                               int* all_taken, const char* count_text) {
    // Returns 1 when the selection ended through an abort and 0 otherwise. all_taken is set only
    // when option 2 took every part.
    if (!doc || !parts) return 1;
    if (all_taken) *all_taken = 0;
    std::string prompt = input_prompt3_text() ? input_prompt3_text() : "";
    // Started without a prompt of its own (from a menu), the selection still
    // shows its count and how to end it.
    if (prompt.empty()) {
        char line[512];
        std::snprintf(line, sizeof line, text_of(kStringPartsCount).c_str(),
                      count_text ? count_text : "");
        prompt = line;
    }
    // Only command 40960 starts with the parts already in the list. Only commands 40028 and 40031
    // keep newest list 6.
    if (command != 40960) parts->count = 0;
    if (command != 40028 && command != 40031) pick_newest_extra_clear();
    if (texts) texts->count = 0;

    const bool groups = doc_group_count(doc, -1) > 0;
    // For these commands, group mode is switched on whenever the Document has groups.
    const int forced_groups[] = {12, 40067, 40306, 40546, 43625};
    if (std::find(std::begin(forced_groups), std::end(forced_groups), command) !=
        std::end(forced_groups))
        g_group_mode = groups ? 1 : 0;
    if (!groups) g_group_mode = 0;
    // These commands run the loop without group mode, but g_group_mode itself is left unchanged.
    const bool never_groups = command == 1 || command == 11 ||
                              (command >= 40290 && command <= 40294) || command == 40299 ||
                              command == 40301 || command == 40547 || command == 41095 ||
                              command == 41793;
    pick_option_menu_setup(doc, g_select_in_box, g_group_mode, command);

    int outcome = 0;
    for (;;) {
        // The count prompt is put back into the edit text on each round, except for command 40454.
        if (command != 40454) {
            char line[512];
            std::snprintf(line, sizeof line, text_of(kStringPartsCount).c_str(),
                          count_text ? count_text : "");
            input_set_edit_text(line);
        }
        PickContext context{};
        const int group_mode = never_groups ? 0 : g_group_mode;
        const int rc =
            pick_parts_loop(doc, &context, group_mode, parts, texts, text_points, g_select_in_box,
                            question, single, command, groups ? 1 : 0, prompt.c_str());
        doc_list_unique(parts);
        input_prompt1_clear();
        pick_show_count_prompt(prompt.c_str(), parts->count);
        // option_index is read only when the loop reported a choice.
        const int option = rc == 3 ? context.option_index : 0;
        pick_free_context_list(&context);

        bool end_like_plain = option == 0;
        bool go_on = false;
        switch (option) {
            case 0:
                break;
            // The newest parts replace the selection only if every index lies within the part
            // table; otherwise the selection stays as it is. Option 1 then ends the selection, and
            // option 3 goes on picking.
            case 1:
            case 3: {
                IntList newest{};
                pick_newest_parts_get(&newest);
                bool valid = newest.count > 0;
                for (int i = 1; i <= newest.count && valid; ++i)
                    valid = newest.items[i] >= 1 && newest.items[i] <= doc->parts.count;
                if (valid) {
                    pick_deselect_list(doc, parts);
                    text2d_clear_selection(doc);
                    array_int_copy(parts, &newest);
                    select_and_redraw(doc, parts);
                }
                array_free(&newest);
                if (option == 1) {
                    input_confirm_kind(2);
                    ui2_abort_flag(0);
                    end_like_plain = true;
                } else {
                    go_on = true;
                }
                break;
            }
            // Option 2 takes every part, sets all_taken and ends. Option 4 takes them and goes on
            // picking.
            case 2:
            case 4:
                pick_all_parts(doc, parts, command, all_parts_mode);
                view_redraw_all(doc);
                if (option == 2) {
                    if (all_taken) *all_taken = 1;
                    input_confirm_kind(2);
                    ui2_abort_flag(0);
                    end_like_plain = true;
                } else {
                    go_on = true;
                }
                break;
            case 6:
                pick_parts_by_pen(doc, parts);
                go_on = true;
                break;
            case 7:
                doc_select_parts_by_layer(doc, parts);
                go_on = true;
                break;
            case 8:
                pick_parts_by_thickness(doc, parts);
                go_on = true;
                break;
            case 9:
                pick_parts_like_sample(doc, parts);
                // The abort flag is cleared so that a cancel during the sample pick is not seen as
                // a cancel in the next round of the loop.
                ui2_abort_flag(0);
                go_on = true;
                break;
            case 10:
                pick_parts_by_material(doc, parts);
                go_on = true;
                break;
            // With groups, item 12 toggles group mode, except for command 40067, which keeps it.
            // Without groups, item 12 is the select-in-box toggle.
            case 12:
                if (groups) {
                    if (command != 40067) g_group_mode = g_group_mode ? 0 : 1;
                } else if (text2d_count(doc, -1) > 0) {
                    g_select_in_box = g_select_in_box ? 0 : 1;
                }
                pick_option_menu_setup(doc, g_select_in_box, g_group_mode, command);
                go_on = true;
                break;
            // Item 14 exists only when there are both groups and texts.
            case 14:
                if (groups && text2d_count(doc, -1) > 0) {
                    g_select_in_box = g_select_in_box ? 0 : 1;
                    pick_option_menu_setup(doc, g_select_in_box, g_group_mode, command);
                }
                go_on = true;
                break;
            // Any other item, including "*", starts another round with nothing changed.
            default:
                go_on = true;
                break;
        }
        if (go_on) continue;
        // Commands that end on their first part leave here without the abort check, so they keep
        // their parts on a cancel.
        if (end_like_plain) {
            if (ends_on_first_part(command)) break;
            if (ui2_abort_flag(-1)) {
                pick_deselect_list(doc, parts);
                parts->count = 0;
                outcome = 1;
                break;
            }
            const bool texts_taken = texts && texts->count > 0;
            // The selection ends only on a kind-2 confirm with at least one part or text;
            // otherwise another round starts.
            if (input_confirm_kind(-1) != 2 || (parts->count == 0 && !texts_taken)) continue;
            input_prompt1_clear();
            input_prompt3_clear();
            break;
        }
    }
    // The edit default and the edit text are cleared on every way out.
    input_set_edit_default("");
    input_clear_edit_text();
    return outcome;
}
